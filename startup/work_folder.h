// The per-run work folder, which holds the plug-in copy that the engine loads.
//
// A shared temp folder lets any user make folders there, so the work folder
// is never one that someone else made: it is created fresh and owner-only,
// with a new number drawn while a name is taken, and the plug-in copy is
// created inside it as a new file. When no folder can be made, WorkDir stays
// empty, and no copy is written (the engine then fails to load the plug-in
// and the run reports it).
//
// The copy is a library, so the folder must be one where programs may run.
// It lies under the temp folder unless that is on a mount that forbids
// programs; then under the user's runtime folder, then the user's cache
// folder, with the same care in each.
#ifndef TAVRO_STARTUP_WORK_FOLDER_H_
#define TAVRO_STARTUP_WORK_FOLDER_H_

#include <string>

namespace tavro {

// Sets WorkDir to PLACE + "_KVSFX" + a number from 1 to 999 + delimiter, a
// folder this call created, PLACE the first of the places above that allows
// programs; to empty when none could be created.
void CreateWorkFolder();

// After the copy has been written: when the system still refuses to map it
// as program code, moves the work folder on to the next place and writes
// `image` there, until a place takes it or none is left (WorkDir empty).
void MoveWorkFolderWhereProgramsRun(const std::string& image);

// WorkDir + the plug-in copy's name; empty while WorkDir is empty.
std::u16string PluginCopyPath();

// Deletes the plug-in copy and removes WorkDir (only when empty). Failures
// are ignored: the window's own clean-up may have come first.
void RemoveWorkFolder();

}  // namespace tavro

#endif  // TAVRO_STARTUP_WORK_FOLDER_H_
