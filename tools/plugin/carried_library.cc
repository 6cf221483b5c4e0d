#include "tools/plugin/carried_library.h"

#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <lzma.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include "package/package_layout.h"
#include "tools/plugin/carried_record.h"
#include "package/sha256.h"

namespace tavro::plugin {
namespace {

namespace layout = tavro::layout;

// The one place where the library is allowed to come from.
constexpr char kExecutable[] = "/proc/self/exe";
constexpr char kLzmaLibrary[] = "liblzma.so.5";
constexpr char kMemoryName[] = "7z.so";
constexpr const char* kFallbackName = layout::kCarriedCopyName;
// Newer kernels may seal a memfd against execution unless it is asked for;
// older ones refuse the flag they do not know, and then need none.
constexpr unsigned kMemfdExec = 0x0010U;
// Far above what the decoder needs for any preset.
constexpr uint64_t kDecoderMemoryLimit = uint64_t(1) << 30;

using StreamBufferDecode = lzma_ret (*)(uint64_t*, uint32_t, const lzma_allocator*, const uint8_t*,
                                        size_t*, size_t, uint8_t*, size_t*, size_t);

bool ReadAt(int fd, uint64_t offset, uint8_t* out, size_t length) {
  while (length > 0) {
    ssize_t n = pread(fd, out, length, off_t(offset));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    out += n;
    offset += uint64_t(n);
    length -= size_t(n);
  }
  return true;
}

bool WriteAll(int fd, const uint8_t* data, size_t length) {
  while (length > 0) {
    ssize_t n = write(fd, data, length);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data += n;
    length -= size_t(n);
  }
  return true;
}

// The stub's own image search over the running program; 0 when there is
// no image.
uint32_t FindImageStart(int fd, uint64_t file_size) {
  const uint32_t end = SearchedRangeEnd(file_size);
  if (end == 0) return 0;
  const size_t length = size_t(end - layout::kSearchStart);
  uint8_t* range = static_cast<uint8_t*>(malloc(length));
  if (range == nullptr) return 0;
  const uint32_t found = ReadAt(fd, layout::kSearchStart, range, length) ? FindImageStartIn(range, length) : 0;
  free(range);
  return found;
}

const char* LzmaText(lzma_ret result) {
  switch (result) {
    case LZMA_DATA_ERROR:
      return "its compressed data is corrupt";
    case LZMA_FORMAT_ERROR:
      return "its compressed data is not in the xz format";
    case LZMA_OPTIONS_ERROR:
      return "its compressed data uses options this liblzma does not know";
    case LZMA_BUF_ERROR:
      return "its compressed data is cut short or holds more than the recorded length";
    case LZMA_MEM_ERROR:
      return "there is not enough memory to unpack it";
    default:
      return "liblzma could not unpack it";
  }
}

// Unpacks `packed` into `library`, which has room for exactly the recorded
// length; true when the stream decoded whole (its integrity check included)
// and filled that room exactly.
bool Unpack(const uint8_t* packed, size_t packed_length, uint8_t* library, size_t library_length,
            Problem* problem) {
  void* lzma = dlopen(kLzmaLibrary, RTLD_NOW | RTLD_LOCAL);
  if (lzma == nullptr) {
    problem->Say("%s, needed to unpack the carried 7-Zip plug-in, cannot be loaded: %s", kLzmaLibrary,
                 dlerror());
    return false;
  }
  auto decode = reinterpret_cast<StreamBufferDecode>(dlsym(lzma, "lzma_stream_buffer_decode"));
  bool good = false;
  if (decode == nullptr) {
    problem->Say("%s has no lzma_stream_buffer_decode", kLzmaLibrary);
  } else {
    uint64_t memory_limit = kDecoderMemoryLimit;
    size_t in_pos = 0;
    size_t out_pos = 0;
    lzma_ret result = decode(&memory_limit, 0, nullptr, packed, &in_pos, packed_length, library,
                             &out_pos, library_length);
    if (result != LZMA_OK) {
      problem->Say("the carried 7-Zip plug-in is damaged: %s", LzmaText(result));
    } else if (in_pos != packed_length) {
      problem->Say("the carried 7-Zip plug-in is damaged: %zu bytes follow its compressed data",
                   packed_length - in_pos);
    } else if (out_pos != library_length) {
      problem->Say("the carried 7-Zip plug-in is damaged: it unpacks to %zu bytes, not the %zu recorded",
                   out_pos, library_length);
    } else {
      good = true;
    }
  }
  dlclose(lzma);
  return good;
}

// Maps the library from an anonymous memory file; null when the system
// refuses (no memfd, a memfd sealed against execution, no /proc).
void* MapFromMemory(const uint8_t* library, size_t length, char* why, size_t why_size) {
  int fd = memfd_create(kMemoryName, MFD_CLOEXEC | kMemfdExec);
  if (fd < 0 && errno == EINVAL) fd = memfd_create(kMemoryName, MFD_CLOEXEC);
  if (fd < 0) {
    snprintf(why, why_size, "memfd_create: %s", strerror(errno));
    return nullptr;
  }
  void* handle = nullptr;
  if (!WriteAll(fd, library, length)) {
    snprintf(why, why_size, "writing the memory file: %s", strerror(errno));
  } else {
    char path[40];
    snprintf(path, sizeof path, "/proc/self/fd/%d", fd);
    handle = dlopen(path, RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) snprintf(why, why_size, "%s", dlerror());
  }
  // A mapped library needs neither its descriptor nor its name.
  close(fd);
  return handle;
}

// Maps the library from a new owner-only file in the folder of `beside`
// (the private work folder), deleted again at once: the mapping outlives it.
void* MapFromFile(const char* beside, const uint8_t* library, size_t length, char* why, size_t why_size) {
  const char* slash = strrchr(beside, '/');
  if (slash == nullptr) {
    snprintf(why, why_size, "no folder to write it to");
    return nullptr;
  }
  char path[4096];
  const int folder_length = int(slash - beside);
  if (snprintf(path, sizeof path, "%.*s/%s", folder_length, beside, kFallbackName) >= int(sizeof path)) {
    snprintf(why, why_size, "the folder's name is too long");
    return nullptr;
  }
  int fd = open(path, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0700);
  if (fd < 0) {
    snprintf(why, why_size, "%.150s: %s", path, strerror(errno));
    return nullptr;
  }
  const bool written = WriteAll(fd, library, length);
  const int saved = errno;
  const bool closed = close(fd) == 0;
  void* handle = nullptr;
  if (!written || !closed) {
    snprintf(why, why_size, "writing %.150s: %s", path, strerror(written ? errno : saved));
  } else {
    handle = dlopen(path, RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) snprintf(why, why_size, "%s", dlerror());
  }
  unlink(path);
  return handle;
}

void* Map(const char* beside, const uint8_t* library, size_t length, Problem* problem) {
  char from_memory[200] = "";
  void* handle = MapFromMemory(library, length, from_memory, sizeof from_memory);
  if (handle != nullptr) return handle;
  char from_file[200] = "";
  handle = MapFromFile(beside, library, length, from_file, sizeof from_file);
  if (handle == nullptr) {
    problem->Say("the carried 7-Zip plug-in cannot be loaded, from memory (%s) nor from a file (%s)",
                 from_memory, from_file);
  }
  return handle;
}

}  // namespace

void* LoadCarriedLibrary(const char* beside, char* problem_text, size_t problem_size) {
  Problem problem{problem_text, problem_size};
  int fd = open(kExecutable, O_RDONLY | O_CLOEXEC);
  struct stat status;
  if (fd < 0 || fstat(fd, &status) != 0) {
    problem.Say("the running program %s cannot be read: %s", kExecutable, strerror(errno));
    if (fd >= 0) close(fd);
    return nullptr;
  }
  const uint32_t image_start = FindImageStart(fd, uint64_t(status.st_size));
  uint8_t trailer[layout::kCarriedTrailerSize];
  CarriedRecord record;
  if (image_start < layout::kCarriedTrailerSize ||
      !ReadAt(fd, image_start - layout::kCarriedTrailerSize, trailer, sizeof trailer)) {
    problem.Say("the running program carries no 7-Zip plug-in before its plug-in image");
    close(fd);
    return nullptr;
  }
  if (!ReadCarriedRecord(trailer, image_start, layout::kCarriedFormatXz, &record, problem_text, problem_size)) {
    close(fd);
    return nullptr;
  }
  const uint32_t packed_length = record.packed_length;
  const uint32_t library_length = record.library_length;

  uint8_t* packed = static_cast<uint8_t*>(malloc(packed_length));
  uint8_t* library = static_cast<uint8_t*>(malloc(library_length));
  void* handle = nullptr;
  if (packed == nullptr || library == nullptr) {
    problem.Say("there is not enough memory to unpack the carried 7-Zip plug-in");
  } else if (!ReadAt(fd, record.packed_start, packed, packed_length)) {
    problem.Say("the carried 7-Zip plug-in cannot be read from %s", kExecutable);
  } else if (Unpack(packed, packed_length, library, library_length, &problem)) {
    uint8_t digest[kSha256Size];
    Sha256(library, library_length, digest);
    if (memcmp(digest, record.sha256, kSha256Size) != 0) {
      problem.Say("the carried 7-Zip plug-in is damaged: its SHA-256 differs from the one recorded");
    } else {
      handle = Map(beside, library, library_length, &problem);
    }
  }
  free(packed);
  free(library);
  close(fd);
  return handle;
}

}  // namespace tavro::plugin
