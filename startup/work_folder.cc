#include "startup/work_folder.h"

#include "engine/plugin_file_name.h"
#include "platform/env.h"
#include "platform/path.h"
#include "startup/random.h"
#include "startup/sfx_globals.h"

namespace tavro {
namespace {

// Enough draws to find a free one of the 999 numbers even when most are
// taken; the loop ends at once on any failure other than a taken name.
constexpr int kMaxDraws = 10000;

std::u16string Decimal(uint32_t number) {
  std::u16string text;
  for (char c : std::to_string(number)) text += char16_t(c);
  return text;
}

}  // namespace

void CreateWorkFolder() {
  WorkDir.clear();
  if (TempPath.empty()) return;
  const std::u16string base = path::WithTrailingDelimiter(TempPath) + u"_KVSFX";
  for (int draw = 0; draw < kMaxDraws; ++draw) {
    const std::u16string folder = base + Decimal(1 + RandomBelow(999)) + path::kDelimiter;
    switch (Env::Default()->CreatePrivateFolder(folder)) {
      case CreateFolderResult::kCreated:
        WorkDir = folder;
        return;
      case CreateFolderResult::kAlreadyExists:
        continue;
      case CreateFolderResult::kFailed:
        return;
    }
  }
}

std::u16string PluginCopyPath() {
  if (WorkDir.empty()) return {};
  return WorkDir + kPluginFileName;
}

void RemoveWorkFolder() {
  if (WorkDir.empty()) return;
  Env::Default()->DeleteFile(PluginCopyPath());
  Env::Default()->RemoveFolder(WorkDir);
}

}  // namespace tavro
