// A console of the test's own in which a Windows program is started as a
// console's shell starts a window program, driven by keys written into the
// console's input buffer and checked by reading its screen.
#ifndef TAVRO_TESTS_APP_CONSOLE_SESSION_WIN32_H_
#define TAVRO_TESTS_APP_CONSOLE_SESSION_WIN32_H_

#include <windows.h>

#include <filesystem>
#include <string>

namespace tavro::testing {

class ConsoleSession {
 public:
  // A fresh console, with room for everything the program writes.
  ConsoleSession();
  ~ConsoleSession();
  ConsoleSession(const ConsoleSession&) = delete;
  ConsoleSession& operator=(const ConsoleSession&) = delete;

  // Detached from the console, without standard handles, its temp folder
  // `temp`.
  bool Start(const std::filesystem::path& program, const std::wstring& arguments,
             const std::filesystem::path& temp);

  // Everything on the screen (UTF-8), its lines without their trailing blanks.
  std::string Screen();
  // Waits up to half a minute for `text` on the screen; a failure names it.
  bool WaitFor(const std::string& text);

  // A key pressed and let go: a virtual key with the character it gives.
  void Press(WORD virtual_key, wchar_t character, DWORD control_state = 0);
  void Type(const std::wstring& text);

  // The program's exit status, once it ends (at most half a minute).
  DWORD Wait();

 private:
  static constexpr SHORT kColumns = 100, kRows = 200;
  HANDLE input_ = nullptr, screen_ = nullptr, process_ = nullptr;
};

}  // namespace tavro::testing

#endif  // TAVRO_TESTS_APP_CONSOLE_SESSION_WIN32_H_
