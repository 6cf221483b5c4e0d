#include "startup/startup.h"

#include <cctype>
#include <memory>
#include <optional>

#include "package/carried_version.h"
#include "package/package_fault.h"
#include "package/package_reader.h"
#include "package/settings_extension.h"
#include "platform/env.h"
#include "platform/path.h"
#include "platform/stop_signals.h"
#include "platform/window.h"
#include "startup/command_line.h"
#include "startup/language_table.h"
#include "startup/path_macros.h"
#include "startup/random.h"
#include "startup/sfx_run.h"
#include "startup/text_services.h"
#include "startup/work_folder.h"

namespace tavro {
namespace {

constexpr char kCurrentDirectory[] = "Current directory";
constexpr size_t kFolderLimit = 255;

// Start-up's message boxes: the fixed caption, no owner.
void ShowStartupMessage(const std::u16string& text, MessageIcon icon) {
  Env::Default()->ShowMessageBox(AnsiToUtf16(kStartupCaption), text, icon, MessageButtons::kOk);
}
void ShowStartupMessage(const std::string& text, MessageIcon icon) { ShowStartupMessage(AnsiToUtf16(text), icon); }

int EndWith(SfxRun& run, int status) {
  RemoveWorkFolder(run);
  RemoveUnusedUniqueFolders(run);
  return status;
}

// One line on standard error, for whoever started the program.
void WriteCause(const std::string& cause) {
  std::string line = kStartupCaption;
  line += ": ";
  line += cause;
  Env::Default()->WriteDiagnostic(line);
}

// Every failure says its cause on standard error, also where the message
// box (whose text is the one shown to everyone) is all a window shows.
int FailWith(SfxRun& run, const std::u16string& text, const std::string& cause) {
  WriteCause(cause);
  ShowStartupMessage(text, MessageIcon::kError);
  return EndWith(run, kExitFailure);
}
int FailWith(SfxRun& run, const std::string& text, const std::string& cause) {
  return FailWith(run, AnsiToUtf16(text), cause);
}

// Where a message box is a window of its own rather than a line on
// standard error.
bool WindowShown() { return !window::Unattended() && window::Start() == window::Surface::kDisplay; }

// A failure that has no message of its own: the box says the cause, as a
// sentence. Outside a window the box is that line on standard error.
int FailWithCause(SfxRun& run, std::string cause) {
  if (!cause.empty()) cause[0] = char(std::toupper(static_cast<unsigned char>(cause[0])));
  cause += '.';
  if (WindowShown()) WriteCause(cause);
  ShowStartupMessage(cause, MessageIcon::kError);
  return EndWith(run, kExitFailure);
}

// The temp folder (or the place the work folder moved to) could not take
// the work folder or the plug-in copy. The line on standard error names the
// folder and the cause; the message is start-up's opening error, as the
// language is not chosen yet and every language text about space and write
// access speaks of the destination.
int FailInWorkPlace(SfxRun& run, const char* what, const std::string& cause) {
  const std::u16string place = WorkFolderPlace(run);
  // Appended piece by piece: this path is rare, and the stub must stay small.
  std::string line = what;
  line += place == run.TempPath ? " in the temp folder " : " in the folder ";
  line += Env::Default()->Utf16ToAnsi(place);
  line += ": ";
  line += cause;
  return FailWith(run, kOpeningError, line);
}

// In a window the usage message is a message box; elsewhere it goes to
// standard output, where a pager or a script reads it.
void ShowUsage(const std::string& program) {
  const std::string usage = UsageMessage(program);
  if (WindowShown()) {
    ShowStartupMessage(usage, MessageIcon::kInformation);
    return;
  }
  Env* env = Env::Default();
  for (size_t at = 0;;) {
    const size_t end = usage.find("\r\n", at);
    env->WriteOutputLine(AnsiToUtf16(usage.substr(at, end - at)));
    if (end == std::string::npos) break;
    at = end + 2;
  }
}

// `carried`: the version the package records of the plug-in it carries,
// nothing when it carries none.
void ShowVersion(const std::string& program, const SfxRun& run, const std::optional<std::string>& carried) {
  Env* env = Env::Default();
  env->WriteOutputLine(AnsiToUtf16(program + " (Tavro SFX) " TAVRO_VERSION));
  env->WriteOutputLine(u"Product: " + RunTextToUtf16(run, run.SfxSettings.ProductName()));
  if (!carried) {
    env->WriteOutputLine(u"7-Zip plug-in: the one installed where this program runs (none carried)");
    env->WriteOutputLine(u"Licence: Tavro SFX is under the zlib licence; this package carries no 7-Zip code");
    return;
  }
  env->WriteOutputLine(u"7-Zip plug-in: " + (carried->empty() ? u"(version not recorded)" : AnsiToUtf16(*carried)) +
                       u", carried in this package");
  env->WriteOutputLine(
      u"Licence: Tavro SFX is under the zlib licence; the 7-Zip plug-in it carries is under the GNU LGPL 2.1 or "
      u"later, some of its parts under other licences");
}

// The first line of the file, without its line end. A relative name is
// taken from the current folder.
bool ReadPasswordFile(const std::string& name, std::string* password) {
  constexpr size_t kLimit = 64 * 1024;
  Env* env = Env::Default();
  std::u16string path = AnsiToUtf16(name);
  if (!path::IsAbsolute(path)) path = path::WithTrailingDelimiter(AnsiToUtf16(env->CurrentFolder())) + path;
  std::unique_ptr<RandomAccessFile> file = env->OpenReadOnlyFile(path);
  if (!file) return false;
  std::string bytes(kLimit, '\0');
  bytes.resize(file->ReadFully(bytes.data(), bytes.size()));
  bytes = bytes.substr(0, bytes.find('\n'));
  if (!bytes.empty() && bytes.back() == '\r') bytes.pop_back();
  *password = std::move(bytes);
  return true;
}

void ApplyDestinationMode(SfxRun& run) {
  Env* env = Env::Default();
  std::string folder = run.SfxSettings.DestinationFolder();
  switch (run.SfxSettings.DestinationMode()) {
    case 0:
      if (folder.empty() || folder == kCurrentDirectory)
        folder = AnsiToRunText(run, env->CurrentFolder()).substr(0, kFolderLimit);
      break;
    case 1:
      folder = Utf16ToRunText(run, run.TempPath).substr(0, kFolderLimit);
      break;
    case 2:
      folder = "%PROG%";
      break;
    default:
      break;
  }
  run.SfxSettings.SetText(layout::kDestinationFolder, ExpandPathMacros(run, folder).substr(0, kFolderLimit));
}

}  // namespace

int RunSfx(SfxRun& run, const std::vector<std::string>& arguments, const WindowStep& run_window) {
  Env* env = Env::Default();

  // What the switches ask of the user interface counts from the first
  // message on: with /s not even an opening error may wait for an answer.
  TSfxSettings scratch;
  run.CommandSwitches = InterfaceSwitches();
  const SwitchesResult asked = ApplySwitches(arguments, scratch, &run.CommandSwitches);
  window::SetPreferences({.terminal = run.CommandSwitches.terminal, .unattended = run.CommandSwitches.silent});
  if (const std::vector<std::string>& over = run.CommandSwitches.passed_over; !over.empty()) {
    std::string line = "passed over: ";
    for (size_t k = 0; k < over.size(); ++k) line += (k ? ", " : "") + over[k];
    WriteCause(line + "; see --help");
  }
  // Nothing is asked with /s, so only a run that would ask needs the terminal.
  if (run.CommandSwitches.terminal && !run.CommandSwitches.silent && window::Start() == window::Surface::kNone) {
    WriteCause("/t asks on a terminal, and neither standard input nor standard error is one");
    return kExitFailure;
  }

  // The work folder under the temp folder; the generator is seeded here once
  // for the whole process.
  run.TempPath = env->TempPath();
  SeedRandomFromClock();
  std::string cause;
  if (!CreateWorkFolder(run, &cause)) return FailInWorkPlace(run, "cannot create a work folder", cause);
  // From here on a stop request removes the work folder again.
  stop_signals::Install(PluginCopyPath(run), run.WorkDir);
  GuardWorkFolder(run);

  run.LangIndex = 1;

  // The package. Both files stay open until the language is chosen.
  const std::u16string executable_path = env->ExecutablePath();
  std::unique_ptr<RandomAccessFile> executable = env->OpenReadOnlyFile(executable_path);
  if (!executable)
    return FailWith(run, kOpeningError, "this program's own file cannot be opened: " + env->LastFileError().text);
  std::unique_ptr<WritableFile> plugin_copy = env->CreateNewFile(PluginCopyPath(run));
  if (!plugin_copy) return FailInWorkPlace(run, "cannot create the plug-in copy", env->LastFileError().text);

  PackageContents package;
  const PackageStatus status = ReadPackage(*executable, &package);
  if (status == PackageStatus::kImageNotFound || status == PackageStatus::kMalformed) {
    plugin_copy.reset();
    const PackageDiagnosis why = DiagnosePackage(*executable, status, package);
    // The stub as it was built is no broken package: what it needs is said
    // to whoever ran it, in the box as well.
    if (why.fault == PackageFault::kNoPackage) return FailWithCause(run, why.cause);
    return FailWith(run, kOpeningError, why.cause);
  }
  if (!WritePluginCopy(*plugin_copy, package.image, &cause)) {
    plugin_copy.reset();
    return FailInWorkPlace(run, "cannot write the plug-in copy", cause);
  }
  plugin_copy.reset();

  for (size_t k = 0; k < package.block_bodies.size(); ++k) {
    const std::string& body = package.block_bodies[k];
    // std::string keeps a zero byte after its last one: the body's end.
    ParseLanguageBlock(run.LangStrings, reinterpret_cast<const uint8_t*>(body.c_str()), uint32_t(body.size()),
                       int(k + 1));
  }
  if (status == PackageStatus::kBadMagic) {
    // The language is not chosen yet and the product name not put in. A
    // first block too damaged to be read leaves that text empty.
    const std::string& stored = run.LangStrings[0][kSettingsErrorId - 1];
    return FailWith(run, stored.empty() ? kOpeningError : stored, DiagnosePackage(*executable, status, package).cause);
  }
  run.SfxSettings = package.settings;
  run.Utf8Texts = SettingsTextsAreUtf8(run.SfxSettings);
  // The windows show the package's own icon; one that cannot be read leaves
  // the desktop's, and the run goes on.
  std::string window_icon;
  if (ReadPackageIcon(*executable, package, &window_icon) == IconStatus::kRead)
    window::SetWindowIcon(std::move(window_icon));

  // The archive lies beside the executable.
  run.ArchivePath = path::FolderPart(executable_path) + RunTextToUtf16(run, run.SfxSettings.ArchiveName());

  run.RightToLeft = false;
  run.JapaneseWordOrder = false;
  ChooseLanguage(run, QueryLocaleInfo(kLocaleILanguage));
  std::optional<std::string> carried;
  if (asked == SwitchesResult::kShowVersion) carried = CarriedPluginVersion(*executable, package.image_start);
  executable.reset();
  // Closed, the copy can be tried as program code; a work folder where it
  // cannot run moves on.
  if (!MoveWorkFolderWhereProgramsRun(run, package.image, &cause))
    return FailInWorkPlace(run, "cannot write the plug-in copy", cause);
  stop_signals::Install(PluginCopyPath(run), run.WorkDir);  // the folder may have moved
  GuardWorkFolder(run);

  if (run.SfxSettings.ProductName().empty()) run.SfxSettings.SetText(layout::kProductName, kDefaultProductName);

  // Macros are expanded before the switches, so a folder given with /d is
  // taken as it stands.
  ApplyDestinationMode(run);

  // A /d folder and a /r command join the settings texts, in their encoding.
  std::vector<std::string> run_arguments;
  for (const std::string& argument : arguments) run_arguments.push_back(AnsiToRunText(run, argument));
  const SwitchesResult result = ApplySwitches(run_arguments, run.SfxSettings);
  if (result != SwitchesResult::kContinue) {
    const std::string program = env->Utf16ToAnsi(path::NamePart(executable_path));
    if (result == SwitchesResult::kShowUsage) ShowUsage(program);
    else ShowVersion(program, run, carried);
    return EndWith(run, kExitSuccess);
  }

  // Before the archive check, so that its message names the product.
  SubstituteProductName(run, run.SfxSettings.ProductName());

  if (!env->FileExists(run.ArchivePath))
    return FailWith(run, RunTextToUtf16(run, run.LangString(kArchiveErrorId)), "no archive at " + env->Utf16ToAnsi(run.ArchivePath));

  InterfaceSwitches& switches = run.CommandSwitches;
  if (!switches.password_file.empty() && !ReadPasswordFile(switches.password_file, &switches.password))
    return FailWith(run, kPasswordFileError + switches.password_file,
                    "the password file cannot be read: " + switches.password_file + ": " + env->LastFileError().text);

  return EndWith(run, run_window ? run_window(run) : kExitSuccess);
}

}  // namespace tavro
