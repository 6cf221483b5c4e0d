// The window's part of the Win32 Env.
#include "platform/win32/env_win32.h"
#include "platform/win32/windows_api.h"

namespace tavro {

bool Win32Env::GetFileHandleTime(FileHandle handle, uint64_t* last_write_file_time) {
  FILETIME written;
  if (!GetFileTime(reinterpret_cast<HANDLE>(handle), nullptr, nullptr, &written)) return false;
  *last_write_file_time = (uint64_t(written.dwHighDateTime) << 32) | written.dwLowDateTime;
  return true;
}

}  // namespace tavro
