// The destination folder of a run, held by handle. Every item's folder is
// reached from it one level at a time, never through a link, so nothing
// planted inside the destination can redirect a write.
#ifndef TAVRO_FILEIO_DESTINATION_H_
#define TAVRO_FILEIO_DESTINATION_H_

#include <memory>
#include <string>

#include "platform/env.h"

namespace tavro {

// A folder handle that stays open while anyone still writes in it: the last
// holder closes it.
class TFolderRef {
 public:
  explicit TFolderRef(FolderHandle handle) : Handle(handle) {}
  ~TFolderRef();
  TFolderRef(const TFolderRef&) = delete;
  TFolderRef& operator=(const TFolderRef&) = delete;
  const FolderHandle Handle;
};

class TDestination {
 public:
  TDestination() = default;
  ~TDestination() { Close(); }
  TDestination(const TDestination&) = delete;
  TDestination& operator=(const TDestination&) = delete;

  // The destination as the user named it: links on the way to it count.
  bool Open(const std::u16string& base);
  void Close();
  bool IsOpen() const { return Root != nullptr; }

  // The folder at relative (components joined by the delimiter; empty for
  // the destination itself), created where missing when create is set. The
  // handle belongs to this object and stays valid until the next call.
  // Items come folder by folder, so the last folder is kept open.
  bool Folder(const std::u16string& relative, bool create, FolderHandle* folder);
  // Keeps a folder that Folder returned open after this object has moved on
  // or closed, for as long as the result is held.
  std::shared_ptr<const TFolderRef> Keep(FolderHandle folder) const;

 private:
  void DropCached();

  std::shared_ptr<TFolderRef> Root;
  std::shared_ptr<TFolderRef> Cached;
  std::u16string CachedPath;      // its components, each with a delimiter after it
  std::u16string CachedRelative;  // as the last caller named it
};

// True when a link stored in the folder at linkFolder (relative to the
// destination, as for TDestination::Folder) with this target reaches a
// place inside the destination. Only relative targets qualify, and ".."
// only at their start: it climbs the real folders of the link's own path,
// while a ".." after a name could climb out of wherever another link leads.
bool LinkTargetStaysInside(const std::u16string& linkFolder, const std::u16string& target);

}  // namespace tavro

#endif  // TAVRO_FILEIO_DESTINATION_H_
