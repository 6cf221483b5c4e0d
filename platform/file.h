// Open files, as every part of the program reads and writes them: the
// running executable and a packed file (RandomAccessFile), the archive and
// its volumes (RandomAccessFile), language sources (SequentialFile), and
// every file made (WritableFile). Env opens them; each platform has one
// class behind all three.
#ifndef TAVRO_PLATFORM_FILE_H_
#define TAVRO_PLATFORM_FILE_H_

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <utility>

namespace tavro {

// A platform file handle; on Windows it carries a HANDLE.
using FileHandle = intptr_t;
inline constexpr FileHandle kNoFileHandle = -1;

// Broken-down local time, as the Windows SYSTEMTIME carries it.
struct LocalDateTime {
  int year = 0, month = 0, day = 0;
  int hour = 0, minute = 0, second = 0, millisecond = 0;
};

// Bytes read one after the other from the current position.
class SequentialFile {
 public:
  virtual ~SequentialFile() = default;
  // One platform read of up to count bytes; *done receives how many (fewer
  // than asked, or none, at the end of the file; 0 on failure).
  virtual bool Read(void* buffer, uint32_t count, uint32_t* done) = 0;

  // Reads until size bytes are in or the file ends; returns how many came.
  size_t ReadFully(void* buffer, size_t size) {
    size_t total = 0;
    auto* out = static_cast<char*>(buffer);
    while (total < size) {
      const size_t left = size - total;
      uint32_t got = 0;
      if (!Read(out + total, left > 0x40000000 ? 0x40000000u : uint32_t(left), &got) || got == 0) break;
      total += got;
    }
    return total;
  }
};

// A file read anywhere: the position can be moved.
class RandomAccessFile : public SequentialFile {
 public:
  // Moves the position by distance from origin (0 start, 1 current, 2 end);
  // *position receives the new one.
  virtual bool Seek(int64_t distance, uint32_t origin, uint64_t* position) = 0;
  // Last-write time as a FILETIME value (100 ns units since 1601-01-01 UTC).
  virtual bool LastWriteTime(uint64_t* file_time) = 0;
  // The platform's handle, valid while the object lives.
  virtual FileHandle Handle() const = 0;

  bool SeekTo(uint64_t offset) {
    uint64_t position = 0;
    return Seek(int64_t(offset), 0, &position) && position == offset;
  }
  // The size in bytes (0 when it cannot be told); the position stays.
  uint64_t Size() {
    uint64_t here = 0, end = 0;
    if (!Seek(0, 1, &here) || !Seek(0, 2, &end)) return 0;
    Seek(int64_t(here), 0, &here);
    return end;
  }
};

// A file being written. Its failures are kept as the thread's last file
// error (Env::LastFileError).
class WritableFile {
 public:
  virtual ~WritableFile() = default;
  // One platform write; *done receives the bytes written (0 on failure).
  virtual bool Write(const void* data, uint32_t count, uint32_t* done) = 0;
  virtual bool Seek(int64_t distance, uint32_t origin, uint64_t* position) = 0;
  // The file ends at the current position.
  virtual bool SetEnd() = 0;
  // Sets the last-write time from a local date-time (creation and access
  // times are left alone).
  virtual bool SetTime(const LocalDateTime& local_time) = 0;
  // Applies archive attribute bits, as Env::ApplyFileAttributes does, with
  // the permission bits that the user's file-creation mask lets through.
  virtual bool SetAttributes(uint32_t attributes) = 0;
  // Sets room for size bytes aside ahead of the writes, leaving the file's
  // size as it is; Finish gives back what was not written. A hint: where it
  // gains nothing it does nothing, and its failure is not reported.
  virtual void Reserve(uint64_t size) {}
  // Puts what was written on the medium.
  virtual bool Sync() = 0;
  // Closes the file; false when the system reports that any of it did not
  // get there. A file made to be placed (Env::NewPlacedFile) is synced and
  // then takes its name here. Nothing can be written afterwards.
  virtual bool Finish() = 0;
  virtual FileHandle Handle() const = 0;

  // Writes all size bytes; false when fewer could be written (a write that
  // moves nothing counts as a full medium).
  virtual bool Append(const void* data, size_t size) = 0;
};

// Forward every call to another file; tests override what they watch.
class RandomAccessFileWrapper : public RandomAccessFile {
 public:
  explicit RandomAccessFileWrapper(std::unique_ptr<RandomAccessFile> target) : target_(std::move(target)) {}
  bool Read(void* buffer, uint32_t count, uint32_t* done) override { return target_->Read(buffer, count, done); }
  bool Seek(int64_t distance, uint32_t origin, uint64_t* position) override {
    return target_->Seek(distance, origin, position);
  }
  bool LastWriteTime(uint64_t* file_time) override { return target_->LastWriteTime(file_time); }
  FileHandle Handle() const override { return target_->Handle(); }

 private:
  std::unique_ptr<RandomAccessFile> target_;
};

class WritableFileWrapper : public WritableFile {
 public:
  explicit WritableFileWrapper(std::unique_ptr<WritableFile> target) : target_(std::move(target)) {}
  bool Write(const void* data, uint32_t count, uint32_t* done) override { return target_->Write(data, count, done); }
  bool Append(const void* data, size_t size) override { return target_->Append(data, size); }
  bool Seek(int64_t distance, uint32_t origin, uint64_t* position) override {
    return target_->Seek(distance, origin, position);
  }
  bool SetEnd() override { return target_->SetEnd(); }
  bool SetTime(const LocalDateTime& local_time) override { return target_->SetTime(local_time); }
  bool SetAttributes(uint32_t attributes) override { return target_->SetAttributes(attributes); }
  void Reserve(uint64_t size) override { target_->Reserve(size); }
  bool Sync() override { return target_->Sync(); }
  bool Finish() override { return target_->Finish(); }
  FileHandle Handle() const override { return target_->Handle(); }

 private:
  std::unique_ptr<WritableFile> target_;
};

// A RandomAccessFile over bytes in memory (tests, and tools that hold a whole file).
class MemoryFile : public RandomAccessFile {
 public:
  explicit MemoryFile(std::string bytes) : bytes_(std::move(bytes)) {}
  bool Read(void* buffer, uint32_t count, uint32_t* done) override {
    const uint64_t left = position_ < bytes_.size() ? bytes_.size() - position_ : 0;
    *done = uint32_t(count < left ? count : left);
    if (*done != 0) std::memcpy(buffer, bytes_.data() + position_, *done);
    position_ += *done;
    return true;
  }
  bool Seek(int64_t distance, uint32_t origin, uint64_t* position) override {
    const int64_t base = origin == 0 ? 0 : origin == 1 ? int64_t(position_) : int64_t(bytes_.size());
    if (origin > 2 || base + distance < 0) return false;
    *position = position_ = uint64_t(base + distance);
    return true;
  }
  bool LastWriteTime(uint64_t*) override { return false; }
  FileHandle Handle() const override { return kNoFileHandle; }

 private:
  std::string bytes_;
  uint64_t position_ = 0;
};

}  // namespace tavro

#endif  // TAVRO_PLATFORM_FILE_H_
