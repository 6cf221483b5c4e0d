/*
 * Defines the process-wide start-up values; LangString turns numbers counted from 1 into table
 * indexes, so language 1 with id 38 reads LangStrings[0][37].
 */
#include "startup/sfx_globals.h"

namespace tavro {

std::u16string TempPath;
std::u16string WorkDir;
std::u16string ArchivePath;
TSfxSettings SfxSettings;
TLangTable LangStrings;
uint8_t LangIndex = 1;
bool RightToLeft = false;
bool JapaneseWordOrder = false;
InterfaceSwitches CommandSwitches;

const std::string& LangString(int id) {
  static const std::string kEmpty;
  if (id < 1 || id > layout::kMaxStringIds || LangIndex < 1 || LangIndex > layout::kMaxLanguages)
    return kEmpty;
  return LangStrings[LangIndex - 1][id - 1];
}

}  // namespace tavro
