/*
 * Turns Win32 error codes into a fault kind and a text, and keeps the pair separately for each
 * thread. A new failure overwrites the last one and nothing here clears it on success, so
 * LastError is worth reading only right after a call has reported failure.
 */
#include "platform/win32/file_error.h"

#include "platform/win32/system_message.h"
#include "platform/win32/windows_api.h"

namespace tavro::win32 {
namespace {

thread_local FileError last_error;

constexpr DWORD kDiskQuotaExceeded = 1295;  // ERROR_DISK_QUOTA_EXCEEDED, which mingw-w64 lacks

FileFault FaultOf(DWORD error) {
  switch (error) {
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
    case kDiskQuotaExceeded: return FileFault::kNoSpace;
    case ERROR_WRITE_PROTECT: return FileFault::kReadOnly;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
    case ERROR_PRIVILEGE_NOT_HELD: return FileFault::kAccess;
    case ERROR_CANT_ACCESS_FILE:
    case ERROR_CANT_RESOLVE_FILENAME: return FileFault::kLink;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS: return FileFault::kExists;
    default: return FileFault::kOther;
  }
}

}  // namespace

bool Fail(uint32_t error) {
  last_error.fault = FaultOf(error);
  last_error.text = SystemMessage(error);
  return false;
}

// The system's code is read before anything else runs, since the calls that fetch its text may
// change it.
bool FailLast() { return Fail(GetLastError()); }

bool FailLink(uint32_t error) {
  Fail(error);
  last_error.fault = FileFault::kLink;
  last_error.text = "a symbolic link is in the way";
  return false;
}

const FileError& LastError() { return last_error; }

}  // namespace tavro::win32
