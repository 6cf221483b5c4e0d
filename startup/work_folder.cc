#include "startup/work_folder.h"

#include <vector>

#include "platform/env.h"
#include "platform/path.h"
#include "plugin/file_name.h"
#include "startup/random.h"

namespace tavro {
namespace {

// With 64 random bits a taken name is a rare coincidence, never a state the
// temp folder can be brought into; a few draws are plenty. The loop ends at
// once on any failure other than a taken name.
constexpr int kMaxDraws = 16;

constexpr char kNoPlaceForPrograms[] = "no folder lets programs run (noexec mounts)";

// Where a work folder may go, in order; an empty entry is a place the user
// does not have.
std::vector<std::u16string> Places(const SfxRun& run) {
  Env* env = Env::Default();
  return {run.TempPath, env->RuntimeFolder(), env->CacheFolder()};
}

bool CreateIn(SfxRun& run, const std::u16string& place, std::string* cause) {
  const std::u16string base = path::WithTrailingDelimiter(place) + u"_KVSFX";
  for (int draw = 0; draw < kMaxDraws; ++draw) {
    const std::u16string folder = base + UnguessableName() + path::kDelimiter;
    switch (Env::Default()->CreatePrivateFolder(folder)) {
      case CreateFolderResult::kCreated:
        run.WorkDir = folder;
        return true;
      case CreateFolderResult::kAlreadyExists:
        continue;
      case CreateFolderResult::kFailed:
        break;
    }
    break;
  }
  *cause = Env::Default()->LastFileError().text;
  return false;
}

// The first place from `first` on that allows programs gets the folder; a
// failure to make it there is final, as it always was for the temp folder.
bool CreateFrom(SfxRun& run, size_t first, std::string* cause) {
  Env* env = Env::Default();
  run.WorkDir.clear();
  const std::vector<std::u16string> places = Places(run);
  for (size_t k = first; k < places.size(); ++k) {
    if (places[k].empty()) continue;
    // The cache folder is the user's own and may not exist yet.
    if (k + 1 == places.size() && !env->FolderExists(places[k])) env->CreatePrivateFolder(places[k]);
    if (!env->FolderAllowsPrograms(places[k])) continue;
    run.WorkPlace = k;
    return CreateIn(run, places[k], cause);
  }
  *cause = kNoPlaceForPrograms;
  return false;
}

}  // namespace

bool CreateWorkFolder(SfxRun& run, std::string* cause) {
  run.WorkPlace = 0;
  if (run.TempPath.empty()) {
    run.WorkDir.clear();
    *cause = "there is no temp folder";
    return false;
  }
  return CreateFrom(run, 0, cause);
}

std::u16string WorkFolderPlace(const SfxRun& run) {
  const std::vector<std::u16string> places = Places(run);
  return run.WorkPlace < places.size() ? places[run.WorkPlace] : run.TempPath;
}

bool WritePluginCopy(WritableFile& copy, const std::string& image, std::string* cause) {
  if (copy.Append(image.data(), image.size()) && copy.Sync() && copy.Finish()) return true;
  *cause = Env::Default()->LastFileError().text;
  return false;
}

bool MoveWorkFolderWhereProgramsRun(SfxRun& run, const std::string& image, std::string* cause) {
  Env* env = Env::Default();
  while (!run.WorkDir.empty() && !env->FileAllowsPrograms(PluginCopyPath(run))) {
    RemoveWorkFolder(run);
    if (!CreateFrom(run, run.WorkPlace + 1, cause)) return false;
    std::unique_ptr<WritableFile> copy = env->CreateNewFile(PluginCopyPath(run));
    if (!copy) {
      *cause = env->LastFileError().text;
      return false;
    }
    if (!WritePluginCopy(*copy, image, cause)) return false;
  }
  return true;
}

std::u16string PluginCopyPath(const SfxRun& run) {
  if (run.WorkDir.empty()) return {};
  return run.WorkDir + kPluginFileName;
}

void RemoveWorkFolder(const SfxRun& run) {
  if (run.WorkDir.empty()) return;
  Env::Default()->DeleteFile(PluginCopyPath(run));
  Env::Default()->RemoveFolder(run.WorkDir);
}

}  // namespace tavro
