// Program start and the desktop's opener through the shell's "open" verb,
// which also opens a document with the program registered for it. The
// arguments go to the program as one command-line text, quoted so that the
// program reads them back one by one.
#include <optional>
#include <string>
#include <vector>

#include "platform/win32/argument_quoting.h"
#include "platform/win32/long_path.h"
#include "platform/win32/system_message.h"
#include "platform/win32/windows_api.h"
#include "platform/window.h"

#include <shellapi.h>

namespace tavro::window {

namespace {

std::function<void(const std::u16string&)> g_opener_for_testing;

void SetProblem(std::string* problem, DWORD error) {
  if (problem != nullptr) *problem = win32::SystemMessage(error);
}

}  // namespace

void OpenWithDesktop(const std::u16string& path) {
  if (g_opener_for_testing) {
    g_opener_for_testing(path);
    return;
  }
  // A run that nobody watches has nobody to show a folder to.
  if (Start() == Surface::kNone) return;
  const std::wstring file = win32::Wide(path);
  ShellExecuteW(nullptr, L"open", file.c_str(), L"", file.c_str(), SW_SHOWNORMAL);
}

// The shell opens a folder from a console as from a window.
bool CanOpenWithDesktop() { return g_opener_for_testing || Start() != Surface::kNone; }

bool StartProgram(const std::u16string& program, const std::vector<std::u16string>& arguments,
                  const std::u16string& folder, std::string* problem) {
  const std::wstring file = win32::Wide(program);
  const std::wstring parameters = win32::Wide(win32::QuotedArguments(arguments));
  const std::wstring directory = win32::Wide(folder);
  const auto result = reinterpret_cast<INT_PTR>(
      ShellExecuteW(nullptr, L"open", file.c_str(), parameters.c_str(), directory.c_str(), SW_SHOW));
  if (result > 32) return true;
  SetProblem(problem, GetLastError());
  return false;
}

std::optional<int> RunProgram(const std::u16string& program, const std::vector<std::u16string>& arguments,
                              const std::u16string& folder, std::string* problem) {
  const std::wstring file = win32::Wide(program);
  const std::wstring parameters = win32::Wide(win32::QuotedArguments(arguments));
  const std::wstring directory = win32::Wide(folder);
  SHELLEXECUTEINFOW info{};
  info.cbSize = sizeof info;
  // No error box of the shell's: the caller says what failed, and a script
  // waiting for the program would wait for the box instead.
  info.fMask = SEE_MASK_NOCLOSEPROCESS | SEE_MASK_NOASYNC | SEE_MASK_FLAG_NO_UI;
  info.lpVerb = L"open";
  info.lpFile = file.c_str();
  info.lpParameters = parameters.c_str();
  info.lpDirectory = directory.c_str();
  info.nShow = SW_SHOW;
  if (!ShellExecuteExW(&info)) {
    SetProblem(problem, GetLastError());
    return std::nullopt;
  }
  // A document handed to a program that was running already has no process
  // of its own to wait for.
  if (info.hProcess == nullptr) return 0;
  WaitForSingleObject(info.hProcess, INFINITE);
  DWORD status = 0;
  GetExitCodeProcess(info.hProcess, &status);
  CloseHandle(info.hProcess);
  return int(status);
}

void SetOpenerForTesting(std::function<void(const std::u16string& path)> opener) {
  g_opener_for_testing = std::move(opener);
}

}  // namespace tavro::window
