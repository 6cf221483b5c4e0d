/*
 * Walks from the run's open destination folder to an item's folder one component at a time, handle
 * to handle, and keeps the last folder reached open for the items that follow. On the way it notes
 * hashes of the folders the run made, which let TakeName tell a new name from one that must be
 * looked up. Folder sets the state TakeName works on, so it comes first. The check of link targets
 * uses only the path text.
 */
#include "fileio/destination.h"

#include <functional>
#include <string_view>
#include <vector>

#include "platform/path.h"

namespace tavro {
namespace {

// The names between delimiters; "." names the folder it stands in.
std::vector<std::u16string> Components(const std::u16string& relative) {
  std::vector<std::u16string> parts;
  std::u16string part;
  // The added delimiter ends the last name too: with / as the delimiter, a//b/./c gives a, b, c. A
  // .. is kept for the callers to judge.
  for (char16_t c : relative + path::kDelimiter) {
    if (c != path::kDelimiter) {
      part += c;
    } else {
      if (!part.empty() && part != u".") parts.push_back(std::move(part));
      part.clear();
    }
  }
  return parts;
}

}  // namespace

TFolderRef::~TFolderRef() { Env::Default()->CloseFolderHandle(Handle); }

void TDestination::NameMarks::Add(uint64_t mark) {
  mark += mark == 0;
  // At most half the slots fill, so a probe always meets a free one and ends: 64 slots hold 32
  // marks, and the 33rd doubles them. Sizes stay powers of two, as the mask needs.
  if ((count_ + 1) * 2 > slots_.size()) {
    std::vector<uint64_t> old(slots_.empty() ? 64 : slots_.size() * 2);
    old.swap(slots_);
    count_ = 0;
    for (uint64_t kept : old)
      if (kept != 0) Add(kept);
  }
  const size_t mask = slots_.size() - 1;
  for (size_t i = mark & mask;; i = (i + 1) & mask) {
    if (slots_[i] == mark) return;
    if (slots_[i] == 0) {
      slots_[i] = mark;
      ++count_;
      return;
    }
  }
}

bool TDestination::NameMarks::Has(uint64_t mark) const {
  if (slots_.empty()) return false;
  mark += mark == 0;
  const size_t mask = slots_.size() - 1;
  for (size_t i = mark & mask; slots_[i] != 0; i = (i + 1) & mask)
    if (slots_[i] == mark) return true;
  return false;
}

void TDestination::NameMarks::Clear() {
  slots_.clear();
  slots_.shrink_to_fit();
  count_ = 0;
}

void TDestination::Open(std::shared_ptr<const TFolderRef> base, bool made) {
  Close();
  Root = std::move(base);
  RootMade = Root != nullptr && made;
}

bool TDestination::Open(const std::u16string& base, bool made) {
  Close();
  DestinationFolder walked;
  if (!Env::Default()->OpenDestinationFolder(base, false, &walked)) return false;
  Open(std::make_shared<const TFolderRef>(walked.folder), made);
  return true;
}

void TDestination::Close() {
  DropCached();
  Root.reset();
  RootMade = false;
  LastIsRoot = true;
  MadeFolders.Clear();
  Taken.Clear();
}

void TDestination::DropCached() {
  Cached.reset();
  CachedPath.clear();
  CachedRelative.clear();
  CachedInMade = false;
}

uint64_t TDestination::MarkOfPath(std::u16string_view path) { return std::hash<std::u16string_view>()(path); }

uint64_t TDestination::MarkOf(const std::u16string& name) {
  if (LastIsRoot)
    Scratch.clear();
  else
    Scratch = CachedPath;
  Scratch += name;
  return MarkOfPath(Scratch);
}

bool TDestination::TakeName(const std::u16string& name) {
  if (!LastFolderMade()) return false;
  const uint64_t mark = MarkOf(name);
  // A folder made at this path takes the name just as a file does.
  const bool free = !Taken.Has(mark) && !MadeFolders.Has(mark);
  Taken.Add(mark);
  return free;
}

std::shared_ptr<const TFolderRef> TDestination::Keep(FolderHandle folder) const {
  // An older handle matches neither and gives null, so a caller must keep a folder before Folder
  // moves on.
  if (Cached != nullptr && Cached->Handle == folder) return Cached;
  if (Root != nullptr && Root->Handle == folder) return Root;
  return nullptr;
}

bool TDestination::Folder(const std::u16string& relative, bool create, FolderHandle* folder) {
  *folder = kNoFolderHandle;
  if (Root == nullptr) return false;
  // Item after item names the same folder the same way.
  if (Cached != nullptr && relative == CachedRelative) {
    LastIsRoot = false;
    *folder = Cached->Handle;
    return true;
  }
  const std::vector<std::u16string> parts = Components(relative);
  if (parts.empty()) {
    LastIsRoot = true;
    *folder = Root->Handle;
    return true;
  }
  // One spelling for each folder: a//b and a/b both become a/b/.
  std::u16string key;
  for (const auto& part : parts) key += part + path::kDelimiter;
  if (Cached != nullptr && key == CachedPath) {
    LastIsRoot = false;
    CachedRelative = relative;
    *folder = Cached->Handle;
    return true;
  }
  // Dropped before the walk, so that a failed one leaves no folder cached that was not reached.
  DropCached();
  LastIsRoot = true;
  Env* env = Env::Default();
  const FolderHandle root = Root->Handle;
  FolderHandle current = root;
  // Below a folder this object made, every folder is one it made too.
  bool inMade = RootMade;
  size_t reached = 0;  // the length of key's components walked so far
  for (const auto& part : parts) {
    FolderHandle next = kNoFolderHandle;
    bool made = false;
    const bool opened = part != u".." && env->OpenFolderIn(current, part, create, &next, &made);
    // Each handle on the way is closed once its child was tried, even if that failed; the root's
    // belongs to Root.
    if (current != root) env->CloseFolderHandle(current);
    if (!opened) return false;
    current = next;
    // For a/bc/ this is 2, then 5, so the marks below are those of a and a/bc.
    reached += part.size() + 1;
    // The folder's components without the delimiter after the last, as
    // MarkOf gives a name in its parent.
    const uint64_t mark = MarkOfPath(std::u16string_view(key).substr(0, reached - 1));
    inMade = inMade || made || MadeFolders.Has(mark);
    if (inMade) MadeFolders.Add(mark);
  }
  Cached = std::make_shared<TFolderRef>(current);
  CachedPath = key;
  CachedRelative = relative;
  CachedInMade = inMade;
  LastIsRoot = false;
  *folder = current;
  return true;
}

bool LinkTargetStaysInside(const std::u16string& linkFolder, const std::u16string& target) {
  if (target.empty() || path::IsAbsolute(target) || target[0] == path::kDelimiter) return false;
  // From a/b, ../../c takes depth from 2 to 0 and passes; a third .. would make it -1 and fail.
  // ../c/../d fails because a .. follows a name.
  auto depth = static_cast<long>(Components(linkFolder).size());
  bool named = false;
  for (const auto& part : Components(target)) {
    if (part == u"..") {
      if (named || --depth < 0) return false;
    } else {
      named = true;
    }
  }
  return true;
}

}  // namespace tavro
