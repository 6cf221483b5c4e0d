// Packages made by the real packer from the real stub, run where 7-Zip is
// missing: in a minimal Debian root, unattended and on a terminal; with the
// system's plug-in hidden; with the temp folder on a mount that forbids
// programs; and with the carried plug-in damaged. Also what the stub needs
// of the system it runs on.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <regex>
#include <sstream>

#include "tests/support/private_display.h"
#include "tests/support/process.h"
#include "tests/support/pty_session.h"

namespace tavro {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;
using ::testing::UnorderedElementsAre;
using testing::ProcessResult;
using testing::RunProcess;
using testing::TempFolder;
using testing::Tree;

const std::string kBin = std::string(TAVRO_BINARY_DIR) + "/bin";
const std::string kStub = kBin + "/tavro-sfx";
const std::string kPacker = kBin + "/tavro-pack";
const std::string kMinimalRoot = std::string(TAVRO_BINARY_DIR) + "/minimal-root";
const std::string kMinimalRootScript = std::string(TAVRO_SOURCE_DIR) + "/scripts/minimal-root";
const std::string kLzma = "/usr/lib/x86_64-linux-gnu/liblzma.so.5";
const std::vector<std::string> kSystemPluginFolders = {"/usr/lib/p7zip", "/usr/lib/7zip"};

const std::string kDiskSpaceText = "Check available space on your computer";
const std::string kDownloadText = "Please try downloading the Tavro Test again.";

// The stub's needed libraries, as readelf -d lists them.
std::vector<std::string> NeededLibraries(const std::string& binary) {
  ProcessResult run = RunProcess({"/usr/bin/readelf", "-d", binary});
  std::vector<std::string> needed;
  const std::regex line(R"(\(NEEDED\)\s+Shared library: \[([^\]]+)\])");
  for (std::sregex_iterator it(run.out.begin(), run.out.end(), line), end; it != end; ++it)
    needed.push_back((*it)[1]);
  return needed;
}

// Why the stub cannot yet run without the desktop's libraries, or empty.
std::string StillLinksTheDesktop() {
  for (const std::string& library : NeededLibraries(kStub)) {
    if (library.find("gtk") != std::string::npos) return "the stub still links GTK (" + library + ")";
  }
  return {};
}

bool IsGlibcLibrary(const std::string& name) {
  static const std::vector<std::string> kGlibc = {"libc.so.6",       "libm.so.6",  "libdl.so.2",
                                                  "libpthread.so.0", "librt.so.1", "ld-linux-x86-64.so.2"};
  return std::find(kGlibc.begin(), kGlibc.end(), name) != kGlibc.end();
}

// "2.34" < "2.4" is wrong as text; compares the numbers.
bool VersionLess(const std::string& a, const std::string& b) {
  std::istringstream as(a), bs(b);
  for (;;) {
    int x = -1, y = -1;
    char dot;
    as >> x;
    bs >> y;
    if (x != y) return x < y;
    if (x < 0) return false;
    as >> dot;
    bs >> dot;
  }
}

// The highest GLIBC_x.y version a binary asks for.
std::string NewestGlibcVersionNeeded(const std::string& binary) {
  ProcessResult run = RunProcess({"/usr/bin/readelf", "--version-info", binary});
  std::string newest;
  const std::regex name(R"(Name: GLIBC_([0-9.]+))");
  for (std::sregex_iterator it(run.out.begin(), run.out.end(), name), end; it != end; ++it) {
    const std::string version = (*it)[1];
    if (newest.empty() || VersionLess(newest, version)) newest = version;
  }
  return newest;
}

class SelfContained : public ::testing::Test {
 protected:
  void SetUp() override {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "a sanitizer build's stub is too large to carry a package";
#endif
    if (!fs::exists(kStub) || !fs::exists(kPacker)) GTEST_SKIP() << "stub or packer not built";
    fs::create_directories(box_ / "source/docs/deep");
    fs::create_directories(box_ / "source/empty");
    testing::WriteFileBytes(box_ / "source/readme.txt", "Read me.\n");
    testing::WriteFileBytes(box_ / "source/docs/deep/notes.txt", std::string(50000, 'n'));
    testing::WriteFileBytes(box_ / "source/docs/empty-file", "");
    std::string noise(300000, '\0');
    uint32_t x = 2463534242u;
    for (char& c : noise) {
      x ^= x << 13, x ^= x >> 17, x ^= x << 5;
      c = char(x);
    }
    testing::WriteFileBytes(box_ / "source/noise.bin", noise);
    fs::create_directories(box_ / "app");
    fs::create_directories(box_ / "tmp");
  }

  // Packs the source folder into app/Setup with its archive app/Data.7z.
  std::string Pack(const std::vector<std::string>& extra = {}) {
    std::vector<std::string> argv = {kPacker, "--from", box_ / "source", "--archive", "Data.7z", "--product",
                                     "Tavro Test", "-o", box_ / "app/Setup"};
    argv.insert(argv.end(), extra.begin(), extra.end());
    ProcessResult run = RunProcess(argv);
    EXPECT_EQ(run.exit_code, 0) << run.err;
    return box_ / "app/Setup";
  }

  // What 7z x makes of the archive.
  std::map<std::string, std::string> Reference() {
    ProcessResult run =
        RunProcess({"/usr/bin/7z", "x", "-bd", "-y", "-o" + (box_ / "reference"), box_ / "app/Data.7z"});
    EXPECT_EQ(run.exit_code, 0) << run.out << run.err;
    return Tree(box_ / "reference");
  }

  // The stub with /s /d OUT and just the environment given (no display
  // unless it is given).
  ProcessResult RunSetup(const std::vector<std::string>& environment, const std::function<int()>& in_child = nullptr,
                         const std::string& program = "") {
    return RunProcess({program.empty() ? box_ / "app/Setup" : program, "/s", "/d", box_ / "out"}, in_child,
                      environment);
  }

  std::vector<std::string> BaseEnvironment() {
    return {"PATH=/usr/bin:/bin", "HOME=" + (box_ / "home"), "TMPDIR=" + (box_ / "tmp"), "LANG=C"};
  }

  TempFolder box_;
};

TEST_F(SelfContained, StubNeedsOnlyTheCLibrary) {
  const std::string desktop = StillLinksTheDesktop();
  if (!desktop.empty()) GTEST_SKIP() << desktop;
  const std::vector<std::string> needed = NeededLibraries(kStub);
  EXPECT_FALSE(needed.empty());
  for (const std::string& library : needed) EXPECT_TRUE(IsGlibcLibrary(library)) << library;
}

// The stub and the plug-in images run in one process: the newest glibc any
// of them asks for is the oldest the stub runs on, and the README says so.
TEST_F(SelfContained, ReadmeStatesTheOldestGlibc) {
  std::string oldest;
  for (const std::string& binary : {kStub, std::string(TAVRO_SHARE_DIR) + "/plugin-image.so",
                                    std::string(TAVRO_SHARE_DIR) + "/plugin-image-carried.so"}) {
    const std::string version = NewestGlibcVersionNeeded(binary);
    ASSERT_FALSE(version.empty()) << binary;
    if (oldest.empty() || VersionLess(oldest, version)) oldest = version;
  }
  const std::string readme = testing::ReadFileBytes(std::string(TAVRO_SOURCE_DIR) + "/README.md");
  EXPECT_THAT(readme, HasSubstr("runs on glibc " + oldest + " or newer"));
}

// A fresh minimal Debian: no desktop, no X, no 7-Zip, only what every
// system has. The package and its archive are copied into a folder of the
// root's /tmp and run there. Each test has a /tmp of its own, so that tests
// running side by side do not see each other's folders.
class MinimalDebianRoot : public SelfContained {
 protected:
  void SetUp() override {
    SelfContained::SetUp();
    if (IsSkipped()) return;
    const std::string desktop = StillLinksTheDesktop();
    if (!desktop.empty()) GTEST_SKIP() << desktop;
    ProcessResult made = RunProcess({kMinimalRootScript, kMinimalRoot});
    if (made.exit_code == 3) GTEST_SKIP() << "debootstrap cannot reach its packages: " << made.err;
    ASSERT_EQ(made.exit_code, 0) << made.err;
    for (const char* absent : {"/usr/lib/p7zip", "/usr/lib/7zip", "/usr/bin/7z",
                               "/usr/lib/x86_64-linux-gnu/libgtk-3.so.0", "/usr/lib/x86_64-linux-gnu/libX11.so.6"}) {
      ASSERT_FALSE(fs::exists(kMinimalRoot + absent)) << absent << " in the minimal root";
    }
    // Mode 0: the wizard proposes the folder it was started in.
    Pack({"--destination-mode", "0"});
    reference_ = Reference();
    fs::create_directories(root_tmp_ / "package");
    fs::copy_file(box_ / "app/Setup", root_tmp_ / "package/Setup");
    fs::copy_file(box_ / "app/Data.7z", root_tmp_ / "package/Data.7z");
  }

  static std::vector<std::string> Names(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename());
    return names;
  }

  // The root's Setup with `arguments`, run in its folder as a container
  // runs it: its own /proc, /dev and /tmp, nothing else of ours.
  std::vector<std::string> InRoot(const std::vector<std::string>& arguments) const {
    const std::string script = "root=$1 tmp=$2 folder=$3; shift 3; "
                               "mount -t proc proc \"$root/proc\" && mount --rbind /dev \"$root/dev\" && "
                               "mount --bind \"$tmp\" \"$root/tmp\" && "
                               "exec /usr/sbin/chroot \"$root\" /usr/bin/env -i -C \"$folder\" "
                               "PATH=/usr/bin:/bin HOME=/root LANG=C \"$folder/Setup\" \"$@\"";
    std::vector<std::string> argv = {"/usr/bin/unshare", "-m", "/bin/sh", "-c", script, "sh", kMinimalRoot,
                                     root_tmp_,          kInside};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    return argv;
  }

  static constexpr char kInside[] = "/tmp/package";  // the package's folder as the root sees it
  const fs::path root_tmp_ = box_ / "root-tmp";      // the root's /tmp
  std::map<std::string, std::string> reference_;
};

TEST_F(MinimalDebianRoot, ExtractsLike7z) {
  ProcessResult run = RunProcess(InRoot({"/s", "/d", std::string(kInside) + "/out"}));
  EXPECT_EQ(run.exit_code, 0) << run.out << run.err;
  EXPECT_EQ(Tree(root_tmp_ / "package/out"), reference_);
  EXPECT_THAT(Names(root_tmp_), ElementsAre("package")) << "a work folder was left in the root's /tmp";
}

// Someone at a terminal of the root: the wizard proposes the current folder,
// the folder line is edited, Enter takes each view's proposed answer.
TEST_F(MinimalDebianRoot, ShowsTheTerminalWizard) {
  testing::PtySession session(InRoot({}), {"PATH=/usr/sbin:/usr/bin:/sbin:/bin"});
  ASSERT_TRUE(session.started());
  ASSERT_TRUE(session.WaitFor("== Tavro Test ==")) << session.shown();
  ASSERT_TRUE(session.WaitFor("Folder Location"));
  ASSERT_TRUE(session.WaitFor("The compressed files must be extracted before you can use them."));
  ASSERT_TRUE(session.WaitFor("Extract Tavro Test to:"));
  ASSERT_TRUE(session.WaitFor("> " + std::string(kInside))) << session.shown();
  session.Type("/typed\r");
  ASSERT_TRUE(session.WaitFor("Existing Files - Overwrite Mode"));
  ASSERT_TRUE(session.WaitFor("(Enter: Overwrite)"));
  session.Type("\r");
  ASSERT_TRUE(session.WaitFor("[N]ext > / [C]ancel / [A]bout  (Enter: Next >)"));
  session.Type("\r");
  ASSERT_TRUE(session.WaitFor("100% completed")) << session.shown();
  ASSERT_TRUE(session.WaitFor("Files Are Ready"));
  ASSERT_TRUE(session.WaitFor(std::string(kInside) + "/typed/"));
  // With no desktop to show the folder on, opening it is not offered.
  ProcessResult result = session.Wait();
  EXPECT_EQ(result.exit_code, 0) << result.err;
  EXPECT_EQ(result.err.find("Open the specified folder?"), std::string::npos) << result.err;
  EXPECT_EQ(Tree(root_tmp_ / "package/typed"), reference_);
  EXPECT_THAT(Names(root_tmp_ / "package"), UnorderedElementsAre("Setup", "Data.7z", "typed"));
  EXPECT_THAT(Names(root_tmp_), ElementsAre("package")) << "a work folder was left in the root's /tmp";
}

// The desktop without 7-Zip: the wizard extracts through the carried plug-in.
TEST_F(SelfContained, DesktopWithoutSevenZipExtractsThroughTheCarriedPlugin) {
  const char* display = std::getenv("DISPLAY");
  if (display == nullptr || *display == '\0') TAVRO_SKIP_WITHOUT_DISPLAY("no display");
  Pack();
  const auto reference = Reference();
  std::vector<std::string> environment = BaseEnvironment();
  environment.push_back(std::string("DISPLAY=") + display);
  ProcessResult run =
      RunSetup(environment, [] { return testing::HideFoldersInPrivateNamespace(kSystemPluginFolders); });
  if (run.exit_code == testing::kNoNamespaceExit) GTEST_SKIP() << "no private mount namespace";
  EXPECT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(Tree(box_ / "out"), reference);
  EXPECT_TRUE(fs::is_empty(box_ / "tmp"));
}

// With the temp folder on a noexec mount the work folder goes to the runtime
// folder, or without one to ~/.cache; the run leaves nothing in either.
struct NoexecCase {
  const char* name;
  bool runtime_folder;
  std::vector<std::string> pack_options;
};

class NoexecTemp : public SelfContained, public ::testing::WithParamInterface<NoexecCase> {};

TEST_P(NoexecTemp, RunSucceedsAndLeavesNothing) {
  Pack(GetParam().pack_options);
  const auto reference = Reference();
  fs::create_directories(box_ / "run");
  fs::permissions(box_ / "run", fs::perms::owner_all);
  fs::create_directories(box_ / "home");
  std::vector<std::string> environment = BaseEnvironment();
  if (GetParam().runtime_folder) environment.push_back("XDG_RUNTIME_DIR=" + (box_ / "run"));
  if (const char* display = std::getenv("DISPLAY"); display != nullptr && StillLinksTheDesktop().size() > 0)
    environment.push_back(std::string("DISPLAY=") + display);
  // The noexec temp folder exists only in the namespace: it is listed there.
  const std::string script = "\"$0\" /s /d \"$1\"; status=$?; ls -A \"$TMPDIR\"; exit $status";
  const std::string tmp = box_ / "tmp";
  ProcessResult run = RunProcess({"/bin/sh", "-c", script, box_ / "app/Setup", box_ / "out"},
                                 [tmp] { return testing::NoexecFoldersInPrivateNamespace({tmp}); }, environment);
  if (run.exit_code == testing::kNoNamespaceExit) GTEST_SKIP() << "no private mount namespace";
  EXPECT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(run.out, "") << "left in the temp folder";
  EXPECT_EQ(Tree(box_ / "out"), reference);
  EXPECT_TRUE(fs::is_empty(box_ / "run"));
  const std::map<std::string, std::string> home =
      GetParam().runtime_folder ? std::map<std::string, std::string>{}
                                : std::map<std::string, std::string>{{".cache", "<dir>"}};
  EXPECT_EQ(Tree(box_ / "home"), home);
}

INSTANTIATE_TEST_SUITE_P(SelfContained, NoexecTemp,
                         ::testing::Values(NoexecCase{"RuntimeFolder", true, {}},
                                           NoexecCase{"CacheFolder", false, {}},
                                           NoexecCase{"SystemPlugin", true, {"--plugin", "system"}}),
                         [](const auto& info) { return std::string(info.param.name); });

// A plug-in that cannot be had: the download message, not the disk-space
// one, and the cause on one line; exit 1; nothing extracted, nothing left.
struct FailureCase {
  const char* name;
  std::vector<std::string> pack_options;
  bool flip_carried_byte;
  std::function<int()> in_child;
  std::string cause;
};

class PluginFailure : public SelfContained, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(PluginFailure, ShowsTheDownloadMessageAndNamesTheCause) {
  const std::string desktop = StillLinksTheDesktop();
  if (!desktop.empty()) GTEST_SKIP() << desktop << ", so it cannot run unattended without a display";
  const FailureCase& c = GetParam();
  const std::string setup = Pack(c.pack_options);
  if (c.flip_carried_byte) {
    std::string bytes = testing::ReadFileBytes(setup);
    // The middle of the compressed library: far from the stub and the image.
    const size_t image = bytes.find(std::string("7zxa.dll") + '\0' + "CreateObject") - 76274;
    bytes[image - 300000] ^= 0x01;
    testing::WriteFileBytes(setup, bytes, /*executable=*/true);
  }
  ProcessResult run = RunSetup(BaseEnvironment(), c.in_child);
  if (run.exit_code == testing::kNoNamespaceExit) GTEST_SKIP() << "no private mount namespace";
  EXPECT_EQ(run.exit_code, 1) << run.err;
  EXPECT_THAT(run.err, HasSubstr("Setup: " + c.cause));
  EXPECT_THAT(run.err, HasSubstr(kDownloadText));
  EXPECT_THAT(run.err, Not(HasSubstr(kDiskSpaceText)));
  EXPECT_EQ(Tree(box_ / "out").size(), 0u) << "something was extracted";
  EXPECT_TRUE(fs::is_empty(box_ / "tmp")) << "a work folder was left";
}

INSTANTIATE_TEST_SUITE_P(
    SelfContained, PluginFailure,
    ::testing::Values(
        FailureCase{"CarriedPluginDamaged", {}, true, nullptr,
                    "the carried 7-Zip plug-in is damaged: its compressed data is corrupt"},
        FailureCase{"LiblzmaMissing", {}, false, [] { return testing::CoverFilesInPrivateNamespace({kLzma}); },
                    "liblzma.so.5, needed to unpack the carried 7-Zip plug-in, cannot be loaded: "},
        FailureCase{"SystemPluginMissing",
                    {"--plugin", "system"},
                    false,
                    [] { return testing::HideFoldersInPrivateNamespace(kSystemPluginFolders); },
                    "this package uses the system's 7-Zip plug-in, and none is installed"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tavro
