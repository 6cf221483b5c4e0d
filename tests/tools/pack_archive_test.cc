// tavro-pack --from: the archive made beside the package with the 7z command.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <random>

#include "tests/tools/pack_support.h"

namespace tavro {
namespace {

using ::testing::HasSubstr;
using testing::PackFolder;
using testing::ProcessResult;
using testing::ReadFileBytes;

// A source folder with a sub-folder and enough incompressible bytes that a
// 4 KiB volume size gives several volumes.
class FromFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directories(source_ / "docs");
    testing::WriteFileBytes(source_ / "readme.txt", "hello\n");
    testing::WriteFileBytes(source_ / "docs/notes.txt", "notes\n");
    std::mt19937 random(7);
    std::string noise(10000, '\0');
    for (char& c : noise) c = char(random());
    testing::WriteFileBytes(source_ / "docs/noise.bin", noise);
  }

  // The archive's contents, extracted again with 7z.
  std::string Extracted(const std::string& archive, const std::string& file) {
    testing::TempFolder out;
    ProcessResult run = testing::RunProcess(
        {"/usr/bin/7z", "x", "-y", "-bso0", "-bsp0", "-o" + out.path(), archive});
    EXPECT_EQ(run.exit_code, 0) << run.err;
    return ReadFileBytes(out / file);
  }

  testing::TempFolder source_;
  PackFolder folder_;
};

TEST_F(FromFolder, MakesOneArchiveBesideTheOutput) {
  ProcessResult run =
      folder_.Pack({"--from", source_.path(), "--archive", "Demo.7z", "-o", folder_.Path("out")});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(testing::RecordOf(ReadFileBytes(folder_.Path("out"))).ArchiveName(), "Demo.7z");
  EXPECT_EQ(folder_.Listing(), (std::vector<std::string>{"Demo.7z", "X.7z", "out", "stub.bin"}));
  // The folder's contents, not the folder itself.
  EXPECT_EQ(Extracted(folder_.Path("Demo.7z"), "readme.txt"), "hello\n");
  EXPECT_EQ(Extracted(folder_.Path("Demo.7z"), "docs/notes.txt"), "notes\n");
}

TEST_F(FromFolder, ReplacesAnOldArchiveInsteadOfAddingToIt) {
  testing::WriteFileBytes(folder_.Path("Demo.7z"), "old");
  ASSERT_EQ(
      folder_.Pack({"--from", source_.path(), "--archive", "Demo.7z", "-o", folder_.Path("out")})
          .exit_code,
      0);
  EXPECT_EQ(Extracted(folder_.Path("Demo.7z"), "readme.txt"), "hello\n");
}

TEST_F(FromFolder, MakesVolumesAndStoresTheFirstVolumesName) {
  // A volume from an earlier, longer set must not join the new one.
  testing::WriteFileBytes(folder_.Path("Demo.7z.009"), "stale volume");
  ProcessResult run = folder_.Pack({"--from", source_.path(), "--archive", "Demo.7z",
                                    "--volume-size", "4k", "-o", folder_.Path("out")});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(testing::RecordOf(ReadFileBytes(folder_.Path("out"))).ArchiveName(), "Demo.7z.001");
  EXPECT_EQ(folder_.Listing(),
            (std::vector<std::string>{"Demo.7z.001", "Demo.7z.002", "Demo.7z.003", "X.7z", "out",
                                      "stub.bin"}));
  EXPECT_EQ(ReadFileBytes(folder_.Path("Demo.7z.001")).size(), 4096u);
  EXPECT_EQ(Extracted(folder_.Path("Demo.7z.001"), "docs/notes.txt"), "notes\n");
}

TEST_F(FromFolder, AFailedPackMakesNoArchive) {
  ProcessResult run = folder_.Pack({"--from", source_.path(), "--archive", "Demo.7z", "--product",
                                    std::string(101, 'p'), "-o", folder_.Path("out")});
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_EQ(folder_.Listing(), (std::vector<std::string>{"X.7z", "stub.bin"}));
}

TEST_F(FromFolder, MakesAMissingOutputFolder) {
  ProcessResult run = folder_.Pack({"--from", source_.path(), "--archive", "Demo.7z", "-o",
                                    folder_.Path("dist/final/out")});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(Extracted(folder_.Path("dist/final/Demo.7z"), "readme.txt"), "hello\n");
  EXPECT_TRUE(testing::FileExists(folder_.Path("dist/final/out")));
}

TEST_F(FromFolder, AFailedPackTakesBackTheOutputFolderItMade) {
  ProcessResult run = folder_.Pack({"--from", source_.path(), "--archive", "Demo.7z", "--volume-size",
                                    "30b", "-o", folder_.Path("dist/final/out")});
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_EQ(folder_.Listing(), (std::vector<std::string>{"X.7z", "stub.bin"}));
}

TEST_F(FromFolder, RefusesMoreVolumesThanTheStubReadsAndNamesASizeThatWorks) {
  ProcessResult run = folder_.Pack({"--from", source_.path(), "--archive", "Demo.7z",
                                    "--volume-size", "30b", "-o", folder_.Path("out")});
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_THAT(run.err, HasSubstr("the stub reads at most 255: give --volume-size 1k or more"));
  EXPECT_EQ(folder_.Listing(), (std::vector<std::string>{"X.7z", "stub.bin"}));
  ProcessResult named = folder_.Pack({"--from", source_.path(), "--archive", "Demo.7z",
                                      "--volume-size", "1k", "-o", folder_.Path("out")});
  EXPECT_EQ(named.exit_code, 0) << named.err;
}

// The stub starts the part of the command before the first blank outside
// quotes; a program whose name holds a blank must be quoted.
struct RunCase {
  const char* run;
  const char* refusal;  // nullptr: accepted
};

TEST_F(FromFolder, RunProgramsWithBlanksMustBeQuoted) {
  testing::WriteFileBytes(source_ / "my setup.sh", "#!/bin/sh\n");
  testing::WriteFileBytes(source_ / "setup.sh", "#!/bin/sh\n");
  const RunCase cases[] = {
      {"my setup.sh", "the program \"my setup.sh\" holds a blank and would be cut at it; quote it: "
                      "--run '\"my setup.sh\"'"},
      {"my setup.sh --quiet", "quote it: --run '\"my setup.sh\" --quiet'"},
      {"\"my setup.sh\" --quiet", nullptr},
      {"setup.sh --quiet", nullptr},
      {"sh setup.sh", nullptr},
  };
  for (const RunCase& c : cases) {
    ProcessResult run = folder_.Pack(
        {"--from", source_.path(), "--archive", "Demo.7z", "--run", c.run, "-o", folder_.Path("out")});
    if (c.refusal == nullptr) {
      EXPECT_EQ(run.exit_code, 0) << c.run << ": " << run.err;
    } else {
      EXPECT_EQ(run.exit_code, 1) << c.run;
      EXPECT_THAT(run.err, HasSubstr(c.refusal)) << c.run;
    }
  }
}

TEST_F(FromFolder, SourceNamesStartingWithADashAreNotTakenForSwitches) {
  std::filesystem::path dashed = folder_.Path("-rf");
  std::filesystem::create_directory(dashed);
  testing::WriteFileBytes(dashed / "a.txt", "a");
  ProcessResult run = folder_.Pack(
      {"--from", "-rf", "--archive", "-Demo.7z", "-o", folder_.Path("out")}, folder_.folder());
  ASSERT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(Extracted(folder_.Path("-Demo.7z"), "a.txt"), "a");
}

// --- Progress display --------------------------------------------------------

struct ProgressCase {
  const char* name;
  bool on_terminal;  // standard error (and output) on a pseudo-terminal
  std::vector<std::string> args;
  bool shows_progress;
  const char* archive;  // the archive's first file
};

const ProgressCase kProgressCases[] = {
    {"Terminal", true, {}, true, "Demo.7z"},
    {"TerminalWithVolumes", true, {"--volume-size", "4k"}, true, "Demo.7z.001"},
    {"TerminalQuiet", true, {"-q"}, false, "Demo.7z"},
    {"TerminalQuietWithVolumes", true, {"--quiet", "--volume-size", "4k"}, false, "Demo.7z.001"},
    {"Pipe", false, {}, false, "Demo.7z"},
};

class Progress : public FromFolder, public ::testing::WithParamInterface<ProgressCase> {};

TEST_P(Progress, ShowsOnlyOnATerminalAndNotWithQuiet) {
  const ProgressCase& c = GetParam();
  std::vector<std::string> args = {testing::kPackerPath, "--stub", folder_.stub(), "--from",
                                   source_.path(), "--archive", "Demo.7z", "-o",
                                   folder_.Path("out")};
  args.insert(args.end(), c.args.begin(), c.args.end());
  std::string said;
  if (c.on_terminal) {
    std::string command;
    for (const std::string& a : args) command += testing::ShellQuoted(a) + " ";
    ProcessResult run = testing::RunProcess({"/usr/bin/script", "-qec", command, "/dev/null"});
    ASSERT_EQ(run.exit_code, 0) << run.out << run.err;
    said = run.out;
  } else {
    ProcessResult run = testing::RunProcess(args);
    ASSERT_EQ(run.exit_code, 0) << run.err;
    said = run.out + run.err;
  }
  if (c.shows_progress) {
    EXPECT_THAT(said, HasSubstr("%"));
  } else {
    EXPECT_EQ(said, "");
  }
  EXPECT_EQ(Extracted(folder_.Path(c.archive), "readme.txt"), "hello\n");
}

INSTANTIATE_TEST_SUITE_P(Packer, Progress, ::testing::ValuesIn(kProgressCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tavro
