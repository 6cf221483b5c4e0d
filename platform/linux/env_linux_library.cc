// Library loading for the Linux Env: the plug-in is a shared object.
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/console.h"
#include "platform/linux/env_linux.h"
#include "platform/linux/linux_file.h"
#include "platform/utf.h"

namespace tavro {
namespace {

// dlerror's text is per thread and read only once; kept for LibraryError.
thread_local std::string last_library_error;

}  // namespace

void* LinuxEnv::OpenLibrary(const std::u16string& path) {
  // Only a full path: a bare name would send dlopen searching the library path.
  if (path.empty() || path[0] != u'/') {
    last_library_error = "not a full path";
    return nullptr;
  }
  // RTLD_LOCAL keeps the plug-in's many exported names out of the global
  // scope, where they could bind to other libraries.
  void* library = ::dlopen(utf::Utf16ToUtf8(path).c_str(), RTLD_NOW | RTLD_LOCAL);
  const char* error = library == nullptr ? ::dlerror() : nullptr;
  last_library_error = error != nullptr ? error : "";
  return library;
}

void* LinuxEnv::OpenCheckedLibrary(const std::u16string& path, const LibraryCheck& check) {
  if (path.empty() || path[0] != u'/') {
    last_library_error = "not a full path";
    return nullptr;
  }
  const int fd = ::open(utf::Utf16ToUtf8(path).c_str(), O_RDONLY | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    last_library_error = std::strerror(errno);
    return nullptr;
  }
  // The file object owns the descriptor; the loader opens the same file
  // through its /proc entry, not the path again, which could by then name
  // another one.
  linux_files::LinuxFile file(fd);
  if (!check(file)) {
    last_library_error = "the file did not pass its check";
    return nullptr;
  }
  char self[40];
  std::snprintf(self, sizeof self, "/proc/self/fd/%d", fd);
  void* library = ::dlopen(self, RTLD_NOW | RTLD_LOCAL);
  const char* error = library == nullptr ? ::dlerror() : nullptr;
  last_library_error = error != nullptr ? error : "";
  return library;
}

void* LinuxEnv::LibrarySymbol(void* library, const std::string& name) {
  if (library == nullptr) return nullptr;
  return ::dlsym(library, name.c_str());
}

void LinuxEnv::CloseLibrary(void* library) {
  if (library != nullptr) ::dlclose(library);
}

std::string LinuxEnv::LibraryError() { return last_library_error; }

bool LinuxEnv::FolderAllowsPrograms(const std::u16string& folder) {
  // A folder that cannot be looked at is no case of this: making the work
  // folder there fails on its own.
  struct statvfs status;
  if (::statvfs(utf::Utf16ToUtf8(folder).c_str(), &status) != 0) return true;
  return (status.f_flag & ST_NOEXEC) == 0;
}

bool LinuxEnv::FileAllowsPrograms(const std::u16string& path) {
  // The mapping a loader makes of a library's code, and nothing more: no
  // code of the file runs.
  // Any other failure is not this one, and loading will name it.
  int fd = ::open(utf::Utf16ToUtf8(path).c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return true;
  const long page = ::sysconf(_SC_PAGESIZE);
  void* mapped = ::mmap(nullptr, size_t(page), PROT_READ | PROT_EXEC, MAP_PRIVATE, fd, 0);
  const int error = errno;
  ::close(fd);
  if (mapped == MAP_FAILED) return error != EPERM && error != EACCES;
  ::munmap(mapped, size_t(page));
  return true;
}

void LinuxEnv::WriteDiagnostic(const std::string& line) {
  console::EndOpenLine();
  std::fprintf(stderr, "%s\n", line.c_str());
  std::fflush(stderr);
}

void LinuxEnv::WriteDiagnosticWide(const std::u16string& line) {
  // Names keep the file system's encoding, whatever the locale says.
  WriteDiagnostic(utf::Utf16ToUtf8(line));
}

void LinuxEnv::WriteOutputLine(const std::u16string& line) {
  const std::string bytes = utf::Utf16ToUtf8(line) + "\n";
  std::fwrite(bytes.data(), 1, bytes.size(), stdout);
}

bool LinuxEnv::OutputIsTerminal() { return ::isatty(STDOUT_FILENO) == 1; }

}  // namespace tavro
