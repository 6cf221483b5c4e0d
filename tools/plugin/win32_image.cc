// The Windows plug-in image of a package that carries its own 7-Zip plug-in:
// the plug-in's exports, which load the carried library once, on first use
// (see win32_carried_library.h), and forward to it. Unloading the image
// unloads that library, so a caller that releases the image can delete the
// copy with the rest of its work folder. The image deletes it itself where
// the system has let the library go by then (Wine unmaps a library freed
// during another one's unloading only once that is over).
// Free of the C++ runtime: the image holds only its own code and msvcrt's.

#include <windows.h>

#include "tools/plugin/plugin_abi.h"
#include "tools/plugin/win32_carried_library.h"

namespace {

namespace abi = tavro::plugin;

// 7-Zip's own entry points use the system's calling convention; the
// property value is only passed through.
using CreateObjectEntry = HRESULT(WINAPI*)(const GUID*, const GUID*, void**);
using GetHandlerPropertyEntry = HRESULT(WINAPI*)(ULONG, void*);

HMODULE image = nullptr;
INIT_ONCE load_once = INIT_ONCE_STATIC_INIT;
HMODULE library = nullptr;
CreateObjectEntry create_object = nullptr;
GetHandlerPropertyEntry get_handler_property = nullptr;
wchar_t written[MAX_PATH * 4] = L"";
char problem[abi::kProblemSize] = "";

BOOL CALLBACK Load(INIT_ONCE*, void*, void**) {
  HMODULE handle = abi::LoadCarriedLibrary(image, written, sizeof written / sizeof written[0], problem, sizeof problem);
  if (handle == nullptr) return TRUE;
  auto create = reinterpret_cast<CreateObjectEntry>(reinterpret_cast<void*>(GetProcAddress(handle, "CreateObject")));
  if (create == nullptr) {
    lstrcpynA(problem, "the 7-Zip plug-in exports no CreateObject", sizeof problem);
    FreeLibrary(handle);
    if (written[0] != L'\0') DeleteFileW(written);
    written[0] = L'\0';
    return TRUE;
  }
  library = handle;
  create_object = create;
  get_handler_property = reinterpret_cast<GetHandlerPropertyEntry>(
      reinterpret_cast<void*>(GetProcAddress(handle, "GetHandlerProperty")));
  return TRUE;
}

bool Loaded() {
  InitOnceExecuteOnce(&load_once, Load, nullptr, nullptr);
  return library != nullptr;
}

void Unload() {
  if (library != nullptr) FreeLibrary(library);
  library = nullptr;
  create_object = nullptr;
  get_handler_property = nullptr;
  if (written[0] != L'\0') DeleteFileW(written);
  written[0] = L'\0';
}

}  // namespace

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, void* reserved) {
  if (reason == DLL_PROCESS_ATTACH) {
    image = instance;
    DisableThreadLibraryCalls(instance);
  } else if (reason == DLL_PROCESS_DETACH && reserved == nullptr) {
    // Only when the image itself is released: at process exit the system
    // unloads every library in its own order, and the copy stays mapped.
    Unload();
  }
  return TRUE;
}

extern "C" __declspec(dllexport) HRESULT WINAPI CreateObject(const GUID* clsid, const GUID* iid, void** out) {
  if (!Loaded()) {
    if (out != nullptr) *out = nullptr;
    return abi::kClassNotAvailable;
  }
  return create_object(clsid, iid, out);
}

extern "C" __declspec(dllexport) HRESULT WINAPI GetHandlerProperty(ULONG prop_id, void* value) {
  if (!Loaded() || get_handler_property == nullptr) return abi::kFail;
  return get_handler_property(prop_id, value);
}

extern "C" __declspec(dllexport) const char* GetLoadProblem() { return problem; }
