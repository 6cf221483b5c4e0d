// Fatal exceptions on Windows: an unhandled-exception filter, which the
// system calls on the faulting thread before it ends the process. It
// deletes the prepared paths, writes one line on standard error and lets
// the system go on as without it (the exception code as the exit code). A
// plug-in copy that is still loaded cannot be deleted; the folder then
// stays too.
#include "platform/fatal_signals.h"

#include <string>

#include "platform/win32/long_path.h"
#include "platform/win32/windows_api.h"

namespace tavro::fatal_signals {
namespace {

// Made by Install and never freed: the filter may read them on another
// thread at any time, and Install runs once or twice in a process.
const wchar_t* volatile g_files[kMaxFiles] = {};
const wchar_t* volatile g_folder = nullptr;
LONG g_ending = 0;

const wchar_t* Copy(const std::wstring& path) {
  if (path.empty()) return nullptr;
  wchar_t* copy = new wchar_t[path.size() + 1];
  path.copy(copy, path.size());
  copy[path.size()] = L'\0';
  return copy;
}

LONG WINAPI OnFatalException(EXCEPTION_POINTERS* exception) {
  if (InterlockedExchange(&g_ending, 1) == 0) {
    for (const wchar_t* file : g_files)
      if (file != nullptr) DeleteFileW(file);
    const wchar_t* folder = g_folder;
    const bool removed = folder != nullptr && RemoveDirectoryW(folder);
    char line[160];
    const int length = wsprintfA(line, "Tavro: ended by exception 0x%08lX%s\r\n",
                                 static_cast<unsigned long>(exception->ExceptionRecord->ExceptionCode),
                                 removed ? "; its work folder is removed" : "");
    DWORD written = 0;
    HANDLE error = GetStdHandle(STD_ERROR_HANDLE);
    if (error != nullptr && error != INVALID_HANDLE_VALUE) WriteFile(error, line, DWORD(length), &written, nullptr);
  }
  return EXCEPTION_CONTINUE_SEARCH;
}

}  // namespace

void Install(const std::u16string& work_folder, const std::vector<std::u16string>& file_names) {
  const std::wstring folder = work_folder.empty() ? std::wstring() : win32::LongPath(work_folder);
  g_folder = Copy(folder);
  for (size_t k = 0; k < kMaxFiles; ++k)
    g_files[k] = k < file_names.size() && !folder.empty() ? Copy(win32::LongPath(work_folder + file_names[k])) : nullptr;
  SetUnhandledExceptionFilter(OnFatalException);
}

}  // namespace tavro::fatal_signals
