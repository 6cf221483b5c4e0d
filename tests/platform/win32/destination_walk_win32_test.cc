// The Win32 Env's walk to a destination under Wine, which shows no link as
// one (it follows them all): where the walk arrives and what it makes.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/env.h"
#include "platform/win32/windows_api.h"
#include "tests/support/process.h"

namespace tavro {
namespace {

namespace fs = std::filesystem;

// Walks to a table of destination texts with OpenDestinationFolder and checks, by the folder's
// identity on disk rather than by its spelling, where each walk ends and whether it had to make
// anything. A second test uses a walked handle as the parent for new private folders. A successful
// walk hands back a handle that the test must close, while a refused one leaves kNoFolderHandle
// and a reason.
std::u16string U16(const fs::path& path) { return std::u16string(path.native().begin(), path.native().end()); }

// True when the open folder is the one at path.
bool Same(FolderHandle folder, const fs::path& path) {
  // CreateFileW opens a folder only with FILE_FLAG_BACKUP_SEMANTICS. Full sharing is needed
  // because the walked handle to the same folder is still open.
  HANDLE named = CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                             nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (named == INVALID_HANDLE_VALUE) return false;
  BY_HANDLE_FILE_INFORMATION a, b;
  const bool known = GetFileInformationByHandle(reinterpret_cast<HANDLE>(folder), &a) &&
                     GetFileInformationByHandle(named, &b);
  CloseHandle(named);
  // Volume serial number and file index together identify one folder, so different spellings of a
  // path still compare equal.
  return known && a.dwVolumeSerialNumber == b.dwVolumeSerialNumber && a.nFileIndexHigh == b.nFileIndexHigh &&
         a.nFileIndexLow == b.nFileIndexLow;
}

class Win32DestinationWalkTest : public ::testing::Test {
 protected:
  // Must stay declared before dir_, whose initializer reads its path.
  testing::TempFolder folder_;
  const fs::path dir_ = fs::absolute(fs::path(folder_.path()));
  Env* env_ = Env::Default();
};

TEST_F(Win32DestinationWalkTest, ArrivesWhereTheTextLeadsAndMakesWhatIsMissing) {
  fs::create_directories(dir_ / L"a" / L"b");
  testing::WriteFileBytes(dir_ / L"file", "x");
  const std::wstring root = dir_.root_path().native();
  // The second row, traced from dir_: "a" goes down, "." stays, ".." returns to dir_, then "a" and
  // "b" lead to a\b, and the trailing backslash adds no level.
  const struct {
    const char* name;
    std::wstring path;
    bool create;
    bool reached;
    bool made;
    fs::path arrives;
  } cases[] = {
      {"an existing folder", (dir_ / L"a" / L"b").native(), false, true, false, dir_ / L"a" / L"b"},
      {"\"..\" and \".\" on the way", dir_.native() + L"\\a\\.\\..\\a\\b\\", false, true, false, dir_ / L"a" / L"b"},
      {"forward slashes", dir_.native() + L"/a/b", false, true, false, dir_ / L"a" / L"b"},
      {"missing, made", (dir_ / L"new" / L"deeper").native(), true, true, true, dir_ / L"new" / L"deeper"},
      {"missing, not to be made", (dir_ / L"none").native(), false, false, false, {}},
      {"below a file", (dir_ / L"file" / L"sub").native(), true, false, false, {}},
      {"the drive's root", root, false, true, false, root},
      {"relative", L"a\\b", true, false, false, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    DestinationFolder walked;
    const std::u16string path(c.path.begin(), c.path.end());
    ASSERT_EQ(env_->OpenDestinationFolder(path, c.create, &walked), c.reached) << env_->LastFileError().text;
    // A refused walk gives no handle, so the round ends before the close below.
    if (!c.reached) {
      EXPECT_EQ(walked.refusal, DestinationRefusal::kFailed);
      EXPECT_EQ(walked.folder, kNoFolderHandle);
      continue;
    }
    EXPECT_EQ(walked.made, c.made);
    EXPECT_TRUE(Same(walked.folder, c.arrives));
    env_->CloseFolderHandle(walked.folder);
  }
  EXPECT_FALSE(fs::exists(dir_ / L"none"));
}

TEST_F(Win32DestinationWalkTest, APrivateFolderIsMadeNewInsideTheWalkedOne) {
  DestinationFolder walked;
  ASSERT_TRUE(env_->OpenDestinationFolder(U16(dir_), false, &walked));
  EXPECT_EQ(env_->CreatePrivateFolderIn(walked.folder, u"unique"), CreateFolderResult::kCreated);
  EXPECT_EQ(env_->CreatePrivateFolderIn(walked.folder, u"unique"), CreateFolderResult::kAlreadyExists);
  // A name must be one level. If the separator were accepted, the folder would land beside dir_,
  // where the last check looks for it.
  EXPECT_EQ(env_->CreatePrivateFolderIn(walked.folder, u"..\\escape"), CreateFolderResult::kFailed);
  env_->CloseFolderHandle(walked.folder);
  EXPECT_TRUE(fs::is_directory(dir_ / L"unique"));
  EXPECT_FALSE(fs::exists(dir_.parent_path() / L"escape"));
}

}  // namespace
}  // namespace tavro
