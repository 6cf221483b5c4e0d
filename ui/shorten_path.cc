// Shortening a path to a pixel width for the status line and the finish view.
#include "platform/path.h"
#include "ui/szsfx.h"

namespace tavro {

namespace {

const std::u16string kEllipsis = std::u16string(u"...") + path::kDelimiter;                  // ".../"
const std::u16string kRootedEllipsis = path::kDelimiter + std::u16string(u"...") + path::kDelimiter;  // "/.../"

}  // namespace

void CutFirstFolder(std::u16string& folder) {
  if (folder.size() == 1 && folder[0] == path::kDelimiter) {
    folder.clear();
    return;
  }
  bool rooted = false;
  if (!folder.empty() && folder[0] == path::kDelimiter) {
    folder.erase(0, 1);
    rooted = true;
  }
  // The ".../" of an earlier step. Only that is taken off: folder names that
  // begin with a full stop are common here and must not lose letters.
  if (folder.compare(0, kEllipsis.size(), kEllipsis) == 0) folder.erase(0, kEllipsis.size());
  size_t end = folder.find(path::kDelimiter);
  if (end != std::u16string::npos)
    folder = kEllipsis + folder.substr(end + 1);
  else
    folder.clear();
  if (rooted) folder.insert(folder.begin(), path::kDelimiter);
}

std::u16string ShortenPathToWidth(const std::u16string& path, const TextMeasure& measure, int maxWidth) {
  std::u16string result = path;
  std::u16string folder = path::FolderPart(path);
  const std::u16string name = path::NamePart(path);
  std::u16string drive;
  if (path::kHasDrives && folder.size() >= 2 && folder[1] == u':') {
    drive = folder.substr(0, 2);
    folder.erase(0, 2);
  }
  while ((!folder.empty() || !drive.empty()) && measure(result) > maxWidth) {
    if (folder == kRootedEllipsis) {
      drive.clear();
      folder = kEllipsis;
    } else if (!folder.empty()) {
      CutFirstFolder(folder);
    } else {
      drive.clear();
    }
    result = drive + folder + name;
  }
  return result;
}

}  // namespace tavro
