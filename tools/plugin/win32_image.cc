// The Windows plug-in image of a package that carries its own 7-Zip plug-in:
// the plug-in's exports, which load the carried library once, on first use
// (see win32_carried_library.h), and forward to it. Unloading the image
// unloads that library and lets its copy go: the system unmaps a library
// freed while another one unloads only when that is over, too late to delete
// the file then, so the copy was opened to be deleted on close, and goes by
// itself once unmapped. A caller that has released the image finds its work
// folder as it left it.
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
HANDLE remover = INVALID_HANDLE_VALUE;
char problem[abi::kProblemSize] = "";

void Unload() {
  if (library != nullptr) FreeLibrary(library);
  library = nullptr;
  create_object = nullptr;
  get_handler_property = nullptr;
  if (remover != INVALID_HANDLE_VALUE) CloseHandle(remover);
  remover = INVALID_HANDLE_VALUE;
  // Where the system has let the library go already.
  if (written[0] != L'\0') DeleteFileW(written);
  written[0] = L'\0';
}

BOOL CALLBACK Load(INIT_ONCE*, void*, void**) {
  HMODULE handle =
      abi::LoadCarriedLibrary(image, written, sizeof written / sizeof written[0], &remover, problem, sizeof problem);
  if (handle == nullptr) return TRUE;
  auto create = reinterpret_cast<CreateObjectEntry>(reinterpret_cast<void*>(GetProcAddress(handle, "CreateObject")));
  if (create == nullptr) {
    lstrcpynA(problem, "the 7-Zip plug-in exports no CreateObject", sizeof problem);
    library = handle;
    Unload();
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

}  // namespace

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, void* reserved) {
  if (reason == DLL_PROCESS_ATTACH) {
    image = instance;
    DisableThreadLibraryCalls(instance);
  } else if (reason == DLL_PROCESS_DETACH && reserved == nullptr) {
    // Only when the image itself is released: at process exit the system
    // unloads everything itself, and the end of the process's handles takes
    // the copy.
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
