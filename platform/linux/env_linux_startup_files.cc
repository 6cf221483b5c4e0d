// The start-up part of the Linux Env's file access: the private work folder,
// the exclusive plug-in copy and the read-only view of the running executable.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <memory>

#include "platform/linux/env_linux.h"
#include "platform/linux/file_error.h"
#include "platform/linux/utf8.h"

namespace tavro {
namespace {

std::string Native(const std::u16string& path) { return linux_text::Utf16ToUtf8(path); }

// Only full paths: a relative one would depend on the current folder, and an
// empty WorkDir would turn "WorkDir + name" into a file there.
bool IsFull(const std::u16string& path) { return !path.empty() && path[0] == u'/'; }

class PosixReadOnlyFile : public ReadOnlyFile {
 public:
  explicit PosixReadOnlyFile(int fd) : fd_(fd) {}
  ~PosixReadOnlyFile() override { ::close(fd_); }

  uint64_t Size() override {
    struct stat st;
    if (::fstat(fd_, &st) != 0) return 0;
    return uint64_t(st.st_size);
  }

  bool Seek(uint64_t offset) override {
    return ::lseek(fd_, off_t(offset), SEEK_SET) != off_t(-1);
  }

  size_t Read(void* buffer, size_t size) override {
    size_t done = 0;
    auto* out = static_cast<char*>(buffer);
    while (done < size) {
      ssize_t got = ::read(fd_, out + done, size - done);
      if (got < 0 && errno == EINTR) continue;
      if (got <= 0) break;
      done += size_t(got);
    }
    return done;
  }

 private:
  int fd_;
};

class PosixNewFile : public NewFile {
 public:
  explicit PosixNewFile(int fd) : fd_(fd) {}
  ~PosixNewFile() override {
    if (fd_ >= 0) ::close(fd_);
  }

  bool Write(const void* data, size_t size) override {
    if (fd_ < 0) return linux_files::Fail(EBADF);
    const auto* in = static_cast<const char*>(data);
    while (size > 0) {
      ssize_t put = ::write(fd_, in, size);
      if (put < 0 && errno == EINTR) continue;
      // A write that moves nothing has no errno of its own.
      if (put <= 0) return linux_files::Fail(put == 0 ? ENOSPC : errno);
      in += put;
      size -= size_t(put);
    }
    return true;
  }

  bool Finish() override {
    if (fd_ < 0) return linux_files::Fail(EBADF);
    // A file system may report a failed write only at the sync or the close
    // (delayed allocation, network file systems).
    const int synced = ::fsync(fd_) == 0 ? 0 : errno;
    const int closed = ::close(fd_) == 0 ? 0 : errno;
    fd_ = -1;
    if (synced != 0 || closed != 0) return linux_files::Fail(synced != 0 ? synced : closed);
    return true;
  }

 private:
  int fd_;
};

}  // namespace

CreateFolderResult LinuxEnv::CreatePrivateFolder(const std::u16string& path) {
  if (!IsFull(path)) return CreateFolderResult::kFailed;
  if (::mkdir(Native(path).c_str(), 0700) == 0) return CreateFolderResult::kCreated;
  const int error = errno;
  linux_files::Fail(error);
  return error == EEXIST ? CreateFolderResult::kAlreadyExists : CreateFolderResult::kFailed;
}

std::unique_ptr<NewFile> LinuxEnv::CreateNewFile(const std::u16string& path) {
  if (!IsFull(path)) return nullptr;
  int fd = ::open(Native(path).c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0700);
  if (fd < 0) {
    linux_files::Fail(errno);
    return nullptr;
  }
  return std::make_unique<PosixNewFile>(fd);
}

FolderTrust LinuxEnv::TrustOfFolder(const std::u16string& path) {
  if (!IsFull(path)) return FolderTrust::kForeign;
  std::string native = Native(path);
  // A trailing "/" would make lstat follow a link at the path.
  while (native.size() > 1 && native.back() == '/') native.pop_back();
  struct stat st;
  if (::lstat(native.c_str(), &st) != 0) return errno == ENOENT ? FolderTrust::kMissing : FolderTrust::kForeign;
  if (!S_ISDIR(st.st_mode)) return FolderTrust::kForeign;
  const bool owned = st.st_uid == ::geteuid();
  if (st.st_mode & S_IWOTH) {
    const bool sticky = (st.st_mode & S_ISVTX) != 0;
    return sticky && (owned || st.st_uid == 0) ? FolderTrust::kShared : FolderTrust::kForeign;
  }
  // Write access through the group counts as someone else's unless the
  // group is the user's own. The system's own folders are trusted as the
  // user's: whoever owns them could do anything anyway.
  const bool group_writes = (st.st_mode & S_IWGRP) != 0 && st.st_gid != ::getegid() && st.st_gid != 0;
  return (owned || st.st_uid == 0) && !group_writes ? FolderTrust::kPrivate : FolderTrust::kForeign;
}

std::unique_ptr<ReadOnlyFile> LinuxEnv::OpenReadOnlyFile(const std::u16string& path) {
  if (!IsFull(path)) return nullptr;
  int fd = ::open(Native(path).c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return nullptr;
  struct stat st;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return nullptr;
  }
  return std::make_unique<PosixReadOnlyFile>(fd);
}

bool LinuxEnv::DeleteFile(const std::u16string& path) {
  return IsFull(path) && ::unlink(Native(path).c_str()) == 0;
}

bool LinuxEnv::RemoveFolder(const std::u16string& path) {
  return IsFull(path) && ::rmdir(Native(path).c_str()) == 0;
}

bool LinuxEnv::FileExists(const std::u16string& path) {
  struct stat st;
  return IsFull(path) && ::stat(Native(path).c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

bool LinuxEnv::FolderExists(const std::u16string& path) {
  struct stat st;
  return IsFull(path) && ::stat(Native(path).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace tavro
