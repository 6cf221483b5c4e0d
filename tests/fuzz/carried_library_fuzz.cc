// The carried-library reader of the plug-in image (carried_library.h) on a
// program whose bytes before the image are fuzzed: the record, the xz
// stream and its check, the length and digest recorded, and the two ways to
// map what unpacks, from a memory file or from a file beside the image.
//
// Input: the first byte says how the system behaves (below); the rest are
// the bytes that end where the plug-in image starts: the compressed library
// and the record after it. The program is a padded stub, those bytes and an
// image with its marker. The reader takes "/proc/self/exe" from this
// harness's open(), and memfd_create from its memfd_create().
//
// The reader may load only a library whose bytes have the recorded digest,
// which only an intact library has: the seeds carry a small one of their own
// (one function, tavro_carried_mark, returning 0x7a5f; built with
// `clang -shared -fPIC -nostdlib -Os -s`, packed with
// `xz --x86 --lzma2=preset=6 --check=crc64`). Whatever it does, it says why
// in one line when it loads nothing, leaves no file and no descriptor behind,
// and never touches a file that stood where its fallback copy goes.
#include <dirent.h>
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <stdarg.h>
#include <sys/mman.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "package/package_layout.h"
#include "tests/fuzz/fuzz_support.h"
#include "tools/plugin/carried_library.h"

namespace {

namespace fs = std::filesystem;
namespace layout = tavro::layout;

constexpr char kExecutable[] = "/proc/self/exe";
constexpr uint32_t kMemfdExec = 0x0010U;
constexpr size_t kMaxTail = 256 * 1024;

// How memfd_create behaves (the first byte's low two bits).
enum class MemoryFiles { kWork, kNoExecFlag, kNone, kUnwritable };

MemoryFiles g_memory_files = MemoryFiles::kWork;
int g_program = -1;  // the fuzzed program, a memory file of the harness

int RealMemfd(const char* name, unsigned flags) { return int(::syscall(SYS_memfd_create, name, flags)); }

std::string Read(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

int OpenDescriptors() {
  int count = 0;
  DIR* folder = ::opendir("/proc/self/fd");
  if (folder == nullptr) tavro::fuzz::Fail("cannot list /proc/self/fd");
  while (const dirent* entry = ::readdir(folder)) count += entry->d_name[0] != '.';
  ::closedir(folder);
  return count;
}

// The program: a padded stub, the fuzzed bytes, the image. The stub stays
// in the file from one input to the next.
void WriteProgram(const uint8_t* tail, size_t size) {
  static const std::string image = [] {
    std::string made(layout::kPluginImageSize, '\0');
    made.replace(layout::kPluginMarkerOffset, layout::kPluginMarkerLength, layout::PluginMarker());
    return made;
  }();
  if (g_program < 0) {
    g_program = RealMemfd("program", MFD_CLOEXEC);
    const std::string stub(layout::kStandardStubLength, 'S');
    if (g_program < 0 || ::pwrite(g_program, stub.data(), stub.size(), 0) != ssize_t(stub.size()))
      tavro::fuzz::Fail("cannot make the program");
  }
  const off_t at = layout::kStandardStubLength;
  if (::ftruncate(g_program, at) != 0 || ::pwrite(g_program, tail, size, at) != ssize_t(size) ||
      ::pwrite(g_program, image.data(), image.size(), at + off_t(size)) != ssize_t(image.size()))
    tavro::fuzz::Fail("cannot write the program");
}

}  // namespace

// The reader's view of the system.
extern "C" int memfd_create(const char* name, unsigned flags) noexcept {
  switch (g_memory_files) {
    case MemoryFiles::kWork: return RealMemfd(name, flags);
    case MemoryFiles::kNoExecFlag:
      if ((flags & kMemfdExec) == 0) return RealMemfd(name, flags);
      errno = EINVAL;
      return -1;
    case MemoryFiles::kNone: errno = ENOSYS; return -1;
    case MemoryFiles::kUnwritable: return int(::syscall(SYS_openat, AT_FDCWD, "/dev/null", O_RDONLY | O_CLOEXEC));
  }
  return -1;
}

extern "C" int open(const char* path, int flags, ...) {
  mode_t mode = 0;
  if ((flags & O_CREAT) != 0) {
    va_list arguments;
    va_start(arguments, flags);
    mode = mode_t(va_arg(arguments, int));
    va_end(arguments);
  }
  if (g_program >= 0 && std::strcmp(path, kExecutable) == 0) return ::fcntl(g_program, F_DUPFD_CLOEXEC, 0);
  return int(::syscall(SYS_openat, AT_FDCWD, path, flags, mode));
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace tavro;
  if (size == 0 || size - 1 > kMaxTail) return 0;
  const uint8_t system = data[0];
  g_memory_files = MemoryFiles(system & 3);
  const bool folder_known = (system & 4) == 0;
  const bool planted = (system & 8) != 0;
  WriteProgram(data + 1, size - 1);

  const std::string folder = fuzz::ScratchFolder();
  const std::string beside = folder_known ? folder + "/image.so" : "image.so";
  const std::string fallback = folder + "/7z.so";
  const std::string planted_text = "a file of someone else's";
  if (planted) std::ofstream(fallback) << planted_text;

  const int descriptors = OpenDescriptors();
  char problem[512] = "";
  void* library = plugin::LoadCarriedLibrary(beside.c_str(), problem, sizeof problem);
  g_memory_files = MemoryFiles::kWork;

  if (library != nullptr) {
    if (problem[0] != '\0') fuzz::Fail(std::string("loaded, yet says: ") + problem);
    using Mark = int (*)();
    auto mark = reinterpret_cast<Mark>(::dlsym(library, "tavro_carried_mark"));
    if (mark == nullptr || mark() != 0x7a5f) fuzz::Fail("loaded a library that is not the one carried");
    ::dlclose(library);
  } else if (problem[0] == '\0' || std::strchr(problem, '\n') != nullptr) {
    fuzz::Fail("loaded nothing and says why in no line of its own: \"" + std::string(problem) + "\"");
  }
  if (OpenDescriptors() != descriptors) fuzz::Fail("descriptors left open");
  std::error_code ignored;
  if (planted) {
    if (Read(fallback) != planted_text) fuzz::Fail("the file where the fallback copy goes was changed");
    fs::remove(fallback, ignored);
  }
  if (!fs::is_empty(folder, ignored)) fuzz::Fail("a file left beside the image");
  return 0;
}
