// The Win32 Env's folder handles under Wine: items reached one level at a
// time from an open folder, written under a hidden name and renamed onto
// their own.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/env.h"
#include "platform/win32/windows_api.h"
#include "tests/support/process.h"

namespace tavro {
namespace {

namespace fs = std::filesystem;

// Drives the Env's handle-based calls, in which an item is named by an open parent folder and a
// single name. The fixture opens the test folder as root_ and closes it afterwards, and Place()
// runs the whole write path: create a temporary file in the folder, append, then rename it to its
// final name. Results are read back by ordinary paths, so the handle calls are checked from
// outside. Each subfolder handle that a test opens is closed by that test.
std::u16string U16(const fs::path& path) { return std::u16string(path.native().begin(), path.native().end()); }

class Win32FoldersTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(env_->OpenFolderHandle(U16(dir_), &root_)) << env_->LastFileError().text; }
  void TearDown() override { env_->CloseFolderHandle(root_); }

  // Writes bytes into a new file of folder and places it at name.
  bool Place(FolderHandle folder, const std::u16string& name, const std::string& bytes, bool replace) {
    std::u16string temporary;
    std::unique_ptr<WritableFile> file;
    // The temporary file is made in the target folder itself, so placing it is a rename within one
    // folder. Its generated name comes back for PlaceFileIn to use.
    if (!env_->CreateTemporaryFileIn(folder, kFileAttributeNormal, &temporary, &file)) return false;
    EXPECT_TRUE(file->Append(bytes.data(), bytes.size()));
    // The file is still open during the rename and closes when this function returns, so callers
    // can read it by path.
    return env_->PlaceFileIn(folder, *file, temporary, name, replace);
  }

  testing::TempFolder folder_;
  // Built from folder_, which therefore has to be declared first.
  const fs::path dir_ = fs::absolute(fs::path(folder_.path()));
  Env* env_ = Env::Default();
  FolderHandle root_ = kNoFolderHandle;
};

TEST_F(Win32FoldersTest, FoldersOpenAndAreMadeOneLevelAtATime) {
  FolderHandle sub = kNoFolderHandle;
  // Starts as true so that the check below proves a failed call resets it.
  bool made = true;
  EXPECT_FALSE(env_->OpenFolderIn(root_, u"sub", false, &sub, &made));
  EXPECT_FALSE(made);
  ASSERT_TRUE(env_->OpenFolderIn(root_, u"sub", true, &sub, &made)) << env_->LastFileError().text;
  EXPECT_TRUE(made);
  EXPECT_EQ(env_->EntryIn(root_, u"sub"), EntryKind::kFolder);
  FolderHandle again = kNoFolderHandle;
  // Asking to create a folder that exists opens it and reports made as false.
  ASSERT_TRUE(env_->OpenFolderIn(root_, u"sub", true, &again, &made));
  EXPECT_FALSE(made);
  env_->CloseFolderHandle(again);
  // Each of these is empty, leads to the same or the parent folder, holds a separator, or names a
  // stream after a colon. None is a plain name of one level, so all are refused even with creation
  // allowed.
  for (const char16_t* bad : {u"", u".", u"..", u"a\\b", u"a/b", u"a:stream"})
    EXPECT_FALSE(env_->OpenFolderIn(root_, bad, true, &again, nullptr)) << std::string(bad, bad + std::char_traits<char16_t>::length(bad));
  ASSERT_TRUE(Place(sub, u"f.txt", "inner", false)) << env_->LastFileError().text;
  EXPECT_EQ(env_->EntryIn(sub, u"f.txt"), EntryKind::kFile);
  EXPECT_EQ(env_->EntryIn(sub, u"missing"), EntryKind::kNone);
  EXPECT_FALSE(env_->OpenFolderIn(sub, u"f.txt", true, &again, nullptr));  // a file is no folder
  env_->CloseFolderHandle(sub);
  EXPECT_EQ(testing::ReadFileBytes(dir_ / "sub" / "f.txt"), "inner");
}

TEST_F(Win32FoldersTest, PlacedFilesAppearWholeUnderTheirNameOnly) {
  ASSERT_TRUE(Place(root_, u"a.txt", "first", false)) << env_->LastFileError().text;
  EXPECT_EQ(folder_.Entries(), std::vector<std::string>{"a.txt"});
  // The temporary file is hidden while it is written, and the placed one must not inherit that.
  EXPECT_EQ(GetFileAttributesW((dir_ / "a.txt").c_str()) & FILE_ATTRIBUTE_HIDDEN, 0u);
  // Without replace, an existing name wins: the call fails with kExists and the first content
  // stays.
  EXPECT_FALSE(Place(root_, u"a.txt", "second", false));
  EXPECT_EQ(env_->LastFileError().fault, FileFault::kExists);
  EXPECT_EQ(testing::ReadFileBytes(dir_ / "a.txt"), "first");
  ASSERT_TRUE(Place(root_, u"a.txt", "third", true)) << env_->LastFileError().text;
  EXPECT_EQ(testing::ReadFileBytes(dir_ / "a.txt"), "third");
  // Never over a folder.
  fs::create_directory(dir_ / "d");
  EXPECT_FALSE(Place(root_, u"d", "x", true));
  // The refused placement leaves no temporary file behind either.
  EXPECT_EQ(folder_.Entries(), (std::vector<std::string>{"a.txt", "d"}));
}

TEST_F(Win32FoldersTest, DeleteTakesFilesNotFolders) {
  ASSERT_TRUE(Place(root_, u"a.txt", "x", false));
  fs::create_directory(dir_ / "d");
  EXPECT_FALSE(env_->DeleteIn(root_, u"d"));
  EXPECT_TRUE(env_->DeleteIn(root_, u"a.txt")) << env_->LastFileError().text;
  // The file is already gone, and deleting a missing name counts as a failure.
  EXPECT_FALSE(env_->DeleteIn(root_, u"a.txt"));
  EXPECT_EQ(folder_.Entries(), std::vector<std::string>{"d"});
}

TEST_F(Win32FoldersTest, AttributesThroughTheHandles) {
  std::u16string temporary;
  std::unique_ptr<WritableFile> file;
  ASSERT_TRUE(env_->CreateTemporaryFileIn(root_, kFileAttributeNormal, &temporary, &file));
  ASSERT_TRUE(env_->PlaceFileIn(root_, *file, temporary, u"r.txt", false));
  // The file already bears its final name here. The open handle follows it through the rename, so
  // the attributes land on r.txt.
  EXPECT_TRUE(file->SetAttributes(kFileAttributeReadOnly | 0x2 /* hidden */));
  file.reset();
  const DWORD attributes = GetFileAttributesW((dir_ / "r.txt").c_str());
  EXPECT_EQ(attributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN), DWORD(FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN));
  // Windows refuses to delete a read-only file, so the attribute is cleared before the test folder
  // is removed.
  SetFileAttributesW((dir_ / "r.txt").c_str(), FILE_ATTRIBUTE_NORMAL);
  FolderHandle sub = kNoFolderHandle;
  ASSERT_TRUE(env_->OpenFolderIn(root_, u"sub", true, &sub, nullptr));
  EXPECT_TRUE(env_->SetFolderAttributes(sub, 0x2));
  env_->CloseFolderHandle(sub);
  EXPECT_NE(GetFileAttributesW((dir_ / "sub").c_str()) & FILE_ATTRIBUTE_HIDDEN, 0u);
}

}  // namespace
}  // namespace tavro
