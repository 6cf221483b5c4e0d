// The plug-in image of a package made for machines that have 7-Zip: a small
// library that forwards to the system's 7-Zip plug-in, loaded on first use.
// (Packages that carry their own plug-in use carried_image.cc instead.)
//
// Built without the C++ runtime: no exceptions, no RTTI, no static objects
// with constructors, only libc (dlopen and pthread_once live there).

#include <dlfcn.h>
#include <pthread.h>
#include <stdio.h>

#include "tools/plugin/plugin_abi.h"
#include "tools/plugin/system_plugin_paths.h"

namespace {

using namespace tavro::plugin;

pthread_once_t load_once = PTHREAD_ONCE_INIT;
void* system_plugin = nullptr;
CreateObjectFunc create_object = nullptr;
GetHandlerPropertyFunc get_handler_property = nullptr;
char problem[kProblemSize] = "";

void LoadSystemPlugin() {
  for (const char* path : kSystemPluginPaths) {
    void* handle = dlopen(path, RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) continue;
    auto create = reinterpret_cast<CreateObjectFunc>(dlsym(handle, "CreateObject"));
    if (create == nullptr) {
      dlclose(handle);
      continue;
    }
    system_plugin = handle;
    create_object = create;
    get_handler_property =
        reinterpret_cast<GetHandlerPropertyFunc>(dlsym(handle, "GetHandlerProperty"));
    return;
  }
  snprintf(problem, sizeof problem,
           "this package uses the system's 7-Zip plug-in, and none is installed "
           "(%s or %s; Debian package p7zip-full)",
           kSystemPluginPaths[0], kSystemPluginPaths[1]);
}

bool SystemPluginLoaded() {
  pthread_once(&load_once, LoadSystemPlugin);
  return system_plugin != nullptr;
}

// Unloading the image unloads the plug-in behind it, so a caller that
// releases the image is left with nothing mapped.
__attribute__((destructor)) void UnloadSystemPlugin() {
  if (system_plugin != nullptr) dlclose(system_plugin);
  system_plugin = nullptr;
  create_object = nullptr;
  get_handler_property = nullptr;
}

}  // namespace

extern "C" __attribute__((visibility("default"))) HRESULT CreateObject(const GUID* clsid,
                                                                       const GUID* iid,
                                                                       void** out) {
  if (!SystemPluginLoaded()) {
    if (out != nullptr) *out = nullptr;
    return kClassNotAvailable;
  }
  return create_object(clsid, iid, out);
}

extern "C" __attribute__((visibility("default"))) HRESULT GetHandlerProperty(PROPID prop_id,
                                                                             PROPVARIANT* value) {
  if (!SystemPluginLoaded() || get_handler_property == nullptr) return kFail;
  return get_handler_property(prop_id, value);
}

extern "C" __attribute__((visibility("default"))) const char* GetLoadProblem() { return problem; }
