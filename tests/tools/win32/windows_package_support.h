// What the tests of Windows packages share: packing with the host's packer,
// running the package under Wine, and reading the package and the language
// sources back. The host's programs run through /bin/sh (Shell, Quote).
#ifndef TAVRO_TESTS_TOOLS_WIN32_WINDOWS_PACKAGE_SUPPORT_H_
#define TAVRO_TESTS_TOOLS_WIN32_WINDOWS_PACKAGE_SUPPORT_H_

#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "tests/support/process.h"

namespace tavro::testing {

namespace fs = std::filesystem;

// `text` in single quotes, for /bin/sh.
std::string ShArg(const std::string& text);

// Writes a file, making the folders on the way.
void Put(const fs::path& path, const std::string& bytes);

// Deterministic bytes that do not compress much.
std::string Noise(size_t size);

// Runs a Windows program and waits (RunProcess: standard input the NUL
// device, what it writes in its own code page and line ends). `temp`, when
// given, is its TMP and TEMP.
ProcessResult RunWindows(const fs::path& program, const std::vector<std::wstring>& arguments,
                         const fs::path& temp = {});

// Where a package keeps its carried library, as the packer laid it out.
struct CarriedPlace {
  uint32_t trailer = 0;
  uint32_t packed = 0;
  uint32_t packed_length = 0;
};
CarriedPlace Locate(const std::string& package);

// The texts of one language as its source gives them (UTF-8), by id.
std::map<int, std::string> SourceTexts(const fs::path& source);

// Fails unless `folder` holds `expected`, naming the entries that differ
// (the bytes themselves would flood the log).
void ExpectTree(const fs::path& folder, const std::map<std::string, std::string>& expected);

class WindowsPackageFixture : public ::testing::Test {
 protected:
  // What a host command says on standard output and error; its exit status
  // in `status`.
  std::string HostOutput(const std::string& command, int* status);

  // Packs `stub` (a Linux path) with the host's packer, the Windows build's
  // image and 7z.dll; true when it packed. `extra`: more packer options,
  // shell-quoted already.
  bool PackWith(const std::string& stub, const fs::path& package, const std::string& archive,
                const std::string& extra = "");

  // Where the 7z command puts the same archive's contents.
  std::map<std::string, std::string> Expected(const fs::path& archive, const std::string& password = "");

  // A small tree: nested folders, an empty file, bytes that do not
  // compress, a name beyond any one code page.
  void MakeSource();

  TempFolder temp_;
  fs::path work_ = fs::path(temp_.path());
  fs::path source_ = work_ / "source";
  fs::path destination_ = work_ / "destination";
};

}  // namespace tavro::testing

#endif  // TAVRO_TESTS_TOOLS_WIN32_WINDOWS_PACKAGE_SUPPORT_H_
