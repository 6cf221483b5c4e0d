// Library loading for the Linux Env: the plug-in is a shared object.
#include <dlfcn.h>

#include "platform/linux/env_linux.h"
#include "platform/linux/utf8.h"

namespace tavro {

void* LinuxEnv::OpenLibrary(const std::u16string& path) {
  // Only a full path: a bare name would send dlopen searching the library path.
  if (path.empty() || path[0] != u'/') return nullptr;
  // RTLD_LOCAL keeps the plug-in's many exported names out of the global
  // scope, where they could bind to other libraries.
  return ::dlopen(linux_text::Utf16ToUtf8(path).c_str(), RTLD_NOW | RTLD_LOCAL);
}

void* LinuxEnv::LibrarySymbol(void* library, const std::string& name) {
  if (library == nullptr) return nullptr;
  return ::dlsym(library, name.c_str());
}

void LinuxEnv::CloseLibrary(void* library) {
  if (library != nullptr) ::dlclose(library);
}

}  // namespace tavro
