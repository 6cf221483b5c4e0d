// The wizard window: TForm1 with its destination, progress and finish views,
// the extraction run behind Next, and the overwrite question's thread.
#ifndef TAVRO_UI_SZSFX_H_
#define TAVRO_UI_SZSFX_H_

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/seven_zip.h"
#include "platform/window.h"
#include "startup/sfx_run.h"
#include "startup/startup.h"
#include "ui/password_prompt.h"

namespace tavro {

// Posted from the begin event to the status line; lparam: the path.
inline constexpr uint32_t kDisplayMessageId = 0x0800;

// Width in pixels of a text in some font.
using TextMeasure = std::function<int(const std::u16string&)>;

// Shortens a path to maxWidth by replacing folders from the left with "...".
std::u16string ShortenPathToWidth(const std::u16string& path, const TextMeasure& measure, int maxWidth);
// One step of ShortenPathToWidth: the first folder of a folder part goes.
void CutFirstFolder(std::u16string& folder);

// Decimal digits with the user's thousands separator between the groups.
std::string GroupThousands(const std::string& digits);

// A run command split into the program and its parameters: blanks separate
// tokens, double quotes group blanks into one token and are dropped; the
// program's trailing blanks are dropped.
struct TRunCommand {
  std::u16string Program;
  std::vector<std::u16string> Parameters;
};
TRunCommand SplitRunCommand(const std::u16string& command);

// One line on standard error for whoever started the program, after the
// program's name.
void Diagnose(const std::string& text);
// The same for a line that names files: the names survive a redirection to
// a file or a pipe whatever the system code page holds.
void Diagnose(const std::u16string& text);

// A path or file name as it stands inside a text of the window: in a
// right-to-left language (`right_to_left`) on a display an isolate of its
// own (FSI ... PDI), so that the bidirectional algorithm neither reorders it
// nor lets it reorder the text around it; elsewhere as it is.
std::u16string Isolated(bool right_to_left, const std::u16string& path);

// The question asked before an existing file is overwritten, in the run's language.
std::u16string OverwriteQuestionText(const SfxRun& run, const std::u16string& ExistingFile,
                                     const std::u16string& NewFileInfo);

// Asks the overwrite question on a thread of its own, with `caption` over
// it; its result is the button pressed: 6 yes, 7 no, 2 cancel.
class TWarningThread : public window::Thread {
 public:
  TWarningThread(const SfxRun& run, std::string caption, std::u16string existing_file, std::u16string new_file_info);
  ~TWarningThread() override;

  const std::u16string ExistingFile;
  const std::u16string NewFileInfo;

 protected:
  int32_t Execute() override;

 private:
  const SfxRun& run_;
  const std::string caption_;
};

class TForm1 {
  std::unique_ptr<window::Form> form_;  // before Form, which refers to it
  const SfxRun& run_;                   // what start-up filled; read only

 public:
  // Builds the window's controls on `run` and runs CreateParams and
  // FormCreate. `run` must outlive the window.
  explicit TForm1(const SfxRun& run);
  ~TForm1();
  TForm1(const TForm1&) = delete;
  TForm1& operator=(const TForm1&) = delete;

  // Shows the window and runs it until it closes; the exit status of the run.
  int Run();
  int ExitStatus() const { return exit_status_; }

  void FormCreate();
  void CreateParams();
  void FormActivate();
  // Key preview; true when the character was handled.
  bool FormKeyPress(char32_t Key);
  void Button1Click();
  void Button2Click();
  void Button3Click();
  void Button4Click();
  void LaunchRunCommand();
  void SevenZip1Progress(TSevenZip* Sender, uint8_t FileProgress, uint8_t TotalProgress, bool& Cancel);
  void SevenZip1Begin(TSevenZip* Sender, uint8_t Mode, const std::u16string& FileName,
                      const std::u16string& DestinationFileName, bool& Proceed);
  void DisplayMessage(window::Message& Msg);

  // State of the window, set when the window is created.
  std::string ProductCaption;    // 8-bit, as the run's texts: window and message box caption
  bool ExtractGoOn = false;      // a run is in progress and may go on
  uint64_t FilesWritten = 0;     // files of this run not skipped, for the progress's amounts
  uint8_t OverwriteChoice = 0;   // 0 confirm, 1 skip, 2 overwrite, 255 none selected
  bool FinishViewShown = false;

  window::Form& Form;
  window::Bevel* Bevel2;
  window::Bevel* Bevel1;
  window::Label* Label3;
  window::Label* Label4;
  window::Label* Label1;
  window::Edit* Edit1;
  window::Button* Button1;
  window::RadioGroup* RadioGroup1;
  window::ProgressBar* ProgressBar1;
  window::Label* Label5;
  window::CheckBox* CheckBox1;
  window::CheckBox* CheckBox2;
  window::Label* Label6;
  window::Button* Button4;
  window::Button* Button2;
  window::Button* Button3;
  TSevenZip SevenZip1;
  // Answers SevenZip1's password requests.
  TPasswordPrompt PasswordPrompt;

 private:
  // The steps of Next (Button2Click), in their order.
  struct TRunOutcome {
    int32_t Result = 0;
    bool Cancelled = false;
    int PasswordMessage = 0;  // the message for a refused password, or 0
  };
  bool CheckDestination(std::u16string& destination);
  void ShowProgressView();
  TRunOutcome RunExtraction(const std::u16string& destination);
  void ReportRun(const TRunOutcome& outcome);
  void FinishRun(const TRunOutcome& outcome);
  void ShowFinishView();

  // Language text `id` of the run's language.
  std::u16string Text(int id) const;
  void ShowMessage(int id);
  void ShowMessageText(const std::u16string& text);
  // A failed destination check: the user may try again, but a run that
  // asks nobody ends with the message.
  void RefuseDestination(int id);
  int exit_status_ = kExitCancelled;
};

}  // namespace tavro

#endif  // TAVRO_UI_SZSFX_H_
