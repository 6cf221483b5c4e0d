// The Linux Env's folder handles: every item of an extraction is reached
// from the destination's descriptor with openat and O_NOFOLLOW, one level at
// a time, and placed by renaming a hidden file of its own folder.
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <mutex>

#include "platform/linux/env_linux.h"
#include "platform/linux/file_error.h"
#include "platform/linux/utf8.h"

namespace tavro {
namespace linux_files {
namespace {

thread_local FileError last_error;

FileFault FaultOf(int err) {
  switch (err) {
    case ENOSPC:
    case EDQUOT: return FileFault::kNoSpace;
    case EROFS: return FileFault::kReadOnly;
    case EACCES:
    case EPERM: return FileFault::kAccess;
    case ELOOP: return FileFault::kLink;
    case EEXIST: return FileFault::kExists;
    default: return FileFault::kOther;
  }
}

}  // namespace

bool Fail(int err) {
  last_error.fault = FaultOf(err);
  last_error.text = std::strerror(err);
  return false;
}

bool FailLink(int err) {
  Fail(err);
  last_error.fault = FileFault::kLink;
  last_error.text = "a symbolic link is in the way";
  return false;
}

const FileError& LastError() { return last_error; }

}  // namespace linux_files

namespace {

using linux_files::Fail;
using linux_files::FailLink;

std::string Native(const std::u16string& path) { return linux_text::Utf16ToUtf8(path); }
int Fd(intptr_t handle) { return static_cast<int>(handle); }

bool IsSingleName(const std::string& name) {
  return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos;
}

bool IsLinkIn(int folder, const std::string& name) {
  struct stat st;
  return ::fstatat(folder, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(st.st_mode);
}

// The process's file-creation mask, read without changing it where the
// kernel reports it.
mode_t CreationMask() {
  static mode_t mask = [] {
    if (FILE* status = std::fopen("/proc/self/status", "re")) {
      char line[256];
      unsigned value = 0;
      bool found = false;
      while (!found && std::fgets(line, sizeof line, status) != nullptr)
        found = std::sscanf(line, "Umask: %o", &value) == 1;
      std::fclose(status);
      if (found) return static_cast<mode_t>(value & 0777);
    }
    const mode_t old = ::umask(022);
    ::umask(old);
    return old;
  }();
  return mask;
}

// Set-user-id, set-group-id and sticky never come from an archive.
mode_t ModeFor(uint32_t attributes, bool folder) {
  mode_t mode = folder ? 0777 : 0666;
  if (attributes & kFileAttributeUnixExtension) mode = (attributes >> 16) & 0777;
  if (attributes & kFileAttributeReadOnly) mode &= ~mode_t(0222);
  return mode & ~CreationMask();
}

bool ApplyMode(int fd, uint32_t attributes, bool folder) {
  struct stat st;
  if (::fstat(fd, &st) != 0) return Fail(errno);
  const mode_t mode = ModeFor(attributes, folder);
  if ((st.st_mode & 07777) == mode) return true;
  return ::fchmod(fd, mode) == 0 || Fail(errno);
}

std::atomic<uint32_t> temporary_counter{0};

}  // namespace

FileError LinuxEnv::LastFileError() { return linux_files::LastError(); }

bool LinuxEnv::OpenFolderHandle(const std::u16string& path, FolderHandle* folder) {
  *folder = kNoFolderHandle;
  if (path.empty() || path[0] != u'/') return Fail(EINVAL);
  const int fd = ::open(Native(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return Fail(errno);
  *folder = fd;
  return true;
}

bool LinuxEnv::OpenFolderIn(FolderHandle parent, const std::u16string& name, bool create, FolderHandle* folder) {
  *folder = kNoFolderHandle;
  const std::string native = Native(name);
  if (!IsSingleName(native)) return Fail(EINVAL);
  constexpr int kFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
  int fd = ::openat(Fd(parent), native.c_str(), kFlags);
  if (fd < 0 && errno == ENOENT && create) {
    if (::mkdirat(Fd(parent), native.c_str(), 0777) != 0 && errno != EEXIST) return Fail(errno);
    fd = ::openat(Fd(parent), native.c_str(), kFlags);
  }
  if (fd < 0) {
    const int err = errno;
    return IsLinkIn(Fd(parent), native) ? FailLink(err) : Fail(err);
  }
  *folder = fd;
  return true;
}

void LinuxEnv::CloseFolderHandle(FolderHandle folder) {
  if (folder != kNoFolderHandle) ::close(Fd(folder));
}

EntryKind LinuxEnv::EntryIn(FolderHandle folder, const std::u16string& name) {
  struct stat st;
  if (::fstatat(Fd(folder), Native(name).c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return EntryKind::kNone;
  if (S_ISLNK(st.st_mode)) return EntryKind::kLink;
  if (S_ISDIR(st.st_mode)) return EntryKind::kFolder;
  if (S_ISREG(st.st_mode)) return EntryKind::kFile;
  return EntryKind::kOther;
}

bool LinuxEnv::CreateTemporaryFileIn(FolderHandle folder, std::u16string* name, FileHandle* file) {
  *file = kNoFileHandle;
  const uint32_t seed = static_cast<uint32_t>(::getpid()) * 2654435761u;
  for (int attempt = 0; attempt < 100; ++attempt) {
    char text[32];
    std::snprintf(text, sizeof text, ".~tavro%08x", seed ^ (temporary_counter++ * 40503u));
    const int fd = ::openat(Fd(folder), text, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd >= 0) {
      *name = linux_text::Utf8ToUtf16(text);
      *file = fd;
      return true;
    }
    if (errno != EEXIST) return Fail(errno);
  }
  return Fail(EEXIST);
}

bool LinuxEnv::RenameIn(FolderHandle folder, const std::u16string& from, const std::u16string& to, bool replace) {
  const std::string source = Native(from);
  const std::string target = Native(to);
  if (!IsSingleName(source) || !IsSingleName(target)) return Fail(EINVAL);
  if (replace) {
    // A folder at the name stays: rename refuses to put a file over it.
    return ::renameat(Fd(folder), source.c_str(), Fd(folder), target.c_str()) == 0 || Fail(errno);
  }
  if (::renameat2(Fd(folder), source.c_str(), Fd(folder), target.c_str(), RENAME_NOREPLACE) == 0) return true;
  if (errno != EINVAL && errno != ENOSYS) return Fail(errno);
  // A file system without the flag: a hard link is just as exclusive.
  if (::linkat(Fd(folder), source.c_str(), Fd(folder), target.c_str(), 0) != 0) return Fail(errno);
  ::unlinkat(Fd(folder), source.c_str(), 0);
  return true;
}

bool LinuxEnv::DeleteIn(FolderHandle folder, const std::u16string& name) {
  const std::string native = Native(name);
  if (!IsSingleName(native)) return Fail(EINVAL);
  return ::unlinkat(Fd(folder), native.c_str(), 0) == 0 || Fail(errno);
}

bool LinuxEnv::CreateLinkIn(FolderHandle folder, const std::u16string& name, const std::u16string& target) {
  const std::string native = Native(name);
  if (!IsSingleName(native) || target.empty()) return Fail(EINVAL);
  return ::symlinkat(Native(target).c_str(), Fd(folder), native.c_str()) == 0 || Fail(errno);
}

bool LinuxEnv::SetFileHandleAttributes(FileHandle file, uint32_t attributes) {
  return ApplyMode(Fd(file), attributes, false);
}

bool LinuxEnv::SetFolderAttributes(FolderHandle folder, uint32_t attributes) {
  return ApplyMode(Fd(folder), attributes, true);
}

void LinuxEnv::WriteErrorLine(const std::u16string& line) {
  const std::string text = Utf16ToAnsi(line) + "\n";
  size_t done = 0;
  while (done < text.size()) {
    const ssize_t put = ::write(STDERR_FILENO, text.data() + done, text.size() - done);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) return;
    done += static_cast<size_t>(put);
  }
}

}  // namespace tavro
