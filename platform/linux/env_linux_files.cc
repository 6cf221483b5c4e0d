// The file layer's part of the Linux Env: the archive, its volumes and the
// extracted files, opened by path, and their permission bits.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <memory>

#include "platform/linux/env_linux.h"
#include "platform/linux/file_error.h"
#include "platform/linux/linux_file.h"
#include "platform/utf.h"

namespace tavro {
namespace {

std::string Native(const std::u16string& path) { return utf::Utf16ToUtf8(path); }

}  // namespace

namespace {

// Opens path as a file of this process; -1 on failure.
int OpenDescriptor(const std::u16string& path, bool write, uint32_t creation_disposition) {
  // A relative path would be resolved against whatever the current folder
  // happens to be; the callers always build absolute ones.
  if (path.empty() || path[0] != u'/') return -1;
  int flags = O_CLOEXEC | (write ? O_WRONLY : O_RDONLY);
  switch (creation_disposition) {
    case kCreateNew: flags |= O_CREAT | O_EXCL; break;
    case kCreateAlways: flags |= O_CREAT | O_TRUNC; break;
    case kOpenExisting: break;
    default: return -1;
  }
  // A link planted where an output file goes must not redirect the write.
  if (write) flags |= O_NOFOLLOW;

  int fd;
  do {
    fd = ::open(Native(path).c_str(), flags, 0666);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return linux_files::Fail(errno), -1;
  struct stat st;
  // Folders open for reading on Linux; as files they do not exist.
  if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
    ::close(fd);
    return -1;
  }
  return fd;
}

}  // namespace

std::unique_ptr<RandomAccessFile> LinuxEnv::OpenFileForReading(const std::u16string& path, uint32_t /*share_mode*/,
                                                               uint32_t creation_disposition,
                                                               uint32_t /*flags_and_attributes*/) {
  const int fd = OpenDescriptor(path, false, creation_disposition);
  if (fd < 0) return nullptr;
  return std::make_unique<linux_files::LinuxFile>(fd);
}

std::unique_ptr<WritableFile> LinuxEnv::OpenFileForWriting(const std::u16string& path, uint32_t /*share_mode*/,
                                                           uint32_t creation_disposition,
                                                           uint32_t /*flags_and_attributes*/) {
  const int fd = OpenDescriptor(path, true, creation_disposition);
  if (fd < 0) return nullptr;
  return std::make_unique<linux_files::LinuxFile>(fd);
}

std::unique_ptr<WritableFile> LinuxEnv::NewPlacedFile(const std::u16string& path, bool executable) {
  return linux_files::NewPlacedFile(Native(path), executable);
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
    if (name != "." && name != "..") names->push_back(utf::Utf8ToUtf16(name));
  }
  ::closedir(folder);
  return true;
}

}  // namespace tavro
