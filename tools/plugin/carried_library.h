// The carried 7-Zip plug-in library, as the plug-in image of a package that
// carries one finds and maps it: in the running executable, just before the
// image's own copy there (see package_layout.h), xz-compressed; unpacked
// with liblzma, loaded at run time so that nothing links it; checked against
// the length and SHA-256 that the packer recorded; and mapped from memory,
// or, where the system refuses that, from a file beside the image that is
// deleted as soon as it is mapped.
//
// Free of the C++ runtime, as the image is.
#ifndef TAVRO_TOOLS_PLUGIN_CARRIED_LIBRARY_H_
#define TAVRO_TOOLS_PLUGIN_CARRIED_LIBRARY_H_

#include <stddef.h>

namespace tavro::plugin {

// The dlopen handle of the carried library; null with one line in `problem`
// naming the cause when it cannot be had. `beside` is a file name whose
// folder takes the fallback copy (the image's own path).
void* LoadCarriedLibrary(const char* beside, char* problem, size_t problem_size);

}  // namespace tavro::plugin

#endif  // TAVRO_TOOLS_PLUGIN_CARRIED_LIBRARY_H_
