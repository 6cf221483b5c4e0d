// File objects over the Env's open files: TFileBase opens, closes and
// positions; TInFile reads (a RandomAccessFile); TOutFile writes and
// truncates (a WritableFile). Success is a Boolean; nothing keeps an error code.
#ifndef TAVRO_FILEIO_FILE_IO_H_
#define TAVRO_FILEIO_FILE_IO_H_

#include <cstdint>
#include <memory>
#include <string>

#include "platform/env.h"

namespace tavro {

// True for a path of more than two characters that begins with two backslashes.
bool IsUncPath(const std::u16string& path);

// The form of path that the platform's open receives: on Windows the long
// form ("\\?\" or "\\?\UNC\"), elsewhere the path itself.
std::u16string LongPathForm(const std::u16string& path);

class TFileBase {
 public:
  TFileBase() = default;
  ~TFileBase() { Close(); }
  TFileBase(const TFileBase&) = delete;
  TFileBase& operator=(const TFileBase&) = delete;

  // Opens for reading unless desiredAccess asks for writing.
  bool OpenHandle(const std::u16string& path, uint32_t desiredAccess, uint32_t shareMode,
                  uint32_t creationDisposition, uint32_t flagsAndAttributes);
  void Close();
  // Takes over a file opened elsewhere (closing the one held before).
  void Adopt(std::unique_ptr<WritableFile> file);
  bool Seek(int64_t distance, uint32_t origin, uint64_t& newPosition);
  bool SeekFromStart(uint64_t position, uint64_t& newPosition) { return Seek(int64_t(position), 0, newPosition); }
  bool GetPosition(uint64_t& position) { return Seek(0, 1, position); }

  // The open file: the one for reading, or the one for writing, or none.
  RandomAccessFile* Reader() const { return Reader_.get(); }
  WritableFile* Writer() const { return Writer_.get(); }
  // Closes the file written, reporting what the system reports about it.
  bool Finish();

  bool IsOpen = false;
  // Keeps its value after Close.
  FileHandle Handle = kNoFileHandle;

 private:
  std::unique_ptr<RandomAccessFile> Reader_;
  std::unique_ptr<WritableFile> Writer_;
};

class TInFile : public TFileBase {
 public:
  bool Open(const std::u16string& path, uint32_t shareMode, uint32_t creationDisposition,
            uint32_t flagsAndAttributes) {
    return OpenHandle(path, kGenericRead, shareMode, creationDisposition, flagsAndAttributes);
  }
  // Others may read the file meanwhile, not write it.
  bool Open(const std::u16string& path) { return Open(path, kFileShareRead, kOpenExisting, kFileAttributeNormal); }
  // One platform read: fewer bytes than asked, or none, at the end of the file.
  bool Read(void* buffer, uint32_t count, uint32_t& bytesRead);
};

class TOutFile : public TFileBase {
 public:
  bool Open(const std::u16string& path, uint32_t shareMode, uint32_t creationDisposition,
            uint32_t flagsAndAttributes) {
    return OpenHandle(path, kGenericWrite, shareMode, creationDisposition, flagsAndAttributes);
  }
  bool Open(const std::u16string& path) {
    return Open(path, kFileShareRead, CreationDisposition, kFileAttributeNormal);
  }
  void SetCreateAlways() { CreationDisposition = kCreateAlways; }
  void SetOpenExisting() { CreationDisposition = kOpenExisting; }
  // One platform write.
  bool Write(const void* buffer, uint32_t count, uint32_t& bytesWritten);
  // The file ends at the current position.
  bool SetEndOfFile();
  // The file ends at length, shorter or longer than before; the position stays there.
  bool SetLength(uint64_t length);

  uint32_t CreationDisposition = kCreateNew;
};

}  // namespace tavro

#endif  // TAVRO_FILEIO_FILE_IO_H_
