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
//
// A run holds its work folder open and locked (Env::LockFolder) from just
// after making it until the process ends, however it ends. A folder that a
// killed run left is so told from a live run's: before a run makes its own,
// it removes from each place the folders of its user that have the work
// folder's name form, are not locked, and hold nothing but what a run puts
// there (RemoveStaleWorkFolders). A fatal signal removes the folder at once
// (GuardWorkFolder).
#ifndef TAVRO_STARTUP_WORK_FOLDER_H_
#define TAVRO_STARTUP_WORK_FOLDER_H_

#include <string>

#include "platform/env.h"
#include "startup/sfx_run.h"

namespace tavro {

// Sets run.WorkDir to PLACE + "_KVSFX" + 16 hexadecimal digits + delimiter, a
// folder this call created and locked, PLACE the first of the places above
// that allows programs; stale folders are removed first. False, with WorkDir
// empty and the reason in *cause, when none could be created.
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

// Has a fatal signal remove WorkDir with what a run puts in it
// (platform/fatal_signals.h). Called again whenever WorkDir changes.
void GuardWorkFolder(const SfxRun& run);

// Deletes the plug-in copy and removes WorkDir (only when empty), and lets
// its lock go. Failures are ignored: the window's own clean-up may have
// come first.
void RemoveWorkFolder(SfxRun& run);

// Removes from `place` every folder that a killed run of this user left
// there: named "_KVSFX" + 16 lower-case hexadecimal digits, a folder (never
// a link) of the running user's that nobody else may enter, not locked, and
// holding files under the names a run uses and nothing else. An empty one
// is left alone: a live run makes its folder before it can lock it.
void RemoveStaleWorkFolders(const std::u16string& place);

}  // namespace tavro

#endif  // TAVRO_STARTUP_WORK_FOLDER_H_
