// The destination folder of a run, held by handle. Every item's folder is
// reached from it one level at a time, never through a link, so nothing
// planted inside the destination can redirect a write.
#ifndef TAVRO_FILEIO_DESTINATION_H_
#define TAVRO_FILEIO_DESTINATION_H_

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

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

  // The folder that a walk from the root reached (Env::OpenDestinationFolder),
  // shared with whoever else holds it; nothing reopens it by its path.
  // made: this run has just made it, so it held nothing before.
  void Open(std::shared_ptr<const TFolderRef> base, bool made);
  // The existing folder at base, reached by the same walk (links on the way
  // count only where no other user can change them); false when the walk
  // refuses it.
  bool Open(const std::u16string& base, bool made);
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

  // Notes that the run puts something at name in the folder that Folder
  // last returned. True when nothing could stand there before, so that it
  // need not be looked at: the folder lies in one this object has made,
  // and name was not taken before. Only what this run does is known: a file
  // someone else puts into such a folder during the run is taken for none,
  // as one made between a look and the placement is.
  bool TakeName(const std::u16string& name);

 private:
  // Names below the destination as hashes, components joined by the
  // delimiter: an open-addressing table, as a run may note every one of
  // hundreds of thousands of files. Two names that share a hash only cost
  // a look that was not needed.
  class NameMarks {
   public:
    void Add(uint64_t mark);
    bool Has(uint64_t mark) const;
    void Clear();

   private:
    std::vector<uint64_t> slots_;  // 0 is free; a mark of 0 is kept as 1
    size_t count_ = 0;
  };
  // A name below the destination, its components joined by the delimiter.
  static uint64_t MarkOfPath(std::u16string_view path);
  // name in the folder that Folder last returned.
  uint64_t MarkOf(const std::u16string& name);
  bool LastFolderMade() const { return LastIsRoot ? RootMade : CachedInMade; }
  void DropCached();

  std::shared_ptr<const TFolderRef> Root;
  bool RootMade = false;
  std::shared_ptr<TFolderRef> Cached;
  std::u16string CachedPath;      // its components, each with a delimiter after it
  std::u16string CachedRelative;  // as the last caller named it
  bool CachedInMade = false;      // it or a folder it lies in was made by this object
  // What Folder returned last: the root or the cached folder.
  bool LastIsRoot = true;
  NameMarks MadeFolders;  // made by this object, or lying in one it made
  NameMarks Taken;        // names noted in those folders
  std::u16string Scratch;
};

// True when a link stored in the folder at linkFolder (relative to the
// destination, as for TDestination::Folder) with this target reaches a
// place inside the destination. Only relative targets qualify, and ".."
// only at their start: it climbs the real folders of the link's own path,
// while a ".." after a name could climb out of wherever another link leads.
bool LinkTargetStaysInside(const std::u16string& linkFolder, const std::u16string& target);

}  // namespace tavro

#endif  // TAVRO_FILEIO_DESTINATION_H_
