// The file layer's part of the Win32 Env: handles for the archive, its
// volumes and the extracted files, their times and attributes.
#include "platform/win32/env_win32.h"
#include "platform/win32/file_error.h"
#include "platform/win32/long_path.h"
#include "platform/win32/system_time.h"

namespace tavro {
namespace {

HANDLE Native(FileHandle handle) { return reinterpret_cast<HANDLE>(handle); }

// Attribute bits SetFileAttributesW accepts; the rest (the folder bit, the
// Unix extension and its permission bits) mean nothing to it.
constexpr DWORD kSettableAttributes = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM |
                                      FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_NORMAL | FILE_ATTRIBUTE_TEMPORARY |
                                      FILE_ATTRIBUTE_OFFLINE | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;

}  // namespace

bool Win32Env::OpenFileHandle(const std::u16string& path, uint32_t desired_access, uint32_t share_mode,
                              uint32_t creation_disposition, uint32_t flags_and_attributes, FileHandle* handle) {
  *handle = kNoFileHandle;
  const std::wstring native = win32::LongPath(path);
  if (native.empty()) return win32::Fail(ERROR_INVALID_NAME);
  // A link planted where an output file goes must not redirect the write.
  if (desired_access & kGenericWrite) flags_and_attributes |= FILE_FLAG_OPEN_REPARSE_POINT;
  HANDLE opened = CreateFileW(native.c_str(), desired_access, share_mode, nullptr, creation_disposition,
                              flags_and_attributes, nullptr);
  if (opened == INVALID_HANDLE_VALUE) return win32::FailLast();
  *handle = reinterpret_cast<FileHandle>(opened);
  return true;
}

bool Win32Env::CloseFileHandle(FileHandle handle) { return CloseHandle(Native(handle)) || win32::FailLast(); }

bool Win32Env::ReadFileHandle(FileHandle handle, void* buffer, uint32_t count, uint32_t* done) {
  DWORD got = 0;
  const bool ok = ReadFile(Native(handle), buffer, count, &got, nullptr) != 0;
  *done = ok ? got : 0;
  return ok;
}

bool Win32Env::WriteFileHandle(FileHandle handle, const void* buffer, uint32_t count, uint32_t* done) {
  DWORD put = 0;
  const bool ok = WriteFile(Native(handle), buffer, count, &put, nullptr) != 0;
  *done = ok ? put : 0;
  return ok || win32::FailLast();
}

bool Win32Env::SeekFileHandle(FileHandle handle, int64_t distance, uint32_t origin, uint64_t* position) {
  if (origin > FILE_END) return false;
  LONG high = LONG(uint64_t(distance) >> 32);
  SetLastError(NO_ERROR);
  const DWORD low = SetFilePointer(Native(handle), LONG(uint32_t(distance)), &high, origin);
  if (low == INVALID_SET_FILE_POINTER && GetLastError() != NO_ERROR) return false;
  *position = (uint64_t(uint32_t(high)) << 32) | low;
  return true;
}

bool Win32Env::SetEndOfFileHandle(FileHandle handle) { return SetEndOfFile(Native(handle)) != 0; }

bool Win32Env::SetFileHandleTime(FileHandle handle, const LocalDateTime& local_time) {
  const SYSTEMTIME system_time = win32::ToSystemTime(local_time);
  FILETIME local_file_time;
  FILETIME file_time;
  if (!SystemTimeToFileTime(&system_time, &local_file_time) ||
      !LocalFileTimeToFileTime(&local_file_time, &file_time))
    return false;
  return SetFileTime(Native(handle), nullptr, nullptr, &file_time) != 0;
}

bool Win32Env::ApplyFileAttributes(const std::u16string& path, uint32_t attributes) {
  const std::wstring native = win32::LongPath(path);
  return !native.empty() && SetFileAttributesW(native.c_str(), attributes & kSettableAttributes) != 0;
}

bool Win32Env::MakeFolder(const std::u16string& path) {
  const std::wstring native = win32::LongPath(path);
  return !native.empty() && CreateDirectoryW(native.c_str(), nullptr) != 0;
}

}  // namespace tavro
