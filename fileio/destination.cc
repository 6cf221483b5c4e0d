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

bool TDestination::Open(const std::u16string& base) {
  Close();
  return Env::Default()->OpenFolderHandle(base, &Root);
}

void TDestination::Close() {
  DropCached();
  if (Root != kNoFolderHandle) Env::Default()->CloseFolderHandle(Root);
  Root = kNoFolderHandle;
}

void TDestination::DropCached() {
  if (Cached != kNoFolderHandle) Env::Default()->CloseFolderHandle(Cached);
  Cached = kNoFolderHandle;
  CachedPath.clear();
}

bool TDestination::Folder(const std::u16string& relative, bool create, FolderHandle* folder) {
  *folder = kNoFolderHandle;
  if (Root == kNoFolderHandle) return false;
  const std::vector<std::u16string> parts = Components(relative);
  if (parts.empty()) {
    *folder = Root;
    return true;
  }
  std::u16string key;
  for (const auto& part : parts) key += part + path::kDelimiter;
  if (Cached != kNoFolderHandle && key == CachedPath) {
    *folder = Cached;
    return true;
  }
  DropCached();
  Env* env = Env::Default();
  FolderHandle current = Root;
  for (const auto& part : parts) {
    FolderHandle next = kNoFolderHandle;
    const bool opened = part != u".." && env->OpenFolderIn(current, part, create, &next);
    if (current != Root) env->CloseFolderHandle(current);
    if (!opened) return false;
    current = next;
  }
  Cached = current;
  CachedPath = key;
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
