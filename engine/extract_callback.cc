#include "engine/archive_callbacks.h"
#include "engine/calling_thread.h"
#include "engine/item_text.h"
#include "engine/property_values.h"
#include "engine/seven_zip.h"
#include "fileio/file_streams.h"
#include "platform/path.h"

namespace tavro {
namespace {

// Creates folder and every missing parent, outermost first. Short paths and
// roots count as present; a failure ends the chain silently.
void CreateFolderChain(const std::u16string& folder, Env* env) {
  std::u16string path = folder;
  if (!path.empty() && path.back() == path::kDelimiter) path.pop_back();
  if (path.size() < 3 || env->FolderExists(path)) return;
  std::u16string parent = path::FolderPart(path);
  if (!parent.empty() && parent != path) CreateFolderChain(parent, env);
  env->MakeFolder(path);
}

}  // namespace

// ---- TArchiveExtractCallback ------------------------------------------------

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
HRESULT TArchiveExtractCallback::SetCompleted(const uint64_t* completeValue) {
  if (completeValue == nullptr) return S_OK;
  TSevenZip* engine = CurrentEngine;
  if (engine->Relay != nullptr) {
    engine->Relay->PostProgress(*completeValue);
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
  if (totalSize == 0 || engine->CurrentItemSize == 0 || !engine->OnProgress) return;
  const auto total = static_cast<uint8_t>(completeValue * 100 / totalSize);
  const auto file = static_cast<uint8_t>(engine->FileDone * 100 / engine->CurrentItemSize);
  // The answer takes effect through GetStream and the input stream.
  engine->RaiseProgress(file, total);
}

// Runs where the events run: it raises OnBegin, and it resets the counters
// that the progress arithmetic works on there.
HRESULT TArchiveExtractCallback::GetStream(uint32_t index, ISequentialOutStream** outStream,
                                           int32_t askExtractMode) {
  HRESULT result = S_OK;
  CurrentEngine->OnCallingThread([&] { result = OpenItem(index, outStream, askExtractMode); });
  return result;
}

TAVRO_CALLS_PLUGIN HRESULT TArchiveExtractCallback::OpenItem(uint32_t index, ISequentialOutStream** outStream,
                                                             int32_t askExtractMode) {
  TSevenZip* engine = CurrentEngine;
  Env* env = Env::Default();
  if (outStream != nullptr) *outStream = nullptr;

  PROPVARIANT pathValue = TypedVariant(VT_EMPTY);
  PROPVARIANT folderValue = TypedVariant(VT_BOOL);
  PROPVARIANT attributesValue = TypedVariant(VT_INT);
  PROPVARIANT sizeValue = TypedVariant(VT_INT);
  PROPVARIANT timeValue = TypedVariant(VT_FILETIME);
  engine->InArchive->GetProperty(index, kpidPath, &pathValue);
  engine->InArchive->GetProperty(index, kpidIsFolder, &folderValue);
  engine->InArchive->GetProperty(index, kpidAttributes, &attributesValue);
  engine->InArchive->GetProperty(index, kpidSize, &sizeValue);
  engine->InArchive->GetProperty(index, kpidLastWriteTime, &timeValue);
  const std::u16string path = VariantText(pathValue);
  const bool isFolder = VariantNumber(folderValue) != 0;
  engine->CurrentItemAttributes = static_cast<uint32_t>(VariantNumber(attributesValue));
  const uint64_t size = VariantNumber(sizeValue);
  const uint64_t fileTime = VariantNumber(timeValue);
  PropVariantClear(&pathValue);
  PropVariantClear(&folderValue);
  PropVariantClear(&attributesValue);
  PropVariantClear(&sizeValue);
  PropVariantClear(&timeValue);

  engine->ExtractBaseDir = path::WithTrailingDelimiter(engine->ExtractBaseDir);
  engine->CurrentItemSize = size;
  if (!env->FileTimeToLocal(fileTime, &engine->CurrentItemTime)) engine->CurrentItemTime = env->CurrentLocalTime();
  engine->FileDone = 0;

  if (engine->CancelFlag) return S_OK;
  // A test decodes without writing; its result names the item.
  if (askExtractMode == kTest) engine->CurrentFileName = path;
  if (askExtractMode != kExtract) return S_OK;
  if (LeavesDestination(path)) {
    ++engine->ErrorCount;
    return S_OK;
  }
  if (isFolder) {
    // One level only: the files inside create what they need themselves.
    if (engine->UseFolderNames) env->MakeFolder(engine->ExtractBaseDir + path);
    return S_OK;
  }

  const std::u16string folder =
      engine->UseFolderNames ? engine->ExtractBaseDir + path::FolderPart(path) : engine->ExtractBaseDir;
  const std::u16string destination = folder + path::NamePart(path);
  if (engine->OnBegin) {
    bool proceed = true;
    engine->OnBegin(engine, 0, env->AnsiToUtf16(SizeAndDateText(size, engine->CurrentItemTime, env)),
                    destination, proceed);
  }
  // The window deletes a file it means to overwrite; one still here is skipped.
  if (env->FileExists(destination)) return S_OK;
  CreateFolderChain(folder, env);
  if (!engine->OutStream->Open(destination, engine->CanUac)) {
    ++engine->ErrorCount;
    return S_OK;
  }
  engine->CurrentFileName = path;
  if (outStream != nullptr) {
    auto* stream = new TSequentialOutStream();
    stream->AddRef();
    *outStream = stream;
  }
  return S_OK;
}

HRESULT TArchiveExtractCallback::PrepareOperation(int32_t) { return S_OK; }

HRESULT TArchiveExtractCallback::SetOperationResult(int32_t operationResult) {
  TSevenZip* engine = CurrentEngine;
  Env* env = Env::Default();
  if (operationResult != kOK) ++engine->ErrorCount;
  TOutFile& file = engine->OutStream->File;
  if (file.IsOpen && engine->CancelFlag) {
    // A stopped run cut the file short: it is not kept.
    file.Close();
    env->DeleteFile(engine->OutStream->OutputPath);
  } else if (file.IsOpen) {
    // A damaged item is finished too: it keeps what was written.
    LocalDateTime dosTime;
    if (ToDosDateTime(engine->CurrentItemTime, &dosTime)) env->SetFileHandleTime(file.Handle, dosTime);
    file.Close();
    env->ApplyFileAttributes(engine->OutStream->OutputPath, engine->CurrentItemAttributes);
  }
  // The file is finished on the plug-in's thread; only the event moves.
  if (engine->OnEnd) {
    engine->OnCallingThread(
        [&] { engine->OnEnd(engine, engine->CurrentFileName, static_cast<uint8_t>(operationResult)); });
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
  return static_cast<IOutStream*>(CurrentEngine->OutStream)->QueryInterface(iid, object);
}

HRESULT TSequentialOutStream::Write(const void* data, uint32_t size, uint32_t* processedSize) {
  uint32_t written = 0;
  CurrentEngine->OutStream->Write(data, size, &written);
  if (processedSize != nullptr) *processedSize = written;
  return written == size ? S_OK : kWriteFailed;
}

HRESULT TSequentialOutStream::Seek(int64_t, uint32_t, uint64_t*) { return S_OK; }
HRESULT TSequentialOutStream::SetSize(int64_t) { return S_OK; }

}  // namespace tavro
