#include "engine/seven_zip.h"

#include <cstdio>

#include "engine/archive_callbacks.h"
#include "engine/file_writers.h"
#include "engine/on_calling_thread.h"
#include "fileio/file_streams.h"
#include "platform/path.h"
#include "platform/stop_signals.h"
#include "plugin/interfaces.h"

namespace tavro {
namespace {

// Writing small files is mostly waiting for the file system's metadata
// work; a few threads keep ahead of the decoder without crowding the machine.
constexpr int kWriterThreads = 3;

// One plug-in library for the whole process: loaded by the first
// OpenArchive and kept until ReleasePlugin.
void* PluginHandle = nullptr;
CreateObjectFunc CreateObjectEntry = nullptr;

TInFileStream* NewInStream(StreamEvents* events) {
  auto* stream = new TInFileStream(events);
  stream->AddRef();
  return stream;
}

// Its writes stop with the run (TOutFileStream::StopOn).
TOutFileStream* NewOutStream(const std::atomic<bool>* stop) {
  auto* stream = new TOutFileStream();
  stream->AddRef();
  stream->StopOn(stop);
  return stream;
}

TAVRO_CALLS_PLUGIN HRESULT ExtractItems(IInArchive* archive, const std::vector<uint32_t>& indices, int32_t testMode,
                                        IArchiveExtractCallback* callback) {
  if (indices.empty()) return archive->Extract(nullptr, 0xFFFFFFFF, testMode, callback);
  return archive->Extract(indices.data(), uint32_t(indices.size()), testMode, callback);
}

// The plug-in images say why the library behind them could not be had.
std::string PluginLoadProblem(Env* env, void* plugin, HRESULT created) {
  using GetLoadProblemFunc = const char* (*)();
  auto problem = reinterpret_cast<GetLoadProblemFunc>(env->LibrarySymbol(plugin, "GetLoadProblem"));
  const char* text = problem != nullptr ? problem() : nullptr;
  if (text != nullptr && text[0] != '\0') return text;
  char code[16];
  std::snprintf(code, sizeof code, "0x%08X", uint32_t(created));
  return std::string("the plug-in hands out no 7z handler (result ") + code + ")";
}

std::u16string LowerAscii(std::u16string text) {
  for (char16_t& c : text)
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
  return text;
}

}  // namespace

TSevenZip::TSevenZip() {
  DLLDir = path::FolderPart(Env::Default()->ExecutablePath());
  InStream = NewInStream(this);
  OutStream = NewOutStream(&CancelFlag);
}

TAVRO_CALLS_PLUGIN TSevenZip::~TSevenZip() {
  if (InArchive != nullptr) {
    InArchive->Close();
    InArchive->Release();
    InArchive = nullptr;
  }
  InStream->Release();
  OutStream->Release();
  // The callbacks and streams must not find an engine that is gone.
  if (CurrentEngine == this) CurrentEngine = nullptr;
}

void TSevenZip::VolumeReached(uint8_t mode, const std::u16string& volumePath) {
  if (!OnBegin) return;
  OnCallingThread([&] {
    bool proceed = false;  // nothing reads it afterwards
    OnBegin(this, mode, volumePath, std::u16string(), proceed);
  });
}

void TSevenZip::VolumeMissing(const std::u16string& volumePath) {
  Faults.Add(TFaultKind::kMissingVolume, volumePath, "volume missing");
  CancelFlag = true;
}

TAVRO_CALLS_PLUGIN bool TSevenZip::OpenArchive() {
  CloseArchive();
  CurrentEngine = this;
  CancelFlag = false;
  ArchiveRefused = false;
  PasswordAsked = false;
  Env* env = Env::Default();

  PluginProblem.clear();
  const std::u16string plugin_path = DLLDir + kPluginFileName;
  std::string refused;
  if (PluginHandle == nullptr) {
    PluginHandle = PluginCheck ? env->OpenCheckedLibrary(plugin_path,
                                                         [&](RandomAccessFile& file) { return PluginCheck(file, &refused); })
                               : env->OpenLibrary(plugin_path);
  }
  if (PluginHandle == nullptr) {
    PluginProblem = !refused.empty() ? refused
                                     : "the plug-in " + env->Utf16ToAnsi(plugin_path) +
                                           " cannot be loaded: " + env->LibraryError();
    return false;
  }
  CreateObjectEntry = reinterpret_cast<CreateObjectFunc>(env->LibrarySymbol(PluginHandle, "CreateObject"));
  if (CreateObjectEntry == nullptr) {
    PluginProblem = "the plug-in " + env->Utf16ToAnsi(plugin_path) + " exports no CreateObject";
    return false;
  }
  void* object = nullptr;
  const HRESULT created = CreateObjectEntry(&CLSID_CFormat7z, &IID_IInArchive, &object);
  if (object != nullptr && created != S_OK) {
    static_cast<IInArchive*>(object)->Release();
    object = nullptr;
  }
  if (object == nullptr) {
    PluginProblem = PluginLoadProblem(env, PluginHandle, created);
    return false;
  }
  InArchive = static_cast<IInArchive*>(object);

  // Nothing to open is a failed open, not an empty archive.
  if (!env->FileExists(Filename)) return false;

  SpanSize = 0;
  const size_t dot = Filename.rfind(u'.');
  if (dot != std::u16string::npos && LowerAscii(Filename.substr(dot)) == u".001") {
    // Every volume but the last has the size of the first, 4 GiB and more included.
    TInFile first;
    uint64_t size = 0;
    if (first.Open(Filename) && first.Seek(0, 2, size)) SpanSize = static_cast<int64_t>(size);
  }

  InStream->SpanSize = SpanSize;
  InStream->Open(Filename, 0, VssExt);  // a stream without its file fails the plug-in's reads

  auto* openCallback = new TArchiveOpenCallback();
  openCallback->AddRef();
  IsOpen_ = InArchive->Open(InStream, nullptr, openCallback) == S_OK;
  openCallback->Release();

  if (IsOpen_) {
    PROPVARIANT solid{};
    IsOpen_ = InArchive->GetArchiveProperty(kpidSolid, &solid) == S_OK;
    OldSolid_ = Solid = IsOpen_ && solid.vt == VT_BOOL && solid.boolVal != 0;
    PropVariantClear(&solid);
  }
  if (!IsOpen_) InStream->File.Close();
  OpenedFilename_ = IsOpen_ ? Filename : std::u16string();
  ArchiveRefused = !IsOpen_;
  return IsOpen_;
}

TAVRO_CALLS_PLUGIN void TSevenZip::CloseArchive() {
  IsOpen_ = false;
  if (InArchive != nullptr) {
    InArchive->Close();
    InArchive->Release();
    InArchive = nullptr;
  }
  InStream->File.Close();
  InStream->Release();
  InStream = NewInStream(this);
}

int32_t TSevenZip::ExtractArchive() { return Run(0, {}); }

int32_t TSevenZip::TestArchive(const std::vector<uint32_t>& Indices) { return Run(1, Indices); }

TAVRO_CALLS_PLUGIN int32_t TSevenZip::Run(int32_t TestMode, const std::vector<uint32_t>& Indices) {
  CurrentEngine = this;
  CancelFlag = false;
  LastCompleted = 0;
  LastShownPercent = -1;
  ServedPercent = 0;
  ErrorCount = 0;
  LastResult = 0;
  LastErrorText.clear();
  Faults.Clear();

  // The window opens the archive just before the run. That open stands: the
  // archive's headers (50,000 items take some 30 ms) and the end of a volume
  // set are not read a second time.
  const bool opened = (IsOpen_ && OpenedFilename_ == Filename) || OpenArchive();
  if (!opened) {
    LastResult = 1;
    ErrorCount = 1;
    // A missing volume has said so already.
    const std::u16string missing = InStream->VolumeAfterFullSet();
    if (!PluginProblem.empty())
      Faults.Add(TFaultKind::kPlugin, path::NamePart(Env::Default()->ExecutablePath()), PluginProblem);
    if (ArchiveRefused && !Faults.Has(TFaultKind::kMissingVolume)) {
      // The headers of a volume set lie in its last volume.
      if (!missing.empty() && !Env::Default()->FileExists(missing))
        Faults.Add(TFaultKind::kMissingVolume, missing, "volume missing");
      else if (PasswordAsked)
        Faults.Add(TFaultKind::kPassword, Filename, kPasswordCause);
      else
        Faults.Add(TFaultKind::kDamaged, Filename, "cannot open the archive: damaged, cut short or not a 7z archive");
    }
    return 1;
  }

  auto* extractCallback = new TArchiveExtractCallback();
  extractCallback->AddRef();
  OutStream->Release();
  OutStream = NewOutStream(&CancelFlag);
  // A stop request from outside sets CancelFlag itself from now on, so that
  // the next write refuses at once; the window learns of it afterwards.
  stop_signals::StopFlag signalled(&CancelFlag);

  // The plug-in decodes on threads of its own and calls back from them; this
  // thread serves the callbacks' events meanwhile, so that every handler
  // runs here, as if the plug-in had called on this thread alone.
  // Small files go to writers of ours while the plug-in decodes on; the run
  // is over only when they are all on disk.
  HRESULT result = S_OK;
  ItemsBegun = 0;
  ItemDateTexts = TItemDateTexts();
  {
    TFileWriters writers(kWriterThreads, [this](const TWriteJob& job, const FileError& error) {
      ++ErrorCount;
      Faults.AddFor(job.Item, FaultKindOf(error), job.Place.Path, error.text);
    });
    if (TestMode == 0) Writers = &writers;
    CallingThread relay([](uint64_t completeValue) { TArchiveExtractCallback::ReportProgress(completeValue); });
    Relay = &relay;
    relay.Serve([&] { result = ExtractItems(InArchive, Indices, TestMode, extractCallback); });
    Relay = nullptr;
    // An item the plug-in left unfinished (a stop, a failed write) is dropped.
    writers.Drop(std::move(Collecting));
    writers.Finish();
    Writers = nullptr;
  }
  extractCallback->Release();
  OutStream->Discard();
  FinishFolders();
  if (result != S_OK) {
    LastResult = result;
    const std::string number = std::to_string(result);
    LastErrorText = u"Error " + std::u16string(number.begin(), number.end()) + u" when extracting " + Filename;
  }

  CloseArchive();
  if (OnProgress && !CancelFlag) RaiseProgress(100, 100);
  if (ErrorCount > 0) Password.clear();
  return result;
}

void TSevenZip::RaiseProgress(uint8_t FileProgress, uint8_t TotalProgress) {
  // The handler gets a plain flag; only a stop it asks for is stored: a stop
  // that the input stream or a signal asked for meanwhile stands, even
  // where the handler has not heard of it yet.
  bool cancel = CancelFlag;
  OnProgress(this, FileProgress, TotalProgress, cancel);
  if (cancel) CancelFlag = true;
}

TAVRO_CALLS_PLUGIN void TSevenZip::ReleasePlugin() {
  if (InArchive != nullptr) {
    InArchive->Release();
    InArchive = nullptr;
  }
  IsOpen_ = false;
  if (PluginHandle != nullptr) {
    Env::Default()->CloseLibrary(PluginHandle);
    PluginHandle = nullptr;
    CreateObjectEntry = nullptr;
  }
}

}  // namespace tavro
