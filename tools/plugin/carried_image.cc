// The plug-in image of a package that carries its own 7-Zip plug-in: it
// forwards (see forwarding.h) to the carried library, which it finds,
// unpacks, checks and maps on first use (see carried_library.h).

#include <dlfcn.h>
#include <string.h>
#include <unistd.h>

#include "tools/plugin/carried_library.h"
#include "tools/plugin/forwarding.h"

namespace tavro::plugin {
namespace {

// The image's own file, which a fallback copy of the library goes beside.
// Taken while the image loads: a loader that opened it by a descriptor's
// /proc entry gives that entry as its name, which names nothing once the
// descriptor is closed; the entry's link names the file itself.
char own_path[4096];

__attribute__((constructor)) void NoteOwnPath() {
  Dl_info self;
  if (dladdr(reinterpret_cast<void*>(&NoteOwnPath), &self) == 0 || self.dli_fname == nullptr) return;
  constexpr char kDescriptors[] = "/proc/self/fd/";
  if (strncmp(self.dli_fname, kDescriptors, sizeof kDescriptors - 1) == 0) {
    const ssize_t length = readlink(self.dli_fname, own_path, sizeof own_path - 1);
    own_path[length > 0 ? length : 0] = '\0';
  } else if (strlen(self.dli_fname) < sizeof own_path) {
    strcpy(own_path, self.dli_fname);
  }
}

}  // namespace

void* LoadForwardedLibrary(char* problem, size_t problem_size) {
  return LoadCarriedLibrary(own_path, problem, problem_size);
}

}  // namespace tavro::plugin
