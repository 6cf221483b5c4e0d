// A package run again over what an earlier run extracted, as an upgrade in
// place is: its symbolic links are replaced like its files, and the run
// command starts every time.
#include <gtest/gtest.h>

#include <cstdlib>

#include "tests/support/process.h"
#include "tests/support/tree.h"
#include "tests/ui/packed_stub_support.h"

namespace tavro::testing {
namespace {

const char kScript[] = "#!/bin/sh\necho started >>\"$(dirname \"$0\")/started.txt\"\n";

// The archive beside the stub, from a source folder with a library, the
// link to its current version and a run command that notes each start.
void MakeArchive(const PackedStub& stub, const std::string& version) {
  const fs::path source = stub.root() / ("source-" + version);
  fs::remove_all(source);
  fs::create_directories(source / "lib");
  WriteFileBytes((source / "lib" / ("libfoo.so." + version)).string(), "version " + version);
  fs::create_symlink("libfoo.so." + version, source / "lib" / "libfoo.so");
  WriteFileBytes((source / "run.sh").string(), kScript, true);
  fs::remove(stub.archive());
  const std::string command =
      "cd '" + source.string() + "' && 7z a -snl -bso0 -bsp0 '" + stub.archive().string() + "' lib run.sh >/dev/null";
  ASSERT_EQ(std::system(command.c_str()), 0);
}

TEST(UpgradeInPlaceTest, ASecondRunReplacesTheLinksAndStartsTheRunCommand) {
  if (!PackedStub::Available()) GTEST_SKIP() << "stub or packer not built (or a sanitizer build)";
  PackedStub stub;
  const fs::path dest = stub.root() / "app";
  const struct {
    const char* version;
    std::map<std::string, std::string> files;
  } runs[] = {
      {"1", {{"lib/libfoo.so", "-> libfoo.so.1"}, {"lib/libfoo.so.1", "version 1"}}},
      {"1", {{"lib/libfoo.so", "-> libfoo.so.1"}, {"lib/libfoo.so.1", "version 1"}}},
      {"2", {{"lib/libfoo.so", "-> libfoo.so.2"}, {"lib/libfoo.so.1", "version 1"}, {"lib/libfoo.so.2", "version 2"}}},
  };
  std::string started;
  for (const auto& run : runs) {
    SCOPED_TRACE(std::string("version ") + run.version + " after " + std::to_string(started.size() / 8) + " runs");
    MakeArchive(stub, run.version);
    stub.PackArchive({"--run", "run.sh", "--overwrite", "overwrite"});
    const ProcessResult result = stub.Run({"/s", "/w", "/d", dest.string()});
    ASSERT_TRUE(result.exited);
    EXPECT_EQ(result.exit_code, 0) << result.err;
    EXPECT_EQ(result.err, "");
    started += "started\n";
    std::map<std::string, std::string> expected = run.files;
    expected["lib"] = "<dir>";
    expected["run.sh"] = kScript;
    expected["started.txt"] = started;
    // Nothing else: no hidden name is left behind.
    EXPECT_EQ(Tree(dest), expected);
    EXPECT_TRUE(stub.LeftInTemp().empty());
  }
}

}  // namespace
}  // namespace tavro::testing
