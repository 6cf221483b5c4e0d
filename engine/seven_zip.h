// TSevenZip: the archive engine component. It loads the extraction plug-in
// from DLLDir, opens Filename (one file or the first of numbered volumes)
// and extracts every item below ExtractBaseDir, reporting through events.
//
// The public surface below is what the window relies on; the engine's own
// private state and helpers are added by the engine's implementation.
#ifndef TAVRO_ENGINE_SEVEN_ZIP_H_
#define TAVRO_ENGINE_SEVEN_ZIP_H_

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/begin_events.h"
#include "engine/faults.h"
#include "engine/item_text.h"
#include "fileio/destination.h"
#include "fileio/stream_events.h"
#include "platform/env.h"

namespace tavro {

class TSevenZip;
class TInFileStream;
class TOutFileStream;
class TArchiveExtractCallback;
class TArchiveOpenCallback;
class TSequentialOutStream;
class CallingThread;
class TFileWriters;
struct TWriteJob;
struct IInArchive;

enum class TVssMode : uint8_t { vsmNone, vsmAuto, vsmAlways };
enum class TSStoredDirNames : uint8_t { ssdNone, ssdAbsolute, ssdAbsoluteNoDrv, ssdAbsoluteNoRoot, ssdRelative };

// Events: empty means "not assigned", and an unassigned event is never raised.
using TProgressEvent = std::function<void(TSevenZip* Sender, uint8_t FileProgress,
                                          uint8_t TotalProgress, bool& Cancel)>;
// Mode 0: a file is about to be written (FileName = size-and-date text,
// DestinationFileName = full output path); Proceed comes in true when nothing
// stands at that path, and a handler sets it true to have an existing file
// replaced (once the new one is complete) or false to keep it. Mode 10: a
// volume was opened, Mode 11: a volume is missing (FileName = volume path,
// DestinationFileName empty).
using TBeginEvent = std::function<void(TSevenZip* Sender, uint8_t Mode, const std::u16string& FileName,
                                       const std::u16string& DestinationFileName, bool& Proceed)>;
using TEndEvent = std::function<void(TSevenZip* Sender, const std::u16string& FileName, uint8_t Result)>;
using TOnPasswordEvent = std::function<void(TSevenZip* Sender, const std::u16string& FileName,
                                            std::u16string& Password)>;

// One item of an open archive, as the plug-in describes it.
struct TArchiveItem {
  uint32_t Index = 0;
  std::u16string Path;
  bool IsFolder = false;
  bool Encrypted = false;
  uint64_t Size = 0;
  // The packed size of the block the item starts; none for the items that
  // follow it in the same block.
  bool HasPackedSize = false;
  uint64_t PackedSize = 0;
  bool HasTime = false;
  uint64_t FileTime = 0;  // UTC, 100 ns since 1601
  uint32_t Attributes = 0;
};

// The archive stream of a run asks its engine through StreamEvents.
class TSevenZip final : public StreamEvents {
 public:
  TSevenZip();
  ~TSevenZip();
  TSevenZip(const TSevenZip&) = delete;
  TSevenZip& operator=(const TSevenZip&) = delete;

  // true when the archive is open.
  bool OpenArchive();
  // Whole run: open, extract every item, close. 0 on success.
  int32_t ExtractArchive();
  // A whole run like ExtractArchive that decodes and checks the items
  // (those of `Indices`, or all when it is empty) without writing anything.
  // OnEnd names each item; failed items count in ErrorCount.
  int32_t TestArchive(const std::vector<uint32_t>& Indices = {});
  // The items of the open archive, in the archive's order; false when
  // nothing is open.
  bool ListItems(std::vector<TArchiveItem>& Items);
  // The first item of the open archive that is an encrypted file with data,
  // without listing the others; false when there is none or nothing is open.
  bool FirstEncryptedFile(TArchiveItem& Item);
  void CloseArchive();
  // Drops the archive object and unloads the plug-in library.
  void ReleasePlugin();

  // Properties.
  std::u16string Filename;
  int64_t SpanSize = 0;
  std::vector<std::u16string> FileSpec;
  std::vector<std::u16string> CustomParams;
  TVssMode VssMode = TVssMode::vsmNone;
  std::u16string TempDir;
  std::u16string VssExt;
  bool CanUac = false;
  std::u16string ExtractBaseDir;
  // The destination as the window's walk opened it; when set, the run
  // extracts into this folder and never opens ExtractBaseDir by its text.
  // ExtractBaseFolderMade: the walk made it, so it held nothing.
  std::shared_ptr<const TFolderRef> ExtractBaseFolder;
  bool ExtractBaseFolderMade = false;
  std::u16string RelativeBaseDir;
  uint8_t CompressionLevel = 0;
  bool Solid = false;
  bool PPMD = false;
  bool Optimized = false;
  std::u16string Password;
  bool EncryptFilenames = false;
  std::u16string DLLDir;  // must end with a path delimiter
  // When set, the plug-in is loaded only if this accepts the file (read
  // through the handle it is then loaded from); false with one line in
  // *problem refuses it, and that line becomes PluginProblem.
  std::function<bool(RandomAccessFile& plugin, std::string* problem)> PluginCheck;
  bool UseFolderNames = false;
  TSStoredDirNames StoredDirNames = TSStoredDirNames::ssdNone;

  bool IsOpen() const { return IsOpen_; }
  bool OldSolid() const { return OldSolid_; }

  TProgressEvent OnProgress;
  TBeginEvent OnBegin;
  TEndEvent OnEnd;
  TOnPasswordEvent OnPassword;
  // During OnProgress: the bytes the plug-in has reported done in this run,
  // and its total.
  uint64_t CompletedBytes() const { return LastCompleted; }
  uint64_t TotalBytes() const { return TotalSize; }

  // Failed files of the last run (1 when the archive could not be opened);
  // the window may reset it. Counted from the plug-in's threads too.
  std::atomic<int32_t> ErrorCount{0};
  int32_t LastResult = 0;
  std::u16string LastErrorText;
  // During OnBegin with Mode 0: whether a file (or a symbolic link, which is
  // replaced or kept as a file is) was at DestinationFileName when the
  // engine raised the event (false for a folder and for the other modes).
  // Proceed asks for its replacement, which a file marked read-only never
  // gets. The engine looks once per item and a handler acts on this, not on
  // a look of its own: for a file that was not there the engine goes on
  // creating it without waiting for the handler, which may therefore run
  // after the new file has appeared. For a file that was there it waits, and
  // afterwards skips the item if a file is still there.
  bool BeginFileExists = false;
  // Why the plug-in could not be used by the last open, in one line; empty
  // when it was loaded and handed out its 7z handler.
  std::string PluginProblem;
  // Set by a progress handler or by the input stream, read by the plug-in's
  // threads through the callbacks and the input stream.
  std::atomic<bool> CancelFlag{false};
  // Why items failed in the last run (and why the archive could not be opened).
  TFaultLog Faults;

  // ---- engine-private state (filled in by the engine's implementation) ----
 private:
  friend class TArchiveExtractCallback;
  friend class TArchiveOpenCallback;
  friend class TSequentialOutStream;
  friend struct TSevenZipTestAccess;

  bool IsOpen_ = false;
  bool OldSolid_ = false;
  // What the last successful OpenArchive opened; ExtractArchive goes on
  // with that open when it is still the archive's.
  std::u16string OpenedFilename_;
  // Set by OpenArchive: the plug-in was there and refused the archive.
  bool ArchiveRefused = false;
  // A password was asked for in this open or run.
  std::atomic<bool> PasswordAsked{false};

  // Runs work on the thread that called ExtractArchive (on_calling_thread.h):
  // handed over while the plug-in extracts on other threads, else at once.
  template <typename Work>
  void OnCallingThread(Work&& work);
  // ExtractArchive and TestArchive: open, the plug-in's Extract, close.
  int32_t Run(int32_t TestMode, const std::vector<uint32_t>& Indices);
  // The same without waiting for it: work runs there after what was handed
  // over before, and must therefore own what it uses. smallItem: the event
  // of an item that takes little of the run (CallingThread::Post's light).
  template <typename Work>
  void LaterOnCallingThread(Work&& work, bool smallItem = false);
  // StreamEvents: CancelFlag; OnBegin on the calling thread; the fault.
  bool StreamCancelled() const override { return CancelFlag; }
  void VolumeReached(uint8_t mode, const std::u16string& volumePath) override;
  void VolumeMissing(const std::u16string& volumePath) override;
  // OnProgress with CancelFlag as Cancel; calling thread only.
  void RaiseProgress(uint8_t FileProgress, uint8_t TotalProgress);

  // While Extract runs on a worker: where the callbacks hand their events over.
  CallingThread* Relay = nullptr;
  // While an extraction runs: who puts small files on disk, and the small
  // file whose bytes the plug-in is delivering (plug-in's thread only).
  TFileWriters* Writers = nullptr;
  std::unique_ptr<TWriteJob> Collecting;
  // The items begun in this run, so that faults keep the items' order.
  uint64_t ItemsBegun = 0;
  // OnBegin's texts of this run (calling thread only).
  TItemDateTexts ItemDateTexts;
  // Where the begin events of this run's items wait for the calling thread.
  TBeginEvents BeginEvents;

  // The archive object while one exists; one counted reference of our own.
  IInArchive* InArchive = nullptr;
  // Both streams carry one counted reference of the engine's, so that the
  // plug-in letting go of them (or a query and release through an item
  // stream) cannot destroy them under the engine.
  TInFileStream* InStream = nullptr;
  TOutFileStream* OutStream = nullptr;

  // Set by the plug-in's thread, read by the progress arithmetic on the
  // calling thread; LastCompleted, FileDone and CurrentItemSize live on the
  // calling thread only, CurrentItemTime, CurrentItemAttributes and
  // CurrentFileName on the plug-in's.
  std::atomic<uint64_t> TotalSize{0};
  // The last percentage for which the calling thread was woken at once, and
  // the last one it has served.
  std::atomic<int> LastShownPercent{-1};
  std::atomic<int> ServedPercent{0};
  uint64_t LastCompleted = 0;
  uint64_t FileDone = 0;
  uint64_t CurrentItemSize = 0;
  LocalDateTime CurrentItemTime;
  uint32_t CurrentItemAttributes = 0;
  std::u16string CurrentFileName;
  // The full path of the current item, for the fault log.
  std::u16string CurrentItemPath;

  // The run's destination by handle, opened with the first item; folder
  // items' attributes wait for the end of the run, when nothing more needs
  // to be written inside them.
  TDestination Destination;
  std::vector<std::pair<std::u16string, uint32_t>> FolderAttributes;
  bool OpenDestination();
  void FinishFolders();
};

// The engine running the current open or extraction. The callbacks and the
// file streams hold no engine of their own and find it here; set by
// OpenArchive and ExtractArchive, never cleared.
inline TSevenZip* CurrentEngine = nullptr;

}  // namespace tavro

#endif  // TAVRO_ENGINE_SEVEN_ZIP_H_
