// The one open-file class of the Linux Env: a descriptor that serves as
// RandomAccessFile and as WritableFile, whichever way it was opened.
#ifndef TAVRO_PLATFORM_LINUX_LINUX_FILE_H_
#define TAVRO_PLATFORM_LINUX_LINUX_FILE_H_

#include <sys/types.h>

#include <memory>

#include "platform/file.h"

namespace tavro::linux_files {

class LinuxFile final : public RandomAccessFile, public WritableFile {
 public:
  explicit LinuxFile(int fd) : fd_(fd) {}
  ~LinuxFile() override;
  LinuxFile(const LinuxFile&) = delete;
  LinuxFile& operator=(const LinuxFile&) = delete;

  bool Read(void* buffer, uint32_t count, uint32_t* done) override;
  bool Write(const void* data, uint32_t count, uint32_t* done) override;
  bool Append(const void* data, size_t size) override;
  bool Seek(int64_t distance, uint32_t origin, uint64_t* position) override;
  bool SetEnd() override;
  bool SetTime(const LocalDateTime& local_time) override;
  bool SetAttributes(uint32_t attributes) override;
  bool LastWriteTime(uint64_t* file_time) override;
  void Reserve(uint64_t size) override;
  bool Sync() override;
  bool Finish() override;
  FileHandle Handle() const override { return fd_; }

 private:
  int fd_;
  uint64_t reserved_ = 0;
};

// Permission bits for archive attributes, as the file-creation mask lets
// them through; set-user-id, set-group-id and sticky never come from an archive.
mode_t ModeFor(uint32_t attributes, bool folder);

// A file written under a hidden name beside path and renamed onto it by a
// successful Finish; removed otherwise.
std::unique_ptr<WritableFile> NewPlacedFile(const std::string& path, bool executable);

}  // namespace tavro::linux_files

#endif  // TAVRO_PLATFORM_LINUX_LINUX_FILE_H_
