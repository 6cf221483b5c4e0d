#include "startup/work_folder.h"

#include "engine/plugin_file_name.h"
#include "platform/env.h"
#include "platform/path.h"
#include "startup/random.h"
#include "startup/sfx_globals.h"

namespace tavro {
namespace {

// With 64 random bits a taken name is a rare coincidence, never a state the
// temp folder can be brought into; a few draws are plenty. The loop ends at
// once on any failure other than a taken name.
constexpr int kMaxDraws = 16;

}  // namespace

bool CreateWorkFolder() {
  WorkDir.clear();
  if (TempPath.empty()) return false;
  const std::u16string base = path::WithTrailingDelimiter(TempPath) + u"_KVSFX";
  for (int draw = 0; draw < kMaxDraws; ++draw) {
    const std::u16string folder = base + UnguessableName() + path::kDelimiter;
    switch (Env::Default()->CreatePrivateFolder(folder)) {
      case CreateFolderResult::kCreated:
        WorkDir = folder;
        return true;
      case CreateFolderResult::kAlreadyExists:
        continue;
      case CreateFolderResult::kFailed:
        return false;
    }
  }
  return false;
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
