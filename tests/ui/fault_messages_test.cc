// Runs that go wrong: each fault shows the message that fits it, writes one
// line naming the file and the cause to standard error, and leaves neither a
// partial file nor a hidden one, while a file that was there stays as it was.
#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

#include <functional>

#include "startup/language_table.h"
#include "startup/sfx_run.h"
#include "tests/support/process.h"
#include "tests/ui/ui_test_support.h"

namespace tavro::testing {
namespace {

int Shell(const std::string& command) { return std::system(command.c_str()); }

// Three poorly compressible files, extracted in this order; "old.bin" is
// also in the destination beforehand, so every case overwrites an existing
// file as well.
const std::map<std::string, std::string>& Files() {
  static const std::map<std::string, std::string> files = {
      {"a.bin", NoiseBytes(40000, 1)}, {"b.bin", NoiseBytes(40000, 2)}, {"old.bin", NoiseBytes(40000, 3)}};
  return files;
}
constexpr const char* kOldBytes = "the user's own file";

struct FaultCase {
  const char* name;
  // Makes the archive below root (MadeArchive finds it) and, for the
  // file-system faults, the destination.
  std::function<void(const fs::path& root, const fs::path& dest)> prepare;
  // Runs when the engine looks at what stands at an item's name.
  std::function<void(const fs::path& root, const fs::path& dest, const std::string& item)> during;
  int message;       // the id shown, 38 for the missing-part text
  std::string file;  // the stderr line's file, below root
  std::string cause;
  bool needsRoot = false;
  // Files are written side by side, so on a full disk either of two files
  // may be the one that finds no room: this is the other one.
  std::string otherFile = {};
};

std::string Archive(const fs::path& root, const std::string& options) {
  const fs::path source = root / "source";
  for (const auto& [name, bytes] : Files()) WriteFile(source / name, bytes);
  const std::string archive = (root / "test.7z").string();
  EXPECT_EQ(Shell("cd '" + source.string() + "' && 7z a -bso0 -bsp0 -mx0 " + options + " '" + archive + "' a.bin b.bin old.bin >/dev/null"),
            0);
  return archive;
}

// Five volumes of 30,000 bytes: a.bin in the first two, b.bin in the second
// to fourth, the headers at the end of the fifth.
void Volumes(const fs::path& root) {
  Archive(root, "-v30000b");
  ASSERT_TRUE(fs::exists(root / "test.7z.005"));
}

// The archive a case's `prepare` made below root: its first volume when it
// made volumes.
fs::path MadeArchive(const fs::path& root) {
  return fs::exists(root / "test.7z.001") ? root / "test.7z.001" : root / "test.7z";
}

void SmallDisk(const fs::path& dest, const std::string& size) {
  fs::create_directories(dest);
  ASSERT_EQ(Shell("mount -t tmpfs -o size=" + size + " tavro-test '" + dest.string() + "'"), 0);
}

void Cut(const fs::path& file, size_t keep) { fs::resize_file(file, keep); }

uint32_t Crc32(const std::string& bytes) {
  uint32_t crc = 0xFFFFFFFFu;
  for (unsigned char byte : bytes) {
    crc ^= byte;
    for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return ~crc;
}

void PutLe32(std::string& bytes, size_t at, uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<char>(value >> (8 * i));
}

// Gives the first folder's coder (the copy method, id 00, in an archive
// with plain headers) an id no plug-in knows, and mends both checksums.
void UnknownMethod(const std::string& archive) {
  std::string bytes = ReadFile(archive);
  uint64_t offset = 0, size = 0;
  for (int i = 7; i >= 0; --i) {
    offset = offset << 8 | static_cast<unsigned char>(bytes[12 + i]);
    size = size << 8 | static_cast<unsigned char>(bytes[20 + i]);
  }
  std::string header = bytes.substr(32 + offset, size);
  // kFolder, three folders, not external, one coder, a one-byte id, 00.
  const size_t at = header.find(std::string("\x0B\x03\x00\x01\x01\x00", 6));
  ASSERT_NE(at, std::string::npos);
  header[at + 5] = '\x7F';
  bytes.replace(32 + offset, size, header);
  PutLe32(bytes, 28, Crc32(header));
  PutLe32(bytes, 8, Crc32(bytes.substr(12, 20)));
  WriteFile(archive, bytes);
}

const FaultCase kCases[] = {
    {"CrcError",
     [](const fs::path& root, const fs::path&) {
       const std::string archive = Archive(root, "-ms=off");
       std::string bytes = ReadFile(archive);
       bytes[32 + 100] = static_cast<char>(bytes[32 + 100] ^ 0x55);  // inside a.bin, the first item
       WriteFile(archive, bytes);
     },
     nullptr, 42, "dest/a.bin", "CRC error"},
    {"UnsupportedMethod",
     [](const fs::path& root, const fs::path&) { UnknownMethod(Archive(root, "-ms=off -mhc=off")); }, nullptr, 42,
     "dest/a.bin", "unsupported compression method"},
    {"TruncatedArchive",
     [](const fs::path& root, const fs::path&) { Cut(Archive(root, ""), 70000); },
     nullptr, 42, "test.7z", "cannot open the archive: damaged, cut short or not a 7z archive"},
    {"TruncatedVolume",
     [](const fs::path& root, const fs::path&) {
       Volumes(root);
       Cut(root / "test.7z.002", 20000);
     },
     nullptr, 42, "dest/b.bin", "data error"},
    {"MissingMiddleVolume",
     [](const fs::path& root, const fs::path&) {
       Volumes(root);
       fs::remove(root / "test.7z.002");
     },
     nullptr, 38, "test.7z.002", "volume missing"},
    {"MissingLastVolume",
     [](const fs::path& root, const fs::path&) {
       Volumes(root);
       fs::remove(root / "test.7z.005");
     },
     nullptr, 38, "test.7z.005", "volume missing"},
    {"VolumeDeletedMidRun", [](const fs::path& root, const fs::path&) { Volumes(root); },
     [](const fs::path& root, const fs::path&, const std::string& item) {
       if (item == "a.bin") fs::remove(root / "test.7z.004");
     },
     38, "test.7z.004", "volume missing"},
    // Nobody gave a password: the password is asked for, and nothing is written.
    {"EncryptedData", [](const fs::path& root, const fs::path&) { Archive(root, "-psecret"); }, nullptr, 51,
     "test.7z", "encrypted archive: no password or a wrong one"},
    {"EncryptedHeaders", [](const fs::path& root, const fs::path&) { Archive(root, "-psecret -mhe=on"); }, nullptr,
     51, "test.7z", "encrypted archive: no password or a wrong one"},
    {"DiskFull",
     [](const fs::path& root, const fs::path& dest) {
       Archive(root, "");
       SmallDisk(dest, "64k");
     },
     nullptr, 33, "dest/b.bin", "No space left on device", true, "dest/a.bin"},
    {"ReadOnlyMidRun",
     [](const fs::path& root, const fs::path& dest) {
       Archive(root, "");
       SmallDisk(dest, "1m");
     },
     [](const fs::path&, const fs::path& dest, const std::string& item) {
       if (item == "b.bin") {
         ASSERT_EQ(Shell("mount -o remount,ro '" + dest.string() + "'"), 0);
       }
     },
     33, "dest/b.bin", "Read-only file system", true},
};

// Only whole files from the archive and what was there before: nothing cut
// short, nothing hidden, and an old file replaced only by its complete new
// version.
void ExpectOnlyWholeFilesOrUntouched(const fs::path& dest, const std::map<std::string, std::string>& before) {
  for (const auto& [name, bytes] : Tree(dest)) {
    SCOPED_TRACE(name);
    const bool unchanged = before.count(name) && before.at(name) == bytes;
    const bool whole = Files().count(name) && Files().at(name) == bytes;
    EXPECT_TRUE(unchanged || whole);
  }
  for (const auto& [name, bytes] : before) EXPECT_TRUE(fs::exists(dest / name)) << name;
}

class FaultMessagesTest : public WindowTest, public ::testing::WithParamInterface<FaultCase> {
 protected:
  void TearDown() override {
    if (mounted_) ::umount2(dest_.c_str(), MNT_DETACH);
    WindowTest::TearDown();
  }
  bool mounted_ = false;
};

TEST_P(FaultMessagesTest, MessageFitsAndNothingPartialIsLeft) {
  const FaultCase& c = GetParam();
  if (c.needsRoot && ::geteuid() != 0) GTEST_SKIP() << "mounting needs root";
  SubstituteProductName(*run_, run_->SfxSettings.ProductName());
  c.prepare(root_, dest_);
  run_->ArchivePath = U16(MadeArchive(root_).string());
  mounted_ = c.needsRoot;
  WriteFile(dest_ / "old.bin", kOldBytes);
  WriteFile(dest_ / "keep.txt", "not in the archive");
  const auto before = Tree(dest_);
  if (c.during) env_.before_entry = [&](const std::u16string& name) { c.during(root_, dest_, U8(name)); };

  auto form = Create();
  Show(*form);
  form->Button2Click();
  env_.before_entry = nullptr;

  EXPECT_EQ(form->ExitStatus(), kExitFailure);
  ASSERT_EQ(env_.boxes.size(), 1u);
  if (c.message == 38) {
    const std::string expected = "The file archive part of " + fs::path(c.file).filename().string() +
                                 " is missing.  You need all parts in the same folder in order to extract "
                                 "Tavro Test.  Please download all parts.";
    EXPECT_EQ(U8(env_.boxes[0].text), expected);
  } else {
    EXPECT_EQ(MessageIds(), std::vector<int>{c.message});
  }
  ASSERT_FALSE(env_.error_lines.empty());
  std::string file = c.file;
  if (!c.otherFile.empty() && env_.error_lines[0].rfind((root_ / c.otherFile).string() + ": ", 0) == 0) {
    file = c.otherFile;
  }
  EXPECT_EQ(env_.error_lines[0], (root_ / file).string() + ": " + c.cause);

  ExpectOnlyWholeFilesOrUntouched(dest_, before);
  const std::string failed = fs::path(file).filename().string();
  if (file.rfind("dest/", 0) == 0 && !before.count(failed)) {
    EXPECT_FALSE(fs::exists(dest_ / failed));
  }
}

INSTANTIATE_TEST_SUITE_P(Faults, FaultMessagesTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

const fs::path kBin = fs::path(TAVRO_BINARY_DIR) / "bin";

// Packs the archive below root and runs the stub unattended: "/s /d dest"
// with no display, nothing on standard input and umask 022, as user 65534
// when ordinaryUser is set (root must then be theirs).
ProcessResult RunPackedStub(const fs::path& root, const fs::path& dest, const std::string& archive,
                            bool ordinaryUser) {
  EXPECT_EQ(Shell("'" + (kBin / "tavro-pack").string() + "' --archive " + archive + " --product 'Tavro Test' -o '" +
                  (root / "Setup").string() + "' >/dev/null"),
            0);
  fs::create_directories(root / "tmp");
  std::vector<std::string> argv = {(root / "Setup").string(), "/s", "/d", dest.string()};
  if (ordinaryUser)
    argv.insert(argv.begin(), {"/usr/bin/setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"});
  return RunProcess(
      argv,
      [] {
        ::umask(022);
        const int nothing = ::open("/dev/null", O_RDONLY);
        return nothing >= 0 && ::dup2(nothing, 0) == 0 ? 0 : 1;
      },
      std::vector<std::string>{"PATH=/usr/bin:/bin", "HOME=" + root.string(), "TMPDIR=" + (root / "tmp").string(),
                               "LANG=C"});
}

// The same faults through the packed stub, unattended.
class PackedStubFaultTest : public ::testing::TestWithParam<FaultCase> {
 protected:
  void SetUp() override {
    if (!fs::exists(kBin / "tavro-sfx") || !fs::exists(kBin / "tavro-pack")) GTEST_SKIP() << "stub or packer not built";
    root_ = folder_.path();
    dest_ = root_ / "dest";
  }
  void TearDown() override {
    if (mounted_) ::umount2(dest_.c_str(), MNT_DETACH);
  }
  TempFolder folder_;
  fs::path root_, dest_;
  bool mounted_ = false;
};

TEST_P(PackedStubFaultTest, MessageFitsAndNothingPartialIsLeft) {
  const FaultCase& c = GetParam();
  if (c.during) GTEST_SKIP() << "needs a hook inside the run";
  if (c.needsRoot && ::geteuid() != 0) GTEST_SKIP() << "mounting needs root";
  c.prepare(root_, dest_);
  mounted_ = c.needsRoot;
  WriteFile(dest_ / "old.bin", kOldBytes);
  const auto before = Tree(dest_);
  const ProcessResult run = RunPackedStub(root_, dest_, MadeArchive(root_).filename().string(), false);

  ASSERT_TRUE(run.exited) << run.err;
  EXPECT_EQ(run.exit_code, 1) << run.err;
  const std::map<int, std::string> texts = {
      {33, "A problem occurred while extracting some files."},
      {42, "A problem occurred while extracting the archive."},
      {51, "Please enter the password"},
      {38, "The file archive part of " + fs::path(c.file).filename().string() + " is missing."}};
  EXPECT_NE(run.err.find(texts.at(c.message)), std::string::npos) << run.err;
  const auto names = [&](const std::string& file) {
    return run.err.find((root_ / file).string() + ": " + c.cause + "\n") != std::string::npos;
  };
  EXPECT_TRUE(names(c.file) || (!c.otherFile.empty() && names(c.otherFile))) << run.err;
  ExpectOnlyWholeFilesOrUntouched(dest_, before);
}

INSTANTIATE_TEST_SUITE_P(Faults, PackedStubFaultTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// An ordinary user's destination whose subfolder is read-only: the run gets
// there after its first file, and the files inside fail for want of
// permission while the one already there stays as it was.
TEST(PackedStubPermissionTest, AReadOnlyFolderReachedMidRunFailsItsFilesAsWriteFailures) {
  if (!fs::exists(kBin / "tavro-sfx") || !fs::exists(kBin / "tavro-pack")) GTEST_SKIP() << "stub or packer not built";
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to run the stub as an ordinary user";
  TempFolder folder;
  const fs::path root = folder.path();
  const fs::path source = root / "source";
  WriteFile(source / "a.bin", NoiseBytes(40000, 1));
  WriteFile(source / "sub" / "b.bin", NoiseBytes(40000, 2));
  ASSERT_EQ(Shell("cd '" + source.string() + "' && 7z a -bso0 -bsp0 ../test.7z a.bin sub >/dev/null"), 0);
  const fs::path dest = root / "dest";
  WriteFile(dest / "sub" / "b.bin", kOldBytes);
  fs::create_directories(root / "tmp");
  ASSERT_EQ(Shell("chown -R 65534:65534 '" + root.string() + "' && chmod 0755 '" + root.string() + "'"), 0);
  fs::permissions(dest / "sub", fs::perms(0555));

  const ProcessResult run = RunPackedStub(root, dest, "test.7z", true);
  ASSERT_TRUE(run.exited) << run.err;
  EXPECT_EQ(run.exit_code, 1) << run.err;
  EXPECT_NE(run.err.find("A problem occurred while extracting some files."), std::string::npos) << run.err;
  EXPECT_NE(run.err.find((dest / "sub" / "b.bin").string() + ": Permission denied\n"), std::string::npos) << run.err;
  fs::permissions(dest / "sub", fs::perms(0755));
  EXPECT_EQ(Tree(dest), (std::map<std::string, std::string>{
                            {"a.bin", ReadFile(source / "a.bin")}, {"sub", "<dir>"}, {"sub/b.bin", kOldBytes}}));
}

// Links planted in the destination, link items pointing inside and outside,
// and stored modes, through the packed stub.
TEST(PackedStubPlacementTest, LinksRedirectNothingAndModesPassTheCreationMask) {
  if (!fs::exists(kBin / "tavro-sfx") || !fs::exists(kBin / "tavro-pack")) GTEST_SKIP() << "stub or packer not built";
  TempFolder folder;
  const fs::path root = folder.path();
  const fs::path source = root / "source";
  WriteFile(source / "open.txt", "stored 0777");
  WriteFile(source / "setuid.bin", "stored 4755");
  WriteFile(source / "dirlnk" / "inside.txt", "through a folder link");
  WriteFile(source / "filelnk", "over a file link");
  ::chmod((source / "open.txt").c_str(), 0777);
  ::chmod((source / "setuid.bin").c_str(), 04755);
  fs::create_symlink("open.txt", source / "near");
  fs::create_symlink("../outside.txt", source / "far");
  ASSERT_EQ(Shell("cd '" + source.string() + "' && 7z a -snl -bso0 -bsp0 ../test.7z * >/dev/null"), 0);
  const fs::path elsewhere = root / "elsewhere";
  WriteFile(elsewhere / "victim.txt", "untouched");
  const fs::path dest = root / "dest";
  fs::create_directories(dest);
  fs::create_directory_symlink(elsewhere, dest / "dirlnk");
  fs::create_symlink(elsewhere / "victim.txt", dest / "filelnk");

  const ProcessResult run = RunPackedStub(root, dest, "test.7z", false);
  ASSERT_TRUE(run.exited) << run.err;
  EXPECT_EQ(run.exit_code, 1) << run.err;
  for (const std::string& line : {(dest / "dirlnk").string() + ": a symbolic link is in the way",
                                 (dest / "dirlnk/inside.txt").string() + ": a symbolic link is in the way",
                                 (dest / "far").string() + ": the link's target lies outside the destination"})
    EXPECT_NE(run.err.find(line + "\n"), std::string::npos) << line << "\n" << run.err;
  // A link at a file's own name is replaced by the file, not written through.
  EXPECT_EQ(run.err.find((dest / "filelnk").string() + ":"), std::string::npos) << run.err;
  EXPECT_EQ(Tree(elsewhere), (std::map<std::string, std::string>{{"victim.txt", "untouched"}}));
  EXPECT_EQ(Tree(dest), (std::map<std::string, std::string>{{"dirlnk", "-> " + elsewhere.string()},
                                                            {"filelnk", "over a file link"},
                                                            {"near", "-> open.txt"},
                                                            {"open.txt", "stored 0777"},
                                                            {"setuid.bin", "stored 4755"}}));
  const auto mode = [&](const char* name) { return fs::status(dest / name).permissions(); };
  EXPECT_EQ(mode("open.txt"), fs::perms(0755));
  EXPECT_EQ(mode("setuid.bin"), fs::perms(0755));
}

}  // namespace
}  // namespace tavro::testing
