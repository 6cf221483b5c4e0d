// Where items land: links planted in the destination redirect nothing,
// symbolic-link items become links only when they point inside, and stored
// modes pass through the user's file-creation mask.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

#include "tests/engine/engine_test_support.h"

namespace tavro::testing {
namespace {

// Before any test runs, so that every file this program creates sees it.
const mode_t kCreationMask = (::umask(022), mode_t(022));

void Fill(const fs::path& source, const std::map<std::string, std::string>& files) {
  for (const auto& [name, bytes] : files) WriteFile(source / name, bytes);
}

std::vector<std::string> Causes(const TSevenZip& engine) {
  std::vector<std::string> causes;
  for (const TExtractFault& fault : engine.Faults.All()) causes.push_back(fault.Cause);
  return causes;
}

class PlacementTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    // Whatever is at a name is to be replaced: the links must stop it all the same.
    engine_.OnBegin = [](TSevenZip*, uint8_t, const std::u16string&, const std::u16string&, bool& proceed) {
      proceed = true;
    };
  }
};

TEST_F(PlacementTest, LinksPlantedInTheDestinationRedirectNoWrite) {
  const fs::path source = work_ / "source";
  Fill(source, {{"dirlnk/inside.txt", "through a folder link"},
                {"real/deeper/x.txt", "through a link further down"},
                {"filelnk", "over a file link"},
                {"ok.txt", "fine"}});
  const fs::path archive = Make7z(source, "test.7z");
  const fs::path elsewhere = root_ / "elsewhere";
  WriteFile(elsewhere / "victim.txt", "untouched");
  const fs::path destination = root_ / "out";
  fs::create_directories(destination / "real");
  fs::create_directory_symlink(elsewhere, destination / "dirlnk");
  fs::create_directory_symlink(elsewhere, destination / "real" / "deeper");
  fs::create_symlink(elsewhere / "victim.txt", destination / "filelnk");
  const auto outside = Tree(elsewhere);

  Prepare(archive, destination);
  EXPECT_EQ(Run(), 0);
  // The archive's folder items dirlnk and real/deeper fail as their files
  // do; a link at a file's own name is replaced by the file, never written
  // through.
  EXPECT_EQ(engine_.ErrorCount, 4);
  EXPECT_EQ(Causes(engine_), std::vector<std::string>(4, "a symbolic link is in the way"));
  EXPECT_EQ(Tree(elsewhere), outside);
  EXPECT_EQ(Tree(destination), (std::map<std::string, std::string>{
                                   {"dirlnk", "-> " + elsewhere.string()},
                                   {"filelnk", "over a file link"},
                                   {"ok.txt", "fine"},
                                   {"real", "<dir>"},
                                   {"real/deeper", "-> " + elsewhere.string()}}));
}

// What stands at an item's name before the run, and what the handler answers
// when it is told a file is there.
struct TakenNameCase {
  const char* name;
  const char* at;      // the item whose name is taken: "README" (a file) or "link-to-readme" (a link)
  // "link" (to a file outside), "folder-link" (to the folder outside), "file", "read-only", "folder", or ""
  // for nothing
  const char* before;
  bool replace;        // the handler's answer
  const char* after;   // what the name holds afterwards, as Tree gives it
  bool told;           // the handler was told that a file is in the way
  int errors;
};

const TakenNameCase kTakenNameCases[] = {
    {"LinkOverNothing", "link-to-readme", "", true, "-> README", false, 0},
    {"LinkOverNothingKeepAnswer", "link-to-readme", "", false, "-> README", false, 0},
    {"LinkOverALinkReplaced", "link-to-readme", "link", true, "-> README", true, 0},
    {"LinkOverALinkKept", "link-to-readme", "link", false, "-> OUTSIDE", true, 0},
    {"LinkOverAFileReplaced", "link-to-readme", "file", true, "-> README", true, 0},
    {"LinkOverAFileKept", "link-to-readme", "file", false, "old bytes", true, 0},
    {"LinkOverAReadOnlyFile", "link-to-readme", "read-only", true, "old bytes", true, 0},
    {"LinkOverAFolder", "link-to-readme", "folder", true, "<dir>", false, 1},
    {"FileOverALinkReplaced", "README", "link", true, "new readme", true, 0},
    {"FileOverALinkKept", "README", "link", false, "-> OUTSIDE", true, 0},
    {"FileOverAFolderLinkReplaced", "README", "folder-link", true, "new readme", true, 0},
    {"LinkOverAFolderLinkReplaced", "link-to-readme", "folder-link", true, "-> README", true, 0},
};

void PrintTo(const TakenNameCase& c, std::ostream* os) { *os << c.name; }

class TakenNameTest : public EngineTest, public ::testing::WithParamInterface<TakenNameCase> {};

// A link item takes its name as a file item does: the handler decides
// whether a link or file there goes, a read-only file stays, a folder fails
// it. Whatever a link at the name points to is never touched.
TEST_P(TakenNameTest, ALinkOrFileAtTheNameGoesOnlyWhenTheHandlerSaysSo) {
  const TakenNameCase& c = GetParam();
  const fs::path source = work_ / "source";
  WriteFile(source / "README", "new readme");
  fs::create_symlink("README", source / "link-to-readme");
  const fs::path archive = Make7z(source, "links.7z", "-snl");
  const fs::path elsewhere = root_ / "elsewhere";
  WriteFile(elsewhere / "victim.txt", "untouched");
  const std::string outside = (elsewhere / "victim.txt").string();
  const fs::path destination = root_ / "out";
  fs::create_directories(destination);
  const fs::path taken = destination / c.at;
  const std::string before = c.before;
  if (before == "link") fs::create_symlink(outside, taken);
  if (before == "folder-link") fs::create_directory_symlink(elsewhere, taken);
  if (before == "file" || before == "read-only") WriteFile(taken, "old bytes");
  if (before == "read-only") fs::permissions(taken, fs::perms(0444));
  if (before == "folder") WriteFile(taken / "inside.txt", "in the folder");

  std::vector<bool> told;
  engine_.OnBegin = [&](TSevenZip* sender, uint8_t mode, const std::u16string&, const std::u16string& path,
                        bool& proceed) {
    if (mode != 0 || U8(path) != taken.string()) return;
    told.push_back(sender->BeginFileExists);
    if (sender->BeginFileExists) proceed = c.replace;
  };
  Prepare(archive, destination);
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(engine_.ErrorCount, c.errors);
  EXPECT_EQ(Causes(engine_), std::vector<std::string>(c.errors, "a folder is in the way"));
  EXPECT_EQ(told, std::vector<bool>{c.told});

  std::map<std::string, std::string> expected{{"README", "new readme"}, {"link-to-readme", "-> README"}};
  std::string after = c.after;
  if (after == "-> OUTSIDE") after = "-> " + outside;
  expected[c.at] = after;
  if (before == "folder") expected[std::string(c.at) + "/inside.txt"] = "in the folder";
  // Nothing else: no hidden name is left behind.
  EXPECT_EQ(Tree(destination), expected);
  EXPECT_EQ(Tree(elsewhere), (std::map<std::string, std::string>{{"victim.txt", "untouched"}}));
}

INSTANTIATE_TEST_SUITE_P(Items, TakenNameTest, ::testing::ValuesIn(kTakenNameCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PlacementTest, LinkItemsPointingInsideBecomeLinksAndTheOthersAreRefused) {
  const fs::path source = work_ / "source";
  Fill(source, {{"sub/t.txt", "target"}});
  const struct {
    const char* name;
    const char* target;
    bool made;
  } links[] = {
      {"inside", "sub/t.txt", true},      {"sub/sibling", "t.txt", true},
      {"sub/up", "../inside", true},      {"here", ".", true},
      {"outside", "../../etc/passwd", false}, {"absolute", "/etc/hostname", false},
      {"sub/far", "../../x", false},      {"trick", "sub/../..", false},
  };
  for (const auto& link : links) fs::create_symlink(link.target, source / link.name);
  const fs::path archive = Make7z(source, "links.7z", "-snl");
  const fs::path destination = root_ / "out";
  Prepare(archive, destination);
  EXPECT_EQ(Run(), 0);

  std::map<std::string, std::string> expected{{"sub", "<dir>"}, {"sub/t.txt", "target"}};
  int refused = 0;
  for (const auto& link : links) {
    if (link.made)
      expected[link.name] = std::string("-> ") + link.target;
    else
      ++refused;
  }
  EXPECT_EQ(engine_.ErrorCount, refused);
  EXPECT_EQ(Causes(engine_),
            std::vector<std::string>(refused, "the link's target lies outside the destination"));
  const auto tree = Tree(destination);
  EXPECT_EQ(tree, expected);
  // Every link 7z x makes with a relative target is made here the same way.
  const fs::path reference = root_ / "reference";
  ASSERT_EQ(Shell("7z x -snl -bso0 -bse0 -bsp0 -y -o" + Quote(reference) + " " + Quote(archive)), 2);
  for (const auto& [name, what] : Tree(reference)) {
    if (what.rfind("-> ", 0) != 0 || what.rfind("-> /", 0) == 0) continue;
    EXPECT_EQ(tree.count(name) ? tree.at(name) : "", what) << name;
  }
}

TEST_F(PlacementTest, StoredModesPassThroughTheCreationMask) {
  ASSERT_EQ(kCreationMask, 022);
  const fs::path source = work_ / "source";
  Fill(source, {{"open.txt", "0777"}, {"setuid.bin", "4755"}, {"private.txt", "0640"}, {"readonly.txt", "0444"},
                {"shared/in.txt", "in a 0777 folder"}});
  const struct {
    const char* name;
    mode_t stored;
    mode_t expected;
  } modes[] = {{"open.txt", 0777, 0755},     {"setuid.bin", 04755, 0755}, {"private.txt", 0640, 0640},
               {"readonly.txt", 0444, 0444}, {"shared", 0777, 0755},      {"shared/in.txt", 0666, 0644}};
  for (const auto& m : modes) ASSERT_EQ(::chmod((source / m.name).c_str(), m.stored), 0) << m.name;
  const fs::path archive = Make7z(source, "modes.7z");
  const fs::path destination = root_ / "out";
  Prepare(archive, destination);
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(engine_.ErrorCount, 0);
  const fs::path reference = Extract7z(archive);
  for (const auto& m : modes) {
    SCOPED_TRACE(m.name);
    struct stat ours, theirs;
    ASSERT_EQ(::lstat((destination / m.name).c_str(), &ours), 0);
    ASSERT_EQ(::lstat((reference / m.name).c_str(), &theirs), 0);
    EXPECT_EQ(ours.st_mode & 07777, m.expected);
    EXPECT_EQ(ours.st_mode & 07777, theirs.st_mode & 07777);
  }
}

// ---- A process killed while it writes ------------------------------------------

constexpr const char* kKilledChildVariable = "TAVRO_KILLED_CHILD_ROOT";

// Holds the first write of the run until the process is killed.
class StallingEnv : public EnvWrapper {
 public:
  StallingEnv(Env* target, fs::path marker) : EnvWrapper(target), marker_(std::move(marker)) {}
  bool CreateTemporaryFileIn(FolderHandle folder, uint32_t attributes, std::u16string* name,
                             std::unique_ptr<WritableFile>* file) override {
    class Stalling : public WritableFileWrapper {
     public:
      Stalling(std::unique_ptr<WritableFile> file, const fs::path& marker)
          : WritableFileWrapper(std::move(file)), marker_(marker) {}
      bool Write(const void* data, uint32_t count, uint32_t* done) override {
        const bool written = WritableFileWrapper::Write(data, count, done);
        WriteFileBytes(marker_.string(), "writing");
        for (;;) ::pause();
        return written;
      }

     private:
      const fs::path& marker_;
    };
    if (!EnvWrapper::CreateTemporaryFileIn(folder, attributes, name, file)) return false;
    *file = std::make_unique<Stalling>(std::move(*file), marker_);
    return true;
  }

 private:
  fs::path marker_;
};

TEST_F(PlacementTest, AProcessKilledWhileWritingLeavesNoFile) {
  if (const char* parentRoot = std::getenv(kKilledChildVariable)) {
    const fs::path box = parentRoot;
    StallingEnv stalling(Env::Default(), box / "marker");
    Env::SetDefault(&stalling);
    Prepare(box / "work" / "big.7z", box / "out");
    Run();
    return;  // never reached
  }
  // Only a file without a name vanishes with a killed process.
  const int unnamed = ::open(root_.c_str(), O_WRONLY | O_TMPFILE, 0600);
  if (unnamed < 0) GTEST_SKIP() << "no unnamed files on this file system";
  ::close(unnamed);
  const fs::path source = work_ / "source";
  Fill(source, {{"big.bin", NoiseBytes(4 << 20, 40)}});
  Make7z(source, "big.7z", "-mx0");
  WriteFile(root_ / "out" / "big.bin", "the user's own file");
  const std::string self = fs::read_symlink("/proc/self/exe").string();
  const std::string command = std::string(kKilledChildVariable) + "=" + Quote(root_) + " " + Quote(self) +
                              " --gtest_filter=PlacementTest.AProcessKilledWhileWritingLeavesNoFile >/dev/null 2>&1 & echo $! >" +
                              Quote(root_ / "pid");
  ASSERT_EQ(Shell(command), 0);
  for (int i = 0; i < 2000 && !fs::exists(root_ / "marker"); ++i) ::usleep(10000);
  ASSERT_TRUE(fs::exists(root_ / "marker"));
  const std::string pid = ReadFileBytes(root_ / "pid").substr(0, ReadFileBytes(root_ / "pid").find('\n'));
  ASSERT_EQ(Shell("kill -KILL " + pid), 0);
  // Gone, or a zombie whose files the kernel has closed.
  const auto dead = [&] {
    const std::string stat = ReadFileBytes("/proc/" + pid + "/stat");
    const size_t end = stat.rfind(')');
    return end == std::string::npos || stat.compare(end, 3, ") Z") == 0;
  };
  for (int i = 0; i < 500 && !dead(); ++i) ::usleep(10000);
  ASSERT_TRUE(dead());
  EXPECT_EQ(Tree(root_ / "out"), (std::map<std::string, std::string>{{"big.bin", "the user's own file"}}));
}

}  // namespace
}  // namespace tavro::testing
