// The start-up part of the Linux Env's file access: the private work folder,
// the exclusive plug-in copy and the read-only view of the running executable.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <memory>

#include "platform/linux/env_linux.h"
#include "platform/linux/file_error.h"
#include "platform/linux/folder_trust.h"
#include "platform/linux/linux_file.h"
#include "platform/utf.h"

namespace tavro {
namespace {

std::string Native(const std::u16string& path) { return utf::Utf16ToUtf8(path); }

// Only full paths: a relative one would depend on the current folder, and an
// empty WorkDir would turn "WorkDir + name" into a file there.
bool IsFull(const std::u16string& path) { return !path.empty() && path[0] == u'/'; }

}  // namespace

CreateFolderResult LinuxEnv::CreatePrivateFolder(const std::u16string& path) {
  if (!IsFull(path)) return CreateFolderResult::kFailed;
  if (::mkdir(Native(path).c_str(), 0700) == 0) return CreateFolderResult::kCreated;
  const int error = errno;
  linux_files::Fail(error);
  return error == EEXIST ? CreateFolderResult::kAlreadyExists : CreateFolderResult::kFailed;
}

std::unique_ptr<WritableFile> LinuxEnv::CreateNewFile(const std::u16string& path) {
  if (!IsFull(path)) return nullptr;
  int fd = ::open(Native(path).c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0700);
  if (fd < 0) {
    linux_files::Fail(errno);
    return nullptr;
  }
  return std::make_unique<linux_files::LinuxFile>(fd);
}

FolderTrust LinuxEnv::TrustOfFolder(const std::u16string& path) {
  if (!IsFull(path)) return FolderTrust::kForeign;
  std::string native = Native(path);
  // A trailing "/" would make lstat follow a link at the path.
  while (native.size() > 1 && native.back() == '/') native.pop_back();
  struct stat st;
  if (::lstat(native.c_str(), &st) != 0) return errno == ENOENT ? FolderTrust::kMissing : FolderTrust::kForeign;
  return linux_files::TrustOfStatus(st);
}

std::unique_ptr<RandomAccessFile> LinuxEnv::OpenReadOnlyFile(const std::u16string& path) {
  if (!IsFull(path)) return linux_files::Fail(EINVAL), nullptr;
  int fd = ::open(Native(path).c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return linux_files::Fail(errno), nullptr;
  struct stat st;
  const bool known = ::fstat(fd, &st) == 0;
  if (!known || !S_ISREG(st.st_mode)) {
    // Only plain files are read: a folder, a pipe or a device is refused.
    const int err = !known ? errno : S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
    ::close(fd);
    return linux_files::Fail(err), nullptr;
  }
  return std::make_unique<linux_files::LinuxFile>(fd);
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
