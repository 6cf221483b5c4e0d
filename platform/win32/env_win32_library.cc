// Library loading for the Win32 Env: the plug-in is a DLL.
#include "platform/console.h"
#include "platform/win32/env_win32.h"
#include "platform/win32/standard_error.h"
#include "platform/win32/system_message.h"
#include "platform/win32/long_path.h"
#include "platform/win32/win32_file.h"
#include "platform/win32/windows_api.h"

namespace tavro {
namespace {

// GetLastError's text is gone after the next failing call; kept for LibraryError.
thread_local std::string last_library_error;

}  // namespace

void* Win32Env::OpenLibrary(const std::u16string& path) {
  // Only a full path: a bare name would send the loader along its search
  // order. The plug-in's own imports are looked for beside it first.
  const std::wstring native = win32::LongPath(path);
  if (native.empty()) {
    last_library_error = "not a full path";
    return nullptr;
  }
  HMODULE library = LoadLibraryExW(native.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
  last_library_error = library == nullptr ? win32::SystemMessage(GetLastError()) : "";
  return reinterpret_cast<void*>(library);
}

void* Win32Env::OpenCheckedLibrary(const std::u16string& path, const LibraryCheck& check) {
  const std::wstring native = win32::LongPath(path);
  if (native.empty()) {
    last_library_error = "not a full path";
    return nullptr;
  }
  // Nobody may write, rename or delete the file while this handle is open:
  // the loader, which takes its own handle by the path, maps what the check
  // read. The loader's mapping keeps it so afterwards.
  HANDLE handle = CreateFileW(native.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    last_library_error = win32::SystemMessage(GetLastError());
    return nullptr;
  }
  win32::Win32File file(handle);
  if (!check(file)) {
    last_library_error = "the file did not pass its check";
    return nullptr;
  }
  HMODULE library = LoadLibraryExW(native.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
  last_library_error = library == nullptr ? win32::SystemMessage(GetLastError()) : "";
  return reinterpret_cast<void*>(library);
}

void* Win32Env::LibrarySymbol(void* library, const std::string& name) {
  if (library == nullptr) return nullptr;
  return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(library), name.c_str()));
}

void Win32Env::CloseLibrary(void* library) {
  if (library != nullptr) FreeLibrary(static_cast<HMODULE>(library));
}

std::string Win32Env::LibraryError() { return last_library_error; }

// Windows has no mount that forbids code: whatever keeps a library from
// loading, the loader's own error names it.
bool Win32Env::FolderAllowsPrograms(const std::u16string& /*folder*/) { return true; }

bool Win32Env::FileAllowsPrograms(const std::u16string& /*path*/) { return true; }

// The places for a work folder where the temp folder allows no programs;
// never needed here (see FolderAllowsPrograms).
std::u16string Win32Env::RuntimeFolder() { return {}; }

std::u16string Win32Env::CacheFolder() { return {}; }

void Win32Env::WriteDiagnostic(const std::string& line) {
  console::EndOpenLine();
  win32::WriteStandardError(AnsiToUtf16(line));
}

void Win32Env::WriteDiagnosticWide(const std::u16string& line) {
  console::EndOpenLine();
  win32::WriteStandardError(line);
}

void Win32Env::WriteOutputLine(const std::u16string& line) { win32::WriteStandardOutput(line); }

bool Win32Env::OutputIsTerminal() { return win32::IsConsole(win32::StandardHandle(STD_OUTPUT_HANDLE)); }

}  // namespace tavro
