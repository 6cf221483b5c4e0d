#include "startup/work_folder.h"

#include <vector>

#include "platform/env.h"
#include "platform/path.h"
#include "plugin/file_name.h"
#include "startup/random.h"
#include "startup/sfx_globals.h"

namespace tavro {
namespace {

// Enough draws to find a free one of the 999 numbers even when most are
// taken; the loop ends at once on any failure other than a taken name.
constexpr int kMaxDraws = 10000;

// Index, in Places(), of the place that holds WorkDir.
size_t CurrentPlace = 0;

std::u16string Decimal(uint32_t number) {
  std::u16string text;
  for (char c : std::to_string(number)) text += char16_t(c);
  return text;
}

// Where a work folder may go, in order; an empty entry is a place the user
// does not have.
std::vector<std::u16string> Places() {
  Env* env = Env::Default();
  return {TempPath, env->RuntimeFolder(), env->CacheFolder()};
}

bool CreateIn(const std::u16string& place) {
  const std::u16string base = path::WithTrailingDelimiter(place) + u"_KVSFX";
  for (int draw = 0; draw < kMaxDraws; ++draw) {
    const std::u16string folder = base + Decimal(1 + RandomBelow(999)) + path::kDelimiter;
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

// The first place from `first` on that allows programs gets the folder; a
// failure to make it there is final, as it always was for the temp folder.
void CreateFrom(size_t first) {
  Env* env = Env::Default();
  WorkDir.clear();
  const std::vector<std::u16string> places = Places();
  for (size_t k = first; k < places.size(); ++k) {
    if (places[k].empty()) continue;
    // The cache folder is the user's own and may not exist yet.
    if (k + 1 == places.size() && !env->FolderExists(places[k])) env->CreatePrivateFolder(places[k]);
    if (!env->FolderAllowsPrograms(places[k])) continue;
    CurrentPlace = k;
    CreateIn(places[k]);
    return;
  }
}

}  // namespace

void CreateWorkFolder() {
  if (TempPath.empty()) {
    WorkDir.clear();
    return;
  }
  CreateFrom(0);
}

void MoveWorkFolderWhereProgramsRun(const std::string& image) {
  Env* env = Env::Default();
  while (!WorkDir.empty() && !env->FileAllowsPrograms(PluginCopyPath())) {
    RemoveWorkFolder();
    CreateFrom(CurrentPlace + 1);
    if (WorkDir.empty()) return;
    std::unique_ptr<NewFile> copy = env->CreateNewFile(PluginCopyPath());
    if (copy) copy->Write(image.data(), image.size());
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
