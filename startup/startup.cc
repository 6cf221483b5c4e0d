#include "startup/startup.h"

#include <memory>

#include "package/package_reader.h"
#include "platform/env.h"
#include "platform/path.h"
#include "platform/stop_signals.h"
#include "platform/window.h"
#include "startup/command_line.h"
#include "startup/language_table.h"
#include "startup/path_macros.h"
#include "startup/random.h"
#include "startup/sfx_globals.h"
#include "startup/text_services.h"
#include "startup/work_folder.h"

namespace tavro {
namespace {

constexpr char kCurrentDirectory[] = "Current directory";
constexpr size_t kFolderLimit = 255;

// Start-up's message boxes: 8-bit text, the fixed caption, no owner.
void ShowStartupMessage(const std::string& text, MessageIcon icon) {
  Env::Default()->ShowMessageBox(AnsiToUtf16(kStartupCaption), AnsiToUtf16(text), icon,
                                 MessageButtons::kOk);
}

int EndWith(int status) {
  RemoveWorkFolder();
  RemoveUnusedUniqueFolders();
  return status;
}

int FailWith(const std::string& text) {
  ShowStartupMessage(text, MessageIcon::kError);
  return EndWith(kExitFailure);
}

// The temp folder (or the place the work folder moved to) could not take
// the work folder or the plug-in copy. The line on standard error names the
// folder and the cause; the message is start-up's opening error, as the
// language is not chosen yet and every language text about space and write
// access speaks of the destination.
int FailInWorkPlace(const char* what, const std::string& cause) {
  Env* env = Env::Default();
  const std::u16string place = WorkFolderPlace();
  // Appended piece by piece: this path is rare, and the stub must stay small.
  std::string line = kStartupCaption;
  line += ": ";
  line += what;
  line += place == TempPath ? " in the temp folder " : " in the folder ";
  line += env->Utf16ToAnsi(place);
  line += ": ";
  line += cause;
  env->WriteDiagnostic(line);
  return FailWith(kOpeningError);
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

void ApplyDestinationMode() {
  Env* env = Env::Default();
  std::string folder = SfxSettings.DestinationFolder();
  switch (SfxSettings.DestinationMode()) {
    case 0:
      if (folder.empty() || folder == kCurrentDirectory) folder = env->CurrentFolder().substr(0, kFolderLimit);
      break;
    case 1:
      folder = env->Utf16ToAnsi(TempPath).substr(0, kFolderLimit);
      break;
    case 2:
      folder = "%PROG%";
      break;
    default:
      break;
  }
  SfxSettings.SetText(layout::kDestinationFolder, ExpandPathMacros(folder).substr(0, kFolderLimit));
}

}  // namespace

int RunSfx(const std::vector<std::string>& arguments, const std::function<int()>& run_window) {
  Env* env = Env::Default();

  // What the switches ask of the user interface counts from the first
  // message on: with /s not even an opening error may wait for an answer.
  {
    TSfxSettings scratch;
    CommandSwitches = InterfaceSwitches();
    ApplySwitches(arguments, scratch, &CommandSwitches);
    window::SetPreferences({.terminal = CommandSwitches.terminal, .unattended = CommandSwitches.silent});
  }

  // The work folder under the temp folder; the generator is seeded here once
  // for the whole process.
  TempPath = env->TempPath();
  SeedRandomFromClock();
  std::string cause;
  if (!CreateWorkFolder(&cause)) return FailInWorkPlace("cannot create a work folder", cause);
  // From here on a stop request removes the work folder again.
  stop_signals::Install(PluginCopyPath(), WorkDir);

  LangIndex = 1;

  // The package. Both files stay open until the language is chosen.
  const std::u16string executable_path = env->ExecutablePath();
  std::unique_ptr<RandomAccessFile> executable = env->OpenReadOnlyFile(executable_path);
  if (!executable) return FailWith(kOpeningError);
  std::unique_ptr<WritableFile> plugin_copy = env->CreateNewFile(PluginCopyPath());
  if (!plugin_copy) return FailInWorkPlace("cannot create the plug-in copy", env->LastFileError().text);

  PackageContents package;
  const PackageStatus status = ReadPackage(*executable, &package);
  if (status == PackageStatus::kImageNotFound) {
    plugin_copy.reset();
    return EndWith(kExitFailure);
  }
  if (status == PackageStatus::kMalformed) {
    plugin_copy.reset();
    return FailWith(kOpeningError);
  }
  if (!WritePluginCopy(*plugin_copy, package.image, &cause)) {
    plugin_copy.reset();
    return FailInWorkPlace("cannot write the plug-in copy", cause);
  }
  plugin_copy.reset();

  for (size_t k = 0; k < package.block_bodies.size(); ++k) {
    const std::string& body = package.block_bodies[k];
    // std::string keeps a zero byte after its last one: the body's end.
    ParseLanguageBlock(reinterpret_cast<const uint8_t*>(body.c_str()), uint32_t(body.size()), int(k + 1));
  }
  if (status == PackageStatus::kBadMagic) {
    // The language is not chosen yet and the product name not put in.
    return FailWith(LangStrings[0][kSettingsErrorId - 1]);
  }
  SfxSettings = package.settings;

  // The archive lies beside the executable.
  ArchivePath = path::FolderPart(executable_path) + AnsiToUtf16(SfxSettings.ArchiveName());

  RightToLeft = false;
  JapaneseWordOrder = false;
  ChooseLanguage(QueryLocaleInfo(kLocaleILanguage));
  executable.reset();
  // Closed, the copy can be tried as program code; a work folder where it
  // cannot run moves on.
  if (!MoveWorkFolderWhereProgramsRun(package.image, &cause))
    return FailInWorkPlace("cannot write the plug-in copy", cause);
  stop_signals::Install(PluginCopyPath(), WorkDir);  // the folder may have moved

  if (SfxSettings.ProductName().empty()) SfxSettings.SetText(layout::kProductName, kDefaultProductName);

  // Macros are expanded before the switches, so a folder given with /d is
  // taken as it stands.
  ApplyDestinationMode();

  if (ApplySwitches(arguments, SfxSettings) == SwitchesResult::kShowUsage) {
    const std::string program = env->Utf16ToAnsi(path::NamePart(executable_path));
    ShowStartupMessage(UsageMessage(program), MessageIcon::kInformation);
    return EndWith(kExitSuccess);
  }

  // Before the archive check, so that its message names the product.
  SubstituteProductName(SfxSettings.ProductName());

  if (!env->FileExists(ArchivePath)) return FailWith(LangString(kArchiveErrorId));

  if (!CommandSwitches.password_file.empty() && !ReadPasswordFile(CommandSwitches.password_file,
                                                                   &CommandSwitches.password))
    return FailWith(kPasswordFileError + CommandSwitches.password_file);

  const int result = run_window ? run_window() : kExitSuccess;
  return EndWith(result);
}

}  // namespace tavro
