// The two streams between the plug-in and the file system. TInFileStream is
// the archive as the plug-in reads it: one file, or a set of numbered volumes
// (name.001, name.002 ...) presented as one continuous stream. TOutFileStream
// writes the output file of the item being extracted.
//
// Both are reference-counted (count 0 after construction, destroyed by the
// Release that brings it back to 0) and reach the running engine through
// CurrentEngine: its CancelFlag and its OnBegin event. The plug-in calls
// them from its own threads.
#ifndef TAVRO_FILEIO_FILE_STREAMS_H_
#define TAVRO_FILEIO_FILE_STREAMS_H_

#include <atomic>
#include <cstdint>
#include <string>

#include "engine/plugin_interfaces.h"
#include "fileio/file_io.h"

namespace tavro {

// ".001" for 1, ".012" for 12, ".255" for 255.
std::u16string VolumeSuffix(uint8_t n);

class TInFileStream final : public IInStream {
 public:
  TInFileStream() = default;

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
  // OnBegin with Mode 10 or 11, on the thread that runs the engine.
  static void RaiseVolumeEvent(uint8_t mode, const std::u16string& volumePath);

  std::atomic<ULONG> RefCount{0};
  bool Opened = false;
  // Volume sets only: the position across the whole set, and the set's size.
  uint64_t SetPosition = 0;
  uint64_t SetSize = 0;
  // Where File's position is within the open volume; all ones: not known.
  uint64_t VolumeOffset = ~uint64_t(0);
};

class TOutFileStream final : public IOutStream {
 public:
  TOutFileStream() = default;

  // Creates or replaces the file at path for writing (canUac is a Windows
  // matter and has no effect).
  bool Open(const std::u16string& path, bool canUac);

  HRESULT TAVRO_COM_CALL QueryInterface(const GUID& iid, void** object) override;
  ULONG TAVRO_COM_CALL AddRef() override { return ++RefCount; }
  ULONG TAVRO_COM_CALL Release() override;
  HRESULT TAVRO_COM_CALL Write(const void* data, uint32_t size, uint32_t* processedSize) override;
  HRESULT TAVRO_COM_CALL Seek(int64_t offset, uint32_t seekOrigin, uint64_t* newPosition) override;
  HRESULT TAVRO_COM_CALL SetSize(int64_t newSize) override;

  TOutFile File;
  std::u16string OutputPath;

 private:
  ~TOutFileStream() = default;

  std::atomic<ULONG> RefCount{0};
};

}  // namespace tavro

#endif  // TAVRO_FILEIO_FILE_STREAMS_H_
