// Well-known folders named by macro in the proposed destination folder
// ("%temp%", "%PROG%", "%DOCS%" ...), so that one package suits every machine.
#ifndef TAVRO_STARTUP_PATH_MACROS_H_
#define TAVRO_STARTUP_PATH_MACROS_H_

#include <string>

#include "startup/sfx_run.h"

namespace tavro {

// Replaces the macros of an 8-bit folder text (in the encoding of the run's
// own texts, and so are the folders put in), pass after pass while a pass
// replaced anything; each pass replaces the first occurrence of each macro,
// in a fixed order. Names match exactly, case included. A value that brings
// its macro back would repeat the passes without end, so they stop after
// 1,000 passes or once the text has grown past 1 MiB.
//
// "%temp%" is the run's TempPath. "%temp-unique%" names a new folder under
// it that the call creates itself, owner-only: "~SFX" and 16 random
// hexadecimal digits; the run keeps it among its UniqueFolders.
std::string ExpandPathMacros(SfxRun& run, const std::string& text);

// Removes the folders "%temp-unique%" made that are still empty (the
// destination was changed, or nothing was extracted into it).
void RemoveUnusedUniqueFolders(SfxRun& run);

}  // namespace tavro

#endif  // TAVRO_STARTUP_PATH_MACROS_H_
