// Library loading for the Win32 Env: the plug-in is a DLL.
#include "platform/win32/env_win32.h"
#include "platform/win32/long_path.h"
#include "platform/win32/windows_api.h"

namespace tavro {

void* Win32Env::OpenLibrary(const std::u16string& path) {
  // Only a full path: a bare name would send the loader along its search
  // order. The plug-in's own imports are looked for beside it first.
  const std::wstring native = win32::LongPath(path);
  if (native.empty()) return nullptr;
  return reinterpret_cast<void*>(LoadLibraryExW(native.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH));
}

void* Win32Env::LibrarySymbol(void* library, const std::string& name) {
  if (library == nullptr) return nullptr;
  return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(library), name.c_str()));
}

void Win32Env::CloseLibrary(void* library) {
  if (library != nullptr) FreeLibrary(static_cast<HMODULE>(library));
}

}  // namespace tavro
