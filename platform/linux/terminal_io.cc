#include "platform/terminal/terminal_io.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "platform/linux/stop_signals_internal.h"
#include "platform/utf.h"
#include "platform/stop_signals.h"

namespace tavro::window::internal {

struct TerminalIo::Device {
  int in = -1, out = -1;
  bool own_in = false, own_out = false;
};

namespace {

// The mode to put back, for the signal handler too (which may only call
// tcsetattr): written before raw mode is entered, read after.
termios g_saved_mode;
volatile int g_raw_fd = -1;

void RestoreSavedMode() {
  const int fd = g_raw_fd;
  if (fd >= 0) ::tcsetattr(fd, TCSANOW, &g_saved_mode);
}

int OpenTerminal(int standard_fd, int flags, bool* own) {
  *own = false;
  if (::isatty(standard_fd) == 1) return standard_fd;
  const int fd = ::open("/dev/tty", flags | O_CLOEXEC | O_NOCTTY);
  *own = fd >= 0;
  return fd;
}

// One byte from the terminal within `timeout_ms` (-1: however long);
// false on a stop request, at the end of input or when the time is up.
bool ReadByte(int in, unsigned char* byte, int timeout_ms) {
  pollfd fds[2] = {{in, POLLIN, 0}, {int(stop_signals::WakeHandle()), POLLIN, 0}};
  for (;;) {
    if (stop_signals::Requested()) return false;
    const int n = ::poll(fds, fds[1].fd >= 0 ? 2 : 1, timeout_ms);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    if (fds[1].revents != 0) {
      char drain[64];
      while (::read(fds[1].fd, drain, sizeof drain) > 0) {
      }
      continue;
    }
    const ssize_t got = ::read(in, byte, 1);
    if (got < 0 && errno == EINTR) continue;
    return got == 1;
  }
}

// A character the line may hold, decoded from `extra` bytes after the
// lead: in its shortest form, a Unicode scalar value, no C1 control.
bool IsTypedCharacter(char32_t c, int extra) {
  constexpr char32_t kShortest[] = {0, 0x80, 0x800, 0x10000};
  return c >= kShortest[extra] && c <= 0x10ffff && !(c >= 0xd800 && c <= 0xdfff) && !(c >= 0x80 && c <= 0x9f);
}

}  // namespace

TerminalIo::TerminalIo() : device_(std::make_unique<Device>()) {
  device_->in = OpenTerminal(STDIN_FILENO, O_RDONLY, &device_->own_in);
  device_->out = OpenTerminal(STDERR_FILENO, O_WRONLY, &device_->own_out);
  stop_signals::internal::SetBeforeEnd(RestoreSavedMode);
  std::atexit(RestoreSavedMode);
}

TerminalIo::~TerminalIo() {
  if (device_->own_in) ::close(device_->in);
  if (device_->own_out) ::close(device_->out);
}

bool TerminalIo::ok() const { return device_->in >= 0 && device_->out >= 0; }

bool TerminalIo::writes_standard_error() const { return device_->out >= 0 && !device_->own_out; }

int TerminalIo::Columns() const {
  winsize size{};
  if (::ioctl(device_->out, TIOCGWINSZ, &size) == 0 && size.ws_col > 0) return size.ws_col;
  return 80;
}

void TerminalIo::WriteBytes(const std::string& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(device_->out, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    done += size_t(n);
  }
}

void TerminalIo::Write(const std::u16string& text) { WriteBytes(utf::Utf16ToUtf8(text)); }

TerminalIo::RawMode::RawMode(TerminalIo& io) : io_(io), entered_(false) {
  if (io_.raw_depth_++ > 0) return;
  termios mode;
  if (::tcgetattr(io_.device_->in, &mode) != 0) return;
  g_saved_mode = mode;
  g_raw_fd = io_.device_->in;
  // Signals stay on: Ctrl-C is a stop request as anywhere else.
  mode.c_lflag &= ~tcflag_t(ICANON | ECHO | IEXTEN);
  mode.c_cc[VMIN] = 1;
  mode.c_cc[VTIME] = 0;
  entered_ = ::tcsetattr(io_.device_->in, TCSANOW, &mode) == 0;
}

TerminalIo::RawMode::~RawMode() {
  if (--io_.raw_depth_ > 0) return;
  if (entered_) RestoreSavedMode();
  g_raw_fd = -1;
}

Key TerminalIo::ReadKey(bool wait) {
  unsigned char b = 0;
  if (!ReadByte(device_->in, &b, wait ? -1 : 0)) {
    if (stop_signals::Requested()) return {Key::kStop};
    if (!wait) return {Key::kNone};
    return {Key::kEnd_Input};
  }
  switch (b) {
    case '\r': case '\n': return {Key::kEnter};
    case 0x7f: case 0x08: return {Key::kBackspace};
    case 0x04: return {Key::kEnd_Input};
    case 0x1b: break;
    default:
      if (b < 0x20) return {Key::kControl, char32_t('a' + b - 1)};
      if (b < 0x80) return {Key::kChar, b};
      {
        // The rest of a UTF-8 sequence. A broken one is no character: an
        // overlong form could hide a control character, which the line
        // would then show to the terminal as it is.
        const int extra = b >= 0xf8 ? 0 : b >= 0xf0 ? 3 : b >= 0xe0 ? 2 : b >= 0xc0 ? 1 : 0;
        char32_t c = b & (0x3f >> extra);
        for (int i = 0; i < extra; ++i) {
          unsigned char next = 0;
          if (!ReadByte(device_->in, &next, 100) || (next & 0xc0) != 0x80) return {Key::kOther};
          c = (c << 6) | (next & 0x3f);
        }
        return extra == 0 || !IsTypedCharacter(c, extra) ? Key{Key::kOther} : Key{Key::kChar, c};
      }
  }
  // Escape alone, or the start of a key's sequence: a sequence follows at once.
  unsigned char next = 0;
  if (!ReadByte(device_->in, &next, 30)) return {Key::kEscape};
  if (next != '[' && next != 'O') return {Key::kOther};
  std::string parameters;
  unsigned char final_byte = 0;
  for (;;) {
    if (!ReadByte(device_->in, &final_byte, 100)) return {Key::kOther};
    if (final_byte >= 0x40 && final_byte <= 0x7e) break;
    parameters += char(final_byte);
  }
  switch (final_byte) {
    case 'C': return {Key::kRight};
    case 'D': return {Key::kLeft};
    case 'H': return {Key::kHome};
    case 'F': return {Key::kEnd};
    case '~':
      if (parameters == "1" || parameters == "7") return {Key::kHome};
      if (parameters == "4" || parameters == "8") return {Key::kEnd};
      if (parameters == "3") return {Key::kDelete};
      break;
    default: break;
  }
  return {Key::kOther};
}

}  // namespace tavro::window::internal
