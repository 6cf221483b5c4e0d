#include "platform/linux/linux_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>

#include "platform/env.h"
#include "platform/hidden_name.h"
#include "platform/linux/file_error.h"
#include "platform/linux/local_time.h"

namespace tavro::linux_files {

LinuxFile::~LinuxFile() {
  if (fd_ >= 0) ::close(fd_);
}

bool LinuxFile::Read(void* buffer, uint32_t count, uint32_t* done) {
  ssize_t got;
  do {
    got = ::read(fd_, buffer, count);
  } while (got < 0 && errno == EINTR);
  *done = got < 0 ? 0 : static_cast<uint32_t>(got);
  return got >= 0;
}

bool LinuxFile::Write(const void* data, uint32_t count, uint32_t* done) {
  ssize_t put;
  do {
    put = ::write(fd_, data, count);
  } while (put < 0 && errno == EINTR);
  *done = put < 0 ? 0 : static_cast<uint32_t>(put);
  return put >= 0 || Fail(errno);
}

bool LinuxFile::Append(const void* data, size_t size) {
  if (fd_ < 0) return Fail(EBADF);
  const auto* in = static_cast<const char*>(data);
  while (size > 0) {
    ssize_t put = ::write(fd_, in, size);
    if (put < 0 && errno == EINTR) continue;
    // A write that moves nothing has no errno of its own.
    if (put <= 0) return Fail(put == 0 ? ENOSPC : errno);
    in += put;
    size -= size_t(put);
  }
  return true;
}

bool LinuxFile::Seek(int64_t distance, uint32_t origin, uint64_t* position) {
  int whence;
  switch (origin) {
    case 0: whence = SEEK_SET; break;
    case 1: whence = SEEK_CUR; break;
    case 2: whence = SEEK_END; break;
    default: return false;
  }
  const off_t result = ::lseek(fd_, static_cast<off_t>(distance), whence);
  if (result < 0) return false;
  *position = static_cast<uint64_t>(result);
  return true;
}

bool LinuxFile::SetEnd() {
  const off_t here = ::lseek(fd_, 0, SEEK_CUR);
  return here >= 0 && ::ftruncate(fd_, here) == 0;
}

bool LinuxFile::SetTime(const LocalDateTime& local_time) {
  time_t seconds = 0;
  if (!linux_time::LocalToUtc(local_time, &seconds)) return false;
  struct timespec times[2];
  times[0].tv_sec = 0;
  times[0].tv_nsec = UTIME_OMIT;
  times[1].tv_sec = seconds;
  times[1].tv_nsec = static_cast<long>(local_time.millisecond) * 1000000L;
  return ::futimens(fd_, times) == 0;
}

bool LinuxFile::SetAttributes(uint32_t attributes) {
  return ::fchmod(fd_, ModeFor(attributes, false)) == 0 || Fail(errno);
}

bool LinuxFile::LastWriteTime(uint64_t* file_time) {
  struct stat st;
  if (::fstat(fd_, &st) != 0) return false;
  constexpr int64_t kSecondsFrom1601To1970 = 11644473600LL;
  const int64_t seconds = int64_t(st.st_mtim.tv_sec) + kSecondsFrom1601To1970;
  if (seconds < 0) return false;
  *file_time = uint64_t(seconds) * 10000000u + uint64_t(st.st_mtim.tv_nsec) / 100u;
  return true;
}

bool LinuxFile::Sync() {
  if (fd_ < 0) return Fail(EBADF);
  // A file system may report a failed write only at the sync or the close
  // (delayed allocation, network file systems).
  return ::fsync(fd_) == 0 || Fail(errno);
}

void LinuxFile::Reserve(uint64_t size) {
  // Blocks allocated up front spare ext4 the reservation it makes for every
  // page of a delayed allocation: a third of the system time of writing a
  // large file. Not every file system can (ENOTSUP); the writes then
  // allocate. A full medium may have allocated part of it all the same.
  ::fallocate(fd_, FALLOC_FL_KEEP_SIZE, 0, static_cast<off_t>(size));
  reserved_ = size;
}

bool LinuxFile::Finish() {
  if (fd_ < 0) return Fail(EBADF);
  // Room past the end stays allocated until the file is truncated.
  struct stat st;
  if (reserved_ != 0 && ::fstat(fd_, &st) == 0 && uint64_t(st.st_size) < reserved_) {
    // A failure leaves the spare blocks allocated past the end; the file itself is whole.
    [[maybe_unused]] const int trimmed = ::ftruncate(fd_, st.st_size);
  }
  const int closed = ::close(fd_) == 0 ? 0 : errno;
  fd_ = -1;
  return closed == 0 || Fail(closed);
}

namespace {

class PlacedFile final : public WritableFileWrapper {
 public:
  PlacedFile(std::unique_ptr<WritableFile> file, std::string temporary, std::string path)
      : WritableFileWrapper(std::move(file)), temporary_(std::move(temporary)), path_(std::move(path)) {}
  ~PlacedFile() override {
    if (!placed_) ::unlink(temporary_.c_str());
  }

  bool Finish() override {
    if (placed_) return Fail(EBADF);
    if (!WritableFileWrapper::Sync() || !WritableFileWrapper::Finish()) return false;
    if (::rename(temporary_.c_str(), path_.c_str()) != 0) return Fail(errno);
    placed_ = true;
    return true;
  }

 private:
  const std::string temporary_;
  const std::string path_;
  bool placed_ = false;
};

}  // namespace

std::unique_ptr<WritableFile> NewPlacedFile(const std::string& path, bool executable) {
  const size_t slash = path.rfind('/');
  if (path.empty() || path[0] != '/' || slash + 1 == path.size()) {
    Fail(EINVAL);
    return nullptr;
  }
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::string temporary = path.substr(0, slash + 1) + NextHiddenName(static_cast<uint32_t>(::getpid()));
    // The creation mask takes out what the user keeps from others.
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                          executable ? 0777 : 0666);
    if (fd >= 0) return std::make_unique<PlacedFile>(std::make_unique<LinuxFile>(fd), temporary, path);
    if (errno != EEXIST) break;
  }
  Fail(errno);
  return nullptr;
}

}  // namespace tavro::linux_files
