/*
 * Builds a packed stub for the startup tests, runs it, and can fail chosen system calls in the
 * child through seccomp. The PackedRun constructor packs once; Run then starts that package with a
 * fixed environment whose TMPDIR lies in the object's own folder, so NamesIn can list what a run
 * left there. Tests ask Available() first, because the constructor throws when packing fails.
 */
#include "tests/startup/packed_run_support.h"

#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstddef>
#include <cstdlib>
#include <stdexcept>
#include <thread>

namespace tavro::testing {
namespace {

const std::string kBin = std::string(TAVRO_BINARY_DIR) + "/bin";

int Install(sock_filter* filter, size_t count) {
  sock_fprog program = {static_cast<unsigned short>(count), filter};
  // Without no_new_privs the kernel refuses a filter from an unprivileged process, so that call
  // comes first. The filter survives execve, so one installed in the child still binds the stub.
  if (prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0 || prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) != 0)
    return kNoNamespaceExit;
  return 0;
}

}  // namespace

int RefuseUnnamedFiles() {
#if defined(__x86_64__)
  // O_TMPFILE holds O_DIRECTORY; its own bit is this one.
  constexpr uint32_t kUnnamedBit = 020000000;
  // Jump counts are relative to the following instruction, so inserting one means recounting. The
  // flags are args[2] for openat and args[1] for open. In the openat branch a set bit skips 4, to
  // the ERRNO return, and a clear bit skips 5, to the last ALLOW. The architecture is tested first
  // because call numbers depend on it.
  sock_filter filter[] = {
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, AUDIT_ARCH_X86_64, 1, 0),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_openat, 0, 3),
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, args[2])),
      BPF_JUMP(BPF_JMP | BPF_JSET | BPF_K, kUnnamedBit, 4, 5),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_open, 0, 3),
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, args[1])),
      BPF_JUMP(BPF_JMP | BPF_JSET | BPF_K, kUnnamedBit, 0, 1),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | (EOPNOTSUPP & SECCOMP_RET_DATA)),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
  };
  return Install(filter, sizeof filter / sizeof filter[0]);
#else
  return kNoNamespaceExit;
#endif
}

int RefuseMemoryFiles() {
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
  return Install(filter, sizeof filter / sizeof filter[0]);
#else
  return kNoNamespaceExit;
#endif
}

bool PackedRun::Available() {
#if defined(__SANITIZE_ADDRESS__)
  return false;  // a sanitizer build's stub is too large to carry a package
#else
  return fs::exists(kBin + "/tavro-sfx") && fs::exists(kBin + "/tavro-pack");
#endif
}

// root_ is built from folder_, which must therefore stay declared before it.
PackedRun::PackedRun(const fs::path& archive) : root_(folder_.path()) {
  fs::create_directories(temp());
  // A hard link shares the archive's data instead of copying it, but needs both paths on one file
  // system; otherwise this throws.
  fs::create_hard_link(archive, root_ / "Setup.7z");
  ProcessResult packed = RunProcess({kBin + "/tavro-pack", "--stub", kBin + "/tavro-sfx", "--archive", "Setup.7z",
                                     "--product", "Tavro Test", "-q", "-o", setup().string()});
  if (packed.exit_code != 0) throw std::runtime_error("tavro-pack: " + packed.err);
}

std::vector<std::string> PackedRun::Environment() const {
  return {"PATH=/usr/bin:/bin", "HOME=" + root_.string(), "TMPDIR=" + temp().string(), "LANG=C"};
}

ProcessResult PackedRun::Run(const std::vector<std::string>& arguments, const std::function<int()>& in_child) const {
  std::vector<std::string> argv = {setup().string()};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  return RunProcess(argv, in_child, Environment());
}

bool WaitFor(const std::function<bool()>& ready) {
  // 10,000 sleeps of at least 2 ms make the 20 s; time spent inside `ready` comes on top.
  for (int i = 0; i < 10000; ++i) {
    if (ready()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return false;
}

bool WaitUntilDead(int pid) {
  return WaitFor([pid] {
    const std::string stat = ReadFileBytes("/proc/" + std::to_string(pid) + "/stat");
    // The command name stands in parentheses and may itself hold ")" or spaces, so the last ")"
    // marks its end: "42 (a) b) Z 1" gives state Z. Text without any ")" counts as a process that
    // is gone.
    const size_t end = stat.rfind(')');
    return end == std::string::npos || stat.compare(end, 3, ") Z") == 0;
  });
}

std::vector<std::string> NamesIn(const fs::path& folder) {
  std::vector<std::string> names;
  std::error_code error;
  // With the error code, a folder that cannot be opened gives an empty list, so a missing folder
  // and an empty one look alike.
  for (const auto& entry : fs::directory_iterator(folder, error)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace tavro::testing
