// The start-up part of the Win32 Env's file access: the work folder, the
// exclusive plug-in copy and the read-only view of the running executable.
#include "platform/win32/windows_api.h"

#include <memory>

#include "platform/win32/env_win32.h"
#include "platform/win32/file_error.h"
#include "platform/win32/long_path.h"
#include "platform/win32/win32_file.h"

namespace tavro {
namespace {

DWORD Attributes(const std::u16string& path) {
  const std::wstring native = win32::LongPath(path);
  return native.empty() ? INVALID_FILE_ATTRIBUTES : GetFileAttributesW(native.c_str());
}

}  // namespace

CreateFolderResult Win32Env::CreatePrivateFolder(const std::u16string& path) {
  const std::wstring native = win32::LongPath(path);
  if (native.empty()) return CreateFolderResult::kFailed;
  // The folder inherits the protection of the user's temp folder, which
  // only its owner (and the administrators) may enter.
  if (CreateDirectoryW(native.c_str(), nullptr)) return CreateFolderResult::kCreated;
  const DWORD error = GetLastError();
  win32::Fail(error);
  return error == ERROR_ALREADY_EXISTS ? CreateFolderResult::kAlreadyExists : CreateFolderResult::kFailed;
}

std::unique_ptr<WritableFile> Win32Env::CreateNewFile(const std::u16string& path) {
  const std::wstring native = win32::LongPath(path);
  if (native.empty()) return nullptr;
  // CREATE_NEW fails on anything at the path, a link included.
  HANDLE handle = CreateFileW(native.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    win32::FailLast();
    return nullptr;
  }
  return std::make_unique<win32::Win32File>(handle);
}

// Windows gives each user a temp folder of their own, and has no folder that
// anybody may write in but only owners may clear, so no folder is kShared
// here; a link or junction (a reparse point) is never trusted.
FolderTrust Win32Env::TrustOfFolder(const std::u16string& path) {
  const DWORD attributes = Attributes(path);
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    const DWORD error = GetLastError();
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ? FolderTrust::kMissing
                                                                           : FolderTrust::kForeign;
  }
  if ((attributes & FILE_ATTRIBUTE_DIRECTORY) == 0 || (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0)
    return FolderTrust::kForeign;
  return FolderTrust::kPrivate;
}

std::unique_ptr<RandomAccessFile> Win32Env::OpenReadOnlyFile(const std::u16string& path) {
  const std::wstring native = win32::LongPath(path);
  if (native.empty()) return win32::Fail(ERROR_INVALID_NAME), nullptr;
  // Folders do not open without FILE_FLAG_BACKUP_SEMANTICS, so this is a file.
  HANDLE handle = CreateFileW(native.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return win32::FailLast(), nullptr;
  if (GetFileType(handle) != FILE_TYPE_DISK) {
    CloseHandle(handle);
    return win32::Fail(ERROR_INVALID_FUNCTION), nullptr;
  }
  return std::make_unique<win32::Win32File>(handle);
}

bool Win32Env::DeleteFile(const std::u16string& path) {
  const std::wstring native = win32::LongPath(path);
  return !native.empty() && DeleteFileW(native.c_str());
}

bool Win32Env::RemoveFolder(const std::u16string& path) {
  const std::wstring native = win32::LongPath(path);
  return !native.empty() && RemoveDirectoryW(native.c_str());
}

bool Win32Env::FileExists(const std::u16string& path) {
  const DWORD attributes = Attributes(path);
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

bool Win32Env::FolderExists(const std::u16string& path) {
  const DWORD attributes = Attributes(path);
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

}  // namespace tavro
