// Process-wide values that start-up fills before the window exists and the
// window and the engine read afterwards. They live until the process ends.
#ifndef TAVRO_STARTUP_SFX_GLOBALS_H_
#define TAVRO_STARTUP_SFX_GLOBALS_H_

#include <array>
#include <cstdint>
#include <string>

#include "package/package_layout.h"
#include "startup/command_line.h"

namespace tavro {

using TLangRow = std::array<std::string, layout::kMaxStringIds>;  // ids 1..100 at [0..99]
using TLangTable = std::array<TLangRow, layout::kMaxLanguages>;   // languages 1..32 at [0..31]

extern std::u16string TempPath;     // the user's temp folder, with trailing delimiter
extern std::u16string WorkDir;      // the per-run work folder, with trailing delimiter;
                                    // empty when none could be made (then there is no
                                    // plug-in copy: delete nothing under an empty WorkDir)
extern std::u16string ArchivePath;  // full path of the archive (or its first volume)
extern TSfxSettings SfxSettings;
extern TLangTable LangStrings;
extern uint8_t LangIndex;           // 1..32, 1 = English
extern bool RightToLeft;            // Arabic, Hebrew
extern bool JapaneseWordOrder;      // product name before the verb
// What the command line asks of the run beyond the settings; a password
// given by a file is read into `password` by start-up.
extern InterfaceSwitches CommandSwitches;

// Text of string `id` (1..100) for LangIndex; empty outside the table.
const std::string& LangString(int id);

}  // namespace tavro

#endif  // TAVRO_STARTUP_SFX_GLOBALS_H_
