// The Win32 Env's walk to a destination folder: from the drive's (or
// share's) root one component at a time, each opened relative to the folder
// before it and as itself, so that a directory junction or symbolic link on
// the way is seen rather than followed by the system. Such a link is
// followed, its target walked the same way, only when it belongs to the
// user, to the system or to the administrators: a link another user made
// (in C:\, where every user may make folders) is theirs to point anywhere.
// Windows has no folders that anybody may write in but only owners may
// clear, so no folder on the way is refused for what it is.
#include <aclapi.h>
#include <winioctl.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/win32/env_win32.h"
#include "platform/win32/file_error.h"
#include "platform/win32/long_path.h"
#include "platform/win32/relative_open.h"

namespace tavro {
namespace {

using win32::AttributesOf;
using win32::OpenIn;

// As many as the system follows while it resolves one path.
constexpr int kMaxLinks = 63;

constexpr ACCESS_MASK kFolderAccess = FILE_LIST_DIRECTORY | FILE_TRAVERSE | FILE_ADD_FILE | FILE_ADD_SUBDIRECTORY |
                                      FILE_READ_ATTRIBUTES | FILE_WRITE_ATTRIBUTES;
// Enough to pass through a folder the user may not write in (C:\ itself).
constexpr ACCESS_MASK kPassAccess = FILE_LIST_DIRECTORY | FILE_TRAVERSE | FILE_READ_ATTRIBUTES;

constexpr ULONG kTagMountPoint = 0xA0000003;  // a directory junction
constexpr ULONG kTagSymbolicLink = 0xA000000C;
constexpr ULONG kSymbolicLinkRelative = 1;

// The reparse data of a junction or symbolic link, as the file system
// hands it out: the header, then the names' offsets and lengths in bytes
// into the path buffer that follows (after the flags, for a symbolic link).
struct ReparseHeader {
  ULONG tag;
  USHORT data_length;
  USHORT reserved;
  USHORT substitute_offset;
  USHORT substitute_length;
  USHORT print_offset;
  USHORT print_length;
};

struct Level {
  HANDLE handle;
  std::u16string path;  // as reached, without a final delimiter after a name
  bool made;
};

class Levels {
 public:
  ~Levels() { Clear(); }
  void Push(Level level) { levels_.push_back(std::move(level)); }
  void Up() {
    if (levels_.size() < 2) return;
    CloseHandle(levels_.back().handle);
    levels_.pop_back();
  }
  void BackToRoot() {
    while (levels_.size() > 1) Up();
  }
  void Clear() {
    for (const Level& level : levels_) CloseHandle(level.handle);
    levels_.clear();
  }
  bool Empty() const { return levels_.empty(); }
  size_t Size() const { return levels_.size(); }
  const Level& Top() const { return levels_.back(); }
  HANDLE Release() {
    const HANDLE handle = levels_.back().handle;
    levels_.pop_back();
    return handle;
  }

 private:
  std::vector<Level> levels_;
};

bool StartsWith(const std::u16string& text, const std::u16string& prefix) {
  if (text.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i) {
    char16_t c = text[i];
    if (c >= u'a' && c <= u'z') c = char16_t(c - u'a' + u'A');
    if (c != prefix[i]) return false;
  }
  return true;
}

// Splits a long-form path ("\\?\C:\...", "\\?\UNC\server\share\...",
// "\\?\Volume{...}\...") into its root, with its final delimiter, and the rest.
bool SplitRoot(const std::u16string& path, std::u16string* root, std::u16string* rest) {
  if (!StartsWith(path, u"\\\\?\\")) return false;
  size_t end = 4;
  const int names = StartsWith(path.substr(4), u"UNC\\") ? 3 : 1;
  for (int i = 0; i < names; ++i) {
    end = path.find(u'\\', end);
    if (end == std::u16string::npos) {
      if (i + 1 < names) return false;
      end = path.size();
      break;
    }
    ++end;
  }
  *root = path.substr(0, end);
  if (root->back() != u'\\') *root += u'\\';
  *rest = end < path.size() ? path.substr(end) : std::u16string();
  return true;
}

// The root as a user writes it, for the messages.
std::u16string Shown(const std::u16string& root) {
  std::u16string shown = root;
  if (StartsWith(shown, u"\\\\?\\UNC\\"))
    shown = u"\\\\" + shown.substr(8);
  else if (StartsWith(shown, u"\\\\?\\"))
    shown = shown.substr(4);
  while (shown.size() > 1 && shown.back() == u'\\') shown.pop_back();
  return shown;
}

// Adds the components of text to pending, which is read from its back.
void PushComponents(const std::u16string& text, std::vector<std::u16string>* pending) {
  std::vector<std::u16string> parts;
  std::u16string part;
  for (char16_t c : text + u'\\') {
    if (c != u'\\' && c != u'/') {
      part += c;
      continue;
    }
    if (!part.empty() && part != u".") parts.push_back(part);
    part.clear();
  }
  pending->insert(pending->end(), parts.rbegin(), parts.rend());
}

bool Refuse(DestinationFolder* result, DestinationRefusal why, const std::u16string& at, DWORD error) {
  result->refusal = why;
  result->at = at;
  if (why == DestinationRefusal::kChangeableLink || why == DestinationRefusal::kTooManyLinks)
    return win32::FailLink(error);
  return win32::Fail(error);
}

bool OpenRoot(const std::u16string& root, Level* level) {
  const std::wstring native = win32::Wide(root);
  for (const ACCESS_MASK access : {kFolderAccess, kPassAccess}) {
    HANDLE handle = CreateFileW(native.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle != INVALID_HANDLE_VALUE) {
      *level = {handle, Shown(root), false};
      return true;
    }
    if (GetLastError() != ERROR_ACCESS_DENIED) break;
  }
  return win32::FailLast();
}

// The user of this process, for comparing owners.
const std::vector<BYTE>& ProcessUser() {
  static const std::vector<BYTE> user = [] {
    std::vector<BYTE> buffer;
    HANDLE token;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) return buffer;
    DWORD size = 0;
    GetTokenInformation(token, TokenUser, nullptr, 0, &size);
    buffer.resize(size);
    if (size == 0 || !GetTokenInformation(token, TokenUser, buffer.data(), size, &size)) buffer.clear();
    CloseHandle(token);
    return buffer;
  }();
  return user;
}

// The link's owner is the user, the system or the administrators.
bool OwnedSteadily(HANDLE link) {
  PSID owner = nullptr;
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  if (GetSecurityInfo(link, SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION, &owner, nullptr, nullptr, nullptr,
                      &descriptor) != ERROR_SUCCESS)
    return false;
  const std::vector<BYTE>& user = ProcessUser();
  const bool steady = owner != nullptr &&
                      ((!user.empty() && EqualSid(owner, reinterpret_cast<const TOKEN_USER*>(user.data())->User.Sid)) ||
                       IsWellKnownSid(owner, WinLocalSystemSid) || IsWellKnownSid(owner, WinBuiltinAdministratorsSid));
  LocalFree(descriptor);
  return steady;
}

// The target of a junction or symbolic link; *relative for a symbolic
// link's relative one. False for a reparse point that is no link (a cloud
// file's placeholder, say): that one is the folder itself.
bool LinkTarget(HANDLE link, std::u16string* target, bool* relative, bool* is_link) {
  *is_link = false;
  *relative = false;
  std::vector<BYTE> buffer(16 * 1024);
  DWORD size = 0;
  if (!DeviceIoControl(link, FSCTL_GET_REPARSE_POINT, nullptr, 0, buffer.data(), DWORD(buffer.size()), &size,
                       nullptr) ||
      size < sizeof(ReparseHeader))
    return false;
  ReparseHeader header;
  std::memcpy(&header, buffer.data(), sizeof header);
  size_t names = sizeof header;
  if (header.tag == kTagSymbolicLink) {
    ULONG flags = 0;
    if (size < names + sizeof flags) return false;
    std::memcpy(&flags, buffer.data() + names, sizeof flags);
    names += sizeof flags;
    *relative = (flags & kSymbolicLinkRelative) != 0;
  } else if (header.tag != kTagMountPoint) {
    // A link of a kind not known here is not followed.
    return !IsReparseTagNameSurrogate(header.tag);
  }
  *is_link = true;
  if (names + header.substitute_offset + header.substitute_length > size) return false;
  const auto* text = reinterpret_cast<const char16_t*>(buffer.data() + names + header.substitute_offset);
  *target = std::u16string(text, header.substitute_length / sizeof(char16_t));
  // "\??\C:\..." is the system's own name for "\\?\C:\...".
  if (!*relative && StartsWith(*target, u"\\??\\")) (*target)[1] = u'\\';
  return !target->empty();
}

}  // namespace

bool Win32Env::OpenDestinationFolder(const std::u16string& path, bool create, DestinationFolder* result) {
  *result = DestinationFolder();
  std::u16string root, rest;
  if (!SplitRoot(win32::FromWide(win32::LongPath(path)), &root, &rest))
    return Refuse(result, DestinationRefusal::kFailed, path, ERROR_INVALID_NAME);
  Levels levels;
  Level top;
  if (!OpenRoot(root, &top)) return Refuse(result, DestinationRefusal::kFailed, Shown(root), GetLastError());
  levels.Push(top);

  std::vector<std::u16string> pending;
  PushComponents(rest, &pending);
  int links = 0;
  while (!pending.empty()) {
    const std::u16string name = std::move(pending.back());
    pending.pop_back();
    if (name == u"..") {
      levels.Up();
      continue;
    }
    const HANDLE parent = levels.Top().handle;
    const std::u16string at = levels.Top().path + u"\\" + name;
    HANDLE opened = INVALID_HANDLE_VALUE;
    ULONG_PTR outcome = 0;
    NTSTATUS status = 0;
    // The owner of a link is read through its handle.
    for (const ACCESS_MASK access : {kFolderAccess | READ_CONTROL, kPassAccess | READ_CONTROL, kPassAccess}) {
      status = OpenIn(parent, name, access, FILE_ATTRIBUTE_NORMAL, create ? FILE_OPEN_IF : FILE_OPEN,
                      FILE_DIRECTORY_FILE, &opened, &outcome);
      if (RtlNtStatusToDosError(status) != ERROR_ACCESS_DENIED) break;
    }
    if (!NT_SUCCESS(status))
      return Refuse(result, DestinationRefusal::kFailed, at, RtlNtStatusToDosError(status));
    if ((AttributesOf(opened) & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
      std::u16string target;
      bool relative = false, is_link = false;
      const bool read = LinkTarget(opened, &target, &relative, &is_link);
      if (!read || is_link) {
        const bool steady = read && OwnedSteadily(opened);
        CloseHandle(opened);
        if (!steady) return Refuse(result, DestinationRefusal::kChangeableLink, at, ERROR_CANT_ACCESS_FILE);
        if (++links > kMaxLinks) return Refuse(result, DestinationRefusal::kTooManyLinks, at, ERROR_CANT_RESOLVE_FILENAME);
        if (relative) {
          // "\dir" starts at the root of the drive the link lies on.
          if (target[0] == u'\\') levels.BackToRoot();
          PushComponents(target, &pending);
          continue;
        }
        std::u16string link_root, link_rest;
        if (!SplitRoot(target, &link_root, &link_rest))
          return Refuse(result, DestinationRefusal::kFailed, at, ERROR_INVALID_REPARSE_DATA);
        levels.Clear();
        if (!OpenRoot(link_root, &top)) return Refuse(result, DestinationRefusal::kFailed, at, GetLastError());
        levels.Push(top);
        PushComponents(link_rest, &pending);
        continue;
      }
    }
    levels.Push({opened, at, outcome == FILE_CREATED});
  }
  result->made = levels.Top().made;
  if (levels.Size() == 1) {
    // The root itself: the walk keeps its own handle.
    HANDLE copy;
    if (!DuplicateHandle(GetCurrentProcess(), levels.Top().handle, GetCurrentProcess(), &copy, 0, FALSE,
                         DUPLICATE_SAME_ACCESS))
      return Refuse(result, DestinationRefusal::kFailed, levels.Top().path, GetLastError());
    result->folder = reinterpret_cast<FolderHandle>(copy);
    return true;
  }
  result->folder = reinterpret_cast<FolderHandle>(levels.Release());
  return true;
}

CreateFolderResult Win32Env::CreatePrivateFolderIn(FolderHandle parent, const std::u16string& name) {
  if (name.empty() || name == u"." || name == u".." || name.find_first_of(u"\\/:") != std::u16string::npos) {
    win32::Fail(ERROR_INVALID_NAME);
    return CreateFolderResult::kFailed;
  }
  // It inherits the protection of the folder it lies in, as the user's temp
  // folder's, which only its owner (and the administrators) may enter.
  HANDLE made;
  const NTSTATUS status = OpenIn(reinterpret_cast<HANDLE>(parent), name, FILE_LIST_DIRECTORY, FILE_ATTRIBUTE_NORMAL,
                                 FILE_CREATE, FILE_DIRECTORY_FILE, &made);
  if (NT_SUCCESS(status)) {
    CloseHandle(made);
    return CreateFolderResult::kCreated;
  }
  const DWORD error = RtlNtStatusToDosError(status);
  win32::Fail(error);
  return error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_EXISTS ? CreateFolderResult::kAlreadyExists
                                                                     : CreateFolderResult::kFailed;
}

}  // namespace tavro
