// The switches for scripts: /l lists and /c checks the archive without
// extracting, /w waits for the run command. Compared with what the 7z
// command says of the same archives.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <regex>
#include <set>

#include "tests/support/process.h"
#include "tests/ui/packed_stub_support.h"
#include "tests/ui/ui_test_support.h"

namespace tavro::testing {
namespace {

// Packs small archives behind the stub, runs it with /l, /c or /w, and compares its exit status,
// output and leftovers with fixed texts or with what 7z reports. PackWith makes the archive and
// the package; Damage then spoils the archive, which works after packing because the archive is a
// file of its own. SevenZipDamaged, StubDamaged and SevenZipCheckSummary bring the two programs'
// outputs into forms that can be compared directly. Each case uses a fresh PackedStub, so no state
// passes from one to the next.
const char kPassword[] = "pw";

// Makes root/Setup.7z (or its volumes) from a few files with `options`
// for 7z a, and packs it.
void PackWith(PackedStub& stub, const std::string& options, const std::string& archive = "Setup.7z") {
  // The set covers the awkward entries as well: an empty folder and an empty file have no packed
  // data yet must be listed and counted. The two noise files give the archive its bulk, for
  // splitting into volumes and for Damage to hit.
  const fs::path source = stub.root() / "source";
  fs::create_directories(source / "docs" / "empty");
  WriteFileBytes((source / "README.txt").string(), "read me\n");
  WriteFileBytes((source / "docs" / "notes.txt").string(), "notes\n");
  WriteFileBytes((source / "docs" / "zero.txt").string(), "");
  WriteFileBytes((source / "a-noise.bin").string(), NoiseBytes(120000, 1));
  WriteFileBytes((source / "b-noise.bin").string(), NoiseBytes(120000, 2));
  const std::string command = "cd '" + source.string() + "' && 7z a -bso0 -bsp0 " + options + " '" +
                              stub.archive().string() + "' . >/dev/null";
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
  // With -v, 7z adds .001, .002 and so on to the name it was given, so for a volume set `archive`
  // has to name the first volume.
  stub.PackArchive({"--archive", archive});
}

// Flips bytes in the middle of the archive's packed data.
void Damage(const fs::path& archive) {
  std::string bytes = ReadFileBytes(archive.string());
  // Inverting every bit guarantees that each of the 40 bytes changes. An archive of 100,000 bytes
  // or less would come out untouched, so the noise files must stay large enough.
  for (size_t i = 100000; i < 100040 && i < bytes.size(); ++i) bytes[i] = char(~bytes[i]);
  WriteFileBytes(archive.string(), bytes);
}

// The names 7z t reports damaged ("ERROR: ... : name").
std::set<std::string> SevenZipDamaged(const fs::path& archive, const std::string& options) {
  std::set<std::string> names;
  // Standard error is merged in so that error lines are caught whichever stream 7z uses.
  const std::string text = CommandOutput("7z t " + options + " '" + archive.string() + "' 2>&1");
  size_t at = 0;
  for (size_t end; (end = text.find('\n', at)) != std::string::npos; at = end + 1) {
    const std::string line = text.substr(at, end - at);
    // The last separator is the one before the name: "ERROR: CRC Failed : a-noise.bin" yields
    // "a-noise.bin". Lines without the prefix or the separator are passed over, and the set drops
    // repeats.
    const size_t colon = line.rfind(" : ");
    if (line.rfind("ERROR: ", 0) == 0 && colon != std::string::npos) names.insert(line.substr(colon + 3));
  }
  return names;
}

// The names the stub's check reports damaged ("Setup: name: what").
std::set<std::string> StubDamaged(const std::string& err) {
  std::set<std::string> names;
  size_t at = 0;
  for (size_t end; (end = err.find('\n', at)) != std::string::npos; at = end + 1) {
    const std::string line = err.substr(at, end - at);
    const size_t colon = line.rfind(": ");
    // The prefix takes 7 characters, so in "Setup: a-noise.bin: CRC error" the last colon is at 18
    // and the name is the 11 characters from 7. In a line with no second ": " the last one is the
    // prefix's own, at 5, and the line is skipped.
    if (line.rfind("Setup: ", 0) == 0 && colon > 7) names.insert(line.substr(7, colon - 7));
  }
  return names;
}

// The check's summary line for what `7z l` counts in its last line
// ("SIZE [PACKED] N files[, M folders]"; a volume set repeats it).
std::string SevenZipCheckSummary(const std::string& first, const std::string& password) {
  // The password is always passed, so that 7z never stops to ask for one; archives without
  // encryption ignore it.
  const std::string text = CommandOutput("7z l -p" + password + " '" + first + "' 2>/dev/null");
  std::smatch m;
  static const std::regex last(R"((\d+) +(?:\d+ +)?(\d+) files(?:, (\d+) folders)?\n)");
  // The text returned here matches no summary, so the caller's comparison fails and shows what 7z
  // printed.
  if (!std::regex_search(text, m, last)) return "no summary in: " + text;
  const auto counted = [](const std::string& n, const char* one, const char* many) {
    return n + " " + (n == "1" ? one : many);
  };
  // 7z leaves the folder part out when there are none, and the summary then says "0 folders". The
  // files from PackWith give "5 files, 2 folders, 240014 bytes: all sound".
  const std::string folders = m[3].matched ? m[3].str() : "0";
  return counted(m[2].str(), "file", "files") + ", " + counted(folders, "folder", "folders") + ", " +
         counted(m[1].str(), "byte", "bytes") + ": all sound\n";
}

class CommandLineModesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A skip in SetUp keeps the test's body from running at all.
    if (!PackedStub::Available()) GTEST_SKIP() << "stub or packer not built (or a sanitizer build)";
  }
};

struct Kind {
  const char* name;
  std::string options;  // for 7z a
  const char* archive;
  std::vector<std::string> password;  // the stub's switches for it
};

// The wrong-password test picks entries 2 and 3 by index, so the encrypted single archives must
// keep their places. -mhe=on encrypts the names as well as the data.
const Kind kKinds[] = {
    {"plain", "-mx1", "Setup.7z", {}},
    {"not solid", "-mx1 -ms=off", "Setup.7z", {}},
    {"encrypted data", std::string("-mx1 -p") + kPassword, "Setup.7z", {"/p", kPassword}},
    {"encrypted names", std::string("-mx1 -mhe=on -p") + kPassword, "Setup.7z", {"/p", kPassword}},
    {"volume set", "-mx1 -v50k", "Setup.7z.001", {}},
    {"encrypted volume set", std::string("-mx1 -v50k -mhe=on -p") + kPassword, "Setup.7z.001", {"/p", kPassword}},
};

TEST_F(CommandLineModesTest, ListPrintsWhatSevenZipListsAndCheckFindsTheArchiveSound) {
  for (const Kind& kind : kKinds) {
    SCOPED_TRACE(kind.name);
    PackedStub stub;
    PackWith(stub, kind.options, kind.archive);
    const std::string first = (stub.root() / kind.archive).string();
    // Listings show local times, so 7z and the stub both run with TZ=UTC; otherwise the outputs
    // could differ by the zone alone.
    const std::string expected =
        CommandOutput("TZ=UTC 7z l -ba -p" + std::string(kPassword) + " '" + first + "' 2>/dev/null");
    // Guards against a failed 7z call, whose empty output would match a stub that lists nothing.
    ASSERT_FALSE(expected.empty());
    for (const char* mode : {"/l", "/c"}) {
      std::vector<std::string> argv = {stub.setup().string(), mode};
      argv.insert(argv.end(), kind.password.begin(), kind.password.end());
      ProcessResult run = RunProcess(argv, nullptr, stub.Environment({"TZ=UTC"}));
      EXPECT_EQ(run.exit_code, 0) << mode << ": " << run.err;
      EXPECT_EQ(run.out, std::string(mode) == "/l" ? expected : SevenZipCheckSummary(first, kPassword)) << mode;
      EXPECT_EQ(run.err, "") << mode;
      EXPECT_FALSE(fs::exists(stub.out())) << mode;
      EXPECT_TRUE(stub.LeftInTemp().empty()) << mode;
    }
  }
}

TEST_F(CommandLineModesTest, CheckNamesTheDamagedItemsAs7zTestDoes) {
  // Without solid blocks each file is packed on its own and damage stays with the file it hits; in
  // a solid block it can spoil several. The names expected are therefore taken from 7z and not
  // written out here.
  for (const char* options : {"-mx1 -ms=off", "-mx1"}) {
    SCOPED_TRACE(options);
    PackedStub stub;
    PackWith(stub, options);
    Damage(stub.archive());
    const std::set<std::string> expected = SevenZipDamaged(stub.archive(), "");
    ASSERT_FALSE(expected.empty());
    ProcessResult run = stub.Run({"/c"});
    EXPECT_EQ(run.exit_code, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(StubDamaged(run.err), expected) << run.err;
    EXPECT_FALSE(fs::exists(stub.out()));
    EXPECT_TRUE(stub.LeftInTemp().empty());
  }
}

TEST_F(CommandLineModesTest, AWrongOrMissingPasswordFailsListAndCheck) {
  // Listing must fail for both kinds, even where only the data is encrypted and the names could be
  // read without a password.
  for (const Kind& kind : {kKinds[2], kKinds[3]}) {
    PackedStub stub;
    PackWith(stub, kind.options, kind.archive);
    for (const char* mode : {"/l", "/c"}) {
      SCOPED_TRACE(std::string(kind.name) + " " + mode);
      ProcessResult wrong = stub.Run({mode, "/p", "nope"});
      EXPECT_EQ(wrong.exit_code, 1);
      EXPECT_EQ(wrong.out, "");
      // Both failures share this cause line; only the message after it tells a wrong password from
      // a missing one.
      const std::string cause = stub.archive().string() + ": encrypted archive: no password or a wrong one\n";
      EXPECT_EQ(wrong.err, cause + UnattendedMessage(kPackedProduct, "Incorrect Password. Please try again."));
      ProcessResult none = stub.Run({mode});
      EXPECT_EQ(none.exit_code, 1);
      EXPECT_EQ(none.err, cause + UnattendedMessage(kPackedProduct, "Please enter the password"));
      // The password that was typed must not appear in the diagnostics.
      EXPECT_EQ(wrong.err.find("nope"), std::string::npos);
      EXPECT_FALSE(fs::exists(stub.out()));
    }
  }
}

TEST_F(CommandLineModesTest, ListAndCheckOfAnArchiveThatCannotBeOpened) {
  PackedStub stub;
  stub.Pack({{"a.txt", "a"}});
  // Overwriting the archive after packing leaves the package itself intact, so the failure comes
  // from opening the archive.
  WriteFileBytes(stub.archive().string(), "not an archive at all");
  for (const char* mode : {"/l", "/c"}) {
    ProcessResult run = stub.Run({mode});
    EXPECT_EQ(run.exit_code, 1) << mode;
    EXPECT_EQ(run.out, "") << mode;
    EXPECT_EQ(run.err, "Setup: the archive cannot be opened: " + stub.archive().string() + "\n") << mode;
    EXPECT_FALSE(fs::exists(stub.out())) << mode;
  }
}

// /w: the stub ends with the run command's status; a command that cannot
// start is named on standard error, with or without /w.
TEST_F(CommandLineModesTest, WaitEndsWithTheRunCommandsStatus) {
  // What follows /# goes to the run command: "3" becomes the script's first argument and its exit
  // status, which is 0 without one. Only with /w does the stub pass that on; otherwise it returns
  // 0, even when the command could not start.
  const struct {
    const char* name;
    const char* run;          // --run
    std::vector<std::string> arguments;
    int status;
    bool reported;
  } cases[] = {
      {"exits 0", "setup.sh", {"/w"}, 0, false},
      {"exits 3", "setup.sh", {"/w", "/#", "3"}, 3, false},
      {"exits 3, not waited for", "setup.sh", {"/#", "3"}, 0, false},
      {"cannot start", "missing.sh", {"/w"}, 1, true},
      {"cannot start, not waited for", "missing.sh", {}, 0, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    PackedStub stub;
    const fs::path source = stub.root() / "source";
    fs::create_directories(source);
    // It writes its mark only after a pause, so a stub that did not wait
    // would end before it.
    WriteFileBytes((source / "setup.sh").string(),
                   "#!/bin/sh\nsleep 0.3\necho done > \"$PWD/mark.txt\"\nexit ${1:-0}\n", /*executable=*/true);
    const std::string command = "cd '" + source.string() + "' && 7z a -bso0 -bsp0 '" + stub.archive().string() +
                                "' . >/dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0);
    stub.PackArchive({"--run", c.run});
    std::vector<std::string> arguments = {"/s"};
    arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
    ProcessResult run = stub.Run(arguments);
    EXPECT_TRUE(run.exited);
    EXPECT_EQ(run.exit_code, c.status) << run.err;
    // Looks at the first argument only, so a case that waits must put /w there.
    const bool waited = c.arguments.size() > 0 && c.arguments[0] == "/w";
    // Without waiting, the script may still be in its pause, so the mark proves something only
    // after /w.
    if (std::string(c.run) == "setup.sh" && waited) {
      EXPECT_EQ(ReadFileBytes((stub.out() / "mark.txt").string()), "done\n");
    }
    if (c.reported) {
      EXPECT_EQ(run.err, "Setup: the run command cannot be started: " + (stub.out() / c.run).string() +
                             ": No such file or directory\n");
    } else {
      EXPECT_EQ(run.err, "");
    }
    EXPECT_TRUE(stub.LeftInTemp().empty());
  }
}

}  // namespace
}  // namespace tavro::testing
