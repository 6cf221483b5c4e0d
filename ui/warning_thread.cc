// The overwrite question, asked on a thread of its own.
#include "platform/env.h"
#include "platform/printable.h"
#include "startup/text_services.h"
#include "ui/szsfx.h"
#include "ui/text_ids.h"

namespace tavro {

namespace {

// "<size> bytes, <date> <time>" of an existing file; empty when it cannot be read.
std::string ExistingFileLine(const std::u16string& path) {
  Env* env = Env::Default();
  std::unique_ptr<RandomAccessFile> file = env->OpenFileForReading(path, 0, kOpenExisting, kFileAttributeNormal);
  if (!file) return {};
  std::string line;
  uint64_t size = 0, file_time = 0;
  LocalDateTime local;
  if (file->Seek(0, 2, &size) && file->LastWriteTime(&file_time) && env->FileTimeToLocal(file_time, &local)) {
    // Two-second precision, as the file's time would be kept in an archive.
    local.second &= ~1;
    local.millisecond = 0;
    line = GroupThousands(std::to_string(size)) + " bytes, " + env->FormatShortDate(local);
    if (local.hour != 0 || local.minute != 0 || local.second != 0) line += " " + env->FormatLongTime(local);
  }
  return line;
}

}  // namespace

std::string GroupThousands(const std::string& digits) {
  const std::string separator = Env::Default()->ThousandsSeparator();
  std::string s = digits;
  // Each inserted separator moves the next insertion point by its own
  // length; a separator of several bytes (a UTF-8 blank) still groups by three.
  size_t k = 3;
  while (s.size() > k) {
    s.insert(s.size() - k, separator);
    k += 3 + separator.size();
  }
  return s;
}

std::u16string Isolated(bool right_to_left, const std::u16string& path) {
  // A terminal writes the text as it comes, without reordering it.
  if (!right_to_left || window::Start() != window::Surface::kDisplay) return path;
  return u"\u2068" + path + u"\u2069";
}

std::u16string OverwriteQuestionText(const SfxRun& run, const std::u16string& ExistingFile,
                                     const std::u16string& NewFileInfo) {
  Env* env = Env::Default();
  auto text = [&run](int id) { return RunTextToUtf16(run, run.LangString(id)); };
  const std::u16string indent(22, u' ');
  // The name is shown, never obeyed: a terminal would act on its controls.
  const std::u16string existing = Isolated(run.RightToLeft, Printable(ExistingFile));
  return text(kTextConfirmOverwrite) + u"\r\r" + text(kTextFile) + u": " + existing + u"\r" + indent +
         env->AnsiToUtf16(ExistingFileLine(ExistingFile)) + u"\r\r" + text(kTextFile) + u": " + existing + u"\r" +
         indent + NewFileInfo;
}

TWarningThread::TWarningThread(const SfxRun& run, std::string caption, std::u16string existing_file,
                               std::u16string new_file_info)
    : ExistingFile(std::move(existing_file)),
      NewFileInfo(std::move(new_file_info)),
      run_(run),
      caption_(std::move(caption)) {
  Start();
}

TWarningThread::~TWarningThread() { WaitFor(); }

int32_t TWarningThread::Execute() {
  const std::u16string question = OverwriteQuestionText(run_, ExistingFile, NewFileInfo);
  const std::u16string caption = RunTextToUtf16(run_, caption_);
  // The box itself has to be shown on the user-interface thread, which waits
  // for this thread and shows nothing else meanwhile.
  return CallOnUserInterfaceThread([&] {
    return int32_t(Env::Default()->ShowMessageBox(caption, question, MessageIcon::kQuestion,
                                                  MessageButtons::kYesNoCancel));
  });
}

}  // namespace tavro
