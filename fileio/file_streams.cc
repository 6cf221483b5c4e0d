#include "fileio/file_streams.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "platform/path.h"

namespace tavro {
namespace {

constexpr int kMaxVolumes = 255;

constexpr uint64_t kUnknownOffset = ~uint64_t(0);

// Why the platform's last call on this thread failed, never "no fault".
FileError PlatformFileError() {
  FileError error = Env::Default()->LastFileError();
  if (error.fault == FileFault::kNone) error = FileError{FileFault::kOther, "the system refused it"};
  return error;
}

// The volume number of a name in baseName's folder: 2 to 255 for
// "<name of baseName>.NNN", else 0.
int VolumeNumberOf(const std::u16string& name, const std::u16string& stem) {
  if (name.size() != stem.size() + 4 || name.compare(0, stem.size(), stem) != 0 || name[stem.size()] != u'.') return 0;
  int n = 0;
  for (size_t i = stem.size() + 1; i < name.size(); ++i) {
    if (name[i] < u'0' || name[i] > u'9') return 0;
    n = n * 10 + (name[i] - u'0');
  }
  return n >= 2 && n <= kMaxVolumes ? n : 0;
}

// The highest-numbered volume after the first that exists as a file, or 1.
// One listing of the folder names the candidates; only those are looked at.
int HighestVolume(const std::u16string& baseName) {
  Env* env = Env::Default();
  bool candidate[kMaxVolumes + 1];
  std::vector<std::u16string> names;
  const bool listed = env->FolderNames(path::FolderPart(baseName), &names);
  std::fill(candidate, candidate + kMaxVolumes + 1, !listed);
  const std::u16string stem = path::NamePart(baseName);
  for (const std::u16string& name : names) candidate[VolumeNumberOf(name, stem)] = true;
  for (int n = kMaxVolumes; n > 1; --n)
    if (candidate[n] && env->FileExists(baseName + VolumeSuffix(static_cast<uint8_t>(n)))) return n;
  return 1;
}

}  // namespace

std::u16string VolumeSuffix(uint8_t n) {
  std::u16string suffix = u".000";
  suffix[1] = static_cast<char16_t>(u'0' + n / 100);
  suffix[2] = static_cast<char16_t>(u'0' + n / 10 % 10);
  suffix[3] = static_cast<char16_t>(u'0' + n % 10);
  return suffix;
}

// ---- TInFileStream ---------------------------------------------------------

ULONG TInFileStream::Release() {
  const ULONG count = --RefCount;
  if (count == 0) delete this;
  return count;
}

HRESULT TInFileStream::QueryInterface(const GUID& /*iid*/, void** object) {
  if (object != nullptr) *object = nullptr;
  return E_NOTIMPL;
}

bool TInFileStream::Open(const std::u16string& path, uint8_t mode, const std::u16string& /*extensions*/) {
  BaseName = path.size() < 4 ? std::u16string() : path.substr(0, path.size() - 4);
  VolumeNumber = 1;
  SetPosition = 0;
  SetSize = 0;
  VolumeOffset = kUnknownOffset;
  if (mode != 0) return false;
  Opened = File.Open(path);
  if (!Opened || SpanSize <= 0) return Opened;

  VolumeOffset = 0;
  // The set ends with the highest-numbered volume that exists. A gap before
  // it is a missing volume, reported when a read reaches it.
  const int last = HighestVolume(BaseName);
  uint64_t lastSize = 0;
  if (last == 1) {
    uint64_t ignored = 0;
    File.Seek(0, 2, lastSize);
    File.SeekFromStart(0, ignored);
  } else {
    TInFile probe;
    if (probe.Open(BaseName + VolumeSuffix(static_cast<uint8_t>(last)))) probe.Seek(0, 2, lastSize);
  }
  SetSize = static_cast<uint64_t>(last - 1) * static_cast<uint64_t>(SpanSize) + lastSize;
  LastVolume = last;
  LastVolumeFull = lastSize == static_cast<uint64_t>(SpanSize);
  return true;
}

std::u16string TInFileStream::VolumeAfterFullSet() const {
  if (SpanSize <= 0 || !LastVolumeFull || LastVolume >= kMaxVolumes) return std::u16string();
  return BaseName + VolumeSuffix(static_cast<uint8_t>(LastVolume + 1));
}

bool TInFileStream::SelectVolume(uint8_t n) {
  VolumeNumber = n;
  File.Close();
  const std::u16string name = BaseName + VolumeSuffix(n);
  if (!Env::Default()->FileExists(name)) {
    if (Events != nullptr) {
      Events->VolumeReached(11, name);
      Events->VolumeMissing(name);
    }
    return false;
  }
  File.Open(name);  // a volume that cannot be opened fails the reads instead
  VolumeOffset = 0;
  if (Events != nullptr) Events->VolumeReached(10, name);
  return true;
}

HRESULT TInFileStream::Read(void* data, uint32_t size, uint32_t* processedSize) {
  if (processedSize != nullptr) *processedSize = 0;
  if (Cancelled()) return E_ABORT;
  if (SpanSize > 0) return ReadVolumes(static_cast<uint8_t*>(data), size, processedSize);
  uint32_t done = 0;
  const bool ok = File.Read(data, size, done);
  if (processedSize != nullptr) *processedSize = done;
  return ok ? S_OK : E_FAIL;
}

// A read that reaches the end of a volume goes on in the next one, so the
// plug-in sees the set as the one archive it was split from.
HRESULT TInFileStream::ReadVolumes(uint8_t* data, uint32_t size, uint32_t* processedSize) {
  if (!Opened) return E_FAIL;  // the first volume could not be opened
  const auto span = static_cast<uint64_t>(SpanSize);
  uint32_t total = 0;
  while (total < size && SetPosition < SetSize) {
    const uint64_t volume = SetPosition / span + 1;
    const uint64_t offset = SetPosition % span;
    if (volume != VolumeNumber || !File.IsOpen) {
      if (!SelectVolume(static_cast<uint8_t>(volume))) {
        // The bytes before the gap stand; the next read finds the stop request.
        if (processedSize != nullptr) *processedSize = total;
        return total > 0 ? S_OK : E_ABORT;
      }
    }
    // The file's position is kept here: reads that follow one another need
    // no seek, nor a question to the kernel where the last one ended.
    if (VolumeOffset != offset) {
      uint64_t position = 0;
      VolumeOffset = kUnknownOffset;
      if (!File.SeekFromStart(offset, position) || position != offset) return E_FAIL;
      VolumeOffset = offset;
    }
    const uint64_t wanted = std::min<uint64_t>({size - total, span - offset, SetSize - SetPosition});
    uint32_t got = 0;
    if (!File.Read(data + total, static_cast<uint32_t>(wanted), got)) {
      if (processedSize != nullptr) *processedSize = total + got;
      SetPosition += got;
      VolumeOffset = kUnknownOffset;
      return E_FAIL;
    }
    total += got;
    SetPosition += got;
    VolumeOffset += got;
    if (got < wanted) break;  // a volume shorter than the others: the set ends early
  }
  if (processedSize != nullptr) *processedSize = total;
  return S_OK;
}

HRESULT TInFileStream::Seek(int64_t offset, uint32_t seekOrigin, uint64_t* newPosition) {
  if (seekOrigin > 2) return STG_E_INVALIDFUNCTION;
  if (SpanSize <= 0) {
    uint64_t position = 0;
    if (!File.Seek(offset, seekOrigin, position)) return E_FAIL;
    if (newPosition != nullptr) *newPosition = position;
    return S_OK;
  }
  const uint64_t base = seekOrigin == 0 ? 0 : seekOrigin == 1 ? SetPosition : SetSize;
  int64_t target = 0;
  if (__builtin_add_overflow(static_cast<int64_t>(base), offset, &target) || target < 0) return E_FAIL;
  SetPosition = static_cast<uint64_t>(target);
  if (newPosition != nullptr) *newPosition = SetPosition;
  return S_OK;
}

// ---- TOutFileStream --------------------------------------------------------

ULONG TOutFileStream::Release() {
  const ULONG count = --RefCount;
  if (count == 0) delete this;
  return count;
}

HRESULT TOutFileStream::QueryInterface(const GUID& iid, void** object) {
  if (object == nullptr) return E_NOINTERFACE;
  if (IsEqualGUID(iid, IID_IUnknown) || IsEqualGUID(iid, IID_IOutStream)) {
    *object = static_cast<IOutStream*>(this);
    AddRef();
    return S_OK;
  }
  *object = nullptr;
  return E_NOINTERFACE;
}

bool TOutFileStream::Fail(FileFault fault, const std::string& text) {
  Error.fault = fault;
  Error.text = text;
  return false;
}

bool TOutFileStream::FailFromPlatform() {
  Error = PlatformFileError();
  return false;
}

bool TOutFileStream::Open(const std::u16string& path, bool /*canUac*/) {
  Discard();
  OwnFolder.Close();
  Target.Path = path;
  const std::u16string folder = path::FolderPart(path);
  if (folder.empty() || !OwnFolder.Open(folder, false)) return FailFromPlatform();
  Place place;
  FolderHandle handle = kNoFolderHandle;
  OwnFolder.Folder(std::u16string(), false, &handle);
  place.Folder = handle;
  place.Name = path::NamePart(path);
  place.Path = path;
  place.Replace = true;
  return OpenIn(place);
}

bool TOutFileStream::OpenIn(const Place& place) {
  Discard();
  // Copied into the last item's strings, which mostly hold it already.
  Target = place;
  WriteFailed = false;
  Cut = false;
  Error = FileError{};
  LinkText.clear();
  if (Target.Folder == kNoFolderHandle || Target.Name.empty()) return Fail(FileFault::kOther, "no folder to write in");
  if (Target.Link) {
    Pending_ = true;
    return true;
  }
  std::unique_ptr<WritableFile> file;
  if (!Env::Default()->CreateTemporaryFileIn(Target.Folder, Target.Attributes, &TemporaryName, &file))
    return FailFromPlatform();
  if (Target.Size >= kReserveFrom) file->Reserve(Target.Size);
  File.Adopt(std::move(file));
  Pending_ = true;
  if (Target.Behind) {
    if (Behind == nullptr)
      Behind = std::make_unique<TWriteBehind>([this](const char* bytes, size_t size) {
        // What waits behind a stop has nowhere to go: the item is dropped.
        if (Stopped()) return false;
        uint32_t written = 0;
        return WriteAll(bytes, static_cast<uint32_t>(size), &written, &BehindError);
      });
    WritingBehind = true;
    BytesBehind = 0;
  }
  return true;
}

void TOutFileStream::FinishWrites() {
  if (!WritingBehind) return;
  WritingBehind = false;
  if (!Behind->Flush()) NoteWriteFailure(BehindError);
}

// The first write of an item that fails is the one reported. Bytes that a
// stop refused (the write-behind sink below) cut the item instead: the stop
// the sink saw is seen here too, as the flag is never cleared during a run.
void TOutFileStream::NoteWriteFailure(const FileError& error) {
  if (Stopped()) Cut = true;
  if (WriteFailed || Cut) return;
  WriteFailed = true;
  Error = error;
}

bool TOutFileStream::Commit(const LocalDateTime* time, uint32_t attributes) {
  if (!Pending_) return false;
  // A file not all of whose bytes reached the disk is never placed.
  if (Cut) {
    Discard();
    return false;
  }
  if (Target.Link) return CommitLink();
  FinishWrites();
  if (WriteFailed || Cut) {
    Discard();
    return false;
  }
  Env* env = Env::Default();
  WritableFile& file = *File.Writer();
  if (time != nullptr) file.SetTime(*time);
  // An unnamed file has had its permissions since it was made.
  if (!TemporaryName.empty() || attributes != Target.Attributes) file.SetAttributes(attributes);
  if (!env->PlaceFileIn(Target.Folder, file, TemporaryName, Target.Name, Target.Replace)) {
    FailFromPlatform();
    Discard();
    return false;
  }
  Pending_ = false;
  TemporaryName.clear();
  // Some file systems report a write they could not make only at the close.
  if (!File.Finish()) {
    FailFromPlatform();
    env->DeleteIn(Target.Folder, Target.Name);
    return false;
  }
  return true;
}

bool TOutFileStream::CommitLink() {
  Pending_ = false;
  Env* env = Env::Default();
  const std::u16string target = env->AnsiToUtf16(LinkText);
  if (!LinkTargetStaysInside(Target.LinkFolder, target))
    return Fail(FileFault::kLink, "the link's target lies outside the destination");
  return env->CreateLinkIn(Target.Folder, Target.Name, target, Target.Replace) || FailFromPlatform();
}

void TOutFileStream::Discard() {
  if (!Pending_) return;
  if (WritingBehind) {
    WritingBehind = false;
    Behind->Abandon();
  }
  Pending_ = false;
  File.Close();
  if (!TemporaryName.empty()) Env::Default()->DeleteIn(Target.Folder, TemporaryName);
  TemporaryName.clear();
  LinkText.clear();
}

HRESULT TOutFileStream::Write(const void* data, uint32_t size, uint32_t* processedSize) {
  if (Stopped()) {
    if (processedSize != nullptr) *processedSize = 0;
    Cut = Pending_;
    return E_ABORT;
  }
  if (Pending_ && Target.Link) {
    // A link's target is a short text; anything longer is no link this system makes.
    constexpr size_t kMaxLinkText = 4096;
    if (LinkText.size() + size > kMaxLinkText) {
      if (processedSize != nullptr) *processedSize = 0;
      WriteFailed = true;
      Fail(FileFault::kOther, "the link's target is too long");
      return kWriteFailed;
    }
    LinkText.append(static_cast<const char*>(data), size);
    if (processedSize != nullptr) *processedSize = size;
    return S_OK;
  }
  if (WritingBehind) {
    if (Behind->Append(data, size))
      BytesBehind += size;
    else
      NoteWriteFailure(BehindError);
    // The item's last bytes wait for every chunk before the plug-in hears
    // back, so that a chunk that failed reaches it through a write.
    if (!WriteFailed && BytesBehind >= Target.Size) FinishWrites();
    const HRESULT result = WriteFailed ? kWriteFailed : Cut ? E_ABORT : S_OK;
    if (processedSize != nullptr) *processedSize = result == S_OK ? size : 0;
    return result;
  }
  uint32_t written = 0;
  FileError error;
  const bool whole = WriteAll(static_cast<const char*>(data), size, &written, &error);
  if (processedSize != nullptr) *processedSize = written;
  if (whole) return S_OK;
  NoteWriteFailure(error);
  return kWriteFailed;
}

bool TOutFileStream::WriteAll(const char* bytes, uint32_t size, uint32_t* written, FileError* error) {
  *written = 0;
  while (*written < size) {
    uint32_t done = 0;
    // A write that moves nothing would loop for ever; it counts as failed.
    if (!File.Write(bytes + *written, size - *written, done) || done == 0) {
      *error = PlatformFileError();
      return false;
    }
    *written += done;
  }
  return true;
}

HRESULT TOutFileStream::Seek(int64_t offset, uint32_t seekOrigin, uint64_t* newPosition) {
  if (seekOrigin > 2) return STG_E_INVALIDFUNCTION;
  FinishWrites();
  uint64_t position = 0;
  if (!File.Seek(offset, seekOrigin, position)) return E_FAIL;
  if (newPosition != nullptr) *newPosition = position;
  return S_OK;
}

HRESULT TOutFileStream::SetSize(int64_t newSize) {
  FinishWrites();
  uint64_t position = 0;
  if (!File.GetPosition(position)) return E_FAIL;
  File.SetLength(static_cast<uint64_t>(newSize));
  uint64_t ignored = 0;
  File.SeekFromStart(position, ignored);
  return S_OK;
}

}  // namespace tavro
