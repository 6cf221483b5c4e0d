// The library carried in every package as its plug-in image. It is kept far
// below the image size so that padding and the marker fit behind it; the
// archive formats themselves come from the system's 7-Zip plug-in, which the
// two exports below load on first use and forward to.
//
// Built without the C++ runtime: no exceptions, no RTTI, no static objects
// with constructors, only libc (dlopen and pthread_once live there).

#include <dlfcn.h>
#include <pthread.h>
#include <stdint.h>

#include "tools/plugin/system_plugin_paths.h"

namespace {

// The few plug-in types the two entry points pass through. Only their size
// and calling convention matter here; the values are never looked at.
using HRESULT = int32_t;
using PROPID = uint32_t;
struct GUID {
  uint32_t data1;
  uint16_t data2;
  uint16_t data3;
  uint8_t data4[8];
};
struct PROPVARIANT;

constexpr HRESULT kFail = HRESULT(0x80004005);               // E_FAIL
constexpr HRESULT kClassNotAvailable = HRESULT(0x80040111);  // CLASS_E_CLASSNOTAVAILABLE

using CreateObjectFunc = HRESULT (*)(const GUID*, const GUID*, void**);
using GetHandlerPropertyFunc = HRESULT (*)(PROPID, PROPVARIANT*);

pthread_once_t load_once = PTHREAD_ONCE_INIT;
void* system_plugin = nullptr;
CreateObjectFunc create_object = nullptr;
GetHandlerPropertyFunc get_handler_property = nullptr;

void LoadSystemPlugin() {
  for (const char* path : tavro::plugin::kSystemPluginPaths) {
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
