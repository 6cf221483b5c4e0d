// The terminal on a Windows console: key events read from its input buffer,
// text written as UTF-16. The few control sequences the conversation writes
// (erase to the line's end, cursor back, bold on and off) are carried out
// through the console's own calls: only the consoles of Windows 10 and later
// read them, and some that say they do (Wine's) show them as text.
#include "platform/terminal/terminal_io.h"

#include <cstdlib>
#include <deque>

#include "platform/stop_signals.h"
#include "platform/win32/console_keys.h"
#include "platform/win32/long_path.h"
#include "platform/win32/standard_error.h"
#include "platform/win32/stop_signals_internal.h"
#include "platform/win32/windows_api.h"

namespace tavro::window::internal {

namespace {

// The mode to put back, also from the stop handler's thread.
HANDLE g_raw_input = nullptr;
DWORD g_saved_input_mode = 0;

// Does nothing unless a raw mode is in force, so it can be called on any way out of the program.
void RestoreSavedMode() {
  if (HANDLE in = g_raw_input) SetConsoleMode(in, g_saved_input_mode);
}

// Prefers the standard handle, and opens the console device by name when that handle leads to a
// file or a pipe. *own tells the destructor whether the handle is its to close. The result is
// nullptr when no console can be opened.
HANDLE OpenConsole(DWORD which, const wchar_t* device, bool* own) {
  *own = false;
  HANDLE standard = win32::StandardHandle(which);
  if (win32::IsConsole(standard)) return standard;
  HANDLE handle = CreateFileW(device, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_EXISTING, 0, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return nullptr;
  *own = true;
  return handle;
}

}  // namespace

struct TerminalIo::Device {
  HANDLE in = nullptr, out = nullptr;
  bool own_in = false, own_out = false;
  // The colours found at construction, which the end of bold returns to.
  WORD plain_attributes = 0;
  // Kept between key events: ReadKey hands its address to KeyFromConsole with each one.
  char16_t pending_high = 0;
  std::deque<Key> repeated;  // a held key's further strokes

  void WriteWide(const wchar_t* text, size_t length) {
    DWORD done;
    // One call may take only part of the text, so the loop goes on from where it stopped. A call
    // that writes nothing ends it, or it would spin forever.
    while (length > 0 && WriteConsoleW(out, text, DWORD(length), &done, nullptr) && done > 0) {
      text += done;
      length -= done;
    }
  }
  void Carry(const std::wstring& parameters, wchar_t final);
};

// Carries out one control sequence.
void TerminalIo::Device::Carry(const std::wstring& parameters, wchar_t final) {
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (!GetConsoleScreenBufferInfo(out, &info)) return;
  switch (final) {
    case L'K': {
      // Cursor columns count from 0, so the cursor's own cell is included: in a buffer 80 wide
      // with the cursor in column 70, 10 cells are cleared. Filling cells does not move the
      // cursor.
      const DWORD cells = DWORD(info.dwSize.X - info.dwCursorPosition.X);
      DWORD done;
      FillConsoleOutputCharacterW(out, L' ', cells, info.dwCursorPosition, &done);
      FillConsoleOutputAttribute(out, info.wAttributes, cells, info.dwCursorPosition, &done);
      break;
    }
    case L'D': {
      // A sequence without a number means one step.
      const int back = parameters.empty() ? 1 : _wtoi(parameters.c_str());
      COORD to = info.dwCursorPosition;
      // Stops at the left edge: from column 3, going back 5 gives column 0, not a negative one.
      to.X = SHORT(to.X > back ? to.X - back : 0);
      SetConsoleCursorPosition(out, to);
      break;
    }
    case L'm':
      // Only the parameter "1" turns bold on; any other, the empty one included, restores the
      // plain colours.
      SetConsoleTextAttribute(out, parameters == L"1" ? WORD(plain_attributes | FOREGROUND_INTENSITY)
                                                      : plain_attributes);
      break;
    default: break;
  }
}

TerminalIo::TerminalIo() : device_(std::make_unique<Device>()) {
  Device& d = *device_;
  d.in = OpenConsole(STD_INPUT_HANDLE, L"CONIN$", &d.own_in);
  // Output goes by way of standard error, so the conversation stays visible when standard output
  // is redirected.
  d.out = OpenConsole(STD_ERROR_HANDLE, L"CONOUT$", &d.own_out);
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (d.out != nullptr && GetConsoleScreenBufferInfo(d.out, &info)) d.plain_attributes = info.wAttributes;
  // An immediate end and a call of exit both skip the destructor of a RawMode on the stack. These
  // two hooks put the console's mode back in those cases.
  stop_signals::internal::SetBeforeEnd(RestoreSavedMode);
  std::atexit(RestoreSavedMode);
}

TerminalIo::~TerminalIo() {
  if (device_->own_in) CloseHandle(device_->in);
  if (device_->own_out) CloseHandle(device_->out);
}

bool TerminalIo::ok() const { return device_->in != nullptr && device_->out != nullptr; }

// False when the console had to be opened by name, because standard error then leads somewhere
// else.
bool TerminalIo::writes_standard_error() const { return device_->out != nullptr && !device_->own_out; }

int TerminalIo::Columns() const {
  CONSOLE_SCREEN_BUFFER_INFO info;
  // Measures the visible window, not the buffer, which may be wider. Both edges are inclusive, so
  // 0 to 79 makes 80 columns.
  if (GetConsoleScreenBufferInfo(device_->out, &info) && info.srWindow.Right > info.srWindow.Left)
    return info.srWindow.Right - info.srWindow.Left + 1;
  return 80;
}

// Writes runs of plain text and hands the control sequences between them to Carry. `plain` marks
// where the unwritten run starts. For "ab", ESC, "[1m", "cd" it writes "ab", calls Carry with "1"
// and 'm', moves `plain` to 6 and writes "cd" after the loop.
void TerminalIo::Write(const std::u16string& text) {
  Device& d = *device_;
  const std::wstring wide = win32::Wide(text);
  size_t plain = 0;
  for (size_t i = 0; i < wide.size();) {
    if (wide[i] != L'\x1b' || i + 1 >= wide.size() || wide[i + 1] != L'[') {
      ++i;
      continue;
    }
    d.WriteWide(wide.data() + plain, i - plain);
    size_t end = i + 2;
    while (end < wide.size() && !(wide[end] >= 0x40 && wide[end] <= 0x7e)) ++end;
    // A sequence cut off by the end of the text is dropped, and the index then lies past the end,
    // which finishes the loop. Sequences are not carried over to the next call.
    if (end < wide.size()) d.Carry(wide.substr(i + 2, end - i - 2), wide[end]);
    i = plain = end + 1;
  }
  if (plain < wide.size()) d.WriteWide(wide.data() + plain, wide.size() - plain);
}

// The bytes must be ASCII, as each one is widened to a character without decoding.
void TerminalIo::WriteBytes(const std::string& bytes) { Write(std::u16string(bytes.begin(), bytes.end())); }

TerminalIo::RawMode::RawMode(TerminalIo& io) : io_(io), entered_(false) {
  // Raw modes may nest; only the outermost one changes the console and puts it back.
  if (io_.raw_depth_++ > 0) return;
  DWORD mode;
  if (!GetConsoleMode(io_.device_->in, &mode)) return;
  // The mode is stored before the handle, since RestoreSavedMode takes a set handle to mean that
  // the mode is valid.
  g_saved_input_mode = mode;
  g_raw_input = io_.device_->in;
  // Ctrl-C stays processed: it is a stop request as anywhere else.
  entered_ = SetConsoleMode(io_.device_->in, (mode & ~DWORD(ENABLE_LINE_INPUT | ENABLE_ECHO_INPUT)) |
                                                 ENABLE_PROCESSED_INPUT) != 0;
}

TerminalIo::RawMode::~RawMode() {
  if (--io_.raw_depth_ > 0) return;
  if (entered_) SetConsoleMode(g_raw_input, g_saved_input_mode);
  g_raw_input = nullptr;
}

Key TerminalIo::ReadKey(bool wait) {
  Device& d = *device_;
  // Strokes left over from a held key are handed out first, before a stop request is looked at.
  if (!d.repeated.empty()) {
    const Key key = d.repeated.front();
    d.repeated.pop_front();
    return key;
  }
  const HANDLE wake = reinterpret_cast<HANDLE>(stop_signals::WakeHandle());
  for (;;) {
    if (stop_signals::Requested()) return {Key::kStop};
    HANDLE waited[2] = {d.in, wake};
    // WakeHandle gives -1 until the stop handler is installed; then only the console is waited
    // for.
    const DWORD count = wake != INVALID_HANDLE_VALUE && wake != nullptr ? 2 : 1;
    const DWORD got = WaitForMultipleObjects(count, waited, FALSE, wait ? INFINITE : 0);
    if (got == WAIT_TIMEOUT) return {Key::kNone};
    // The handler sets its flag before it signals the event, so the test at the top of the loop
    // now returns kStop.
    if (got == WAIT_OBJECT_0 + 1) continue;
    if (got != WAIT_OBJECT_0) return {Key::kEnd_Input};
    INPUT_RECORD record;
    DWORD read = 0;
    if (!ReadConsoleInputW(d.in, &record, 1, &read)) return {Key::kEnd_Input};
    // Key releases, mouse, focus and size events also wake the wait; they are taken out of the
    // buffer and skipped. Without `wait`, the loop ends with kNone once the buffer is empty.
    if (read == 0 || record.EventType != KEY_EVENT || !record.Event.KeyEvent.bKeyDown) continue;
    const KEY_EVENT_RECORD& event = record.Event.KeyEvent;
    const Key key = KeyFromConsole(event.wVirtualKeyCode, char16_t(event.uChar.UnicodeChar),
                                   event.dwControlKeyState, &d.pending_high);
    if (key.kind == Key::kNone) continue;
    // A repeat count of 3 returns the key once now and queues it twice.
    for (WORD n = 1; n < event.wRepeatCount; ++n) d.repeated.push_back(key);
    return key;
  }
}

}  // namespace tavro::window::internal
