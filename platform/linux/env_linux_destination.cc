// The Linux Env's walk to a destination folder: from "/" one component at a
// time with openat and O_NOFOLLOW, each folder judged by fstat of its own
// descriptor. The text of a path says nothing about where it leads: a
// prefix that is a link (Debian's /run/shm -> /dev/shm) may lead into a
// folder that anybody may write in, where another user has put a link or a
// folder of their own. So links are resolved here, one by one, and only
// those that no other user can change are followed.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

#include "platform/linux/env_linux.h"
#include "platform/linux/file_error.h"
#include "platform/linux/folder_trust.h"
#include "platform/utf.h"

namespace tavro {
namespace {

using linux_files::Fail;
using linux_files::TrustOfStatus;

// As many as the kernel follows while it resolves one path.
constexpr int kMaxLinks = 40;

constexpr int kFolderFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

// A folder reached by the walk.
struct Level {
  int fd;
  std::string path;   // as reached, without the final "/"; "" for the root
  bool below_shared;  // it or a folder above it is a shared one
  bool made;          // this walk made it
};

// The folders from the root to where the walk stands; ".." goes back one,
// as the kernel climbs the folders it actually passed.
class Levels {
 public:
  ~Levels() {
    for (const Level& level : levels_) ::close(level.fd);
  }
  void Push(Level level) { levels_.push_back(std::move(level)); }
  void Up() {
    if (levels_.size() < 2) return;
    ::close(levels_.back().fd);
    levels_.pop_back();
  }
  void BackToRoot() {
    while (levels_.size() > 1) Up();
  }
  const Level& Top() const { return levels_.back(); }
  // The innermost folder's descriptor, now the caller's.
  int Release() {
    const int fd = levels_.back().fd;
    levels_.pop_back();
    return fd;
  }

 private:
  std::vector<Level> levels_;
};

// Adds the components of text to pending, which is read from its back.
void PushComponents(const std::string& text, std::vector<std::string>* pending) {
  std::vector<std::string> parts;
  size_t start = 0;
  while (start <= text.size()) {
    size_t end = text.find('/', start);
    if (end == std::string::npos) end = text.size();
    std::string part = text.substr(start, end - start);
    if (!part.empty() && part != ".") parts.push_back(std::move(part));
    start = end + 1;
  }
  pending->insert(pending->end(), parts.rbegin(), parts.rend());
}

bool Refuse(DestinationFolder* result, DestinationRefusal why, std::string at, int err) {
  result->refusal = why;
  result->at = utf::Utf8ToUtf16(at);
  if (why == DestinationRefusal::kChangeableLink || why == DestinationRefusal::kTooManyLinks)
    return linux_files::FailLink(err);
  return Fail(err);
}

// A link no other user can change: it belongs to the user or the system,
// and so does the folder holding it, which nobody else may write in. A link
// in a shared folder never is one: that name could have been anybody's.
bool LinkIsSteady(const struct stat& link, int holder) {
  struct stat folder;
  if (::fstat(holder, &folder) != 0) return false;
  const bool own = link.st_uid == ::geteuid() || link.st_uid == 0;
  return own && TrustOfStatus(folder) == FolderTrust::kPrivate;
}

std::string ReadLink(int folder, const std::string& name) {
  std::string target(256, '\0');
  for (;;) {
    const ssize_t length = ::readlinkat(folder, name.c_str(), target.data(), target.size());
    if (length < 0) return std::string();
    if (static_cast<size_t>(length) < target.size()) return target.substr(0, static_cast<size_t>(length));
    target.resize(target.size() * 2);
  }
}

}  // namespace

bool LinuxEnv::OpenDestinationFolder(const std::u16string& path, bool create, DestinationFolder* result) {
  *result = DestinationFolder();
  if (path.empty() || path[0] != u'/') return Refuse(result, DestinationRefusal::kFailed, "", EINVAL);
  const int root = ::open("/", kFolderFlags);
  if (root < 0) return Refuse(result, DestinationRefusal::kFailed, "/", errno);
  struct stat st;
  const bool root_shared = ::fstat(root, &st) == 0 && TrustOfStatus(st) == FolderTrust::kShared;
  Levels levels;
  levels.Push({root, std::string(), root_shared, false});

  std::vector<std::string> pending;
  PushComponents(utf::Utf16ToUtf8(path), &pending);
  int links = 0;
  while (!pending.empty()) {
    const std::string name = std::move(pending.back());
    pending.pop_back();
    if (name == "..") {
      levels.Up();
      continue;
    }
    const Level& parent = levels.Top();
    const std::string at = parent.path + "/" + name;
    int fd = ::openat(parent.fd, name.c_str(), kFolderFlags);
    bool made = false;
    if (fd < 0 && errno == ENOENT && create) {
      // Another process may make it meanwhile; then it is judged as found.
      made = ::mkdirat(parent.fd, name.c_str(), 0777) == 0;
      if (!made && errno != EEXIST) return Refuse(result, DestinationRefusal::kFailed, at, errno);
      fd = ::openat(parent.fd, name.c_str(), kFolderFlags);
      made = made && fd >= 0;
    }
    if (fd < 0) {
      const int err = errno;
      struct stat link;
      if (::fstatat(parent.fd, name.c_str(), &link, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISLNK(link.st_mode))
        return Refuse(result, DestinationRefusal::kFailed, at, err);
      if (!LinkIsSteady(link, parent.fd)) return Refuse(result, DestinationRefusal::kChangeableLink, at, EPERM);
      if (++links > kMaxLinks) return Refuse(result, DestinationRefusal::kTooManyLinks, at, ELOOP);
      const std::string target = ReadLink(parent.fd, name);
      if (target.empty()) return Refuse(result, DestinationRefusal::kFailed, at, errno != 0 ? errno : ENOENT);
      if (target[0] == '/') levels.BackToRoot();
      PushComponents(target, &pending);
      continue;
    }
    bool below_shared = parent.below_shared;
    if (!made) {
      const FolderTrust trust = ::fstat(fd, &st) == 0 ? TrustOfStatus(st) : FolderTrust::kForeign;
      if (below_shared && trust == FolderTrust::kForeign) {
        ::close(fd);
        return Refuse(result, DestinationRefusal::kForeignFolder, at, EPERM);
      }
      below_shared = below_shared || trust == FolderTrust::kShared;
    }
    levels.Push({fd, at, below_shared, made});
  }
  result->made = levels.Top().made;
  if (levels.Top().path.empty()) {
    // The root itself: the walk keeps its own descriptor.
    const int fd = ::fcntl(levels.Top().fd, F_DUPFD_CLOEXEC, 0);
    if (fd < 0) return Refuse(result, DestinationRefusal::kFailed, "/", errno);
    result->folder = fd;
    return true;
  }
  result->folder = levels.Release();
  return true;
}

CreateFolderResult LinuxEnv::CreatePrivateFolderIn(FolderHandle parent, const std::u16string& name) {
  const std::string native = utf::Utf16ToUtf8(name);
  if (native.empty() || native == "." || native == ".." || native.find('/') != std::string::npos) {
    Fail(EINVAL);
    return CreateFolderResult::kFailed;
  }
  if (::mkdirat(static_cast<int>(parent), native.c_str(), 0700) == 0) return CreateFolderResult::kCreated;
  const int err = errno;
  Fail(err);
  return err == EEXIST ? CreateFolderResult::kAlreadyExists : CreateFolderResult::kFailed;
}

}  // namespace tavro
