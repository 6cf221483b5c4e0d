// The check that the engine runs on the plug-in copy just before it loads
// it, on the very file it then loads: the copy must be, byte for byte, the
// plug-in image whose SHA-256 the package's settings record holds (see
// package/settings_extension.h). A damaged image would otherwise be mapped
// and run, and end the process with whatever signal its bytes cause. A
// package whose record holds no digest is loaded unchecked, as such
// packages always were.
#ifndef TAVRO_STARTUP_PLUGIN_CHECK_H_
#define TAVRO_STARTUP_PLUGIN_CHECK_H_

#include <functional>
#include <string>

#include "platform/file.h"
#include "startup/sfx_run.h"

namespace tavro {

// True when `copy` (read from its start) may be loaded; else false with one
// line in *problem.
using PluginCopyCheck = std::function<bool(RandomAccessFile& copy, std::string* problem)>;

// The check for the run's package; empty when the package records nothing
// to check.
PluginCopyCheck CheckForPluginCopy(const SfxRun& run);

}  // namespace tavro

#endif  // TAVRO_STARTUP_PLUGIN_CHECK_H_
