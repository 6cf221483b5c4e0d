// The start-up part of the Win32 Env's file access: the work folder, the
// exclusive plug-in copy and the read-only view of the running executable.
#include "platform/win32/windows_api.h"

#include <memory>

#include "platform/win32/env_win32.h"
#include "platform/win32/file_error.h"
#include "platform/win32/long_path.h"

namespace tavro {
namespace {

class Win32ReadOnlyFile : public ReadOnlyFile {
 public:
  explicit Win32ReadOnlyFile(HANDLE handle) : handle_(handle) {}
  ~Win32ReadOnlyFile() override { CloseHandle(handle_); }

  uint64_t Size() override {
    LARGE_INTEGER size;
    return GetFileSizeEx(handle_, &size) ? uint64_t(size.QuadPart) : 0;
  }

  bool Seek(uint64_t offset) override {
    LARGE_INTEGER distance;
    distance.QuadPart = LONGLONG(offset);
    return SetFilePointerEx(handle_, distance, nullptr, FILE_BEGIN) != 0;
  }

  size_t Read(void* buffer, size_t size) override {
    size_t done = 0;
    auto* out = static_cast<char*>(buffer);
    while (done < size) {
      const DWORD chunk = size - done > 0x40000000 ? 0x40000000 : DWORD(size - done);
      DWORD got = 0;
      if (!ReadFile(handle_, out + done, chunk, &got, nullptr) || got == 0) break;
      done += got;
    }
    return done;
  }

 private:
  HANDLE handle_;
};

class Win32NewFile : public NewFile {
 public:
  explicit Win32NewFile(HANDLE handle) : handle_(handle) {}
  ~Win32NewFile() override {
    if (handle_ != INVALID_HANDLE_VALUE) CloseHandle(handle_);
  }

  bool Write(const void* data, size_t size) override {
    if (handle_ == INVALID_HANDLE_VALUE) return win32::Fail(ERROR_INVALID_HANDLE);
    const auto* in = static_cast<const char*>(data);
    while (size > 0) {
      const DWORD chunk = size > 0x40000000 ? 0x40000000 : DWORD(size);
      DWORD put = 0;
      if (!WriteFile(handle_, in, chunk, &put, nullptr)) return win32::FailLast();
      // A write that moves nothing reports no error of its own.
      if (put == 0) return win32::Fail(ERROR_DISK_FULL);
      in += put;
      size -= put;
    }
    return true;
  }

  bool Finish() override {
    if (handle_ == INVALID_HANDLE_VALUE) return win32::Fail(ERROR_INVALID_HANDLE);
    const DWORD flushed = FlushFileBuffers(handle_) ? ERROR_SUCCESS : GetLastError();
    const DWORD closed = CloseHandle(handle_) ? ERROR_SUCCESS : GetLastError();
    handle_ = INVALID_HANDLE_VALUE;
    if (flushed != ERROR_SUCCESS || closed != ERROR_SUCCESS)
      return win32::Fail(flushed != ERROR_SUCCESS ? flushed : closed);
    return true;
  }

 private:
  HANDLE handle_;
};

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

std::unique_ptr<NewFile> Win32Env::CreateNewFile(const std::u16string& path) {
  const std::wstring native = win32::LongPath(path);
  if (native.empty()) return nullptr;
  // CREATE_NEW fails on anything at the path, a link included.
  HANDLE handle = CreateFileW(native.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    win32::FailLast();
    return nullptr;
  }
  return std::make_unique<Win32NewFile>(handle);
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

std::unique_ptr<ReadOnlyFile> Win32Env::OpenReadOnlyFile(const std::u16string& path) {
  const std::wstring native = win32::LongPath(path);
  if (native.empty()) return nullptr;
  // Folders do not open without FILE_FLAG_BACKUP_SEMANTICS, so this is a file.
  HANDLE handle = CreateFileW(native.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return nullptr;
  if (GetFileType(handle) != FILE_TYPE_DISK) {
    CloseHandle(handle);
    return nullptr;
  }
  return std::make_unique<Win32ReadOnlyFile>(handle);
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
