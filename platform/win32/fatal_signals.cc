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

constexpr size_t kPathLimit = 32768;

wchar_t g_files[kMaxFiles][kPathLimit];
wchar_t g_folder[kPathLimit];
LONG g_ending = 0;

void CopyPath(wchar_t* to, const std::wstring& path) {
  to[0] = L'\0';
  if (path.empty() || path.size() >= kPathLimit) return;
  path.copy(to, path.size());
  to[path.size()] = L'\0';
}

LONG WINAPI OnFatalException(EXCEPTION_POINTERS* exception) {
  if (InterlockedExchange(&g_ending, 1) == 0) {
    for (const wchar_t* file : g_files)
      if (file[0] != L'\0') DeleteFileW(file);
    const bool removed = g_folder[0] != L'\0' && RemoveDirectoryW(g_folder);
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
  CopyPath(g_folder, folder);
  for (size_t k = 0; k < kMaxFiles; ++k) {
    if (k < file_names.size() && !folder.empty()) {
      CopyPath(g_files[k], win32::LongPath(work_folder + file_names[k]));
    } else {
      g_files[k][0] = L'\0';
    }
  }
  SetUnhandledExceptionFilter(OnFatalException);
}

}  // namespace tavro::fatal_signals
