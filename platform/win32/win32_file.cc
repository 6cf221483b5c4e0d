/*
 * Reads, writes and stamps files through an open handle, and makes files that get their final name
 * only when complete. NewPlacedFile creates a temporary file under a hidden name in the target's
 * folder and wraps it in a PlacedFile, whose Finish flushes, closes and renames it. Dropped before
 * that succeeds, the wrapper deletes the temporary file. Write, Append, Sync and Finish record
 * their failure for LastError, while Read and Seek just return false.
 */
#include "platform/win32/win32_file.h"

#include "platform/hidden_name.h"
#include "platform/win32/file_error.h"
#include "platform/win32/long_path.h"
#include "platform/win32/system_time.h"

namespace tavro::win32 {

Win32File::~Win32File() {
  if (handle_ != INVALID_HANDLE_VALUE) CloseHandle(handle_);
}

bool Win32File::Read(void* buffer, uint32_t count, uint32_t* done) {
  DWORD got = 0;
  const bool ok = ReadFile(handle_, buffer, count, &got, nullptr) != 0;
  *done = ok ? got : 0;
  return ok;
}

bool Win32File::Write(const void* data, uint32_t count, uint32_t* done) {
  DWORD put = 0;
  const bool ok = WriteFile(handle_, data, count, &put, nullptr) != 0;
  *done = ok ? put : 0;
  return ok || FailLast();
}

bool Win32File::Append(const void* data, size_t size) {
  if (handle_ == INVALID_HANDLE_VALUE) return Fail(ERROR_INVALID_HANDLE);
  const auto* in = static_cast<const char*>(data);
  while (size > 0) {
    // WriteFile takes a 32-bit count, so large data goes in pieces of at most 1 GiB: 2.5 GiB takes
    // three rounds.
    const DWORD chunk = size > 0x40000000 ? 0x40000000 : DWORD(size);
    DWORD put = 0;
    if (!WriteFile(handle_, in, chunk, &put, nullptr)) return FailLast();
    // A write that moves nothing reports no error of its own.
    if (put == 0) return Fail(ERROR_DISK_FULL);
    in += put;
    size -= put;
  }
  return true;
}

bool Win32File::Seek(int64_t distance, uint32_t origin, uint64_t* position) {
  if (origin > FILE_END) return false;
  // The distance is passed as two halves and keeps its sign: -1 becomes a high half of -1 and a
  // low half of 0xFFFFFFFF.
  LONG high = LONG(uint64_t(distance) >> 32);
  // INVALID_SET_FILE_POINTER is also a valid low half, as at position 0x1FFFFFFFF. Only the error
  // code tells the two apart, so an old one must be cleared first.
  SetLastError(NO_ERROR);
  const DWORD low = SetFilePointer(handle_, LONG(uint32_t(distance)), &high, origin);
  if (low == INVALID_SET_FILE_POINTER && GetLastError() != NO_ERROR) return false;
  *position = (uint64_t(uint32_t(high)) << 32) | low;
  return true;
}

bool Win32File::SetEnd() { return SetEndOfFile(handle_) != 0; }

bool Win32File::SetTime(const LocalDateTime& local_time) {
  const SYSTEMTIME system_time = ToSystemTime(local_time);
  FILETIME local_file_time;
  FILETIME file_time;
  if (!SystemTimeToFileTime(&system_time, &local_file_time) ||
      !LocalFileTimeToFileTime(&local_file_time, &file_time))
    return false;
  // The two nulls leave the creation and access times alone.
  return SetFileTime(handle_, nullptr, nullptr, &file_time) != 0;
}

bool Win32File::SetAttributes(uint32_t attributes) { return SetHandleAttributes(handle_, attributes); }

bool Win32File::LastWriteTime(uint64_t* file_time) {
  FILETIME written;
  if (!GetFileTime(handle_, nullptr, nullptr, &written)) return false;
  *file_time = (uint64_t(written.dwHighDateTime) << 32) | written.dwLowDateTime;
  return true;
}

bool Win32File::Sync() {
  if (handle_ == INVALID_HANDLE_VALUE) return Fail(ERROR_INVALID_HANDLE);
  return FlushFileBuffers(handle_) != 0 || FailLast();
}

bool Win32File::Finish() {
  if (handle_ == INVALID_HANDLE_VALUE) return Fail(ERROR_INVALID_HANDLE);
  const bool closed = CloseHandle(handle_) != 0;
  // The handle is forgotten even when closing failed, so the destructor cannot close it twice and
  // later calls of Append, Sync or Finish are refused.
  handle_ = INVALID_HANDLE_VALUE;
  return closed || FailLast();
}

namespace {

class PlacedFile final : public WritableFileWrapper {
 public:
  PlacedFile(std::unique_ptr<WritableFile> file, std::wstring temporary, std::wstring path)
      : WritableFileWrapper(std::move(file)), temporary_(std::move(temporary)), path_(std::move(path)) {}
  ~PlacedFile() override {
    if (!placed_) {
      // The file was opened without sharing, so it must be closed before it can be deleted.
      WritableFileWrapper::Finish();
      DeleteFileW(temporary_.c_str());
    }
  }

  bool Finish() override {
    if (placed_) return Fail(ERROR_INVALID_HANDLE);
    // The order matters: the data is flushed before the final name can point to it, and the file
    // is closed because its unshared handle would block the rename.
    if (!WritableFileWrapper::Sync() || !WritableFileWrapper::Finish()) return false;
    // An existing target is replaced. Both names are in one folder, so this is a rename and not a
    // copy.
    if (!MoveFileExW(temporary_.c_str(), path_.c_str(), MOVEFILE_REPLACE_EXISTING)) return FailLast();
    placed_ = true;
    return true;
  }

 private:
  const std::wstring temporary_;
  const std::wstring path_;
  bool placed_ = false;
};

}  // namespace

std::unique_ptr<WritableFile> NewPlacedFile(const std::u16string& path) {
  // The path needs both a folder and a name: "C:\a\b.txt" gives the folder part "C:\a\" for the
  // temporary file, while a path ending in a delimiter is refused.
  const size_t delimiter = path.find_last_of(u"\\/");
  if (delimiter == std::u16string::npos || delimiter + 1 == path.size()) {
    Fail(ERROR_INVALID_NAME);
    return nullptr;
  }
  const std::wstring target = LongPath(path);
  if (target.empty()) {
    Fail(ERROR_INVALID_NAME);
    return nullptr;
  }
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::string hidden = NextHiddenName(uint32_t(GetCurrentProcessId()));
    const std::wstring temporary = LongPath(path.substr(0, delimiter + 1) + std::u16string(hidden.begin(), hidden.end()));
    // CREATE_NEW fails if the name is taken, so a file that is already there is never overwritten.
    HANDLE handle = CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL,
                                nullptr);
    if (handle != INVALID_HANDLE_VALUE)
      return std::make_unique<PlacedFile>(std::make_unique<Win32File>(handle), temporary, target);
    // Only a name collision is worth another attempt; any other error ends the loop and is
    // reported below.
    if (GetLastError() != ERROR_FILE_EXISTS) break;
  }
  FailLast();
  return nullptr;
}

}  // namespace tavro::win32
