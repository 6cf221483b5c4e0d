// The one open-file class of the Win32 Env: a HANDLE that serves as
// RandomAccessFile and as WritableFile, whichever way it was opened.
#ifndef TAVRO_PLATFORM_WIN32_WIN32_FILE_H_
#define TAVRO_PLATFORM_WIN32_WIN32_FILE_H_

#include "platform/win32/windows_api.h"

#include <memory>
#include <string>

#include "platform/file.h"

namespace tavro::win32 {

class Win32File final : public RandomAccessFile, public WritableFile {
 public:
  explicit Win32File(HANDLE handle) : handle_(handle) {}
  ~Win32File() override;
  Win32File(const Win32File&) = delete;
  Win32File& operator=(const Win32File&) = delete;

  bool Read(void* buffer, uint32_t count, uint32_t* done) override;
  bool Write(const void* data, uint32_t count, uint32_t* done) override;
  bool Append(const void* data, size_t size) override;
  bool Seek(int64_t distance, uint32_t origin, uint64_t* position) override;
  bool SetEnd() override;
  bool SetTime(const LocalDateTime& local_time) override;
  bool SetAttributes(uint32_t attributes) override;
  bool LastWriteTime(uint64_t* file_time) override;
  bool Sync() override;
  bool Finish() override;
  FileHandle Handle() const override { return reinterpret_cast<FileHandle>(handle_); }

 private:
  HANDLE handle_;
};

// Gives an open file or folder archive attribute bits (those Windows knows).
bool SetHandleAttributes(HANDLE handle, uint32_t attributes);

// A file written under a hidden name beside path and moved onto it by a
// successful Finish; removed otherwise.
std::unique_ptr<WritableFile> NewPlacedFile(const std::u16string& path);

}  // namespace tavro::win32

#endif  // TAVRO_PLATFORM_WIN32_WIN32_FILE_H_
