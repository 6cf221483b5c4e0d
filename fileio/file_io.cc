/*
 * Opens, moves, reads, writes and truncates files through the Env, holding one open file at most,
 * a reader or a writer. OpenHandle and Adopt close what was held before and then set IsOpen and
 * Handle from the new file. Later calls go to whichever pointer is set and return false when there
 * is none.
 */
#include "fileio/file_io.h"

namespace tavro {

bool IsUncPath(const std::u16string& path) {
  return path.size() > 2 && path[0] == u'\\' && path[1] == u'\\';
}

std::u16string LongPathForm(const std::u16string& path) {
#if defined(_WIN32)
  // The prefix replaces the two leading backslashes: \\server\share becomes \\?\UNC\server\share.
  if (IsUncPath(path)) return u"\\\\?\\UNC\\" + path.substr(2);
  return u"\\\\?\\" + path;
#else
  return path;
#endif
}

bool TFileBase::OpenHandle(const std::u16string& path, uint32_t desiredAccess, uint32_t shareMode,
                           uint32_t creationDisposition, uint32_t flagsAndAttributes) {
  Close();
  Env* env = Env::Default();
  const std::u16string native = LongPathForm(path);
  // The write bit decides: a request for both kinds of access gets a writer only, and Reader()
  // stays null.
  if (desiredAccess & kGenericWrite) {
    Writer_ = env->OpenFileForWriting(native, shareMode, creationDisposition, flagsAndAttributes);
    if (Writer_) Handle = Writer_->Handle();
  } else {
    Reader_ = env->OpenFileForReading(native, shareMode, creationDisposition, flagsAndAttributes);
    if (Reader_) Handle = Reader_->Handle();
  }
  IsOpen = Reader_ != nullptr || Writer_ != nullptr;
  if (!IsOpen) Handle = kNoFileHandle;
  return IsOpen;
}

void TFileBase::Adopt(std::unique_ptr<WritableFile> file) {
  Close();
  Writer_ = std::move(file);
  IsOpen = Writer_ != nullptr;
  Handle = IsOpen ? Writer_->Handle() : kNoFileHandle;
}

void TFileBase::Close() {
  Reader_.reset();
  Writer_.reset();
  IsOpen = false;
}

bool TFileBase::Finish() {
  if (!IsOpen) return false;
  // The result is taken before Close destroys the writer; a reader has nothing to report and
  // succeeds.
  const bool finished = Writer_ == nullptr || Writer_->Finish();
  Close();
  return finished;
}

bool TFileBase::Seek(int64_t distance, uint32_t origin, uint64_t& newPosition) {
  if (Reader_) return Reader_->Seek(distance, origin, &newPosition);
  if (Writer_) return Writer_->Seek(distance, origin, &newPosition);
  return false;
}

bool TInFile::Read(void* buffer, uint32_t count, uint32_t& bytesRead) {
  bytesRead = 0;
  return Reader() != nullptr && Reader()->Read(buffer, count, &bytesRead);
}

bool TOutFile::Write(const void* buffer, uint32_t count, uint32_t& bytesWritten) {
  bytesWritten = 0;
  return Writer() != nullptr && Writer()->Write(buffer, count, &bytesWritten);
}

bool TOutFile::SetEndOfFile() { return Writer() != nullptr && Writer()->SetEnd(); }

bool TOutFile::SetLength(uint64_t length) {
  uint64_t position = 0;
  // SetEndOfFile cuts at the current position, so a seek that lands elsewhere must stop here.
  if (!SeekFromStart(length, position) || position != length) return false;
  return SetEndOfFile();
}

}  // namespace tavro
