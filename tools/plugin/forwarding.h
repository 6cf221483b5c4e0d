// What the two plug-in images share: the plug-in's exports, which load the
// library behind the image once, on first use, and forward to it; unloading
// the image unloads that library, so a caller that releases the image is
// left with nothing of it mapped. Each image says how its library is found.
// Free of the C++ runtime, as the images are.
#ifndef TAVRO_TOOLS_PLUGIN_FORWARDING_H_
#define TAVRO_TOOLS_PLUGIN_FORWARDING_H_

#include <stddef.h>

namespace tavro::plugin {

// Defined by each image: the dlopen handle of a library that exports
// CreateObject, or null with one line in `problem` naming why there is none.
void* LoadForwardedLibrary(char* problem, size_t problem_size);

}  // namespace tavro::plugin

#endif  // TAVRO_TOOLS_PLUGIN_FORWARDING_H_
