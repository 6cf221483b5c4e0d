#include "ui/archive_report.h"

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "plugin/interfaces.h"
#include "platform/env.h"
#include "platform/path.h"
#include "platform/printable.h"
#include "startup/plugin_check.h"
#include "startup/text_services.h"
#include "startup/work_folder.h"
#include "ui/password_prompt.h"
#include "ui/szsfx.h"

namespace tavro {

namespace {

constexpr uint32_t kAttributeReadOnly = 0x01, kAttributeHidden = 0x02, kAttributeSystem = 0x04,
                   kAttributeFolder = 0x10, kAttributeArchive = 0x20;

std::u16string Ascii(const std::string& text) { return std::u16string(text.begin(), text.end()); }


// A name as a diagnostic shows it: its control characters escaped.
const char* ResultText(uint8_t result) {
  switch (result) {
    case kUnSupportedMethod: return "unsupported method";
    case kDataError: return "data error";
    case kCRCError: return "CRC error";
    default: return "damaged";
  }
}

// Opens the archive with its password checked, runs `work` on the engine
// and lets the plug-in go again; the exit status.
int WithArchive(const SfxRun& run, const std::function<int(TSevenZip&)>& work) {
  Env* env = Env::Default();
  TSevenZip engine;
  engine.Filename = run.ArchivePath;
  engine.DLLDir = run.WorkDir;
  engine.PluginCheck = CheckForPluginCopy(run);
  engine.UseFolderNames = true;
  engine.OnBegin = [](TSevenZip*, uint8_t mode, const std::u16string& name, const std::u16string&, bool&) {
    if (mode == 11) Diagnose(u"a volume is missing: " + Printable(name));
  };
  TPasswordPrompt prompt(run);
  const PasswordCheck check = CheckPassword(engine, prompt);
  int status = kExitFailure;
  if (check == PasswordCheck::kCancelled) {
    status = kExitCancelled;
  } else if (const int id = PasswordMessageId(check); id != 0) {
    WritePasswordFault(engine.Filename);
    env->ShowMessageBox(RunTextToUtf16(run, run.SfxSettings.ProductName()), RunTextToUtf16(run, run.LangString(id)),
                        MessageIcon::kInformation, MessageButtons::kOk);
  } else {
    status = work(engine);
    if (!engine.PluginProblem.empty()) Diagnose(engine.PluginProblem);
  }
  engine.CloseArchive();
  engine.ReleasePlugin();
  env->DeleteFile(PluginCopyPath(run));
  return status;
}

void CannotOpen(const SfxRun& run) { Diagnose(u"the archive cannot be opened: " + Printable(run.ArchivePath)); }

std::string Counted(uint64_t count, const char* one, const char* many) {
  return std::to_string(count) + " " + (count == 1 ? one : many);
}

// What a sound check went through, for a script or a person to compare
// with the 7z command's own count.
std::u16string CheckSummary(const std::vector<TArchiveItem>& items) {
  uint64_t files = 0, folders = 0, bytes = 0;
  for (const TArchiveItem& item : items) {
    if (item.IsFolder) {
      ++folders;
    } else {
      ++files;
      bytes += item.Size;
    }
  }
  return Ascii(Counted(files, "file", "files") + ", " + Counted(folders, "folder", "folders") + ", " +
               Counted(bytes, "byte", "bytes") + ": all sound");
}

}  // namespace

std::u16string ItemLine(const TArchiveItem& item) {
  char when[32] = "                   ";
  LocalDateTime local;
  if (item.HasTime && Env::Default()->FileTimeToLocal(item.FileTime, &local))
    std::snprintf(when, sizeof when, "%04d-%02d-%02d %02d:%02d:%02d", local.year, local.month, local.day,
                  local.hour, local.minute, local.second);
  const uint32_t a = item.Attributes;
  const char attributes[] = {(item.IsFolder || (a & kAttributeFolder)) ? 'D' : '.',
                             (a & kAttributeReadOnly) ? 'R' : '.', (a & kAttributeHidden) ? 'H' : '.',
                             (a & kAttributeSystem) ? 'S' : '.', (a & kAttributeArchive) ? 'A' : '.', '\0'};
  char sizes[64];
  std::snprintf(sizes, sizeof sizes, " %12llu ", static_cast<unsigned long long>(item.Size));
  std::string line = std::string(when) + " " + attributes + sizes;
  char packed[32] = "            ";
  if (item.HasPackedSize) std::snprintf(packed, sizeof packed, "%12llu", static_cast<unsigned long long>(item.PackedSize));
  line += packed;
  return Ascii(line) + u"  " + item.Path;
}

int ListArchive(const SfxRun& run) {
  return WithArchive(run, [&run](TSevenZip& engine) {
    std::vector<TArchiveItem> items;
    if (!engine.OpenArchive() || !engine.ListItems(items)) {
      CannotOpen(run);
      return kExitFailure;
    }
    Env* env = Env::Default();
    // A script reads the names byte for byte; on a terminal a name must not
    // drive it.
    const bool terminal = env->OutputIsTerminal();
    for (const TArchiveItem& item : items) env->WriteOutputLine(terminal ? Printable(ItemLine(item)) : ItemLine(item));
    return kExitSuccess;
  });
}

int CheckArchive(const SfxRun& run) {
  return WithArchive(run, [&run](TSevenZip& engine) {
    int damaged = 0;
    // Listed on the open that the test then goes on with.
    std::vector<TArchiveItem> items;
    if (!engine.ListItems(items) && engine.OpenArchive()) engine.ListItems(items);
    engine.OnEnd = [&damaged](TSevenZip*, const std::u16string& name, uint8_t result) {
      if (result == kOK) return;
      ++damaged;
      Diagnose(Printable(name) + u": " + Ascii(ResultText(result)));
    };
    const int32_t result = engine.TestArchive();
    engine.OnEnd = nullptr;
    if (result == 1 && engine.LastResult == 1 && damaged == 0) {
      CannotOpen(run);
      return kExitFailure;
    }
    if (result != 0 && damaged == 0) {
      char code[16];
      std::snprintf(code, sizeof code, "0x%08X", static_cast<unsigned>(result));
      Diagnose(std::string("the archive cannot be read to its end (result ") + code + ")");
    }
    if (result != 0 || engine.ErrorCount != 0) return kExitFailure;
    Env::Default()->WriteOutputLine(CheckSummary(items));
    return kExitSuccess;
  });
}

}  // namespace tavro
