// The file objects over real files in a scratch folder.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "fileio/file_io.h"
#include "platform/linux/local_time.h"
#include "platform/utf.h"
#include "tests/support/process.h"

namespace tavro {
namespace {

namespace fs = std::filesystem;

std::u16string U16(const fs::path& path) { return utf::Utf8ToUtf16(path.string()); }

using testing::ReadFileBytes;
using testing::WriteFileBytes;

class FileIoTest : public ::testing::Test {
 protected:
  // Declared before dir_ because members are initialised in declaration order and dir_ takes its
  // value from folder_.path().
  testing::TempFolder folder_;
  const fs::path dir_ = folder_.path();
};

// Two leading backslashes count only when something follows them: two alone are refused, two and
// an x are accepted. The long form with a drive letter counts as UNC too.
TEST(IsUncPathTest, Table) {
  struct Case {
    const char16_t* path;
    bool unc;
  } const cases[] = {
      {u"\\\\srv\\share\\b.txt", true}, {u"\\\\?\\D:\\b.txt", true}, {u"\\\\", false},
      {u"\\\\x", true},                 {u"D:\\a\\b.txt", false},    {u"/tmp/x", false},
      {u"", false},
  };
  for (const Case& c : cases) EXPECT_EQ(IsUncPath(c.path), c.unc) << utf::Utf16ToUtf8(c.path);
}

TEST_F(FileIoTest, OutFileDispositions) {
  const fs::path path = dir_ / "f.txt";
  WriteFileBytes(path, "existing");
  TOutFile file;
  EXPECT_EQ(file.CreationDisposition, kCreateNew);
  EXPECT_FALSE(file.Open(U16(path)));  // create-new on an existing file
  EXPECT_FALSE(file.IsOpen);
  // The same object is reused after its failed open. Create-always empties the old file first:
  // "existing" has eight bytes, and writing three leaves exactly "new", with no tail of the old
  // text.
  file.SetCreateAlways();
  ASSERT_TRUE(file.Open(U16(path)));
  uint32_t written = 0;
  ASSERT_TRUE(file.Write("new", 3, written));
  EXPECT_EQ(written, 3u);
  file.Close();
  EXPECT_EQ(ReadFileBytes(path), "new");

  file.SetOpenExisting();
  EXPECT_FALSE(file.Open(U16(dir_ / "missing.txt")));
  EXPECT_FALSE(fs::exists(dir_ / "missing.txt"));
  ASSERT_TRUE(file.Open(U16(path)));
  // Writing starts at offset 0 of the opened file, so one byte replaces the "n" and the other two
  // stay.
  ASSERT_TRUE(file.Write("N", 1, written));
  file.Close();
  EXPECT_EQ(ReadFileBytes(path), "New");  // opened, not replaced
}

TEST_F(FileIoTest, RefusedOpens) {
  fs::create_directories(dir_ / "folder");
  WriteFileBytes(dir_ / "real.txt", "real");
  fs::create_symlink(dir_ / "real.txt", dir_ / "link.txt");
  TInFile in;
  TOutFile out;
  // Under the default create-new, the link below would be refused merely because its name exists.
  // Create-always takes that reason away, so the refusal has to come from the link itself.
  out.SetCreateAlways();
  EXPECT_FALSE(in.Open(u"relative/path.txt"));
  EXPECT_FALSE(out.Open(u"relative.txt"));
  // Checked against the current directory, where a relative name would have landed.
  EXPECT_FALSE(fs::exists("relative.txt"));
  EXPECT_FALSE(in.Open(U16(dir_ / "folder")));
  EXPECT_FALSE(out.Open(U16(dir_ / "folder")));
  EXPECT_FALSE(in.Open(U16(dir_ / "missing")));
  // A link where an output file goes is not followed.
  EXPECT_FALSE(out.Open(U16(dir_ / "link.txt")));
  // Following the link with create-always would have emptied this file.
  EXPECT_EQ(ReadFileBytes(dir_ / "real.txt"), "real");
  // Reading through a link is fine.
  EXPECT_TRUE(in.Open(U16(dir_ / "link.txt")));
}

TEST_F(FileIoTest, OpenOnAnOpenObjectClosesTheOldFileEvenWhenTheNewOpenFails) {
  WriteFileBytes(dir_ / "a.txt", "a");
  TInFile file;
  ASSERT_TRUE(file.Open(U16(dir_ / "a.txt")));
  const FileHandle old = file.Handle;
  EXPECT_FALSE(file.Open(U16(dir_ / "missing.txt")));
  EXPECT_FALSE(file.IsOpen);
  // The old descriptor is gone.
  EXPECT_NE(::fcntl(static_cast<int>(old), F_GETFD), 0);
}

TEST_F(FileIoTest, ReadReportsShortCountsAtTheEnd) {
  WriteFileBytes(dir_ / "a.txt", "abcdef");
  TInFile file;
  ASSERT_TRUE(file.Open(U16(dir_ / "a.txt")));
  char buffer[16];
  uint32_t got = 0;
  // Six bytes are read as 4, then 2, then 0. Reaching the end is a success with a short or zero
  // count, so callers must look at got, not just the result. A closed file, by contrast, makes
  // Read fail.
  ASSERT_TRUE(file.Read(buffer, 4, got));
  EXPECT_EQ(std::string(buffer, got), "abcd");
  ASSERT_TRUE(file.Read(buffer, 16, got));
  EXPECT_EQ(std::string(buffer, got), "ef");
  ASSERT_TRUE(file.Read(buffer, 16, got));
  EXPECT_EQ(got, 0u);
  file.Close();
  EXPECT_FALSE(file.Read(buffer, 1, got));
}

TEST_F(FileIoTest, SeeksAreSixtyFourBitWide) {
  const fs::path path = dir_ / "big.bin";
  // Needs more than 32 bits: cut to its low 32 bits, 5 GiB would become 1 GiB.
  const uint64_t fiveGiB = 5ull << 30;
  {
    TOutFile out;
    ASSERT_TRUE(out.Open(U16(path)));
    ASSERT_TRUE(out.SetLength(fiveGiB));  // sparse
  }
  TInFile file;
  ASSERT_TRUE(file.Open(U16(path)));
  uint64_t position = 0;
  // The second argument is the origin: 0 for the start, 1 for the current position, 2 for the end.
  ASSERT_TRUE(file.Seek(0, 2, position));
  EXPECT_EQ(position, fiveGiB);
  ASSERT_TRUE(file.GetPosition(position));
  EXPECT_EQ(position, fiveGiB);
  // 5 GiB less 4 GiB leaves 1 GiB. The low 32 bits of this offset are all zero, so a truncated
  // move would stay at 5 GiB.
  ASSERT_TRUE(file.Seek(-(int64_t(1) << 32), 1, position));
  EXPECT_EQ(position, fiveGiB - (1ull << 32));
  ASSERT_TRUE(file.SeekFromStart(3ull << 30, position));
  EXPECT_EQ(position, 3ull << 30);
  // A position before the start is refused.
  EXPECT_FALSE(file.Seek(-1, 0, position));
  file.Close();
  EXPECT_FALSE(file.GetPosition(position));
}

TEST_F(FileIoTest, SetLengthGrowsAndShrinksAndLeavesThePositionThere) {
  const fs::path path = dir_ / "f.bin";
  TOutFile out;
  ASSERT_TRUE(out.Open(U16(path)));
  uint32_t written = 0;
  ASSERT_TRUE(out.Write("0123456789", 10, written));
  ASSERT_TRUE(out.SetLength(20));
  EXPECT_EQ(fs::file_size(path), 20u);
  uint64_t position = 0;
  ASSERT_TRUE(out.GetPosition(position));
  EXPECT_EQ(position, 20u);
  ASSERT_TRUE(out.SetLength(4));
  EXPECT_EQ(fs::file_size(path), 4u);
  // SetEndOfFile cuts at the current position, so moving to 2 first turns the four bytes "0123"
  // into "01".
  ASSERT_TRUE(out.SeekFromStart(2, position));
  ASSERT_TRUE(out.SetEndOfFile());
  out.Close();
  EXPECT_EQ(ReadFileBytes(path), "01");
}

// Attribute bit 0x8000 marks a Unix mode in the upper 16 bits, of which the permission bits alone
// are applied: 07755 becomes 0755. Bit 0x01 then removes every write bit, so 0664 with read-only
// ends as 0444, whatever the mode was before.
TEST_F(FileIoTest, ArchiveAttributesBecomePermissionBits) {
  struct Case {
    const char* name;
    unsigned before;
    uint32_t attributes;
    unsigned after;
  } const cases[] = {
      {"plain", 0644, 0x20, 0644},
      {"read-only", 0644, 0x21, 0444},
      {"unix mode", 0644, 0x8000u | (0100750u << 16), 0750},
      {"no set-id or sticky", 0644, 0x8000u | (0107755u << 16), 0755},
      {"unix mode and read-only", 0600, 0x8001u | (0100664u << 16), 0444},
  };
  Env* env = Env::Default();
  for (const Case& c : cases) {
    const fs::path path = dir_ / c.name;
    WriteFileBytes(path, "x");
    // Set explicitly because the mode of a newly written file depends on the umask.
    ASSERT_EQ(::chmod(path.c_str(), c.before), 0);
    EXPECT_TRUE(env->ApplyFileAttributes(U16(path), c.attributes)) << c.name;
    struct stat st;
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, c.after) << c.name;
  }
  // A link is not followed.
  WriteFileBytes(dir_ / "target", "t");
  ASSERT_EQ(::chmod((dir_ / "target").c_str(), 0644), 0);
  fs::create_symlink(dir_ / "target", dir_ / "link");
  EXPECT_FALSE(env->ApplyFileAttributes(U16(dir_ / "link"), 0x21));
  struct stat st;
  ASSERT_EQ(::stat((dir_ / "target").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0644u);
}

TEST_F(FileIoTest, LastWriteTimeIsSetThroughTheHandle) {
  ::setenv("TZ", "UTC", 1);
  ::tzset();
  linux_time::ZoneChanged();
  TOutFile out;
  ASSERT_TRUE(out.Open(U16(dir_ / "t.txt")));
  const LocalDateTime time{2020, 5, 6, 7, 8, 8, 0};
  EXPECT_TRUE(out.Writer()->SetTime(time));
  out.Close();
  struct stat st;
  ASSERT_EQ(::stat((dir_ / "t.txt").c_str(), &st), 0);
  // 2020-05-06 07:08:08 in UTC, which is why the zone is pinned above. It is read after Close, so
  // closing must not disturb the time.
  EXPECT_EQ(st.st_mtim.tv_sec, 1588748888);
  ::unsetenv("TZ");
  ::tzset();
  linux_time::ZoneChanged();
}

// As root every file is writable; the read-only case runs as an ordinary
// user in a child process.
TEST_F(FileIoTest, ReadOnlyFileRefusesWritingToAnOrdinaryUser) {
  // The test starts itself again, and this variable tells the child which file to try. The branch
  // must come before the root check, which would skip the child.
  if (const char* child = std::getenv("TAVRO_FILEIO_CHILD_FILE")) {
    TOutFile out;
    out.SetOpenExisting();
    EXPECT_FALSE(out.Open(utf::Utf8ToUtf16(child)));
    out.SetCreateAlways();
    EXPECT_FALSE(out.Open(utf::Utf8ToUtf16(child)));
    TInFile in;
    EXPECT_TRUE(in.Open(utf::Utf8ToUtf16(child)));
    return;
  }
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to start the ordinary-user child";
  const fs::path path = dir_ / "ro.txt";
  WriteFileBytes(path, "read only");
  ASSERT_EQ(::chmod(path.c_str(), 0444), 0);
  // The child's user owns the file, so mode 0444 is what refuses the writing.
  ASSERT_EQ(::chown(path.c_str(), 65534, 65534), 0);
  // Without search permission on the folder the child could not reach the file, and its read would
  // fail.
  ASSERT_EQ(::chmod(dir_.c_str(), 0755), 0);
  // Resolved here, since inside the command /proc/self/exe would name another program.
  const std::string self = fs::read_symlink("/proc/self/exe").string();
  const std::string command = "TAVRO_FILEIO_CHILD_FILE='" + path.string() +
                              "' setpriv --reuid=65534 --regid=65534 --clear-groups '" + self +
                              "' --gtest_filter=FileIoTest.ReadOnlyFileRefusesWritingToAnOrdinaryUser >/dev/null 2>&1";
  // A failed expectation in the child gives a nonzero exit status, which is all that comes back
  // from it.
  EXPECT_EQ(std::system(command.c_str()), 0) << command;
  EXPECT_EQ(ReadFileBytes(path), "read only");
}

}  // namespace
}  // namespace tavro
