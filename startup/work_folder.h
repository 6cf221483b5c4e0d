// The per-run work folder under the user's temp folder, which holds the
// plug-in copy that the engine loads.
//
// A shared temp folder lets any user make folders there, so the work folder
// is never one that someone else made: it is created fresh and owner-only,
// under a name drawn from 64 random bits (another name while one is taken),
// and the plug-in copy is created inside it as a new file.
#ifndef TAVRO_STARTUP_WORK_FOLDER_H_
#define TAVRO_STARTUP_WORK_FOLDER_H_

#include <string>

namespace tavro {

// Sets WorkDir to TempPath + "_KVSFX" + 16 hexadecimal digits + delimiter,
// a folder this call created. False, with WorkDir empty, when none could
// be created.
bool CreateWorkFolder();

// WorkDir + the plug-in copy's name; empty while WorkDir is empty.
std::u16string PluginCopyPath();

// Deletes the plug-in copy and removes WorkDir (only when empty). Failures
// are ignored: the window's own clean-up may have come first.
void RemoveWorkFolder();

}  // namespace tavro

#endif  // TAVRO_STARTUP_WORK_FOLDER_H_
