// Diagnostic: loads a plug-in image and asks it for the 7z format handler,
// as the stub's engine does. Prints the result code, and the image's own
// account of a failure; exit status 0 when an object came back, 1 for a
// failure code, 2 when the image does not load, 3 when a plug-in library is
// still mapped after the image was unloaded. The tests run it in a fresh
// process so that no plug-in loaded before can stand in for the one the
// image is meant to find, and pack it as a stub to give the carried image a
// package to find its library in.
//
//   tavro-plugin-probe [--no-memfd] IMAGE
//
// --no-memfd makes memory files unavailable first, as some systems do, so
// that the carried image has to fall back to a file.

#include <dlfcn.h>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sys/syscall.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace {

using HRESULT = int32_t;
struct GUID {
  uint32_t data1;
  uint16_t data2;
  uint16_t data3;
  uint8_t data4[8];
};
using CreateObjectFunc = HRESULT (*)(const GUID*, const GUID*, void**);
using GetLoadProblemFunc = const char* (*)();

// {23170F69-40C1-278A-1000-000110070000}: the 7z format handler.
constexpr GUID kSevenZipHandler = {
    0x23170F69, 0x40C1, 0x278A, {0x10, 0x00, 0x00, 0x01, 0x10, 0x07, 0x00, 0x00}};
// {23170F69-40C1-278A-0000-000600600000}: IInArchive.
constexpr GUID kInArchive = {
    0x23170F69, 0x40C1, 0x278A, {0x00, 0x00, 0x00, 0x06, 0x00, 0x60, 0x00, 0x00}};

// A seccomp filter under which memfd_create fails with EPERM.
bool RefuseMemoryFiles() {
#if defined(__x86_64__)
  sock_filter filter[] = {
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, AUDIT_ARCH_X86_64, 1, 0),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_memfd_create, 0, 1),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | (EPERM & SECCOMP_RET_DATA)),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
  };
  sock_fprog program = {static_cast<unsigned short>(sizeof filter / sizeof filter[0]), filter};
  return prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 && prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) == 0;
#else
  return false;
#endif
}

// A mapping of a 7-Zip plug-in library left in this process.
bool PluginStillMapped() {
  FILE* maps = std::fopen("/proc/self/maps", "re");
  if (maps == nullptr) return false;
  char line[4096];
  bool found = false;
  while (!found && std::fgets(line, sizeof line, maps) != nullptr) {
    if (std::strstr(line, "7z.so") != nullptr) {
      std::printf("still mapped: %s", line);
      found = true;
    }
  }
  std::fclose(maps);
  return found;
}

}  // namespace

int main(int argc, char** argv) {
  int next = 1;
  if (next < argc && std::strcmp(argv[next], "--no-memfd") == 0) {
    if (!RefuseMemoryFiles()) {
      std::fprintf(stderr, "tavro-plugin-probe: cannot refuse memory files here\n");
      return 2;
    }
    ++next;
  }
  if (next + 1 != argc) {
    std::fprintf(stderr, "usage: tavro-plugin-probe [--no-memfd] IMAGE\n");
    return 2;
  }
  void* image = dlopen(argv[next], RTLD_NOW | RTLD_LOCAL);
  if (image == nullptr) {
    std::fprintf(stderr, "tavro-plugin-probe: %s\n", dlerror());
    return 2;
  }
  auto create = reinterpret_cast<CreateObjectFunc>(dlsym(image, "CreateObject"));
  if (create == nullptr) {
    std::fprintf(stderr, "tavro-plugin-probe: no CreateObject export\n");
    return 2;
  }
  void* object = nullptr;
  HRESULT result = create(&kSevenZipHandler, &kInArchive, &object);
  std::printf("CreateObject: 0x%08X%s\n", uint32_t(result), object != nullptr ? " object" : "");
  auto problem = reinterpret_cast<GetLoadProblemFunc>(dlsym(image, "GetLoadProblem"));
  if (problem != nullptr && problem()[0] != '\0') std::printf("problem: %s\n", problem());
  const bool created = result == 0 && object != nullptr;
  if (object != nullptr) {
    // IUnknown::Release is the third slot of every plug-in object's table.
    using ReleaseFunc = uint32_t (*)(void*);
    auto vtable = *static_cast<ReleaseFunc**>(object);
    vtable[2](object);
  }
  dlclose(image);
  if (PluginStillMapped()) return 3;
  return created ? 0 : 1;
}
