// The build ./tavro demo makes: the stub and the packer with their data,
// configured without the tests' and the manual pages' tools, which the demo
// does not install.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tests/packaging/packaging_support.h"

namespace tavro {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;
using testing::ProcessResult;
using testing::Shell;
using testing::ShellQuoted;

TEST(DemoBuild, NeedsNeitherGoogleTestNorHelp2manAndHasTheDemosTargets) {
  testing::TempFolder build;
  ProcessResult configured = Shell("cmake -S " + ShellQuoted(testing::kSourceDir) + " -B " + ShellQuoted(build.path()) +
                                   " -G Ninja -DTAVRO_TESTS=OFF -DTAVRO_MANUAL=OFF 2>&1");
  ASSERT_EQ(configured.exit_code, 0) << configured.out;
  // Neither tool was looked for, so a machine without them configures too.
  const std::string cache = testing::ReadFileBytes(build / "CMakeCache.txt");
  EXPECT_THAT(cache, Not(HasSubstr("GTest_DIR")));
  EXPECT_THAT(cache, Not(HasSubstr("HELP2MAN")));
  ProcessResult targets = Shell("ninja -C " + ShellQuoted(build.path()) + " -t targets all");
  ASSERT_EQ(targets.exit_code, 0) << targets.err;
  for (const char* needed : {"\nbin/tavro-sfx:", "\nbin/tavro-pack:", "\nshare/tavro/plugin-image-carried.so:"}) {
    EXPECT_THAT(targets.out, HasSubstr(needed));
  }
  EXPECT_THAT(targets.out, Not(HasSubstr("_tests:")));
  EXPECT_THAT(targets.out, Not(HasSubstr("tavro-pack.1")));
}

}  // namespace
}  // namespace tavro
