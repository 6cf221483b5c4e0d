// Runs the real packer on generated inputs in a temp folder.
#ifndef TAVRO_TESTS_TOOLS_PACK_SUPPORT_H_
#define TAVRO_TESTS_TOOLS_PACK_SUPPORT_H_

#include <optional>
#include <string>
#include <vector>

#include "startup/package_layout.h"
#include "tests/support/process.h"

namespace tavro::testing {

inline const std::string kPackerPath = std::string(TAVRO_BINARY_DIR) + "/bin/tavro-pack";
inline const std::string kLanguagesDir = std::string(TAVRO_SHARE_DIR) + "/languages";
inline const std::string kSystemPluginLibrary = "/usr/lib/p7zip/7z.so";

// `length` bytes of stub: a recognisable, NUL-free pattern that holds no marker.
std::string MakeStub(size_t length);

// A temp folder holding a small stub and an archive file "X.7z" (the packer
// does not look inside it), where packages are written.
class PackFolder {
 public:
  PackFolder();
  std::string Path(const std::string& name) const { return folder_ / name; }
  const std::string& stub() const { return stub_; }
  const std::string& folder() const { return folder_.path(); }

  // Runs tavro-pack with `args`, in folder `cwd` when given; a "--stub" is
  // added unless args name one, and "--plugin system" unless args name a
  // plug-in, so the layout is that of a package for a machine with 7-Zip.
  ProcessResult Pack(std::vector<std::string> args, const std::string& cwd = "") const;
  // File names in the folder, sorted (for "nothing was left behind").
  std::vector<std::string> Listing() const;

 private:
  TempFolder folder_;
  std::string stub_;
};

// The settings record at the end of a package.
TSfxSettings RecordOf(const std::string& package);

// The image start in a package, found by the stub's own search.
std::optional<uint32_t> SearchImage(const std::string& package);

// Number of compiled languages the build produced.
int CompiledLanguageCount();

}  // namespace tavro::testing

#endif  // TAVRO_TESTS_TOOLS_PACK_SUPPORT_H_
