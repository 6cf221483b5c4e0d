// The terminal's line editor on fuzzed keys, typed on a real
// pseudo-terminal of a fuzzed width.
//
// Input: byte 0 gives the width (20 to 199 columns); byte 1 whether the line
// is hidden (bit 0) and which line is proposed (the bits above); the rest is
// what is typed, at most kMaxTyped bytes. After it the harness types "~"
// and Ctrl-D until the editor ends, which closes any key sequence begun.
//
// What the terminal shows must be sound: every redraw is the marker and a
// part of the line that fits the width, text without control characters,
// with the cursor inside that part;
// with the line hidden nothing but the marker is ever shown; and the line
// taken with Enter holds what was shown last.
//
// For the editor the harness's standard input and error are the terminal,
// while it edits; the sanitizers report to a copy of the first standard
// error meanwhile.
#include <fcntl.h>
#include <poll.h>
#include <sanitizer/common_interface_defs.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>
#include <thread>

#include "platform/terminal/line_editor.h"
#include "platform/terminal/terminal_io.h"
#include "platform/terminal/text_cells.h"
#include "platform/utf.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

using tavro::window::internal::CellWidth;
using tavro::window::internal::EditEnd;
using tavro::window::internal::EditResult;

constexpr size_t kMaxTyped = 1024;
constexpr char kMarker[] = "> ";
const char* const kProposed[] = {"", "/home/user/Tavro Demo", "/tmp/\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e/x",
                                 "a\xcc\x81/b"};

int g_log = -1;   // the harness's own standard error
int g_null = -1;  // standard input between inputs

std::u16string Utf16(const std::string& text) { return tavro::utf::Utf8ToUtf16(text); }

// A pseudo-terminal as a user's shell leaves it, less what would make keys
// into signals or stop the output: that is for the terminal, not the editor.
struct Terminal {
  int master = -1;
  int slave = -1;
  explicit Terminal(int columns) {
    master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0) tavro::fuzz::Fail("no pseudo-terminal");
    slave = ::open(::ptsname(master), O_RDWR | O_NOCTTY | O_CLOEXEC);
    termios mode;
    if (slave < 0 || ::tcgetattr(slave, &mode) != 0) tavro::fuzz::Fail("cannot open the pseudo-terminal");
    mode.c_lflag &= ~tcflag_t(ISIG | ICANON | ECHO | IEXTEN);
    mode.c_iflag &= ~tcflag_t(IXON | IXOFF);
    winsize size{};
    size.ws_col = uint16_t(columns);
    size.ws_row = 24;
    if (::tcsetattr(slave, TCSANOW, &mode) != 0 || ::ioctl(slave, TIOCSWINSZ, &size) != 0)
      tavro::fuzz::Fail("cannot set up the pseudo-terminal");
  }
  ~Terminal() {
    ::close(slave);
    ::close(master);
  }
};

// Types `typed`, then "~" and Ctrl-D whenever the editor has read all, and
// collects what it shows, until `done`.
void Type(const Terminal& terminal, const std::string& typed, const std::atomic<bool>& done, std::string* shown) {
  size_t sent = 0;
  char buffer[4096];
  while (!done) {
    pollfd wanted = {terminal.master, POLLIN, 0};
    if (::poll(&wanted, 1, 1) > 0) {
      const ssize_t n = ::read(terminal.master, buffer, sizeof buffer);
      if (n > 0) shown->append(buffer, size_t(n));
    }
    int waiting = 0;
    if (::ioctl(terminal.slave, FIONREAD, &waiting) != 0 || waiting > 0) continue;
    if (sent < typed.size()) {
      const ssize_t n = ::write(terminal.master, typed.data() + sent, typed.size() - sent);
      if (n > 0) sent += size_t(n);
    } else if (::write(terminal.master, "~\x04", 2) != 2) {
      tavro::fuzz::Fail("cannot type on the pseudo-terminal");
    }
  }
  ::fcntl(terminal.master, F_SETFL, O_NONBLOCK);
  for (ssize_t n; (n = ::read(terminal.master, buffer, sizeof buffer)) > 0;) shown->append(buffer, size_t(n));
}

// The editor's output, as a terminal shows it.
void CheckShown(const std::string& shown, int columns, bool hidden, const EditResult& result) {
  const std::string redraw_start = std::string("\r") + kMarker;
  if (hidden) {
    std::string rest = shown;
    const std::string redraw = redraw_start + "\x1b[K";
    while (rest.compare(0, redraw.size(), redraw) == 0) rest.erase(0, redraw.size());
    if (rest != "\r\n") tavro::fuzz::Fail("a hidden line shows more than its marker: " + rest.substr(0, 40));
    return;
  }
  const int marker_cells = CellWidth(Utf16(kMarker));
  std::u16string last_visible;
  size_t at = 0;
  bool any = false;
  while (at < shown.size()) {
    if (shown.compare(at, 2, "\r\n") == 0) break;
    if (shown.compare(at, redraw_start.size(), redraw_start) != 0)
      tavro::fuzz::Fail("a redraw does not start with the marker at the line's start");
    at += redraw_start.size();
    const size_t end = shown.find("\x1b[K", at);
    if (end == std::string::npos) tavro::fuzz::Fail("a redraw that does not clear the rest of the line");
    const std::u16string visible = Utf16(shown.substr(at, end - at));
    // One would move the cursor or start a sequence of its own.
    for (char16_t c : visible)
      if (c < 0x20 || (c >= 0x7f && c <= 0x9f)) tavro::fuzz::Fail("a control character shown as text");
    const int cells = CellWidth(visible);
    if (marker_cells + cells > columns - 1)
      tavro::fuzz::Fail("a redraw of " + std::to_string(cells) + " cells does not fit " + std::to_string(columns));
    at = end + 3;
    if (shown.compare(at, 2, "\x1b[") == 0) {
      const size_t d = shown.find('D', at);
      if (d == std::string::npos) tavro::fuzz::Fail("a cursor move without its end");
      const int back = std::atoi(shown.c_str() + at + 2);
      if (back <= 0 || back > cells) tavro::fuzz::Fail("the cursor moves out of the line shown");
      at = d + 1;
    }
    last_visible = visible;
    any = true;
  }
  if (!any || shown.compare(at, std::string::npos, "\r\n") != 0)
    tavro::fuzz::Fail("the editor does not end with the line's end");
  if (result.line && result.line->find(last_visible) == std::u16string::npos)
    tavro::fuzz::Fail("the line taken is not what was shown last");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  g_log = ::fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 3);
  g_null = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
  if (g_log < 0 || g_null < 0) tavro::fuzz::Fail("cannot keep standard error");
  __sanitizer_set_report_fd(reinterpret_cast<void*>(intptr_t(g_log)));
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace tavro::window::internal;
  if (size < 2 || size - 2 > kMaxTyped) return 0;
  const int columns = 20 + data[0] % 180;
  const bool hidden = (data[1] & 1) != 0;
  const std::u16string proposed = Utf16(kProposed[(data[1] >> 1) % 4]);
  const std::string typed(reinterpret_cast<const char*>(data) + 2, size - 2);

  Terminal terminal(columns);
  std::atomic<bool> done{false};
  std::string shown;
  std::thread typist(Type, std::cref(terminal), std::cref(typed), std::cref(done), &shown);
  ::dup2(terminal.slave, STDIN_FILENO);
  ::dup2(terminal.slave, STDERR_FILENO);
  EditResult result;
  {
    TerminalIo io;
    result = EditLine(io, Utf16(kMarker), proposed, hidden);
  }
  ::dup2(g_log, STDERR_FILENO);
  ::dup2(g_null, STDIN_FILENO);
  done = true;
  typist.join();

  if (result.line ? result.end != EditEnd::kEscape : result.end == EditEnd::kStop)
    tavro::fuzz::Fail("the editor ends in a way no key asked for");
  CheckShown(shown, columns, hidden, result);
  return 0;
}
