// RunProcess of tests/support/process.h for Windows test programs: the
// program started with CreateProcessW, its output read through pipes.
// Narrow texts are UTF-8; a whole environment replaces ours when given.
#include <windows.h>

#include <cwchar>
#include <filesystem>
#include <stdexcept>
#include <thread>

#include "platform/win32/argument_quoting.h"
#include "tests/support/process.h"

namespace tavro::testing {
namespace {

std::u16string Utf16(const std::string& text) {
  const int length = MultiByteToWideChar(CP_UTF8, 0, text.data(), int(text.size()), nullptr, 0);
  std::wstring wide(size_t(length), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.data(), int(text.size()), wide.data(), length);
  return std::u16string(wide.begin(), wide.end());
}

std::wstring Wide(const std::u16string& text) { return std::wstring(text.begin(), text.end()); }

// A pipe whose reading end stays with us and whose writing end the child
// inherits.
void MakePipe(HANDLE* ours, HANDLE* childs) {
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  if (!CreatePipe(ours, childs, &inherit, 0)) throw std::runtime_error("cannot make a pipe");
  SetHandleInformation(*ours, HANDLE_FLAG_INHERIT, 0);
}

void ReadAll(HANDLE pipe, std::string* sink) {
  char buffer[4096];
  DWORD got = 0;
  while (ReadFile(pipe, buffer, sizeof buffer, &got, nullptr) && got > 0) sink->append(buffer, got);
  CloseHandle(pipe);
}

}  // namespace

std::vector<std::string> EnvironmentWithTemp(const std::filesystem::path& temp) {
  std::vector<std::string> environment;
  wchar_t* ours = GetEnvironmentStringsW();
  for (const wchar_t* entry = ours; *entry != L'\0'; entry += wcslen(entry) + 1) {
    if (_wcsnicmp(entry, L"TMP=", 4) != 0 && _wcsnicmp(entry, L"TEMP=", 5) != 0) environment.push_back(Utf8(entry));
  }
  FreeEnvironmentStringsW(ours);
  environment.push_back("TMP=" + Utf8(temp.native()));
  environment.push_back("TEMP=" + Utf8(temp.native()));
  return environment;
}

ProcessResult RunProcess(const std::vector<std::string>& argv, const std::function<int()>& in_child,
                         const std::optional<std::vector<std::string>>& environment) {
  if (in_child) throw std::logic_error("no code runs in a Windows child before its program");
  std::vector<std::u16string> arguments;
  for (const std::string& a : argv) arguments.push_back(Utf16(a));
  std::wstring command_line = Wide(win32::QuotedArguments(arguments));
  std::wstring block;
  if (environment) {
    for (const std::string& variable : *environment) block += Wide(Utf16(variable)) + L'\0';
    block += L'\0';
  }

  HANDLE out_read, out_write, err_read, err_write;
  MakePipe(&out_read, &out_write);
  MakePipe(&err_read, &err_write);
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  HANDLE nothing = CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit, OPEN_EXISTING,
                               0, nullptr);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = nothing;
  startup.hStdOutput = out_write;
  startup.hStdError = err_write;
  PROCESS_INFORMATION process{};
  const BOOL started = CreateProcessW(nullptr, command_line.data(), nullptr, nullptr, TRUE,
                                      CREATE_UNICODE_ENVIRONMENT, environment ? block.data() : nullptr, nullptr,
                                      &startup, &process);
  CloseHandle(out_write);
  CloseHandle(err_write);
  CloseHandle(nothing);
  ProcessResult result;
  if (!started) {
    CloseHandle(out_read);
    CloseHandle(err_read);
    return result;
  }
  std::thread err_reader(ReadAll, err_read, &result.err);
  ReadAll(out_read, &result.out);
  err_reader.join();
  WaitForSingleObject(process.hProcess, INFINITE);
  DWORD status = 0;
  GetExitCodeProcess(process.hProcess, &status);
  CloseHandle(process.hProcess);
  CloseHandle(process.hThread);
  result.exited = true;
  result.exit_code = int(status);
  return result;
}

}  // namespace tavro::testing
