#include "startup/work_folder.h"

#include <algorithm>
#include <vector>

#include "package/package_layout.h"
#include "platform/env.h"
#include "platform/fatal_signals.h"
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

constexpr char16_t kWorkFolderPrefix[] = u"_KVSFX";
constexpr size_t kWorkFolderDigits = 16;

// What a run puts in its work folder: the plug-in copy, and the copy of the
// carried library that a carried image may write beside it.
std::vector<std::u16string> WorkFolderFileNames() {
  const auto wide = [](const char* name) { return std::u16string(name, name + std::char_traits<char>::length(name)); };
  return {kPluginFileName, wide(layout::kCarriedCopyName), wide(layout::kCarriedWindowsCopyName)};
}

bool IsWorkFolderName(const std::u16string& name) {
  const size_t prefix = std::char_traits<char16_t>::length(kWorkFolderPrefix);
  if (name.size() != prefix + kWorkFolderDigits || name.compare(0, prefix, kWorkFolderPrefix) != 0) return false;
  return std::all_of(name.begin() + prefix, name.end(),
                     [](char16_t c) { return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f'); });
}

// Holds the folder just made, locked: from here on no other run takes it
// for a stale one. A folder that cannot be locked is used all the same; no
// other run can lock it either, and so none removes it.
void LockWorkFolder(SfxRun& run) {
  Env* env = Env::Default();
  FolderHandle folder = kNoFolderHandle;
  if (!env->OpenFolderHandle(run.WorkDir, &folder)) return;
  env->LockFolder(folder, /*wait=*/true);
  run.WorkDirLock = folder;
}

void UnlockWorkFolder(SfxRun& run) {
  Env::Default()->CloseFolderHandle(run.WorkDirLock);
  run.WorkDirLock = kNoFolderHandle;
}

// The folder `name` in `place`, opened as `folder`, when a killed run left
// it: the user's own, unlocked now, and holding only a run's files.
bool IsStale(const std::u16string& place, const std::u16string& name, FolderHandle folder,
             std::vector<std::u16string>* files) {
  Env* env = Env::Default();
  if (!env->FolderIsUsersOwn(folder) || !env->LockFolder(folder, /*wait=*/false)) return false;
  if (!env->FolderNames(path::WithTrailingDelimiter(place) + name, files) || files->empty()) return false;
  const std::vector<std::u16string> ours = WorkFolderFileNames();
  return std::all_of(files->begin(), files->end(), [&](const std::u16string& file) {
    return std::find(ours.begin(), ours.end(), file) != ours.end() && env->EntryIn(folder, file) == EntryKind::kFile;
  });
}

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
        LockWorkFolder(run);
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
    RemoveStaleWorkFolders(places[k]);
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

void GuardWorkFolder(const SfxRun& run) { fatal_signals::Install(run.WorkDir, WorkFolderFileNames()); }

void RemoveWorkFolder(SfxRun& run) {
  if (run.WorkDir.empty()) return;
  Env::Default()->DeleteFile(PluginCopyPath(run));
  Env::Default()->RemoveFolder(run.WorkDir);
  UnlockWorkFolder(run);
}

void RemoveStaleWorkFolders(const std::u16string& place) {
  Env* env = Env::Default();
  std::vector<std::u16string> names;
  if (!env->FolderNames(place, &names)) return;
  FolderHandle parent = kNoFolderHandle;
  for (const std::u16string& name : names) {
    if (!IsWorkFolderName(name)) continue;
    if (parent == kNoFolderHandle && !env->OpenFolderHandle(place, &parent)) return;
    FolderHandle folder = kNoFolderHandle;
    // Opened without following a link at the name.
    if (!env->OpenFolderIn(parent, name, /*create=*/false, &folder, nullptr)) continue;
    std::vector<std::u16string> files;
    if (IsStale(place, name, folder, &files)) {
      for (const std::u16string& file : files) env->DeleteIn(folder, file);
      env->RemoveFolder(path::WithTrailingDelimiter(place) + name + path::kDelimiter);
    }
    env->CloseFolderHandle(folder);
  }
  env->CloseFolderHandle(parent);
}

}  // namespace tavro
