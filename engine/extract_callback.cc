#include "engine/archive_callbacks.h"

#include <utility>

#include "engine/file_writers.h"
#include "engine/item_text.h"
#include "engine/on_calling_thread.h"
#include "engine/property_values.h"
#include "engine/seven_zip.h"
#include "fileio/file_streams.h"
#include "platform/path.h"

namespace tavro {
namespace {

// Files from this size on are written behind the plug-in (TWriteBehind):
// a file of a few chunks gains less than the hand-over costs, since its
// end waits for its last chunk.
constexpr uint64_t kBehindFrom = 4 * TWriteBehind::kChunk;

// Whether a large item's bytes cost the plug-in more to make than the copy
// that writing them behind adds: all but stored ones, which it only reads
// and checks.
bool DecodedAtCost(IInArchive* archive, uint32_t index) {
  std::u16string method;
  ReadProperty(archive, index, kpidMethod, nullptr, &method);
  return method != u"Copy";
}

// A write of the item being extracted failed: once per item.
void CountWriteFailure(TSevenZip* engine, const TOutFileStream& stream) {
  ++engine->ErrorCount;
  engine->Faults.Add(TFaultKind::kWrite, stream.OutputPath(), stream.Error.text);
}

// A symbolic link carries the Unix file type in the high word.
bool IsLinkItem(uint32_t attributes) {
  constexpr uint32_t kTypeMask = 0170000, kLinkType = 0120000;
  return (attributes & kFileAttributeUnixExtension) != 0 && ((attributes >> 16) & kTypeMask) == kLinkType;
}

}  // namespace

// On the calling thread: the progress counters start again for the item,
// and the handler learns of it.
void TArchiveExtractCallback::RaiseBegin(TSevenZip* engine, const TBeginEvents::Event& event, bool& answer) {
  engine->CurrentItemSize = event.Size;
  engine->FileDone = 0;
  if (!engine->OnBegin) return;
  // A link at the name is answered for as a file is: the item replaces the
  // link itself, never what it points to.
  engine->BeginFileExists = event.Existing == EntryKind::kFile || event.Existing == EntryKind::kLink ||
                            event.Existing == EntryKind::kOther;
  const std::u16string text = engine->ItemDateTexts.SizeAndDate(event.Size, event.Time, Env::Default());
  engine->OnBegin(engine, 0, text, event.Destination, answer);
  engine->BeginFileExists = false;
}

void TArchiveExtractCallback::RecordFailure(TFaultKind kind, const std::string& cause) {
  TSevenZip* engine = CurrentEngine;
  ++engine->ErrorCount;
  engine->Faults.Add(kind, engine->CurrentItemPath, cause);
}

// ---- The destination by handle ------------------------------------------------

bool TSevenZip::OpenDestination() {
  if (Destination.IsOpen()) return true;
  if (ExtractBaseFolder != nullptr) {
    // Made for this run: empty only until its first run writes into it.
    Destination.Open(ExtractBaseFolder, ExtractBaseFolderMade);
    ExtractBaseFolderMade = false;
    return true;
  }
  // The engine on its own makes and opens it by the same walk; below it
  // nothing is followed.
  DestinationFolder walked;
  if (!Env::Default()->OpenDestinationFolder(ExtractBaseDir, true, &walked)) return false;
  Destination.Open(std::make_shared<const TFolderRef>(walked.folder), walked.made);
  return true;
}

void TSevenZip::FinishFolders() {
  Env* env = Env::Default();
  // Innermost first, so that a folder made read-only has no more to take.
  for (auto item = FolderAttributes.rbegin(); item != FolderAttributes.rend(); ++item) {
    FolderHandle folder = kNoFolderHandle;
    if (Destination.Folder(item->first, false, &folder)) env->SetFolderAttributes(folder, item->second);
  }
  FolderAttributes.clear();
  Destination.Close();
}

// ---- TArchiveExtractCallback ------------------------------------------------

TArchiveExtractCallback::~TArchiveExtractCallback() {
  if (ItemStream != nullptr) ItemStream->Release();
}

ULONG TArchiveExtractCallback::Release() {
  const ULONG count = --RefCount;
  if (count == 0) delete this;
  return count;
}

HRESULT TArchiveExtractCallback::QueryInterface(const GUID& iid, void** object) {
  if (object == nullptr) return E_NOINTERFACE;
  *object = nullptr;
  if (IsEqualGUID(iid, IID_IUnknown) || IsEqualGUID(iid, IID_IArchiveExtractCallback)) {
    *object = static_cast<IArchiveExtractCallback*>(this);
  } else if (IsEqualGUID(iid, IID_ICryptoGetTextPassword)) {
    *object = static_cast<ICryptoGetTextPassword*>(this);
  } else {
    return E_NOINTERFACE;
  }
  AddRef();
  return S_OK;
}

HRESULT TArchiveExtractCallback::SetTotal(uint64_t total) {
  CurrentEngine->TotalSize = total;
  return S_OK;
}

// The progress event need not hold up the plug-in: the value is left for
// the engine's thread, and a stop request takes effect through CancelFlag.
// That thread is woken at once only when the run's percentage moves, so
// that the bar follows and Cancel stays quick without a wake per report.
// Should it fall behind by a few percent (a busy machine, a slow handler),
// the plug-in waits for it: a stop is then seen within that much of the run.
// A stop ends the plug-in's work here too, where it decodes bytes that go
// nowhere (a skipped item, a test) and neither writes nor reads for long.
HRESULT TArchiveExtractCallback::SetCompleted(const uint64_t* completeValue) {
  constexpr int kMostPercentBehind = 2;
  TSevenZip* engine = CurrentEngine;
  if (engine->CancelFlag.load(std::memory_order_relaxed)) return E_ABORT;
  if (completeValue == nullptr) return S_OK;
  if (engine->Relay != nullptr) {
    const uint64_t total = engine->TotalSize;
    const int percent = total == 0 ? 0 : static_cast<int>(*completeValue * 100 / total);
    const bool moved = engine->LastShownPercent.exchange(percent) != percent;
    const bool behind = engine->OnProgress && percent > engine->ServedPercent + kMostPercentBehind;
    engine->Relay->PostProgress(*completeValue, moved, behind);
  } else {
    ReportProgress(*completeValue);
  }
  return S_OK;
}

void TArchiveExtractCallback::ReportProgress(uint64_t completeValue) {
  TSevenZip* engine = CurrentEngine;
  engine->FileDone += completeValue - engine->LastCompleted;
  engine->LastCompleted = completeValue;
  const uint64_t totalSize = engine->TotalSize;
  if (totalSize != 0) engine->ServedPercent = static_cast<int>(completeValue * 100 / totalSize);
  if (totalSize == 0 || engine->CurrentItemSize == 0 || !engine->OnProgress) return;
  const auto total = static_cast<uint8_t>(completeValue * 100 / totalSize);
  const auto file = static_cast<uint8_t>(engine->FileDone * 100 / engine->CurrentItemSize);
  // The answer takes effect through GetStream and the input stream.
  engine->RaiseProgress(file, total);
}

// Runs on the plug-in's thread. Only the begin event goes to the engine's
// thread, with the reset of the progress counters that live there, and the
// plug-in waits for it only when a file is in the way (the handler may
// delete it or ask the user).
HRESULT TArchiveExtractCallback::GetStream(uint32_t index, ISequentialOutStream** outStream,
                                           int32_t askExtractMode) {
  return OpenItem(index, outStream, askExtractMode);
}

TAVRO_CALLS_PLUGIN HRESULT TArchiveExtractCallback::OpenItem(uint32_t index, ISequentialOutStream** outStream,
                                                             int32_t askExtractMode) {
  TSevenZip* engine = CurrentEngine;
  Env* env = Env::Default();
  if (outStream != nullptr) *outStream = nullptr;
  TFileWriters* const writers = engine->Writers;
  // A small file the plug-in never finished is not written.
  if (writers != nullptr) writers->Drop(std::move(engine->Collecting));
  engine->Faults.Mark(++engine->ItemsBegun);

  IInArchive* const archive = engine->InArchive;
  std::u16string path;
  ReadProperty(archive, index, kpidPath, nullptr, &path);
  const bool isFolder = ReadProperty(archive, index, kpidIsFolder) != 0;
  engine->CurrentItemAttributes = static_cast<uint32_t>(ReadProperty(archive, index, kpidAttributes));
  const uint64_t size = ReadProperty(archive, index, kpidSize);
  const uint64_t fileTime = ReadProperty(archive, index, kpidLastWriteTime);

  if (engine->ExtractBaseDir.empty() || engine->ExtractBaseDir.back() != path::kDelimiter)
    engine->ExtractBaseDir = path::WithTrailingDelimiter(engine->ExtractBaseDir);
  if (!env->FileTimeToLocal(fileTime, &engine->CurrentItemTime)) engine->CurrentItemTime = env->CurrentLocalTime();
  const LocalDateTime itemTime = engine->CurrentItemTime;

  const bool writes = askExtractMode == kExtract && !engine->CancelFlag && !LeavesDestination(path) && !isFolder;
  if (!writes) {
    engine->CurrentItemPath = engine->ExtractBaseDir + path;
    // The progress counters live on the engine's thread; they start again there.
    engine->LaterOnCallingThread(
        [engine, size] {
          engine->CurrentItemSize = size;
          engine->FileDone = 0;
        },
        TFileWriters::Takes(size));
    if (engine->CancelFlag) return S_OK;
    // A test decodes without writing; its result names the item.
    if (askExtractMode == kTest) engine->CurrentFileName = path;
    if (askExtractMode != kExtract) return S_OK;
    if (LeavesDestination(path)) {
      RecordFailure(TFaultKind::kRefused, "the path leads outside the destination");
      return S_OK;
    }
    if (!engine->UseFolderNames) return S_OK;
    if (writers != nullptr) writers->Settle(path);
    FolderHandle folder = kNoFolderHandle;
    if (!engine->OpenDestination() || !engine->Destination.Folder(path, true, &folder)) {
      // A folder that cannot be made fails the files inside it; a link in
      // its way fails the folder itself.
      const FileError error = env->LastFileError();
      if (error.fault == FileFault::kLink) RecordFailure(TFaultKind::kRefused, error.text);
      return S_OK;
    }
    engine->FolderAttributes.emplace_back(path, engine->CurrentItemAttributes);
    return S_OK;
  }

  const std::u16string relativeFolder = engine->UseFolderNames ? path::FolderPart(path) : std::u16string();
  const std::u16string name = path::NamePart(path);
  const std::u16string relative = relativeFolder + name;
  std::u16string destination = engine->ExtractBaseDir + relative;
  engine->CurrentItemPath = destination;
  // The folder is reached (and made) first, so that the handler learns
  // whether a file stands at the name, and answers whether to replace it; it
  // stays in place until the new one is complete.
  TOutFileStream::Place place;
  // A small file on its way to disk may stand at this name or at one of its
  // folders' names: what is looked at must be what the run has made.
  if (writers != nullptr) writers->Settle(relative);
  const bool reached =
      engine->OpenDestination() && engine->Destination.Folder(relativeFolder, true, &place.Folder);
  const FileError walkError = reached ? FileError{} : env->LastFileError();
  // The one look at the destination, where the run's own folders do not
  // answer it already; the handler is told what it found.
  const bool surelyFree = reached && engine->Destination.TakeName(name);
  const EntryKind existing = !reached || surelyFree ? EntryKind::kNone : env->EntryIn(place.Folder, name);
  bool proceed = existing == EntryKind::kNone;
  if (existing != EntryKind::kNone && engine->OnBegin) {
    // Something stands at the name: the plug-in waits for the handler's answer.
    const TBeginEvents::Event event{size, itemTime, destination, existing};
    engine->OnCallingThread([&] { RaiseBegin(engine, event, proceed); });
  } else if (TBeginEvents::Event* event = engine->BeginEvents.Take()) {
    // Nothing does: the file is made at once, and the event follows.
    event->Size = size;
    event->Time = itemTime;
    event->Destination = destination;
    event->Existing = existing;
    engine->LaterOnCallingThread(
        [engine, event] {
          bool answer = true;
          RaiseBegin(engine, *event, answer);
          TBeginEvents::Give(event);
        },
        TFileWriters::Takes(size));
  } else {
    engine->LaterOnCallingThread(
        [engine, event = TBeginEvents::Event{size, itemTime, destination, existing}] {
          bool answer = true;
          RaiseBegin(engine, event, answer);
        },
        TFileWriters::Takes(size));
  }
  if (!reached) {
    RecordFailure(walkError.fault == FileFault::kLink ? TFaultKind::kRefused : TFaultKind::kWrite, walkError.text);
    return S_OK;
  }
  // A handler may also have removed the file itself.
  switch (existing == EntryKind::kNone || proceed ? existing : env->EntryIn(place.Folder, name)) {
    case EntryKind::kFolder:
      RecordFailure(TFaultKind::kWrite, "a folder is in the way");
      return S_OK;
    case EntryKind::kNone:
      break;
    default:
      if (!proceed) return S_OK;  // skipped: not an error
      // A file marked read-only is one its owner wants kept: it stays, and
      // the item is skipped as a file the user chose to keep.
      if (env->ReadOnlyIn(place.Folder, name)) return S_OK;
      break;
  }
  place.Name = name;
  place.Path = std::move(destination);
  place.Replace = proceed;
  place.Link = IsLinkItem(engine->CurrentItemAttributes);
  if (place.Link) place.LinkFolder = relativeFolder;
  place.Attributes = engine->CurrentItemAttributes;
  place.Size = size;
  std::shared_ptr<const TFolderRef> folderRef;
  if (writers != nullptr && !place.Link && TFileWriters::Takes(size))
    folderRef = engine->Destination.Keep(place.Folder);
  place.Behind = !place.Link && size >= kBehindFrom && DecodedAtCost(archive, index);
  if (folderRef != nullptr) {
    // Collected in memory; a writer makes the file once the plug-in has
    // vouched for its bytes.
    std::unique_ptr<TWriteJob> job = writers->Start(size);
    job->Place = std::move(place);
    job->Folder = std::move(folderRef);
    job->Key = TFileWriters::KeyOf(relative);
    job->Dated = ToDosDateTime(itemTime, &job->Time);
    job->Attributes = engine->CurrentItemAttributes;
    job->Item = engine->ItemsBegun;
    engine->Collecting = std::move(job);
  } else if (!engine->OutStream->OpenIn(place)) {
    RecordFailure(TFaultKind::kWrite, engine->OutStream->Error.text);
    return S_OK;
  }
  engine->CurrentFileName = path;
  if (outStream != nullptr) {
    if (ItemStream == nullptr) {
      ItemStream = new TSequentialOutStream();
      ItemStream->AddRef();
    }
    ItemStream->AddRef();
    *outStream = ItemStream;
  }
  return S_OK;
}

HRESULT TArchiveExtractCallback::PrepareOperation(int32_t) { return S_OK; }

void TArchiveExtractCallback::RecordDamage(int32_t operationResult) {
  const bool encrypted =
      CurrentEngine->PasswordAsked && (operationResult == kDataError || operationResult == kCRCError);
  const TFaultKind kind = encrypted || operationResult == kWrongPassword ? TFaultKind::kPassword : TFaultKind::kDamaged;
  std::string cause = OperationResultText(operationResult);
  if (encrypted) cause += " (encrypted: no password or a wrong one)";
  RecordFailure(kind, cause);
}

HRESULT TArchiveExtractCallback::SetOperationResult(int32_t operationResult) {
  TSevenZip* engine = CurrentEngine;
  TOutFileStream* stream = engine->OutStream;
  TFileWriters* const writers = engine->Writers;
  uint64_t queued = 0;  // the ticket of a file handed to the writers
  // An item's last write waits for the bytes written behind it; one that
  // falls short of its size (a damaged item) leaves that to here.
  if (engine->Collecting == nullptr) {
    const bool failedBefore = stream->WriteFailed;
    stream->FinishWrites();
    if (stream->WriteFailed && !failedBefore) CountWriteFailure(engine, *stream);
  }
  if (engine->Collecting != nullptr) {
    std::unique_ptr<TWriteJob> job = std::move(engine->Collecting);
    if (operationResult == kOK) {
      queued = writers->Submit(std::move(job));
    } else {
      // Nothing of it was written anywhere.
      RecordDamage(operationResult);
      writers->Drop(std::move(job));
    }
  } else if (stream->Pending() && (stream->WriteFailed || stream->CutByStop())) {
    // Counted when the write failed, or cut short by a stop: what the
    // plug-in says of it adds nothing.
    stream->Discard();
  } else if (operationResult != kOK) {
    RecordDamage(operationResult);
    // A damaged item is never placed: whatever stood at its name stays.
    stream->Discard();
  } else if (stream->Pending()) {
    LocalDateTime dosTime;
    const bool dated = ToDosDateTime(engine->CurrentItemTime, &dosTime);
    // The last chunks written behind may be cut by a stop here; that is no
    // failure of the item's own.
    if (!stream->Commit(dated ? &dosTime : nullptr, engine->CurrentItemAttributes) && !stream->CutByStop())
      RecordFailure(FaultKindOf(stream->Error), stream->Error.text);
  }
  // Only the event moves, and the plug-in does not wait for it. A handler
  // that learns of a file's end finds it on disk: the calling thread waits
  // for a writer's file there, not the plug-in.
  if (engine->OnEnd) {
    const bool small = queued != 0;
    engine->LaterOnCallingThread(
        [engine, writers, queued, name = engine->CurrentFileName, operationResult] {
          if (queued != 0) writers->Wait(queued);
          engine->OnEnd(engine, name, static_cast<uint8_t>(operationResult));
        },
        small);
  }
  return S_OK;
}

HRESULT TArchiveExtractCallback::CryptoGetTextPassword(BSTR* password) {
  BSTR answer = TArchiveOpenCallback::AskPassword();
  if (password != nullptr) {
    *password = answer;
  } else {
    SysFreeString(answer);
  }
  return S_OK;
}

// ---- TSequentialOutStream ---------------------------------------------------

ULONG TSequentialOutStream::Release() {
  const ULONG count = --RefCount;
  if (count == 0) delete this;
  return count;
}

HRESULT TSequentialOutStream::QueryInterface(const GUID& iid, void** object) {
  if (CurrentEngine->Collecting == nullptr)
    return static_cast<IOutStream*>(CurrentEngine->OutStream)->QueryInterface(iid, object);
  // A collected file has no file stream behind it yet.
  if (object == nullptr) return E_NOINTERFACE;
  *object = nullptr;
  if (!IsEqualGUID(iid, IID_IUnknown) && !IsEqualGUID(iid, IID_ISequentialOutStream) &&
      !IsEqualGUID(iid, IID_IOutStream))
    return E_NOINTERFACE;
  *object = static_cast<IOutStream*>(this);
  AddRef();
  return S_OK;
}

HRESULT TSequentialOutStream::Write(const void* data, uint32_t size, uint32_t* processedSize) {
  TSevenZip* engine = CurrentEngine;
  if (engine->Collecting != nullptr) {
    // A stop ends the item at its next write, wherever its bytes go; none
    // of this one will be written.
    if (engine->CancelFlag.load(std::memory_order_relaxed)) {
      if (processedSize != nullptr) *processedSize = 0;
      engine->Writers->Drop(std::move(engine->Collecting));
      return E_ABORT;
    }
    engine->Collecting->Data.append(static_cast<const char*>(data), size);
    if (processedSize != nullptr) *processedSize = size;
    return S_OK;
  }
  TOutFileStream* stream = engine->OutStream;
  const bool failedBefore = stream->WriteFailed;
  uint32_t written = 0;
  stream->Write(data, size, &written);
  if (processedSize != nullptr) *processedSize = written;
  if (stream->WriteFailed && !failedBefore) CountWriteFailure(engine, *stream);
  if (written == size) return S_OK;
  return stream->CutByStop() ? E_ABORT : kWriteFailed;
}

HRESULT TSequentialOutStream::Seek(int64_t, uint32_t, uint64_t*) { return S_OK; }
HRESULT TSequentialOutStream::SetSize(int64_t) { return S_OK; }

}  // namespace tavro
