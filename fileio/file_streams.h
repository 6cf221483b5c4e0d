// The two streams between the plug-in and the file system. TInFileStream is
// the archive as the plug-in reads it: one file, or a set of numbered volumes
// (name.001, name.002 ...) presented as one continuous stream. TOutFileStream
// writes the output file of the item being extracted.
//
// Both are reference-counted (count 0 after construction, destroyed by the
// Release that brings it back to 0). The plug-in calls them from its own
// threads; the archive stream asks the run it serves (StreamEvents) whether
// to stop and tells it of the volumes it reaches.
#ifndef TAVRO_FILEIO_FILE_STREAMS_H_
#define TAVRO_FILEIO_FILE_STREAMS_H_

#include <atomic>
#include <cstdint>
#include <string>

#include "fileio/destination.h"
#include "fileio/file_io.h"
#include "fileio/stream_events.h"
#include "fileio/write_behind.h"
#include "plugin/interfaces.h"

namespace tavro {

// ".001" for 1, ".012" for 12, ".255" for 255.
std::u16string VolumeSuffix(uint8_t n);

class TInFileStream final : public IInStream {
 public:
  // events (may be null: no stop, no volume events) outlives the stream.
  explicit TInFileStream(StreamEvents* events = nullptr) : Events(events) {}

  // BaseName := path without its last four characters. Mode 0 (the only
  // one) opens path for reading; extensions are not used with it. With a
  // SpanSize set, the volumes that follow are looked up to find the end of
  // the set.
  bool Open(const std::u16string& path, uint8_t mode, const std::u16string& extensions);

  // No interface is offered through queries; the engine hands the stream
  // over as an IInStream.
  HRESULT TAVRO_COM_CALL QueryInterface(const GUID& iid, void** object) override;
  ULONG TAVRO_COM_CALL AddRef() override { return ++RefCount; }
  ULONG TAVRO_COM_CALL Release() override;
  HRESULT TAVRO_COM_CALL Read(void* data, uint32_t size, uint32_t* processedSize) override;
  HRESULT TAVRO_COM_CALL Seek(int64_t offset, uint32_t seekOrigin, uint64_t* newPosition) override;

  // The volume after the last one there when that one has the full size of
  // the others: a set that will not open then misses it. Empty otherwise.
  std::u16string VolumeAfterFullSet() const;

  TInFile File;
  uint8_t VolumeNumber = 1;
  int64_t SpanSize = 0;
  std::u16string BaseName;
  // After Open: the size of the whole set (0 for a single file).
  uint64_t SetSizeFound() const { return SetSize; }

 private:
  ~TInFileStream() = default;

  HRESULT ReadVolumes(uint8_t* data, uint32_t size, uint32_t* processedSize);
  // Moves File to volume n; false when that volume does not exist.
  bool SelectVolume(uint8_t n);
  bool Cancelled() const { return Events != nullptr && Events->StreamCancelled(); }

  StreamEvents* const Events;
  std::atomic<ULONG> RefCount{0};
  bool Opened = false;
  // Volume sets only: the position across the whole set, and the set's size.
  uint64_t SetPosition = 0;
  uint64_t SetSize = 0;
  // Where File's position is within the open volume; all ones: not known.
  uint64_t VolumeOffset = ~uint64_t(0);
  // The highest volume that exists, and whether it has the full span.
  int LastVolume = 1;
  bool LastVolumeFull = false;
};

// Each output file is placed whole or not at all: its data goes to a file of
// its own folder that no one sees (unnamed, or under a hidden name), which
// Commit dates, gives its attributes and then names with the real name.
// Discard, a new Open and the stream's end remove a file that was not
// committed, so a failure, a cancel or a stop leaves no partial file and
// keeps whatever stood at the real name.
//
// A run's stop request (StopOn) is looked at on every write: once it is
// set, Write refuses with E_ABORT, so that the plug-in ends the item at its
// next write instead of at the end of it, and chunks still waiting to be
// written behind are dropped. An item a stop cut short (CutByStop) is never
// placed; that is no failed write (WriteFailed and Error stay as they were).
// An item whose bytes were all written before the stop is placed as usual.
class TOutFileStream final : public IOutStream {
 public:
  TOutFileStream() = default;

  // stop (may be null: never) outlives the stream; set from any thread.
  void StopOn(const std::atomic<bool>* stop) { Stop = stop; }
  bool Stopped() const { return Stop != nullptr && Stop->load(std::memory_order_relaxed); }
  // A stop refused bytes of the pending (or last) item.
  bool CutByStop() const { return Cut; }

  // Creates the file at path, replacing an existing file when committed;
  // the folder is taken as the caller names it (canUac is a Windows matter
  // and has no effect).
  bool Open(const std::u16string& path, bool canUac);

  // Where an item goes: its folder's handle (owned by the caller, open until
  // Commit or Discard), its name, and for messages its full path.
  struct Place {
    FolderHandle Folder = kNoFolderHandle;
    std::u16string Name;
    std::u16string Path;
    // Replace a file or link at the name; without it an entry there fails the commit.
    bool Replace = false;
    // A symbolic link: the data is its target, and LinkFolder (relative to
    // the destination) is where it is resolved from.
    bool Link = false;
    std::u16string LinkFolder;
    // The attributes it will get, so that the file can have them from the start.
    uint32_t Attributes = 0;
    // The size the archive gives it; room for a large file is set aside first.
    uint64_t Size = 0;
    // Its bytes go to disk a chunk behind the writes, on a thread of the
    // stream's own: worth it for a large file whose bytes take the plug-in
    // longer to make than the copy into a chunk.
    bool Behind = false;
  };
  bool OpenIn(const Place& place);

  // Places the written file under its real name: the time when given, the
  // attributes, then the name. On failure, and for an item cut by a stop,
  // nothing is left but what stood there before.
  bool Commit(const LocalDateTime* time, uint32_t attributes);
  // Drops the item being written.
  void Discard();
  // Returns once the bytes written behind are on disk; a chunk that failed
  // sets WriteFailed and Error as a failed Write does. The write that brings
  // an item to its size does it, and so do Commit, Seek and SetSize.
  void FinishWrites();
  // True between a successful Open and its Commit or Discard.
  bool Pending() const { return Pending_; }

  HRESULT TAVRO_COM_CALL QueryInterface(const GUID& iid, void** object) override;
  ULONG TAVRO_COM_CALL AddRef() override { return ++RefCount; }
  ULONG TAVRO_COM_CALL Release() override;
  HRESULT TAVRO_COM_CALL Write(const void* data, uint32_t size, uint32_t* processedSize) override;
  HRESULT TAVRO_COM_CALL Seek(int64_t offset, uint32_t seekOrigin, uint64_t* newPosition) override;
  HRESULT TAVRO_COM_CALL SetSize(int64_t newSize) override;

  TOutFile File;
  // The real path of the item being written (Place::Path).
  const std::u16string& OutputPath() const { return Target.Path; }
  // Why the last Open, Write or Commit failed.
  FileError Error;
  // Set when a write of the pending item failed.
  bool WriteFailed = false;

 private:
  ~TOutFileStream() { Discard(); }
  // Below this size setting room aside costs more than it saves (ext4).
  static constexpr uint64_t kReserveFrom = 256 * 1024;

  bool Fail(FileFault fault, const std::string& text);
  bool FailFromPlatform();
  bool CommitLink();
  void NoteWriteFailure(const FileError& error);
  // Every byte to File, or false with the platform's error in error.
  bool WriteAll(const char* bytes, uint32_t size, uint32_t* written, FileError* error);

  std::atomic<ULONG> RefCount{0};
  const std::atomic<bool>* Stop = nullptr;
  bool Cut = false;
  bool Pending_ = false;
  Place Target;
  std::u16string TemporaryName;
  std::string LinkText;
  // The folder for the whole-path form of Open.
  TDestination OwnFolder;
  // Made for the first item written behind; its thread fills BehindError.
  std::unique_ptr<TWriteBehind> Behind;
  bool WritingBehind = false;
  uint64_t BytesBehind = 0;  // of the item, handed to Behind
  FileError BehindError;
};

}  // namespace tavro

#endif  // TAVRO_FILEIO_FILE_STREAMS_H_
