// A file marked read-only in the destination stays as it was in overwrite
// mode and after a Yes to the question, without a message; the other files
// are replaced.
#include "startup/sfx_run.h"
#include "tests/ui/ui_test_support.h"

namespace tavro::testing {
namespace {

constexpr fs::perms kReadOnly = fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read;

class ReadOnlyKeptTest : public WindowTest {};

TEST_F(ReadOnlyKeptTest, AReadOnlyFileStaysInOverwriteModeAndAfterYes) {
  const struct {
    const char* name;
    uint8_t mode;
    std::vector<MessageAnswer> answers;
    size_t questions;
  } cases[] = {{"overwrite", layout::kOverwriteAll, {}, 0},
               {"confirm", layout::kOverwriteConfirm, {MessageAnswer::kYes, MessageAnswer::kYes}, 2}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    RestorePluginCopy();
    env_.boxes.clear();
    UseArchive({{"locked.txt", "new locked"}, {"open.txt", "new open"}});
    WriteFile(dest_ / "locked.txt", "old locked");
    WriteFile(dest_ / "open.txt", "old open");
    fs::permissions(dest_ / "locked.txt", kReadOnly);
    run_->SfxSettings.SetByte(layout::kOverwriteMode, c.mode);
    env_.answers.assign(c.answers.begin(), c.answers.end());
    auto form = Create();
    Show(*form);
    form->Button2Click();
    // The questions only: no message says that anything failed.
    EXPECT_EQ(env_.boxes.size(), c.questions);
    EXPECT_TRUE(env_.error_lines.empty());
    EXPECT_EQ(form->ExitStatus(), kExitSuccess);
    EXPECT_EQ(Tree(dest_),
              (std::map<std::string, std::string>{{"locked.txt", "old locked"}, {"open.txt", "new open"}}));
    EXPECT_EQ(fs::status(dest_ / "locked.txt").permissions() & fs::perms::owner_write, fs::perms::none);
    fs::permissions(dest_ / "locked.txt", fs::perms::owner_write, fs::perm_options::add);
    fs::remove_all(dest_);
  }
}

}  // namespace
}  // namespace tavro::testing
