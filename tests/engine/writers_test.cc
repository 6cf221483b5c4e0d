// Small files are collected in memory and put on disk by writer threads
// while the plug-in decodes on. What a run leaves, counts and tells its
// handlers must not show it: the same tree as 7z x, the same faults in the
// items' order, every event on the calling thread in order, a file on disk
// by the time its end is told, and nothing partial after a stop.
#include <sys/stat.h>
#include <unistd.h>

#include <set>
#include <thread>

#include "engine/file_writers.h"
#include "tests/engine/engine_test_support.h"

namespace tavro::testing {
namespace {

constexpr int kFiles = 1200;

// kFiles files of 1 byte to 8 KiB in folders of 40, a large file between
// them, an empty one and a read-only one: name -> bytes.
std::map<std::string, std::string> MakeSmallTree(const fs::path& root) {
  std::map<std::string, std::string> files;
  for (int i = 0; i < kFiles; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "d%02d/f%04d.txt", i / 40, i);
    const size_t size = 1 + (static_cast<size_t>(i) * 2654435761u) % 8192;
    files[name] = NoiseBytes(size / 2, i) + std::string(size - size / 2, static_cast<char>('a' + i % 26));
  }
  files["d05/large.bin"] = NoiseBytes(300000, 7);
  files["d07/empty.txt"] = "";
  for (const auto& [name, bytes] : files) WriteFile(root / name, bytes);
  fs::permissions(root / "d09/f0360.txt", fs::perms(0444));
  return files;
}

// What a tree's entries carry besides their bytes: the mode, and for files
// the modification time, to the two seconds a file's time is kept in.
std::map<std::string, std::string> Stats(const fs::path& root) {
  std::map<std::string, std::string> stats;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    struct stat info {};
    ::lstat(entry.path().c_str(), &info);
    std::string text = std::to_string(info.st_mode & 07777);
    if (S_ISREG(info.st_mode)) text += " " + std::to_string(info.st_mtime / 2);
    stats[fs::relative(entry.path(), root).string()] = text;
  }
  return stats;
}

class WritersTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    files_ = MakeSmallTree(work_ / "source");
    archive_ = Make7z(work_ / "source", "small.7z", "-mx1");
  }

  std::map<std::string, std::string> files_;
  fs::path archive_;
};

TEST_F(WritersTest, ManySmallFilesMakeTheTreeThatSevenZipMakes) {
  const fs::path reference = Extract7z(archive_);
  Prepare(archive_, root_ / "out");
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(engine_.ErrorCount, 0);
  EXPECT_EQ(Tree(root_ / "out"), Tree(reference));
  EXPECT_EQ(Stats(root_ / "out"), Stats(reference));
}

// The begin and end of each file come one after the other, in the
// archive's order, on the thread that runs the engine; when its end is
// told, the file is on disk, whole.
TEST_F(WritersTest, EventsKeepTheirOrderAndAnEndFindsItsFileOnDisk) {
  const fs::path out = root_ / "out";
  const std::string prefix = out.string() + "/";
  const std::thread::id home = std::this_thread::get_id();
  std::vector<std::string> order;
  int elsewhere = 0, endsWithoutTheFile = 0;
  engine_.OnBegin = [&](TSevenZip*, uint8_t mode, const std::u16string&, const std::u16string& path, bool&) {
    if (std::this_thread::get_id() != home) ++elsewhere;
    if (mode == 0) order.push_back("begin " + U8(path).substr(prefix.size()));
  };
  engine_.OnEnd = [&](TSevenZip*, const std::u16string& name, uint8_t) {
    if (std::this_thread::get_id() != home) ++elsewhere;
    const std::string relative = U8(name);
    order.push_back("end " + relative);
    const auto file = files_.find(relative);
    if (file != files_.end() && ReadFileBytes(out / relative) != file->second) ++endsWithoutTheFile;
  };
  Prepare(archive_, out);
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(elsewhere, 0);
  EXPECT_EQ(endsWithoutTheFile, 0);
  std::set<std::string> begun;
  for (size_t i = 0; i < order.size(); ++i) {
    if (order[i].rfind("begin ", 0) != 0) continue;
    begun.insert(order[i].substr(6));
    ASSERT_LT(i + 1, order.size());
    EXPECT_EQ(order[i + 1], "end " + order[i].substr(6));
  }
  EXPECT_EQ(begun.size(), files_.size());
}

// Faults in the middle of a run of small files: what fails is counted and
// named in the items' order, and the rest is as 7z x makes it.
struct MiddleCase {
  const char* name;
  const char* folderAt;     // a folder planted at this item's name, or ""
  const char* keptFile;     // an old file planted here and kept, or ""
  const char* replacedFile; // an old file planted here and replaced, or ""
  const char* diskSize;     // a tmpfs of this size as the destination, or ""
};
void PrintTo(const MiddleCase& c, std::ostream* os) { *os << c.name; }

class MiddleFaultTest : public TmpfsDestination<WritersTest>, public ::testing::WithParamInterface<MiddleCase> {};

TEST_P(MiddleFaultTest, FailedFilesAreCountedInOrderAndTheRestIsWhole) {
  const MiddleCase& c = GetParam();
  const fs::path out = root_ / "out";
  fs::create_directories(out);
  if (*c.diskSize != '\0') {
    if (::geteuid() != 0) GTEST_SKIP() << "mounting needs root";
    ASSERT_TRUE(MountDestination(c.diskSize));
  }
  if (*c.folderAt != '\0') fs::create_directories(out / c.folderAt);
  if (*c.keptFile != '\0') WriteFile(out / c.keptFile, "old");
  if (*c.replacedFile != '\0') WriteFile(out / c.replacedFile, "old");
  std::vector<std::string> begun;
  const std::string prefix = out.string() + "/";
  engine_.OnBegin = [&](TSevenZip* sender, uint8_t mode, const std::u16string&, const std::u16string& path,
                        bool& proceed) {
    if (mode != 0) return;
    const std::string relative = U8(path).substr(prefix.size());
    begun.push_back(relative);
    if (sender->BeginFileExists) proceed = relative == c.replacedFile;
  };
  Prepare(archive_, out);
  EXPECT_EQ(Run(), 0);

  std::map<std::string, std::string> expected = files_;
  if (*c.keptFile != '\0') expected[c.keptFile] = "old";
  const std::map<std::string, std::string> tree = Tree(out);
  int missing = 0;
  for (const auto& [name, bytes] : expected) {
    const auto found = tree.find(name);
    if (found == tree.end() || found->second == "<dir>") {
      ++missing;
    } else {
      EXPECT_EQ(found->second, bytes) << name;
    }
  }
  // Nothing but the archive's files and their folders: no hidden leftovers.
  for (const auto& [name, bytes] : tree) {
    if (bytes == "<dir>") continue;
    EXPECT_EQ(expected.count(name), 1u) << name;
  }

  const std::vector<TExtractFault> faults = engine_.Faults.All();
  EXPECT_EQ(engine_.ErrorCount, missing);
  ASSERT_EQ(faults.size(), static_cast<size_t>(missing));
  if (*c.diskSize != '\0') {
    EXPECT_GT(missing, 0);
    EXPECT_LT(missing, kFiles);
  } else {
    EXPECT_EQ(missing, *c.folderAt != '\0' ? 1 : 0);
  }
  size_t next = 0;
  for (const TExtractFault& fault : faults) {
    EXPECT_EQ(fault.Kind, TFaultKind::kWrite);
    EXPECT_EQ(fault.Cause, *c.diskSize != '\0' ? "No space left on device" : "a folder is in the way");
    const std::string relative = U8(fault.File).substr(prefix.size());
    while (next < begun.size() && begun[next] != relative) ++next;
    EXPECT_LT(next, begun.size()) << relative << " is out of the items' order";
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MiddleFaultTest,
    ::testing::Values(MiddleCase{"FolderAtAName", "d03/f0125.txt", "", "", ""},
                      MiddleCase{"FilesInTheWay", "", "d02/f0090.txt", "d04/f0170.txt", ""},
                      MiddleCase{"FullDisk", "", "", "", "2m"}),
    [](const auto& info) { return std::string(info.param.name); });

// A stop in the middle: what was told finished is on disk whole, nothing
// else is, and no file the writers had not placed stays behind.
TEST_F(WritersTest, CancelLeavesExactlyTheFilesThatWereFinished) {
  const fs::path out = root_ / "out";
  std::set<std::string> finished;
  engine_.OnProgress = [](TSevenZip*, uint8_t, uint8_t total, bool& cancel) {
    if (total >= 30) cancel = true;
  };
  // Folder items end too, under no file's name.
  engine_.OnEnd = [&](TSevenZip*, const std::u16string& name, uint8_t result) {
    if (result == 0 && files_.count(U8(name)) != 0) finished.insert(U8(name));
  };
  Prepare(archive_, out);
  Run();
  std::set<std::string> onDisk;
  for (const auto& [name, bytes] : Tree(out)) {
    if (bytes == "<dir>") continue;
    onDisk.insert(name);
    EXPECT_EQ(bytes, files_[name]) << name;
  }
  EXPECT_EQ(onDisk, finished);
  EXPECT_GT(onDisk.size(), 0u);
  EXPECT_LT(onDisk.size(), files_.size());
}

// A later item whose name, or one of whose folders' names, is a file still
// on its way must find that file on disk when it looks.
class SettleTest : public ::testing::TestWithParam<const char*> {};

TEST_P(SettleTest, ALookAtANameInFlightFindsTheFilePlaced) {
  TempFolder folder;
  const fs::path root = folder.path();
  TDestination destination;
  ASSERT_TRUE(destination.Open(U16(root), false));
  FolderHandle handle = kNoFolderHandle;
  ASSERT_TRUE(destination.Folder(u"", false, &handle));
  std::vector<std::string> failures;
  TFileWriters writers(1, [&](const TWriteJob&, const FileError& error) { failures.push_back(error.text); });
  for (int i = 0; i < 50; ++i) {
    const std::string name = "f" + std::to_string(i);
    std::unique_ptr<TWriteJob> job = writers.Start(4096);
    job->Place.Folder = handle;
    job->Place.Name = U16(name);
    job->Place.Path = U16(root / name);
    job->Place.Attributes = kFileAttributeNormal;
    job->Attributes = kFileAttributeNormal;
    job->Folder = destination.Keep(handle);
    job->Key = TFileWriters::KeyOf(U16(name));
    job->Data = NoiseBytes(4096, i);
    writers.Submit(std::move(job));
  }
  writers.Settle(U16(std::string(GetParam())));
  EXPECT_EQ(ReadFileBytes(root / "f49"), NoiseBytes(4096, 49));
  writers.Finish();
  EXPECT_TRUE(failures.empty());
}

INSTANTIATE_TEST_SUITE_P(Names, SettleTest, ::testing::Values("f49", "f49/below"));

}  // namespace
}  // namespace tavro::testing
