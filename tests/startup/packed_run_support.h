// What the tests of a packed stub's leftovers share: a package made by the
// real packer from the real stub around a slow archive, its runs with a
// temp folder of the test's own, and system calls refused in a child as
// some systems refuse them.
#ifndef TAVRO_TESTS_STARTUP_PACKED_RUN_SUPPORT_H_
#define TAVRO_TESTS_STARTUP_PACKED_RUN_SUPPORT_H_

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "tests/support/process.h"
#include "tests/support/slow_archive.h"

namespace tavro::testing {

namespace fs = std::filesystem;


// For RunProcess's in_child, where seccomp filters exist (x86-64): unnamed
// files (O_TMPFILE) fail with EOPNOTSUPP, as on a file system without them;
// memory files (memfd_create) fail with EPERM. kNoNamespaceExit where it
// cannot be done.
int RefuseUnnamedFiles();
int RefuseMemoryFiles();

// A packed stub (root/Setup, carrying its plug-in) beside its archive
// (root/Setup.7z), with root/tmp as its temp folder.
class PackedRun {
 public:
  // Packs `archive` (hard-linked beside the stub).
  explicit PackedRun(const fs::path& archive);
  static bool Available();

  // The stub's environment: PATH, HOME, TMPDIR, LANG=C; no display.
  std::vector<std::string> Environment() const;
  ProcessResult Run(const std::vector<std::string>& arguments, const std::function<int()>& in_child = nullptr) const;

  const fs::path& root() const { return root_; }
  fs::path setup() const { return root_ / "Setup"; }
  fs::path temp() const { return root_ / "tmp"; }
  fs::path out() const { return root_ / "out"; }

 private:
  TempFolder folder_;
  fs::path root_;
};

// Waits up to 20 s for `ready`; false when it never came.
bool WaitFor(const std::function<bool()>& ready);

// Waits until process `pid` is gone or a zombie (its files closed).
bool WaitUntilDead(int pid);

// The names in `folder`, sorted.
std::vector<std::string> NamesIn(const fs::path& folder);

}  // namespace tavro::testing

#endif  // TAVRO_TESTS_STARTUP_PACKED_RUN_SUPPORT_H_
