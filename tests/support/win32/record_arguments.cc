// A program for the program-start tests: writes "record.txt" in its current
// folder, the folder on the first line and then each argument on a line of
// its own (UTF-8), and ends with status 23. The file appears complete or not
// at all.
#include <windows.h>

#include <shellapi.h>

#include <string>

namespace {

std::string Utf8(const std::wstring& text) {
  const int length = WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), nullptr, 0, nullptr, nullptr);
  std::string result(size_t(length), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), result.data(), length, nullptr, nullptr);
  return result;
}

}  // namespace

int main() {
  wchar_t folder[MAX_PATH];
  GetCurrentDirectoryW(MAX_PATH, folder);
  std::string record = Utf8(folder) + "\n";
  int count = 0;
  wchar_t** arguments = CommandLineToArgvW(GetCommandLineW(), &count);
  for (int i = 1; i < count; ++i) record += Utf8(arguments[i]) + "\n";
  HANDLE file = CreateFileW(L"record.tmp", GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  DWORD written = 0;
  WriteFile(file, record.data(), DWORD(record.size()), &written, nullptr);
  CloseHandle(file);
  MoveFileW(L"record.tmp", L"record.txt");
  return 23;
}
