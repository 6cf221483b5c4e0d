// The terminal itself: keys read one at a time without echo, text written,
// the width, and the mode put back however the program ends. One
// implementation per system: a terminal device on Linux, the console on
// Windows.
#ifndef TAVRO_PLATFORM_TERMINAL_TERMINAL_IO_H_
#define TAVRO_PLATFORM_TERMINAL_TERMINAL_IO_H_

#include <memory>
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
  // controlling terminal (the console); writes to standard error when it is
  // a terminal, else to the controlling terminal. ok() is false when there
  // is none.
  TerminalIo();
  ~TerminalIo();
  TerminalIo(const TerminalIo&) = delete;
  TerminalIo& operator=(const TerminalIo&) = delete;

  bool ok() const;
  // Writing goes to standard error itself.
  bool writes_standard_error() const;
  // Character cells of one line.
  int Columns() const;
  void Write(const std::u16string& text);
  // ASCII only (line ends, a terminal's control sequences).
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
  struct Device;  // the system's handles of the terminal
  std::unique_ptr<Device> device_;
  int raw_depth_ = 0;
};

}  // namespace tavro::window::internal

#endif  // TAVRO_PLATFORM_TERMINAL_TERMINAL_IO_H_
