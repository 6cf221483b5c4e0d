// The carried 7-Zip plug-in library as the Windows plug-in image finds and
// loads it: in the running program, just before the image's own copy there
// (see package_layout.h), as a cabinet; unpacked in memory by the system's
// own cabinet.dll, loaded at run time from the system folder; checked
// against the length and SHA-256 that the packer recorded; written beside
// the image, in the stub's private work folder, and loaded from there; the
// copy is deleted once the library is unloaded and a handle is closed.
//
// Free of the C++ runtime, as the image is.
#ifndef TAVRO_TOOLS_PLUGIN_WIN32_CARRIED_LIBRARY_H_
#define TAVRO_TOOLS_PLUGIN_WIN32_CARRIED_LIBRARY_H_

#include <windows.h>

#include <stddef.h>

namespace tavro::plugin {

// The loaded carried library; null with one line in `problem` naming the
// cause when it cannot be had. The copy goes into the folder of `image`
// (the image's own file); its full name is left in `written` (room for
// `written_size` characters), empty when nothing was written or the copy
// is gone again. `remover` gets a handle to close after unloading the
// library: the copy is deleted then (INVALID_HANDLE_VALUE when there is
// none to close).
HMODULE LoadCarriedLibrary(HMODULE image, wchar_t* written, size_t written_size, HANDLE* remover, char* problem,
                           size_t problem_size);

}  // namespace tavro::plugin

#endif  // TAVRO_TOOLS_PLUGIN_WIN32_CARRIED_LIBRARY_H_
