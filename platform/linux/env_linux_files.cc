// The file layer's part of the Linux Env: handles for the archive, its
// volumes and the extracted files, their times and permission bits.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>

#include "platform/linux/env_linux.h"
#include "platform/linux/file_error.h"
#include "platform/linux/local_time.h"
#include "platform/linux/utf8.h"

namespace tavro {
namespace {

std::string Native(const std::u16string& path) { return linux_text::Utf16ToUtf8(path); }

int Fd(FileHandle handle) { return static_cast<int>(handle); }

}  // namespace

bool LinuxEnv::OpenFileHandle(const std::u16string& path, uint32_t desired_access, uint32_t /*share_mode*/,
                              uint32_t creation_disposition, uint32_t /*flags_and_attributes*/,
                              FileHandle* handle) {
  *handle = kNoFileHandle;
  // A relative path would be resolved against whatever the current folder
  // happens to be; the callers always build absolute ones.
  if (path.empty() || path[0] != u'/') return false;

  const bool read = (desired_access & kGenericRead) != 0;
  const bool write = (desired_access & kGenericWrite) != 0;
  if (!read && !write) return false;
  int flags = O_CLOEXEC | (read && write ? O_RDWR : write ? O_WRONLY : O_RDONLY);
  switch (creation_disposition) {
    case kCreateNew: flags |= O_CREAT | O_EXCL; break;
    case kCreateAlways: flags |= O_CREAT | O_TRUNC; break;
    case kOpenExisting: break;
    default: return false;
  }
  // A link planted where an output file goes must not redirect the write.
  if (write) flags |= O_NOFOLLOW;

  int fd;
  do {
    fd = ::open(Native(path).c_str(), flags, 0666);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return linux_files::Fail(errno);
  struct stat st;
  // Folders open for reading on Linux; as files they do not exist.
  if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
    ::close(fd);
    return false;
  }
  *handle = fd;
  return true;
}

bool LinuxEnv::CloseFileHandle(FileHandle handle) { return ::close(Fd(handle)) == 0 || linux_files::Fail(errno); }

bool LinuxEnv::ReadFileHandle(FileHandle handle, void* buffer, uint32_t count, uint32_t* done) {
  ssize_t got;
  do {
    got = ::read(Fd(handle), buffer, count);
  } while (got < 0 && errno == EINTR);
  *done = got < 0 ? 0 : static_cast<uint32_t>(got);
  return got >= 0;
}

bool LinuxEnv::WriteFileHandle(FileHandle handle, const void* buffer, uint32_t count, uint32_t* done) {
  ssize_t put;
  do {
    put = ::write(Fd(handle), buffer, count);
  } while (put < 0 && errno == EINTR);
  *done = put < 0 ? 0 : static_cast<uint32_t>(put);
  return put >= 0 || linux_files::Fail(errno);
}

bool LinuxEnv::SeekFileHandle(FileHandle handle, int64_t distance, uint32_t origin, uint64_t* position) {
  int whence;
  switch (origin) {
    case 0: whence = SEEK_SET; break;
    case 1: whence = SEEK_CUR; break;
    case 2: whence = SEEK_END; break;
    default: return false;
  }
  const off_t result = ::lseek(Fd(handle), static_cast<off_t>(distance), whence);
  if (result < 0) return false;
  *position = static_cast<uint64_t>(result);
  return true;
}

bool LinuxEnv::SetEndOfFileHandle(FileHandle handle) {
  const off_t here = ::lseek(Fd(handle), 0, SEEK_CUR);
  return here >= 0 && ::ftruncate(Fd(handle), here) == 0;
}

bool LinuxEnv::SetFileHandleTime(FileHandle handle, const LocalDateTime& local_time) {
  time_t seconds = 0;
  if (!linux_time::LocalToUtc(linux_time::ToTm(local_time), &seconds)) return false;
  struct timespec times[2];
  times[0].tv_sec = 0;
  times[0].tv_nsec = UTIME_OMIT;
  times[1].tv_sec = seconds;
  times[1].tv_nsec = static_cast<long>(local_time.millisecond) * 1000000L;
  return ::futimens(Fd(handle), times) == 0;
}

bool LinuxEnv::ApplyFileAttributes(const std::u16string& path, uint32_t attributes) {
  const std::string native = Native(path);
  struct stat st;
  if (::lstat(native.c_str(), &st) != 0 || S_ISLNK(st.st_mode)) return false;
  mode_t mode = st.st_mode & 0777;
  if (attributes & kFileAttributeUnixExtension) mode = (attributes >> 16) & 0777;
  if (attributes & kFileAttributeReadOnly) mode &= ~mode_t(0222);
  if (mode == (st.st_mode & 07777)) return true;
  return ::fchmodat(AT_FDCWD, native.c_str(), mode, AT_SYMLINK_NOFOLLOW) == 0;
}

bool LinuxEnv::MakeFolder(const std::u16string& path) {
  // Relative paths are refused as the opens refuse them.
  return !path.empty() && path[0] == u'/' && ::mkdir(Native(path).c_str(), 0777) == 0;
}

bool LinuxEnv::FolderNames(const std::u16string& path, std::vector<std::u16string>* names) {
  if (path.empty() || path[0] != u'/') return false;
  DIR* folder = ::opendir(Native(path).c_str());
  if (folder == nullptr) return false;
  names->clear();
  while (const struct dirent* entry = ::readdir(folder)) {
    const std::string name = entry->d_name;
    if (name != "." && name != "..") names->push_back(linux_text::Utf8ToUtf16(name));
  }
  ::closedir(folder);
  return true;
}

}  // namespace tavro
