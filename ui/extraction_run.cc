// The extraction run behind Next, and the start of the run command.
#include <memory>

#include "platform/env.h"
#include "platform/path.h"
#include "platform/printable.h"
#include "platform/stop_signals.h"
#include "plugin/interfaces.h"
#include "startup/plugin_check.h"
#include "startup/random.h"
#include "startup/text_services.h"
#include "ui/run_messages.h"
#include "ui/szsfx.h"
#include "ui/text_ids.h"

namespace tavro {

namespace {

// Makes the folder and every missing parent, and opens it, by the platform's
// walk from the root: each folder is judged by its own handle, never by the
// text that names it. Below a shared temp folder (as /tmp), another local
// user may have made a folder of the destination's name in advance, with
// links inside it that would carry the files elsewhere, and a link on the
// way (/run/shm -> /dev/shm) may lead into such a folder. So there every
// folder on the way must be one this run made, the user's own that nobody
// else can write in, or a temp folder of the same kind again; and a link is
// followed only where no other user can change it. The caller writes only
// through the handle returned.
std::shared_ptr<const TFolderRef> OpenDestinationFolder(const std::u16string& folder, bool* made) {
  Env* env = Env::Default();
  DestinationFolder walked;
  if (!env->OpenDestinationFolder(folder, true, &walked)) {
    if (walked.refusal == DestinationRefusal::kChangeableLink)
      Diagnose(u"the destination is reached through a link of another user's or in a folder others may write in: " +
               Printable(walked.at));
    else if (walked.refusal == DestinationRefusal::kTooManyLinks)
      Diagnose(u"the destination is reached through too many links: " + Printable(walked.at));
    return nullptr;
  }
  *made = walked.made;
  return std::make_shared<const TFolderRef>(walked.folder);
}

// Proves that a file can be written in the folder, the way the run writes
// every file: a new file placed under a name of its own. The probe's name is
// drawn at random and never replaces anything, so it touches no file that is
// there already, nor the probe of another run in the folder.
bool WriteProbe(FolderHandle folder) {
  Env* env = Env::Default();
  std::u16string probe = u"_KV$TEMP$";
  probe += UnguessableName();
  probe += u".$$$";
  std::u16string temporary;
  std::unique_ptr<WritableFile> file;
  if (!env->CreateTemporaryFileIn(folder, kFileAttributeNormal, &temporary, &file)) return false;
  // A name that is taken makes the placing fail, and the file goes.
  if (!env->PlaceFileIn(folder, *file, temporary, probe, false)) return false;
  const bool closed = file->Finish();
  file.reset();
  const bool exists = env->EntryIn(folder, probe) == EntryKind::kFile;
  const bool deleted = env->DeleteIn(folder, probe);
  return closed && exists && deleted;
}

bool IsBlank(char16_t c) { return c == u' ' || c == u'\t'; }

}  // namespace

void Diagnose(const std::string& text) {
  Env* env = Env::Default();
  env->WriteDiagnostic(env->Utf16ToAnsi(path::NamePart(env->ExecutablePath())) + ": " + text);
}

void Diagnose(const std::u16string& text) {
  Env* env = Env::Default();
  env->WriteDiagnosticWide(path::NamePart(env->ExecutablePath()) + u": " + text);
}

TRunCommand SplitRunCommand(const std::u16string& command) {
  std::vector<std::u16string> tokens;
  size_t i = 0;
  while (i < command.size()) {
    while (i < command.size() && IsBlank(command[i])) ++i;
    if (i == command.size()) break;
    std::u16string token;
    bool quoted = false;
    for (; i < command.size() && (quoted || !IsBlank(command[i])); ++i) {
      if (command[i] == u'"')
        quoted = !quoted;
      else
        token += command[i];
    }
    tokens.push_back(std::move(token));
  }
  TRunCommand result;
  if (tokens.empty()) return result;
  result.Program = std::move(tokens.front());
  while (!result.Program.empty() && IsBlank(result.Program.back())) result.Program.pop_back();
  result.Parameters.assign(std::make_move_iterator(tokens.begin() + 1), std::make_move_iterator(tokens.end()));
  return result;
}

// Next: check the destination, show the progress view, run, report, and
// end in the finish view or close.
void TForm1::Button2Click() {
  std::u16string destination;
  if (!CheckDestination(destination)) return;
  ShowProgressView();
  // From here on a stop request from outside waits for the run to see it.
  stop_signals::StopHold hold;
  const TRunOutcome outcome = RunExtraction(destination);
  ReportRun(outcome);
  FinishRun(outcome);
}

bool TForm1::CheckDestination(std::u16string& destination) {
  Env* env = Env::Default();
  // A failed check leaves the destination view as it is.
  destination = Edit1->Text();
  if (destination.empty()) {
    RefuseDestination(kTextNoDestination);
    return false;
  }
  while (!destination.empty() && destination.back() == u' ') destination.pop_back();
  // "~/" is the home folder, as a shell reads it; a folder named "~" is
  // never what was meant. Windows users type it with either slash.
  if (destination.size() >= 2 && destination[0] == u'~' &&
      (destination[1] == path::kDelimiter || destination[1] == u'/')) {
    if (const std::string home = env->KnownFolder("~"); !home.empty()) destination.replace(0, 1, env->AnsiToUtf16(home));
  }
  // A relative folder ("/d out" from a script) means one below the current
  // folder; the file layer takes only full paths.
  if (!destination.empty() && !path::IsAbsolute(path::TypedFolder(destination)))
    destination = path::WithTrailingDelimiter(env->AnsiToUtf16(env->CurrentFolder())) + destination;
  destination = path::TypedFolder(destination);
  Edit1->SetText(destination);
  bool made = false;
  std::shared_ptr<const TFolderRef> folder =
      destination.empty() ? nullptr : OpenDestinationFolder(destination, &made);
  if (folder == nullptr) {
    RefuseDestination(kTextFolderNotMade);
    return false;
  }
  if (!WriteProbe(folder->Handle)) {
    RefuseDestination(kTextWriteProblem);
    return false;
  }
  // The run writes into the folder the walk opened, not into whatever the
  // text names by the time it starts.
  SevenZip1.ExtractBaseFolder = std::move(folder);
  SevenZip1.ExtractBaseFolderMade = made;
  return true;
}

void TForm1::ShowProgressView() {
  Button2->SetVisible(false);
  Form.SetDefaultButton(Button3);
  ProgressBar1->SetVisible(true);
  Label1->SetCaption(u"");
  Edit1->SetVisible(false);
  RadioGroup1->SetVisible(false);
  Button1->SetVisible(false);
  Button4->SetVisible(false);
}

TForm1::TRunOutcome TForm1::RunExtraction(const std::u16string& destination) {
  SevenZip1.Filename = run_.ArchivePath;
  SevenZip1.ExtractBaseDir = destination;
  SevenZip1.DLLDir = run_.WorkDir;
  SevenZip1.PluginCheck = CheckForPluginCopy(run_);

  ExtractGoOn = true;
  OverwriteChoice = uint8_t(RadioGroup1->ItemIndex());  // none selected: 255
  Label4->SetCaption(Text(kTextPleaseWait));
  Label3->SetCaption(Text(kTextPreparing));
  Label5->SetCaption(u"");

  // From here on the engine holds this thread; paint the view first.
  Form.Repaint();
  for (int i = 0; i < 5; ++i) window::ProcessMessages();
  Form.Repaint(ProgressBar1);
  for (int i = 0; i < 100; ++i) window::ProcessMessages();

  // A wrong password is found out before anything is written.
  const PasswordCheck access = CheckPassword(SevenZip1, PasswordPrompt);
  TRunOutcome outcome;
  outcome.PasswordMessage = PasswordMessageId(access);
  window::ProcessMessages();
  if (access != PasswordCheck::kCancelled && outcome.PasswordMessage == 0) outcome.Result = SevenZip1.ExtractArchive();
  // A stop request after the last progress event still counts.
  window::ProcessMessages();
  if (!ExtractGoOn) {
    outcome.Result = 0;
    SevenZip1.ErrorCount = 0;
    outcome.Cancelled = true;
  }
  ExtractGoOn = false;
  return outcome;
}

void TForm1::ReportRun(const TRunOutcome& outcome) {
  Env* env = Env::Default();
  const bool password_refused = outcome.PasswordMessage != 0;
  const std::vector<TExtractFault> faults = (outcome.Cancelled || password_refused)
                                                ? std::vector<TExtractFault>()
                                                : SevenZip1.Faults.All();
  // A refused password has its own message; its tries are no fault of the run.
  const TRunMessages messages =
      ChooseRunMessages(faults, password_refused ? 0 : int32_t(SevenZip1.ErrorCount), outcome.Result);
  for (const TExtractFault& fault : faults) env->WriteDiagnosticWide(FaultLine(fault));
  if (password_refused && !outcome.Cancelled) WritePasswordFault(SevenZip1.Filename);
  if (messages.WriteProblem) ShowMessage(kTextWriteProblem);
  SevenZip1.CloseArchive();
  SevenZip1.ReleasePlugin();
  env->DeleteFile(run_.WorkDir + kPluginFileName);
  env->RemoveFolder(run_.WorkDir);
  if (password_refused && !outcome.Cancelled) ShowMessage(outcome.PasswordMessage);
  if (messages.ArchiveProblem) ShowMessage(kTextArchiveProblem);
  if (!messages.MissingVolume.empty()) {
    const std::string volume = Utf16ToRunText(run_, Printable(path::NamePart(messages.MissingVolume)));
    ShowMessageText(RunTextToUtf16(run_, 
        MissingVolumeText(run_.LangString(kTextVolumeMissing), run_.SfxSettings.ProductName(), volume)));
  }
  Button3->SetCaption(Text(kTextFinish));
}

void TForm1::FinishRun(const TRunOutcome& outcome) {
  if (outcome.Result != 0 || SevenZip1.ErrorCount != 0 || outcome.Cancelled || outcome.PasswordMessage != 0) {
    exit_status_ = outcome.Cancelled ? kExitCancelled : kExitFailure;
    Form.Close();
    return;
  }
  exit_status_ = kExitSuccess;
  if (run_.SfxSettings.ShowFinishView() == 1) {
    ShowFinishView();
    return;
  }
  LaunchRunCommand();
  Form.Close();
}

void TForm1::ShowFinishView() {
  Label1->SetVisible(false);
  Label6->SetCaption(Isolated(run_.RightToLeft, ShortenPathToWidth(
      SevenZip1.ExtractBaseDir, [this](const std::u16string& s) { return Label6->TextWidth(s); }, 391)));
  Label6->SetVisible(true);
  ProgressBar1->SetVisible(false);
  Label3->SetCaption(Text(kTextFilesReady));
  Label4->SetCaption(Text(kTextExtracted));
  Label5->SetVisible(false);
  CheckBox1->SetVisible(true);
  // Where nothing could show the folder, the question is not asked.
  const bool can_open = window::CanOpenWithDesktop();
  CheckBox2->SetVisible(can_open);
  if (!can_open) CheckBox2->SetChecked(false);
  FinishViewShown = true;
}

void TForm1::LaunchRunCommand() {
  Env* env = Env::Default();
  const std::string run_command = run_.SfxSettings.RunCommand();
  if (run_command.empty()) return;
  const std::u16string folder = path::WithTrailingDelimiter(Edit1->Text());
  const std::u16string command = RunTextToUtf16(run_, run_command);
  if ((folder + command).size() <= 4) return;
  // The program is the command's first token; whatever follows, including
  // what "/#" appended, is its parameters.
  TRunCommand split = SplitRunCommand(command);
  if (split.Program.empty()) return;
  const std::u16string program = folder + split.Program;
  std::string problem;
  if (run_.CommandSwitches.wait) {
    // The window has nothing more to show while the program runs.
    Form.Close();
    window::ProcessMessages();
    const std::optional<int> status =
        window::RunProgram(program, split.Parameters, path::FolderPart(program), &problem);
    exit_status_ = status.value_or(kExitFailure);
    if (status) return;
  } else if (window::StartProgram(program, split.Parameters, path::FolderPart(program), &problem)) {
    return;
  }
  Diagnose(u"the run command cannot be started: " + Printable(program) + u": " + env->AnsiToUtf16(problem));
}

}  // namespace tavro
