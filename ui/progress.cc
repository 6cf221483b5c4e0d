// The engine's progress and begin events, and the status line they feed.
#include <algorithm>
#include <chrono>
#include <memory>
#include <thread>

#include "platform/env.h"
#include "platform/printable.h"
#include "plugin/interfaces.h"
#include "startup/text_services.h"
#include "ui/szsfx.h"
#include "ui/text_ids.h"

namespace tavro {

namespace {

constexpr int32_t kAnswerYes = 6;
constexpr int32_t kAnswerCancel = 2;
constexpr int kLabel1Width = 425;

}  // namespace

void TForm1::SevenZip1Progress(TSevenZip* Sender, uint8_t FileProgress, uint8_t TotalProgress, bool& Cancel) {
  // Files that failed are not among those written.
  const uint64_t failed = uint64_t(std::max<int32_t>(0, Sender->ErrorCount));
  ProgressBar1->SetAmount(Sender->CompletedBytes(), Sender->TotalBytes(),
                          FilesWritten - std::min(FilesWritten, failed));
  ProgressBar1->SetPosition(TotalProgress);
  Label5->SetCaption(
      RunTextToUtf16(run_, std::to_string(TotalProgress) + "% " + run_.LangString(kTextCompleted)));
  Cancel = !ExtractGoOn;
  window::ProcessMessages();
}

void TForm1::SevenZip1Begin(TSevenZip* Sender, uint8_t Mode, const std::u16string& FileName,
                            const std::u16string& DestinationFileName, bool& Proceed) {
  Env* env = Env::Default();
  window::Message message;
  message.number = kDisplayMessageId;
  message.lparam = std::make_unique<char16_t[]>(DestinationFileName.size() + 1);
  std::copy(DestinationFileName.begin(), DestinationFileName.end(), message.lparam.get());
  message.lparam[DestinationFileName.size()] = u'\0';
  Form.PostMessage(std::move(message));

  if (Mode == 0) ++FilesWritten;
  // The engine has looked for the file already (Proceed comes in true when
  // nothing stands at the path); a look of our own could find the new file
  // the engine is writing.
  if (!ExtractGoOn || !Sender->BeginFileExists) return;
  // Proceed asks the engine to replace the existing file; it does so only
  // once the new one is complete, so the old one is never lost to a failure.
  switch (OverwriteChoice) {
    case 1:  // skip
      --FilesWritten;
      Proceed = false;
      return;
    case 2:  // overwrite
      Proceed = true;
      return;
    default:
      break;
  }
  int32_t answer;
  {
    TWarningThread question(run_, ProductCaption, DestinationFileName, FileName);
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    answer = question.WaitFor();
  }
  Proceed = answer == kAnswerYes;
  if (!Proceed) --FilesWritten;
  if (answer == kAnswerCancel) {
    ExtractGoOn = false;
    env->DeleteFile(run_.WorkDir + kPluginFileName);
    env->RemoveFolder(run_.WorkDir);
    Form.Close();
  }
}

void TForm1::DisplayMessage(window::Message& Msg) {
  // The payload is this message's; it goes when the message does.
  if (!ExtractGoOn || !Msg.lparam) return;
  // Messages are handled in a row without painting in between: when another
  // one waits, this text would never be seen, and measuring it is the
  // dearest part of a small file's extraction.
  if (Form.MessageWaiting(kDisplayMessageId)) return;
  Env* env = Env::Default();
  const std::u16string path = Printable(Msg.lparam.get());
  // The status line is 8-bit text, as the other captions are.
  const std::u16string caption =
      Text(kTextExtracting) + u" " + Isolated(run_.RightToLeft, env->AnsiToUtf16(env->Utf16ToAnsi(path)));
  Label1->SetCaption(ShortenPathToWidth(
      caption, [this](const std::u16string& s) { return Label1->TextWidth(s); }, kLabel1Width));
}

}  // namespace tavro
