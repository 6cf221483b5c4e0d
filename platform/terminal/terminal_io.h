// The terminal itself: keys read one at a time without echo, text written
// as UTF-8, the width, and the mode put back however the program ends.
#ifndef TAVRO_PLATFORM_TERMINAL_TERMINAL_IO_H_
#define TAVRO_PLATFORM_TERMINAL_TERMINAL_IO_H_

#include <string>

namespace tavro::window::internal {

struct Key {
  enum Kind {
    kChar,       // `c` holds the character
    kEnter,
    kEscape,
    kBackspace,
    kDelete,
    kLeft,
    kRight,
    kHome,
    kEnd,
    kControl,    // Ctrl and the letter in `c` ('a' ... 'z')
    kOther,      // a key with no meaning here (an unknown sequence)
    kEnd_Input,  // the terminal went away
    kStop,       // a stop was requested from outside
    kNone,       // nothing waiting (only when not waiting)
  };
  Kind kind = kNone;
  char32_t c = 0;
};

class TerminalIo {
 public:
  // Reads from standard input when it is a terminal, else from the
  // controlling terminal; writes to standard error when it is a terminal,
  // else to the controlling terminal. ok() is false when there is none.
  TerminalIo();
  ~TerminalIo();
  TerminalIo(const TerminalIo&) = delete;
  TerminalIo& operator=(const TerminalIo&) = delete;

  bool ok() const { return in_ >= 0 && out_ >= 0; }
  // Writing goes to standard error itself.
  bool writes_standard_error() const { return out_ >= 0 && !own_out_; }
  // Character cells of one line.
  int Columns() const;
  void Write(const std::u16string& text);
  void WriteBytes(const std::string& bytes);

  // Keys come one by one, unechoed, while a RawMode lives.
  class RawMode {
   public:
    explicit RawMode(TerminalIo& io);
    ~RawMode();
    RawMode(const RawMode&) = delete;
    RawMode& operator=(const RawMode&) = delete;

   private:
    TerminalIo& io_;
    bool entered_;
  };
  // The next key; without `wait`, kNone when none is typed yet.
  Key ReadKey(bool wait = true);

 private:
  bool ReadByte(unsigned char* byte, int timeout_ms);
  int in_ = -1, out_ = -1;
  bool own_in_ = false, own_out_ = false;
  int raw_depth_ = 0;
};

}  // namespace tavro::window::internal

#endif  // TAVRO_PLATFORM_TERMINAL_TERMINAL_IO_H_
