// The plug-in image of a package that carries its own 7-Zip plug-in: on the
// first use it finds, unpacks, checks and maps the carried library (see
// carried_library.h) and forwards to it from then on. Unloading the image
// unloads the library, and nothing of it stays behind.
//
// Built without the C++ runtime, as the other image is.

#include <dlfcn.h>
#include <pthread.h>
#include <stdio.h>

#include "tools/plugin/carried_library.h"
#include "tools/plugin/plugin_abi.h"

namespace {

using namespace tavro::plugin;

pthread_once_t load_once = PTHREAD_ONCE_INIT;
void* library = nullptr;
CreateObjectFunc create_object = nullptr;
GetHandlerPropertyFunc get_handler_property = nullptr;
char problem[kProblemSize] = "";

void LoadCarried() {
  // The image's own file: the fallback copy goes beside it.
  Dl_info self;
  const char* beside = dladdr(reinterpret_cast<void*>(&LoadCarried), &self) != 0 && self.dli_fname != nullptr
                           ? self.dli_fname
                           : "";
  void* handle = LoadCarriedLibrary(beside, problem, sizeof problem);
  if (handle == nullptr) return;
  auto create = reinterpret_cast<CreateObjectFunc>(dlsym(handle, "CreateObject"));
  if (create == nullptr) {
    snprintf(problem, sizeof problem, "the carried 7-Zip plug-in exports no CreateObject");
    dlclose(handle);
    return;
  }
  library = handle;
  create_object = create;
  get_handler_property = reinterpret_cast<GetHandlerPropertyFunc>(dlsym(handle, "GetHandlerProperty"));
}

bool Loaded() {
  pthread_once(&load_once, LoadCarried);
  return library != nullptr;
}

__attribute__((destructor)) void UnloadLibrary() {
  if (library != nullptr) dlclose(library);
  library = nullptr;
  create_object = nullptr;
  get_handler_property = nullptr;
}

}  // namespace

extern "C" __attribute__((visibility("default"))) HRESULT CreateObject(const GUID* clsid, const GUID* iid,
                                                                       void** out) {
  if (!Loaded()) {
    if (out != nullptr) *out = nullptr;
    return kFail;
  }
  return create_object(clsid, iid, out);
}

extern "C" __attribute__((visibility("default"))) HRESULT GetHandlerProperty(PROPID prop_id, PROPVARIANT* value) {
  if (!Loaded() || get_handler_property == nullptr) return kFail;
  return get_handler_property(prop_id, value);
}

extern "C" __attribute__((visibility("default"))) const char* GetLoadProblem() { return problem; }
