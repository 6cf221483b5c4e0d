// What one run of the stub knows: start-up fills it before the window
// exists, and the window and its run only read it. The composition root
// makes one per process; a test makes a fresh one per case.
#ifndef TAVRO_STARTUP_SFX_RUN_H_
#define TAVRO_STARTUP_SFX_RUN_H_

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "package/package_layout.h"
#include "platform/env.h"
#include "startup/command_line.h"

namespace tavro {

using TLangRow = std::array<std::string, layout::kMaxStringIds>;  // ids 1..100 at [0..99]
using TLangTable = std::array<TLangRow, layout::kMaxLanguages>;   // languages 1..32 at [0..31]

struct SfxRun {
  std::u16string TempPath;     // the user's temp folder, with trailing delimiter
  std::u16string WorkDir;      // the per-run work folder, with trailing delimiter;
                               // empty when none could be made (then there is no
                               // plug-in copy: delete nothing under an empty WorkDir)
  std::u16string ArchivePath;  // full path of the archive (or its first volume)
  TSfxSettings SfxSettings;
  TLangTable LangStrings;
  uint8_t LangIndex = 1;       // 1..32, 1 = English
  bool RightToLeft = false;    // Arabic, Hebrew
  bool JapaneseWordOrder = false;  // product name before the verb
  // The settings texts are UTF-8, not in the system code page, as the
  // record's extension block says; then so are the texts of LangIndex's row
  // once the product name is put in (SubstituteProductName), and every text
  // joined with them (a folder of a macro, a /d folder).
  bool Utf8Texts = false;
  // What the command line asks of the run beyond the settings; a password
  // given by a file is read into `password` by start-up.
  InterfaceSwitches CommandSwitches;

  // Which of the work folder's places (work_folder.cc) holds WorkDir, or
  // saw the last attempt to make it.
  size_t WorkPlace = 0;
  // WorkDir, held open with its lock for as long as it exists: the mark of
  // a live run that keeps every other run from taking it for a stale one.
  FolderHandle WorkDirLock = kNoFolderHandle;
  // The folders "%temp-unique%" made, for the clean-up of those left empty.
  std::vector<std::u16string> UniqueFolders;

  // Text of string `id` (1..100) for LangIndex; empty outside the table.
  const std::string& LangString(int id) const;
};

}  // namespace tavro

#endif  // TAVRO_STARTUP_SFX_RUN_H_
