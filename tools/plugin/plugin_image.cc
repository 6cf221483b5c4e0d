// The plug-in image of a package made for machines that have 7-Zip: it
// forwards to the system's 7-Zip plug-in (see forwarding.h). Packages that
// carry their own plug-in use carried_image.cc instead.

#include <dlfcn.h>
#include <stdio.h>

#include "tools/plugin/forwarding.h"
#include "tools/plugin/system_plugin_paths.h"

namespace tavro::plugin {

void* LoadForwardedLibrary(char* problem, size_t problem_size) {
  for (const char* path : kSystemPluginPaths) {
    void* handle = dlopen(path, RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) continue;
    if (dlsym(handle, "CreateObject") != nullptr) return handle;
    dlclose(handle);
  }
  snprintf(problem, problem_size,
           "this package uses the system's 7-Zip plug-in, and none is installed "
           "(%s or %s; Debian package p7zip-full)",
           kSystemPluginPaths[0], kSystemPluginPaths[1]);
  return nullptr;
}

}  // namespace tavro::plugin
