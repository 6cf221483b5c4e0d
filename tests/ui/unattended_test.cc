// Runs that nobody watches: the packed stub without a display, with its
// standard input from /dev/null, as a script, a cron job or a container
// starts it. Nothing may wait for an answer.
#include <gtest/gtest.h>

#include "tests/support/process.h"
#include "tests/ui/packed_stub_support.h"

namespace tavro::testing {
namespace {

// English texts of the messages these runs give.
const char kNoFolderText[] =
    "A problem occurred while creating the destination folder. Please check the folder permissions or choose a "
    "different folder.";
const char kNotSelectedText[] = "Destination folder not selected. Please select a folder location.";
const char kWriteProblemText[] =
    "A problem occurred while extracting some files. Check available space on your computer and the write "
    "privileges on the destination folder.";

class UnattendedTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!PackedStub::Available()) GTEST_SKIP() << "stub or packer not built (or a sanitizer build)";
  }
  PackedStub stub_;
};

const std::map<std::string, std::string> kFiles = {
    {"README.txt", "read me\n"}, {"docs/notes.txt", "notes\n"}, {"docs/deeper/empty.bin", ""},
    {"empty-folder/", ""},       {"noise.bin", std::string(70000, 'x') + "end"},
};

TEST_F(UnattendedTest, SilentRunExtractsWhatSevenZipExtracts) {
  stub_.Pack(kFiles);
  const fs::path dest = stub_.root() / "chosen";
  ProcessResult run = stub_.Run({"/s", "/d", dest.string()});
  EXPECT_TRUE(run.exited);
  EXPECT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(TreeOf(dest), SevenZipTree(stub_.archive()));
  EXPECT_EQ(TreeOf(dest).size(), 7u);
  EXPECT_TRUE(stub_.LeftInTemp().empty());
}

// "~/" is the home folder, as in a shell, not a folder named "~".
TEST_F(UnattendedTest, ADestinationUnderTildeIsInTheHomeFolder) {
  stub_.Pack(kFiles);
  ProcessResult run = stub_.Run({"/s", "/d", "~/chosen"});  // HOME is the root
  EXPECT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(TreeOf(stub_.root() / "chosen"), SevenZipTree(stub_.archive()));
  EXPECT_FALSE(fs::exists(stub_.root() / "~"));
  EXPECT_FALSE(fs::exists(fs::current_path() / "~"));
}

// Without /s and with nobody to ask, the proposed answers are taken: the
// proposed folder, Next, Finish.
TEST_F(UnattendedTest, WithoutSwitchesTheProposedAnswersAreTaken) {
  stub_.Pack(kFiles);
  ProcessResult run = stub_.Run({});
  EXPECT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(TreeOf(stub_.out()), SevenZipTree(stub_.archive()));
  EXPECT_TRUE(stub_.LeftInTemp().empty());
}

TEST_F(UnattendedTest, ExistingFilesTakeTheProposedAnswerToo) {
  stub_.Pack(kFiles);
  fs::create_directories(stub_.out());
  WriteFileBytes((stub_.out() / "README.txt").string(), "old");
  // Confirm mode: the question goes to standard error and Yes, its proposed
  // answer, replaces the file.
  ProcessResult run = stub_.Run({"/a", "/q"});
  EXPECT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(ReadFileBytes((stub_.out() / "README.txt").string()), "read me\n");
  EXPECT_EQ(run.err.rfind(std::string(kPackedProduct) + ": Confirm overwrite:", 0), 0u) << run.err;
}

// A failed destination check ends the run with its message, as nobody can
// choose another folder.
TEST_F(UnattendedTest, BadDestinationEndsWithItsMessage) {
  stub_.Pack(kFiles);
  WriteFileBytes((stub_.root() / "a-file").string(), "");
  const fs::path locked = stub_.root() / "locked";
  fs::create_directories(locked);
  fs::permissions(locked, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                              fs::perms::others_read | fs::perms::others_exec);
  struct Case {
    const char* name;
    std::vector<std::string> argv;
    const char* text;
  } cases[] = {
      {"below a file", {stub_.setup().string(), "/s", "/d", (stub_.root() / "a-file/sub").string()}, kNoFolderText},
      {"empty", {stub_.setup().string(), "/s", "/d", ""}, kNotSelectedText},
      {"blanks only", {stub_.setup().string(), "/s", "/d", "   "}, kNoFolderText},
      // Root may write anywhere: an ordinary user meets the locked folder.
      {"not writable",
       {"/usr/bin/setpriv", "--reuid=65534", "--regid=65534", "--clear-groups", stub_.setup().string(), "/s", "/d",
        locked.string()},
       kWriteProblemText},
  };
  // With /s not even a window's message box waits for its OK.
  const char* display = std::getenv("DISPLAY");
  for (bool with_display : {false, true}) {
    if (with_display && (display == nullptr || *display == '\0')) continue;
    const std::vector<std::string> extra = {with_display ? std::string("DISPLAY=") + display : "DISPLAY="};
    for (const Case& c : cases) {
      std::vector<std::string> argv = {"/usr/bin/timeout", "60"};
      argv.insert(argv.end(), c.argv.begin(), c.argv.end());
      ProcessResult run = RunProcess(argv, nullptr, stub_.Environment(extra));
      EXPECT_TRUE(run.exited) << c.name;
      EXPECT_EQ(run.exit_code, 1) << c.name << " " << extra[0];
      EXPECT_EQ(run.err, UnattendedMessage(kPackedProduct, c.text)) << c.name << " " << extra[0];
      EXPECT_TRUE(stub_.LeftInTemp().empty()) << c.name;
    }
  }
  EXPECT_TRUE(fs::is_empty(locked));
}

// Damaged and encrypted archives fail without waiting for anyone.
TEST_F(UnattendedTest, ArchivesThatCannotBeExtractedEndWithFailure) {
  struct Case {
    const char* name;
    const char* options;  // for 7z a
    bool damage;
  } cases[] = {
      {"damaged", "-mx1", true},
      {"encrypted data", "-psecret", false},
      {"encrypted names", "-psecret -mhe=on", false},
  };
  for (const Case& c : cases) {
    PackedStub stub;
    const fs::path source = stub.root() / "source";
    WriteFileBytes((fs::create_directories(source), source / "data.txt").string(), std::string(200000, 'a') + "z");
    const std::string command = "cd '" + source.string() + "' && 7z a -bso0 -bsp0 " + c.options + " '" +
                                stub.archive().string() + "' . >/dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0) << c.name;
    if (c.damage) {
      std::string bytes = ReadFileBytes(stub.archive().string());
      for (size_t i = 40; i < 60 && i < bytes.size(); ++i) bytes[i] = char(~bytes[i]);
      WriteFileBytes(stub.archive().string(), bytes);
    }
    stub.PackArchive();
    // A run that waited would be ended by timeout, with its own status.
    ProcessResult run = RunProcess({"/usr/bin/timeout", "60", stub.setup().string(), "/s", "/d",
                                    (stub.root() / "dest").string()},
                                   nullptr, stub.Environment());
    EXPECT_EQ(run.exit_code, 1) << c.name << ": " << run.err;
    EXPECT_NE(run.err, "") << c.name;
    EXPECT_TRUE(stub.LeftInTemp().empty()) << c.name;
  }
}

}  // namespace
}  // namespace tavro::testing
