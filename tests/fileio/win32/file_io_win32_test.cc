// The file objects on Windows: the long form they build meets the Env's
// file calls once, and 64-bit positions and lengths reach the system.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "fileio/file_io.h"
#include "tests/support/process.h"

namespace tavro {
namespace {

namespace fs = std::filesystem;

std::u16string U16(const fs::path& path) { return std::u16string(path.native().begin(), path.native().end()); }

class FileIoWin32Test : public ::testing::Test {
 protected:
  testing::TempFolder folder_;
  const fs::path dir_ = fs::absolute(fs::path(folder_.path()));
};

TEST_F(FileIoWin32Test, NamesAreTakenLiterallyThroughTheLongForm) {
  // Only the long form keeps a trailing dot or blank.
  for (const wchar_t* name : {L"dot.", L"blank "}) {
    const std::u16string path = U16(dir_ / name);
    TOutFile out;
    ASSERT_TRUE(out.Open(path));
    uint32_t done = 0;
    ASSERT_TRUE(out.Write("abc", 3, done));
    out.Close();
    EXPECT_FALSE(out.Open(path));  // create-new: it is there now
    TInFile in;
    ASSERT_TRUE(in.Open(path));
    char buffer[4] = {};
    ASSERT_TRUE(in.Read(buffer, 4, done));
    EXPECT_EQ(std::string(buffer, done), "abc");
    in.Close();
    const std::wstring stripped = (dir_ / name).native().substr(0, (dir_ / name).native().size() - 1);
    EXPECT_FALSE(fs::exists(fs::path(stripped)));
    // std::filesystem could not remove it with the folder.
    EXPECT_TRUE(fs::remove(fs::path(L"\\\\?\\" + (dir_ / name).native())));
  }
}

TEST_F(FileIoWin32Test, RefusedPaths) {
  testing::WriteFileBytes(dir_ / "real.txt", "real");
  TInFile in;
  // A path already in the long form counts as a UNC path, which makes it no name.
  EXPECT_FALSE(in.Open(u"\\\\?\\" + U16(dir_ / "real.txt")));
  EXPECT_FALSE(in.Open(u"real.txt"));
  EXPECT_FALSE(in.Open(U16(dir_)));  // a folder is no file
  EXPECT_TRUE(in.Open(U16(dir_ / "real.txt")));
}

TEST_F(FileIoWin32Test, SeeksAndLengthsAreSixtyFourBitWide) {
  const fs::path path = dir_ / "big.bin";
  const uint64_t fiveGiB = 5ull << 30;
  TOutFile out;
  ASSERT_TRUE(out.Open(U16(path)));
  ASSERT_TRUE(out.SetLength(fiveGiB));
  uint64_t position = 0;
  ASSERT_TRUE(out.GetPosition(position));
  EXPECT_EQ(position, fiveGiB);
  out.Close();
  TInFile in;
  ASSERT_TRUE(in.Open(U16(path)));
  ASSERT_TRUE(in.Seek(0, 2, position));
  EXPECT_EQ(position, fiveGiB);
  ASSERT_TRUE(in.Seek(-(int64_t(1) << 32), 1, position));
  EXPECT_EQ(position, fiveGiB - (1ull << 32));
  EXPECT_FALSE(in.Seek(-1, 0, position));
  in.Close();
  ASSERT_TRUE(out.Open(U16(path), kFileShareRead, kOpenExisting, kFileAttributeNormal));
  ASSERT_TRUE(out.SetLength(4));
  out.Close();
  EXPECT_EQ(fs::file_size(path), 4u);
}

}  // namespace
}  // namespace tavro
