#include "tests/app/console_session_win32.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "tests/support/process.h"

namespace tavro::testing {

ConsoleSession::ConsoleSession() {
  FreeConsole();
  AllocConsole();
  input_ = CreateFileW(L"CONIN$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                       OPEN_EXISTING, 0, nullptr);
  screen_ = CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                        OPEN_EXISTING, 0, nullptr);
  SetConsoleScreenBufferSize(screen_, COORD{kColumns, kRows});
}

ConsoleSession::~ConsoleSession() {
  if (process_ != nullptr) {
    TerminateProcess(process_, 99);
    CloseHandle(process_);
  }
  CloseHandle(input_);
  CloseHandle(screen_);
  FreeConsole();
}

bool ConsoleSession::Start(const std::filesystem::path& program, const std::wstring& arguments,
                           const std::filesystem::path& temp) {
  std::wstring line = L"\"" + program.wstring() + L"\" " + arguments;
  SetEnvironmentVariableW(L"TMP", temp.c_str());
  SetEnvironmentVariableW(L"TEMP", temp.c_str());
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, DETACHED_PROCESS, nullptr, nullptr, &startup,
                      &process))
    return false;
  CloseHandle(process.hThread);
  process_ = process.hProcess;
  return true;
}

std::string ConsoleSession::Screen() {
  std::string text;
  std::wstring row(kColumns, L' ');
  for (SHORT y = 0; y < kRows; ++y) {
    DWORD got = 0;
    ReadConsoleOutputCharacterW(screen_, row.data(), kColumns, COORD{0, y}, &got);
    std::wstring line = row.substr(0, got);
    line.erase(line.find_last_not_of(L' ') + 1);
    text += Utf8(line) + "\n";
  }
  return text;
}

bool ConsoleSession::WaitFor(const std::string& text) {
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (std::chrono::steady_clock::now() < give_up) {
    if (Screen().find(text) != std::string::npos) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  ADD_FAILURE() << "not on the screen: " << text << "\n" << Screen();
  return false;
}

void ConsoleSession::Press(WORD virtual_key, wchar_t character, DWORD control_state) {
  INPUT_RECORD records[2]{};
  for (int i = 0; i < 2; ++i) {
    records[i].EventType = KEY_EVENT;
    KEY_EVENT_RECORD& key = records[i].Event.KeyEvent;
    key.bKeyDown = i == 0;
    key.wRepeatCount = 1;
    key.wVirtualKeyCode = virtual_key;
    key.uChar.UnicodeChar = character;
    key.dwControlKeyState = control_state;
  }
  DWORD written = 0;
  WriteConsoleInputW(input_, records, 2, &written);
}

void ConsoleSession::Type(const std::wstring& text) {
  for (wchar_t c : text) Press(WORD(LOBYTE(VkKeyScanW(c))), c);
}

DWORD ConsoleSession::Wait() {
  WaitForSingleObject(process_, 30000);
  DWORD status = 0;
  GetExitCodeProcess(process_, &status);
  return status;
}

}  // namespace tavro::testing
