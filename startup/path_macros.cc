#include "startup/path_macros.h"

#include <string_view>
#include <vector>

#include "platform/env.h"
#include "platform/path.h"
#include "startup/random.h"
#include "startup/text_services.h"

namespace tavro {
namespace {

constexpr int kMaxPasses = 1000;
constexpr size_t kMaxTextLength = 1 << 20;

constexpr std::string_view kMacros[] = {
    "%temp%", "%temp-unique%", "%win%",  "%winsys%", "%PROG%",
    "%prog%", "%DOCS%",        "%DESKTOP%", "%FONTS%",
};

// A taken name is a coincidence with 64 random bits, never a state another
// user can bring about; a few draws are plenty.
constexpr int kMaxUniqueDraws = 16;

// The temp folder is shared: a name there that another user could guess
// might already hold their folder, with links inside. So the name comes from
// 64 random bits, and the folder is made here, owner-only and new; a name
// that is taken is never used. It is made inside the temp folder as the
// walk from the root reaches it, whatever TMPDIR names: a link on the way
// that another user can change leads nowhere. When nothing can be made, the
// name is returned as it is and the run's own walk to it fails.
std::string TempUnique(SfxRun& run) {
  Env* env = Env::Default();
  DestinationFolder temp;
  const bool reached = env->OpenDestinationFolder(run.TempPath, false, &temp);
  std::u16string folder;
  for (int draw = 0; draw < kMaxUniqueDraws; ++draw) {
    const std::u16string name = u"~SFX" + UnguessableName();
    folder = run.TempPath + path::kDelimiter + name;
    if (!reached) break;
    const CreateFolderResult made = env->CreatePrivateFolderIn(temp.folder, name);
    if (made == CreateFolderResult::kAlreadyExists) continue;
    if (made == CreateFolderResult::kCreated) run.UniqueFolders.push_back(folder);
    break;
  }
  if (reached) env->CloseFolderHandle(temp.folder);
  return Utf16ToRunText(run, folder);
}

// In the encoding of the folder text it goes into.
std::string MacroValue(SfxRun& run, std::string_view macro) {
  if (macro == "%temp%") return Utf16ToRunText(run, run.TempPath);
  if (macro == "%temp-unique%") return TempUnique(run);
  return AnsiToRunText(run, Env::Default()->KnownFolder(std::string(macro)));
}

}  // namespace

void RemoveUnusedUniqueFolders(SfxRun& run) {
  for (const std::u16string& folder : run.UniqueFolders) Env::Default()->RemoveFolder(folder);
  run.UniqueFolders.clear();
}

std::string ExpandPathMacros(SfxRun& run, const std::string& text) {
  std::string result = text;
  bool replaced = true;
  for (int pass = 0; replaced && pass < kMaxPasses; ++pass) {
    replaced = false;
    for (std::string_view macro : kMacros) {
      size_t at = result.find(macro);
      if (at == std::string::npos) continue;
      const std::string value = MacroValue(run, macro);
      if (result.size() - macro.size() + value.size() > kMaxTextLength) return result;
      result.replace(at, macro.size(), value);
      replaced = true;
    }
  }
  return result;
}

}  // namespace tavro
