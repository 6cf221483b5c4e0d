// The objects the plug-in calls back during OpenArchive and ExtractArchive.
// None holds an engine of its own: they work on CurrentEngine. Each is
// reference-counted, made with no references and freed by its last Release;
// the plug-in's threads may count the callbacks concurrently (the item
// stream is counted on one thread at a time).
#ifndef TAVRO_ENGINE_ARCHIVE_CALLBACKS_H_
#define TAVRO_ENGINE_ARCHIVE_CALLBACKS_H_

#include <atomic>

#include "engine/begin_events.h"
#include "engine/faults.h"
#include "plugin/interfaces.h"

namespace tavro {

class TSevenZip;

// Handed to the plug-in's Open: accepts its progress silently and answers
// password requests for archives with encrypted headers.
class TArchiveOpenCallback final : public IArchiveOpenCallback, public ICryptoGetTextPassword {
 public:
  TArchiveOpenCallback() = default;

  HRESULT TAVRO_COM_CALL QueryInterface(const GUID& iid, void** object) override;
  ULONG TAVRO_COM_CALL AddRef() override { return ++RefCount; }
  ULONG TAVRO_COM_CALL Release() override;
  HRESULT TAVRO_COM_CALL SetTotal(const uint64_t* files, const uint64_t* bytes) override;
  HRESULT TAVRO_COM_CALL SetCompleted(const uint64_t* files, const uint64_t* bytes) override;
  HRESULT TAVRO_COM_CALL CryptoGetTextPassword(BSTR* password) override;

  // The answer of both callbacks: OnPassword's text as a new string for the
  // plug-in, or none when there is no handler or it gives no text.
  static BSTR AskPassword();

 private:
  ~TArchiveOpenCallback() = default;
  std::atomic<ULONG> RefCount{0};
};

class TSequentialOutStream;

// Handed to the plug-in's Extract: places, opens, finishes and counts the
// output files and turns progress into OnProgress events.
class TArchiveExtractCallback final : public IArchiveExtractCallback, public ICryptoGetTextPassword {
 public:
  TArchiveExtractCallback() = default;

  HRESULT TAVRO_COM_CALL QueryInterface(const GUID& iid, void** object) override;
  ULONG TAVRO_COM_CALL AddRef() override { return ++RefCount; }
  ULONG TAVRO_COM_CALL Release() override;
  HRESULT TAVRO_COM_CALL SetTotal(uint64_t total) override;
  HRESULT TAVRO_COM_CALL SetCompleted(const uint64_t* completeValue) override;
  HRESULT TAVRO_COM_CALL GetStream(uint32_t index, ISequentialOutStream** outStream,
                                   int32_t askExtractMode) override;
  HRESULT TAVRO_COM_CALL PrepareOperation(int32_t askExtractMode) override;
  HRESULT TAVRO_COM_CALL SetOperationResult(int32_t operationResult) override;
  HRESULT TAVRO_COM_CALL CryptoGetTextPassword(BSTR* password) override;

  // SetCompleted's arithmetic and event, on the thread that runs the engine.
  static void ReportProgress(uint64_t completeValue);

 private:
  ~TArchiveExtractCallback();
  HRESULT OpenItem(uint32_t index, ISequentialOutStream** outStream, int32_t askExtractMode);
  static void RaiseBegin(TSevenZip* engine, const TBeginEvents::Event& event, bool& answer);
  // One failed item: counted, and its cause kept with the item's path.
  static void RecordFailure(TFaultKind kind, const std::string& cause);
  // An item the plug-in could not decode, by the result it gave.
  static void RecordDamage(int32_t operationResult);
  std::atomic<ULONG> RefCount{0};
  // The stream handed out for every item: it keeps nothing of its own, so
  // one serves them all.
  TSequentialOutStream* ItemStream = nullptr;
};

// The stream of the item being written: its data goes to the run's
// collected file or OutStream, and queries are answered by OutStream too.
class TSequentialOutStream final : public IOutStream {
 public:
  TSequentialOutStream() = default;

  HRESULT TAVRO_COM_CALL QueryInterface(const GUID& iid, void** object) override;
  ULONG TAVRO_COM_CALL AddRef() override { return ++RefCount; }
  ULONG TAVRO_COM_CALL Release() override;
  HRESULT TAVRO_COM_CALL Write(const void* data, uint32_t size, uint32_t* processedSize) override;
  HRESULT TAVRO_COM_CALL Seek(int64_t offset, uint32_t seekOrigin, uint64_t* newPosition) override;
  HRESULT TAVRO_COM_CALL SetSize(int64_t newSize) override;

 private:
  ~TSequentialOutStream() = default;
  // Not atomic: the plug-in uses an item's stream on one thread at a time and
  // hands it on under its own locks, and the engine holds it only before and
  // after. The plug-in counts references on it for every item; a locked add
  // would wait there each time for the bytes just copied to reach the cache.
  ULONG RefCount = 0;
};

}  // namespace tavro

#endif  // TAVRO_ENGINE_ARCHIVE_CALLBACKS_H_
