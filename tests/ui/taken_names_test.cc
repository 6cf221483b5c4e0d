// A link item or a file item whose name is taken by a link, a file or a
// folder, in each overwrite mode and with each answer to the question: a
// link is replaced or kept as a file is, and what a link points to is never
// touched.
#include <cstdlib>

#include "startup/sfx_run.h"
#include "tests/ui/ui_test_support.h"

namespace tavro::testing {
namespace {

struct TakenNameCase {
  const char* name;
  const char* at;      // "README" (a file item) or "link-to-readme" (a link item to README)
  const char* before;  // "link" (to a file outside), "file", "read-only", "folder", or "" for nothing
  uint8_t mode;
  std::vector<MessageAnswer> answers;
  const char* after;  // what the name holds afterwards, as Tree gives it
  size_t questions;
  int exit;
};

constexpr uint8_t kSkip = layout::kOverwriteSkip, kAll = layout::kOverwriteAll, kAsk = layout::kOverwriteConfirm;
constexpr MessageAnswer kYes = MessageAnswer::kYes, kNo = MessageAnswer::kNo, kCancel = MessageAnswer::kCancel;
constexpr const char* kLink = "link-to-readme";

const TakenNameCase kCases[] = {
    {"LinkOverNothingAsks", kLink, "", kAsk, {}, "-> README", 0, kExitSuccess},
    {"LinkOverALinkOverwritten", kLink, "link", kAll, {}, "-> README", 0, kExitSuccess},
    {"LinkOverALinkSkipped", kLink, "link", kSkip, {}, "-> OUTSIDE", 0, kExitSuccess},
    {"LinkOverALinkYes", kLink, "link", kAsk, {kYes}, "-> README", 1, kExitSuccess},
    {"LinkOverALinkNo", kLink, "link", kAsk, {kNo}, "-> OUTSIDE", 1, kExitSuccess},
    {"LinkOverALinkCancel", kLink, "link", kAsk, {kCancel}, "-> OUTSIDE", 1, kExitCancelled},
    {"LinkOverAFileOverwritten", kLink, "file", kAll, {}, "-> README", 0, kExitSuccess},
    {"LinkOverAFileSkipped", kLink, "file", kSkip, {}, "old bytes", 0, kExitSuccess},
    {"LinkOverAFileYes", kLink, "file", kAsk, {kYes}, "-> README", 1, kExitSuccess},
    {"LinkOverAFileNo", kLink, "file", kAsk, {kNo}, "old bytes", 1, kExitSuccess},
    {"LinkOverAFileCancel", kLink, "file", kAsk, {kCancel}, "old bytes", 1, kExitCancelled},
    {"LinkOverAReadOnlyFileOverwritten", kLink, "read-only", kAll, {}, "old bytes", 0, kExitSuccess},
    {"LinkOverAFolderOverwritten", kLink, "folder", kAll, {}, "<dir>", 0, kExitFailure},
    {"LinkOverAFolderAsks", kLink, "folder", kAsk, {}, "<dir>", 0, kExitFailure},
    {"FileOverALinkOverwritten", "README", "link", kAll, {}, "new readme", 0, kExitSuccess},
    {"FileOverALinkSkipped", "README", "link", kSkip, {}, "-> OUTSIDE", 0, kExitSuccess},
    {"FileOverALinkYes", "README", "link", kAsk, {kYes}, "new readme", 1, kExitSuccess},
    {"FileOverALinkNo", "README", "link", kAsk, {kNo}, "-> OUTSIDE", 1, kExitSuccess},
    {"ReadOnlyFileOverwritten", "README", "read-only", kAll, {}, "old bytes", 0, kExitSuccess},
    {"ReadOnlyFileYes", "README", "read-only", kAsk, {kYes}, "old bytes", 1, kExitSuccess},
};

void PrintTo(const TakenNameCase& c, std::ostream* os) { *os << c.name; }

class TakenNameTest : public WindowTest, public ::testing::WithParamInterface<TakenNameCase> {};

TEST_P(TakenNameTest, TheNameIsReplacedOrKeptAsTheModeAndTheAnswerSay) {
  const TakenNameCase& c = GetParam();
  const fs::path source = root_ / "source";
  WriteFile(source / "README", "new readme");
  fs::create_symlink("README", source / kLink);
  const fs::path archive = root_ / "links.7z";
  const std::string command = "cd '" + source.string() + "' && 7z a -snl -bso0 -bsp0 '" + archive.string() +
                              "' README " + kLink + " >/dev/null";
  ASSERT_EQ(std::system(command.c_str()), 0);
  run_->ArchivePath = U16(archive.string());
  run_->SfxSettings.SetByte(layout::kOverwriteMode, c.mode);
  env_.answers.assign(c.answers.begin(), c.answers.end());

  const fs::path outside = root_ / "elsewhere" / "victim.txt";
  WriteFile(outside, "untouched");
  fs::create_directories(dest_);
  const fs::path taken = dest_ / c.at;
  const std::string before = c.before;
  if (before == "link") fs::create_symlink(outside, taken);
  if (before == "file" || before == "read-only") WriteFile(taken, "old bytes");
  if (before == "read-only") fs::permissions(taken, fs::perms(0444));
  if (before == "folder") WriteFile(taken / "inside.txt", "in the folder");

  auto form = Create();
  Show(*form);
  form->Button2Click();
  size_t questions = 0;
  for (const TestEnv::Box& box : env_.boxes) questions += box.buttons == MessageButtons::kYesNoCancel;
  EXPECT_EQ(questions, c.questions);
  EXPECT_EQ(form->ExitStatus(), c.exit);

  std::string after = c.after;
  if (after == "-> OUTSIDE") after = "-> " + outside.string();
  std::map<std::string, std::string> tree = Tree(dest_);
  EXPECT_EQ(tree[c.at], after);
  tree.erase(c.at);
  if (before == "folder") {
    EXPECT_EQ(tree[std::string(c.at) + "/inside.txt"], "in the folder");
  }
  // The other item, where the run got to it; and nothing under a hidden name.
  for (const auto& [name, what] : tree) {
    EXPECT_NE(name.rfind(".~", 0), 0u) << name;
    if (name == "README") {
      EXPECT_EQ(what, "new readme");
    } else if (name == kLink) {
      EXPECT_EQ(what, "-> README");
    }
  }
  if (c.exit != kExitCancelled) {
    EXPECT_EQ(tree.size(), before == "folder" ? 2u : 1u);
  }
  EXPECT_EQ(ReadFile(outside), "untouched");
}

INSTANTIATE_TEST_SUITE_P(Modes, TakenNameTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tavro::testing
