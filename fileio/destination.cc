#include "fileio/destination.h"

#include <vector>

#include "platform/path.h"

namespace tavro {
namespace {

// The names between delimiters; "." names the folder it stands in.
std::vector<std::u16string> Components(const std::u16string& relative) {
  std::vector<std::u16string> parts;
  std::u16string part;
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

bool TDestination::Open(const std::u16string& base) {
  Close();
  FolderHandle root = kNoFolderHandle;
  if (!Env::Default()->OpenFolderHandle(base, &root)) return false;
  Root = std::make_shared<TFolderRef>(root);
  return true;
}

void TDestination::Close() {
  DropCached();
  Root.reset();
}

void TDestination::DropCached() {
  Cached.reset();
  CachedPath.clear();
  CachedRelative.clear();
}

std::shared_ptr<const TFolderRef> TDestination::Keep(FolderHandle folder) const {
  if (Cached != nullptr && Cached->Handle == folder) return Cached;
  if (Root != nullptr && Root->Handle == folder) return Root;
  return nullptr;
}

bool TDestination::Folder(const std::u16string& relative, bool create, FolderHandle* folder) {
  *folder = kNoFolderHandle;
  if (Root == nullptr) return false;
  // Item after item names the same folder the same way.
  if (Cached != nullptr && relative == CachedRelative) {
    *folder = Cached->Handle;
    return true;
  }
  const std::vector<std::u16string> parts = Components(relative);
  if (parts.empty()) {
    *folder = Root->Handle;
    return true;
  }
  std::u16string key;
  for (const auto& part : parts) key += part + path::kDelimiter;
  if (Cached != nullptr && key == CachedPath) {
    CachedRelative = relative;
    *folder = Cached->Handle;
    return true;
  }
  DropCached();
  Env* env = Env::Default();
  const FolderHandle root = Root->Handle;
  FolderHandle current = root;
  for (const auto& part : parts) {
    FolderHandle next = kNoFolderHandle;
    const bool opened = part != u".." && env->OpenFolderIn(current, part, create, &next);
    if (current != root) env->CloseFolderHandle(current);
    if (!opened) return false;
    current = next;
  }
  Cached = std::make_shared<TFolderRef>(current);
  CachedPath = key;
  CachedRelative = relative;
  *folder = current;
  return true;
}

bool LinkTargetStaysInside(const std::u16string& linkFolder, const std::u16string& target) {
  if (target.empty() || path::IsAbsolute(target) || target[0] == path::kDelimiter) return false;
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
