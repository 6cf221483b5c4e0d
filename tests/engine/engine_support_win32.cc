// The Windows side of the engine tests' helpers. The test programs run under
// Wine, which starts Linux programs too: archives are made and checked by
// the host's 7z through /bin/sh, on the Linux names of the test's files.
#include <windows.h>

#include <chrono>
#include <thread>

#include "tests/engine/engine_test_support.h"

namespace tavro::testing {
namespace {

// Wine's own export: the Linux name of a Windows path; freed with HeapFree.
std::string UnixName(const fs::path& path) {
  using Convert = char*(__cdecl*)(const wchar_t*);
  static const auto convert = reinterpret_cast<Convert>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name")));
  if (convert == nullptr) throw std::runtime_error("not running under Wine");
  char* name = convert(fs::absolute(path).c_str());
  if (name == nullptr) throw std::runtime_error("no Linux name for " + path.string());
  std::string result = name;
  HeapFree(GetProcessHeap(), 0, name);
  return result;
}

// One argument of a Windows command line, quoted so that the usual parsing
// gives it back unchanged.
std::wstring QuotedArgument(const std::wstring& argument) {
  std::wstring quoted = L"\"";
  size_t backslashes = 0;
  for (wchar_t c : argument) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    quoted.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
    backslashes = 0;
    quoted += c;
  }
  quoted.append(backslashes * 2, L'\\');
  return quoted + L"\"";
}

}  // namespace

std::u16string U16(const std::string& utf8) {
  const int length = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), int(utf8.size()), nullptr, 0);
  std::u16string result(size_t(length), u'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), int(utf8.size()), reinterpret_cast<wchar_t*>(result.data()), length);
  return result;
}

std::string U8(const std::u16string& text) {
  const auto* wide = reinterpret_cast<const wchar_t*>(text.data());
  const int length = WideCharToMultiByte(CP_UTF8, 0, wide, int(text.size()), nullptr, 0, nullptr, nullptr);
  std::string result(size_t(length), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide, int(text.size()), result.data(), length, nullptr, nullptr);
  return result;
}

std::u16string U16(const fs::path& path) { return std::u16string(path.native().begin(), path.native().end()); }

std::string Quote(const fs::path& path) {
  std::string quoted = "'";
  for (char c : UnixName(path)) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

// Wine starts a Linux program without a process handle to wait on, so the
// command leaves its exit status in a file of its own, written under a
// temporary name and then renamed into place.
int Shell(const std::string& command) {
  static int counter = 0;
  const fs::path status = fs::temp_directory_path() /
                          ("tavro-shell-" + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(++counter));
  const std::string unix_status = Quote(status);
  const std::string script = "(" + command + "); echo $? > " + unix_status + ".part && mv " + unix_status +
                             ".part " + unix_status;
  const std::u16string wide_script = U16(script);
  std::wstring line = L"/bin/sh -c " + QuotedArgument(std::wstring(wide_script.begin(), wide_script.end()));
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process))
    return -1;
  if (process.hThread) CloseHandle(process.hThread);
  if (process.hProcess) CloseHandle(process.hProcess);
  for (int waited = 0; !fs::exists(status); ++waited) {
    if (waited > 60000) return -1;  // ten minutes: the command hangs
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  const std::string text = ReadFileBytes(status);
  fs::remove(status);
  return text.empty() ? -1 : std::atoi(text.c_str());
}

}  // namespace tavro::testing
