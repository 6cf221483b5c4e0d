// The file layer's part of the Win32 Env: the archive, its volumes and the
// extracted files, opened by path, and their attributes.
#include "platform/win32/env_win32.h"
#include "platform/win32/file_error.h"
#include "platform/win32/long_path.h"
#include "platform/win32/win32_file.h"

namespace tavro {
namespace {

// Attribute bits SetFileAttributesW accepts; the rest (the folder bit, the
// Unix extension and its permission bits) mean nothing to it.
constexpr DWORD kSettableAttributes = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM |
                                      FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_NORMAL | FILE_ATTRIBUTE_TEMPORARY |
                                      FILE_ATTRIBUTE_OFFLINE | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;

}  // namespace

namespace {

HANDLE OpenNative(const std::u16string& path, DWORD desired_access, uint32_t share_mode,
                  uint32_t creation_disposition, uint32_t flags_and_attributes) {
  const std::wstring native = win32::LongPath(path);
  if (native.empty()) return win32::Fail(ERROR_INVALID_NAME), INVALID_HANDLE_VALUE;
  // A link planted where an output file goes must not redirect the write.
  if (desired_access & GENERIC_WRITE) flags_and_attributes |= FILE_FLAG_OPEN_REPARSE_POINT;
  HANDLE opened = CreateFileW(native.c_str(), desired_access, share_mode, nullptr, creation_disposition,
                              flags_and_attributes, nullptr);
  if (opened == INVALID_HANDLE_VALUE) win32::FailLast();
  return opened;
}

}  // namespace

std::unique_ptr<RandomAccessFile> Win32Env::OpenFileForReading(const std::u16string& path, uint32_t share_mode,
                                                               uint32_t creation_disposition,
                                                               uint32_t flags_and_attributes) {
  HANDLE opened = OpenNative(path, GENERIC_READ, share_mode, creation_disposition, flags_and_attributes);
  if (opened == INVALID_HANDLE_VALUE) return nullptr;
  return std::make_unique<win32::Win32File>(opened);
}

std::unique_ptr<WritableFile> Win32Env::OpenFileForWriting(const std::u16string& path, uint32_t share_mode,
                                                           uint32_t creation_disposition,
                                                           uint32_t flags_and_attributes) {
  HANDLE opened = OpenNative(path, GENERIC_WRITE, share_mode, creation_disposition, flags_and_attributes);
  if (opened == INVALID_HANDLE_VALUE) return nullptr;
  return std::make_unique<win32::Win32File>(opened);
}

// Windows has no execute permission bit: any file may be run.
std::unique_ptr<WritableFile> Win32Env::NewPlacedFile(const std::u16string& path, bool /*executable*/) {
  return win32::NewPlacedFile(path);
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
