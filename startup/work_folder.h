// The per-run work folder, which holds the plug-in copy that the engine loads.
//
// A shared temp folder lets any user make folders there, so the work folder
// is never one that someone else made: it is created fresh and owner-only,
// under a name drawn from 64 random bits (another name while one is taken),
// and the plug-in copy is created inside it as a new file.
//
// The copy is a library, so the folder must be one where programs may run.
// It lies under the temp folder unless that is on a mount that forbids
// programs; then under the user's runtime folder, then the user's cache
// folder, with the same care in each.
#ifndef TAVRO_STARTUP_WORK_FOLDER_H_
#define TAVRO_STARTUP_WORK_FOLDER_H_

#include <string>

#include "platform/env.h"
#include "startup/sfx_run.h"

namespace tavro {

// Sets run.WorkDir to PLACE + "_KVSFX" + 16 hexadecimal digits + delimiter, a
// folder this call created, PLACE the first of the places above that allows
// programs. False, with WorkDir empty and the reason in *cause, when none
// could be created.
bool CreateWorkFolder(SfxRun& run, std::string* cause);

// The place that holds WorkDir, or where the last attempt to make it was.
std::u16string WorkFolderPlace(const SfxRun& run);

// Writes all of `image` to a copy just created, puts it on the medium and
// closes it. False, with the system's reason in *cause, when any of that
// failed: a cut-short library must never be loaded.
bool WritePluginCopy(WritableFile& copy, const std::string& image, std::string* cause);

// After the copy has been written: when the system still refuses to map it
// as program code, moves the work folder on to the next place and writes
// `image` there, until a place takes it. False, with the reason in *cause,
// when no place is left or the folder or the copy there could not be made
// whole (WorkDir then names what is left, for the caller's clean-up).
bool MoveWorkFolderWhereProgramsRun(SfxRun& run, const std::string& image, std::string* cause);

// WorkDir + the plug-in copy's name; empty while WorkDir is empty.
std::u16string PluginCopyPath(const SfxRun& run);

// Deletes the plug-in copy and removes WorkDir (only when empty). Failures
// are ignored: the window's own clean-up may have come first.
void RemoveWorkFolder(const SfxRun& run);

}  // namespace tavro

#endif  // TAVRO_STARTUP_WORK_FOLDER_H_
