/*
 * Looks up a text in the run's own table; the static empty string keeps the returned reference
 * valid for numbers out of range.
 */
#include "startup/sfx_run.h"

namespace tavro {

const std::string& SfxRun::LangString(int id) const {
  static const std::string kEmpty;
  if (id < 1 || id > layout::kMaxStringIds || LangIndex < 1 || LangIndex > layout::kMaxLanguages)
    return kEmpty;
  return LangStrings[LangIndex - 1][id - 1];
}

}  // namespace tavro
