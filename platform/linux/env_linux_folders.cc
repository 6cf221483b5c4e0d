// The Linux Env's folder handles: every item of an extraction is reached
// from the destination's descriptor with openat and O_NOFOLLOW, one level at
// a time, written as an unnamed file of its own folder (O_TMPFILE, or a
// hidden name where the file system has none) and then linked or renamed
// onto its name.
//
// A file under a hidden name is locked (flock) by its writer for as long as
// it is open, and its name holds the writer's process id: a run killed
// while writing leaves it behind, and the next run that has to write under
// a hidden name into the same folder removes it (RemoveStaleHiddenFiles).
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <set>
#include <utility>
#include <vector>

#include "platform/hidden_name.h"
#include "platform/linux/env_linux.h"
#include "platform/linux/file_error.h"
#include "platform/linux/linux_file.h"
#include "platform/utf.h"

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

std::string Native(const std::u16string& path) { return utf::Utf16ToUtf8(path); }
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

// Unnamed files get their name through /proc; without it they could never
// be placed.
bool CanNameUnnamedFiles() {
  static const bool can = ::access("/proc/self/fd", X_OK) == 0;
  return can;
}

// Makes something under a fresh hidden name with make (which returns a
// negative value and sets errno on failure), trying other names while one
// is taken. Returns make's result; *name holds the name used.
template <typename Make>
int CreateHidden(int folder, std::string* name, Make make) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::string candidate = NextHiddenName(static_cast<uint32_t>(::getpid()));
    const int made = make(folder, candidate.c_str());
    if (made >= 0) {
      *name = candidate;
      return made;
    }
    if (errno != EEXIST) return Fail(errno), -1;
  }
  return Fail(EEXIST), -1;
}

// Whether the process still runs; one that cannot be signalled (another
// user's) runs too.
bool ProcessAlive(uint32_t process_id) {
  if (process_id == 0 || process_id > uint32_t(INT32_MAX)) return true;
  return ::kill(pid_t(process_id), 0) == 0 || errno != ESRCH;
}

// A file that a killed run left under a hidden name in folder is removed:
// a name of exactly that form, a plain file of the running user's, made by
// a process that is gone, and with no lock on it (a live writer holds one).
// Each folder is looked through once per process: the first time a file
// has to be written there under a hidden name.
void RemoveStaleHiddenFiles(int folder) {
  struct stat self;
  if (::fstat(folder, &self) != 0) return;
  {
    static std::mutex mutex;
    static std::set<std::pair<dev_t, ino_t>> looked;
    std::lock_guard<std::mutex> lock(mutex);
    if (!looked.insert({self.st_dev, self.st_ino}).second) return;
  }
  const int listing = ::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (listing < 0) return;
  DIR* entries = ::fdopendir(listing);
  if (entries == nullptr) {
    ::close(listing);
    return;
  }
  std::vector<std::pair<std::string, uint32_t>> found;
  while (const dirent* entry = ::readdir(entries)) {
    uint32_t maker = 0;
    if (ParseHiddenName(entry->d_name, &maker)) found.emplace_back(entry->d_name, maker);
  }
  ::closedir(entries);
  const uid_t user = ::geteuid();
  for (const auto& [name, maker] : found) {
    struct stat named;
    if (::fstatat(folder, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(named.st_mode) ||
        named.st_uid != user || ProcessAlive(maker))
      continue;
    const int fd = ::openat(folder, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) continue;
    struct stat opened;
    if (::fstat(fd, &opened) == 0 && opened.st_dev == named.st_dev && opened.st_ino == named.st_ino &&
        ::flock(fd, LOCK_EX | LOCK_NB) == 0)
      ::unlinkat(folder, name.c_str(), 0);
    ::close(fd);
  }
}

// Renames within folder; a hidden source that cannot take the name goes.
bool RenameOnto(int folder, const std::string& source, const std::string& target, bool replace) {
  // A folder at the target stays: rename refuses to put a file over it.
  if (replace ? ::renameat(folder, source.c_str(), folder, target.c_str()) == 0
              : ::renameat2(folder, source.c_str(), folder, target.c_str(), RENAME_NOREPLACE) == 0)
    return true;
  int err = errno;
  if (!replace && (err == EINVAL || err == ENOSYS)) {
    // A file system without the flag: a hard link is just as exclusive.
    if (::linkat(folder, source.c_str(), folder, target.c_str(), 0) == 0) {
      ::unlinkat(folder, source.c_str(), 0);
      return true;
    }
    err = errno;
  }
  ::unlinkat(folder, source.c_str(), 0);
  return Fail(err);
}

}  // namespace

namespace linux_files {

mode_t ModeFor(uint32_t attributes, bool folder) {
  mode_t mode = folder ? 0777 : 0666;
  if (attributes & kFileAttributeUnixExtension) mode = (attributes >> 16) & 0777;
  if (attributes & kFileAttributeReadOnly) mode &= ~mode_t(0222);
  return mode & ~CreationMask();
}

}  // namespace linux_files

using linux_files::ModeFor;

FileError LinuxEnv::LastFileError() { return linux_files::LastError(); }

bool LinuxEnv::OpenFolderHandle(const std::u16string& path, FolderHandle* folder) {
  *folder = kNoFolderHandle;
  if (path.empty() || path[0] != u'/') return Fail(EINVAL);
  const int fd = ::open(Native(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return Fail(errno);
  *folder = fd;
  return true;
}

bool LinuxEnv::OpenFolderIn(FolderHandle parent, const std::u16string& name, bool create, FolderHandle* folder,
                            bool* made) {
  *folder = kNoFolderHandle;
  if (made != nullptr) *made = false;
  const std::string native = Native(name);
  if (!IsSingleName(native)) return Fail(EINVAL);
  constexpr int kFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
  int fd = ::openat(Fd(parent), native.c_str(), kFlags);
  if (fd < 0 && errno == ENOENT && create) {
    const bool madeHere = ::mkdirat(Fd(parent), native.c_str(), 0777) == 0;
    if (!madeHere && errno != EEXIST) return Fail(errno);
    fd = ::openat(Fd(parent), native.c_str(), kFlags);
    if (made != nullptr) *made = madeHere && fd >= 0;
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

bool LinuxEnv::ReadOnlyIn(FolderHandle folder, const std::u16string& name) {
  struct stat st;
  if (::fstatat(Fd(folder), Native(name).c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return false;
  // A link's own mode says nothing: it has no permissions of its own.
  return !S_ISLNK(st.st_mode) && (st.st_mode & S_IWUSR) == 0;
}

bool LinuxEnv::CreateTemporaryFileIn(FolderHandle folder, uint32_t attributes, std::u16string* name,
                                     std::unique_ptr<WritableFile>* file) {
  file->reset();
  name->clear();
  if (CanNameUnnamedFiles()) {
    // No one can open it before it has a name, so it may have its final
    // permissions from the start.
    const int fd = ::openat(Fd(folder), ".", O_WRONLY | O_TMPFILE | O_CLOEXEC, ModeFor(attributes, false));
    if (fd >= 0) {
      *file = std::make_unique<linux_files::LinuxFile>(fd);
      return true;
    }
    // Not every file system has unnamed files; a hidden name does as well.
    if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) return Fail(errno);
  }
  RemoveStaleHiddenFiles(Fd(folder));
  std::string hidden;
  const int fd = CreateHidden(Fd(folder), &hidden, [](int dir, const char* candidate) {
    return ::openat(dir, candidate, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  });
  if (fd < 0) return false;
  // Held until the file is closed: the mark of a live writer (see above).
  ::flock(fd, LOCK_EX | LOCK_NB);
  *name = utf::Utf8ToUtf16(hidden);
  *file = std::make_unique<linux_files::LinuxFile>(fd);
  return true;
}

bool LinuxEnv::PlaceFileIn(FolderHandle folder, WritableFile& file, const std::u16string& temporary,
                           const std::u16string& name, bool replace) {
  const std::string target = Native(name);
  if (!IsSingleName(target)) return Fail(EINVAL);
  if (!temporary.empty()) {
    const std::string source = Native(temporary);
    if (!IsSingleName(source)) return Fail(EINVAL);
    return RenameOnto(Fd(folder), source, target, replace);
  }
  // An unnamed file is linked by its descriptor where the process may (it
  // needs CAP_DAC_READ_SEARCH), else through its /proc entry.
  static std::atomic<bool> by_descriptor{true};
  const auto link = [&](int dir, const char* as) {
    if (by_descriptor) {
      if (::linkat(Fd(file.Handle()), "", dir, as, AT_EMPTY_PATH) == 0) return 0;
      if (errno != ENOENT && errno != EPERM) return -1;
      by_descriptor = false;
    }
    char self[40];
    std::snprintf(self, sizeof self, "/proc/self/fd/%d", Fd(file.Handle()));
    return ::linkat(AT_FDCWD, self, dir, as, AT_SYMLINK_FOLLOW);
  };
  if (link(Fd(folder), target.c_str()) == 0) return true;
  if (errno != EEXIST || !replace) return Fail(errno);
  // Replacing: a hidden name first, then over the old entry in one step.
  std::string hidden;
  if (CreateHidden(Fd(folder), &hidden, link) < 0) return false;
  return RenameOnto(Fd(folder), hidden, target, true);
}

bool LinuxEnv::DeleteIn(FolderHandle folder, const std::u16string& name) {
  const std::string native = Native(name);
  if (!IsSingleName(native)) return Fail(EINVAL);
  return ::unlinkat(Fd(folder), native.c_str(), 0) == 0 || Fail(errno);
}

bool LinuxEnv::CreateLinkIn(FolderHandle folder, const std::u16string& name, const std::u16string& target,
                            bool replace) {
  const std::string native = Native(name);
  const std::string text = Native(target);
  if (!IsSingleName(native) || text.empty()) return Fail(EINVAL);
  if (::symlinkat(text.c_str(), Fd(folder), native.c_str()) == 0) return true;
  if (errno != EEXIST || !replace) return Fail(errno);
  std::string hidden;
  const int made = CreateHidden(Fd(folder), &hidden, [&](int dir, const char* candidate) {
    return ::symlinkat(text.c_str(), dir, candidate);
  });
  if (made < 0) return false;
  return RenameOnto(Fd(folder), hidden, native, true);
}

bool LinuxEnv::SetFolderAttributes(FolderHandle folder, uint32_t attributes) {
  struct stat st;
  if (::fstat(Fd(folder), &st) != 0) return Fail(errno);
  const mode_t mode = ModeFor(attributes, true);
  if ((st.st_mode & 07777) == mode) return true;
  return ::fchmod(Fd(folder), mode) == 0 || Fail(errno);
}

bool LinuxEnv::LockFolder(FolderHandle folder, bool wait) {
  for (;;) {
    if (::flock(Fd(folder), LOCK_EX | (wait ? 0 : LOCK_NB)) == 0) return true;
    if (errno != EINTR) return Fail(errno);
  }
}

bool LinuxEnv::FolderIsUsersOwn(FolderHandle folder) {
  struct stat st;
  return ::fstat(Fd(folder), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() &&
         (st.st_mode & 077) == 0;
}

}  // namespace tavro
