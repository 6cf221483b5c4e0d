#include "tools/plugin/forwarding.h"

#include <dlfcn.h>
#include <pthread.h>
#include <stdio.h>

#include "tools/plugin/plugin_abi.h"

namespace {

using namespace tavro::plugin;

pthread_once_t load_once = PTHREAD_ONCE_INIT;
void* library = nullptr;
CreateObjectFunc create_object = nullptr;
GetHandlerPropertyFunc get_handler_property = nullptr;
char problem[kProblemSize] = "";

void Load() {
  void* handle = LoadForwardedLibrary(problem, sizeof problem);
  if (handle == nullptr) return;
  auto create = reinterpret_cast<CreateObjectFunc>(dlsym(handle, "CreateObject"));
  if (create == nullptr) {
    snprintf(problem, sizeof problem, "the 7-Zip plug-in exports no CreateObject");
    dlclose(handle);
    return;
  }
  library = handle;
  create_object = create;
  get_handler_property = reinterpret_cast<GetHandlerPropertyFunc>(dlsym(handle, "GetHandlerProperty"));
}

bool Loaded() {
  pthread_once(&load_once, Load);
  return library != nullptr;
}

__attribute__((destructor)) void Unload() {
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
    return kClassNotAvailable;
  }
  return create_object(clsid, iid, out);
}

extern "C" __attribute__((visibility("default"))) HRESULT GetHandlerProperty(PROPID prop_id, PROPVARIANT* value) {
  if (!Loaded() || get_handler_property == nullptr) return kFail;
  return get_handler_property(prop_id, value);
}

extern "C" __attribute__((visibility("default"))) const char* GetLoadProblem() { return problem; }
