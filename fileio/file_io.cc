#include "fileio/file_io.h"

namespace tavro {

bool IsUncPath(const std::u16string& path) {
  return path.size() > 2 && path[0] == u'\\' && path[1] == u'\\';
}

std::u16string LongPathForm(const std::u16string& path) {
#if defined(_WIN32)
  if (IsUncPath(path)) return u"\\\\?\\UNC\\" + path.substr(2);
  return u"\\\\?\\" + path;
#else
  return path;
#endif
}

bool TFileBase::OpenHandle(const std::u16string& path, uint32_t desiredAccess, uint32_t shareMode,
                           uint32_t creationDisposition, uint32_t flagsAndAttributes) {
  Close();
  IsOpen = Env::Default()->OpenFileHandle(LongPathForm(path), desiredAccess, shareMode, creationDisposition,
                                          flagsAndAttributes, &Handle);
  return IsOpen;
}

void TFileBase::Close() {
  if (!IsOpen) return;
  Env::Default()->CloseFileHandle(Handle);
  IsOpen = false;
}

bool TFileBase::Seek(int64_t distance, uint32_t origin, uint64_t& newPosition) {
  if (!IsOpen) return false;
  return Env::Default()->SeekFileHandle(Handle, distance, origin, &newPosition);
}

bool TInFile::Read(void* buffer, uint32_t count, uint32_t& bytesRead) {
  bytesRead = 0;
  if (!IsOpen) return false;
  return Env::Default()->ReadFileHandle(Handle, buffer, count, &bytesRead);
}

bool TOutFile::Write(const void* buffer, uint32_t count, uint32_t& bytesWritten) {
  bytesWritten = 0;
  if (!IsOpen) return false;
  return Env::Default()->WriteFileHandle(Handle, buffer, count, &bytesWritten);
}

bool TOutFile::SetEndOfFile() { return IsOpen && Env::Default()->SetEndOfFileHandle(Handle); }

bool TOutFile::SetLength(uint64_t length) {
  uint64_t position = 0;
  if (!SeekFromStart(length, position) || position != length) return false;
  return SetEndOfFile();
}

}  // namespace tavro
