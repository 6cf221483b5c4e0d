// The plug-in image of a package that carries its own 7-Zip plug-in: it
// forwards (see forwarding.h) to the carried library, which it finds,
// unpacks, checks and maps on first use (see carried_library.h).

#include <dlfcn.h>

#include "tools/plugin/carried_library.h"
#include "tools/plugin/forwarding.h"

namespace tavro::plugin {

void* LoadForwardedLibrary(char* problem, size_t problem_size) {
  // The image's own file: a fallback copy of the library goes beside it.
  Dl_info self;
  const bool known = dladdr(reinterpret_cast<void*>(&LoadForwardedLibrary), &self) != 0 && self.dli_fname != nullptr;
  return LoadCarriedLibrary(known ? self.dli_fname : "", problem, problem_size);
}

}  // namespace tavro::plugin
