// The Debian package: its control fields and files, and the package
// installed with apt into a minimal Debian root, where a folder is packed and
// extracted with the installed tools.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <sstream>

#include "tests/packaging/packaging_support.h"

namespace tavro {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::Not;
using testing::ProcessResult;
using testing::Shell;
using testing::ShellQuoted;

// Exit status of scripts/minimal-root when the Debian mirror is out of reach.
constexpr int kMirrorUnreachable = 3;

class DebianPackage : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    folder_ = new testing::TempFolder;
    build_ =
        Shell("cpack -G DEB --config " + ShellQuoted(testing::kBinaryDir + "/CPackConfig.cmake") +
              " -B " + ShellQuoted(folder_->path()));
    const ProcessResult arch = Shell("dpkg --print-architecture");
    deb_ =
        *folder_ / ("tavro_" TAVRO_VERSION "_" + arch.out.substr(0, arch.out.find('\n')) + ".deb");
  }
  static void TearDownTestSuite() { delete folder_; }
  void SetUp() override {
    // The package carries the Windows build: without it, there is none.
    ASSERT_TRUE(testing::WindowsBuildIsThere()) << "no Windows build in " << testing::kWindowsBuildDir;
    ASSERT_EQ(build_.exit_code, 0) << build_.out << build_.err;
    ASSERT_TRUE(testing::FileExists(deb_)) << build_.out;
  }

  static std::string Field(const std::string& name) {
    ProcessResult run = Shell("dpkg-deb --field " + ShellQuoted(deb_) + " " + name);
    EXPECT_EQ(run.exit_code, 0) << run.err;
    return run.out.substr(0, run.out.find('\n'));
  }

  static testing::TempFolder* folder_;
  static ProcessResult build_;
  static std::string deb_;
};

testing::TempFolder* DebianPackage::folder_ = nullptr;
ProcessResult DebianPackage::build_;
std::string DebianPackage::deb_;

TEST_F(DebianPackage, InfoNamesTheVersionAndThePackersNeedsOnly) {
  ProcessResult info = Shell("dpkg-deb --info " + ShellQuoted(deb_));
  ASSERT_EQ(info.exit_code, 0) << info.err;
  EXPECT_EQ(Field("Package"), "tavro");
  EXPECT_EQ(Field("Version"), TAVRO_VERSION);
  EXPECT_EQ(Field("Section"), "utils");
  const std::string depends = Field("Depends");
  // tavro-pack's own libraries (libgcab, with GLib under it, makes the
  // cabinets of Windows packages), and 7z with its plug-in.
  for (const char* needed : {"libc6 (", "libstdc++6 (", "libgcab-1.0-0 (", "p7zip-full"}) {
    EXPECT_THAT(depends, HasSubstr(needed));
  }
  // The stub runs elsewhere: nothing of its toolkit.
  for (const char* foreign : {"gtk", "libx11", "pango", "cairo", "gdk"}) {
    EXPECT_THAT(depends, Not(HasSubstr(foreign)));
  }
  EXPECT_THAT(info.out, HasSubstr("Description: packer for self-extracting 7z archives"));
}

// Debian's own checker, with its pedantic and informational tags, has
// nothing to say but that the maintainer's address is a placeholder.
TEST_F(DebianPackage, LintianFindsNothingButThePlaceholderAddress) {
  ProcessResult lintian = Shell("lintian --pedantic --display-info " + ShellQuoted(deb_) + " 2>&1");
  std::set<std::string> tags;
  std::istringstream lines(lintian.out);
  for (std::string line; std::getline(lines, line);) {
    // "E: tavro: bogus-mail-host Maintainer ...": the tag is the third word.
    std::istringstream words(line);
    std::string kind, package, tag;
    if (!(words >> kind >> package >> tag) || package != "tavro:") continue;
    tags.insert(tag);
  }
  EXPECT_THAT(lintian.out, Not(HasSubstr("command not found")));
  EXPECT_EQ(tags, (std::set<std::string>{"bogus-mail-host", "bogus-mail-host-in-debian-changelog"})) << lintian.out;
}

// The Windows build's stub, image and library, so that --target windows
// works where the package is installed; the library the one pinned.
TEST_F(DebianPackage, CarriesTheWindowsStubImageAndPinnedLibrary) {
  testing::TempFolder tree;
  ASSERT_EQ(Shell("dpkg-deb -x " + ShellQuoted(deb_) + " " + ShellQuoted(tree.path())).exit_code, 0);
  for (const std::string& built : testing::WindowsBuildFiles()) {
    const std::string name = fs::path(built).filename();
    const std::string shipped = tree / ("usr/lib/tavro/windows/" + name);
    ASSERT_TRUE(testing::FileExists(shipped)) << name;
    EXPECT_EQ(testing::ReadFileBytes(shipped), testing::ReadFileBytes(built)) << name;
  }
  ProcessResult digest = Shell("sha256sum " + ShellQuoted(tree / "usr/lib/tavro/windows/7z.dll"));
  EXPECT_EQ(digest.out.substr(0, 64), "d132e89038c802c5d5281e543a83dc407680effe0144f21b4fb431dd45fca61d");
}

TEST_F(DebianPackage, ContentsAreTheInstalledTreeUnderUsr) {
  ProcessResult contents = Shell("dpkg-deb --contents " + ShellQuoted(deb_));
  ASSERT_EQ(contents.exit_code, 0) << contents.err;
  std::vector<std::string> files;
  std::istringstream lines(contents.out);
  for (std::string line; std::getline(lines, line);) {
    // "-rwxr-xr-x root/root 195584 2026-01-01 10:00 ./usr/bin/tavro-pack"
    std::istringstream fields(line);
    std::string mode, owner, size, date, time, path;
    fields >> mode >> owner >> size >> date >> time >> path;
    EXPECT_EQ(owner, "root/root") << line;
    if (mode[0] == 'd') continue;
    EXPECT_EQ(mode, path == "./usr/bin/tavro-pack" || path == "./usr/lib/tavro/tavro-sfx"
                        ? "-rwxr-xr-x"
                        : "-rw-r--r--")
        << line;
    files.push_back(path);
  }
  std::vector<std::string> expected;
  for (const std::string& f : testing::InstalledFiles()) expected.push_back("./usr/" + f);
  std::sort(files.begin(), files.end());
  EXPECT_EQ(files, expected);
}

TEST_F(DebianPackage, CopyrightCoversTheCarriedPlugin) {
  ProcessResult copyright = Shell("dpkg-deb --fsys-tarfile " + ShellQuoted(deb_) +
                                  " | tar -xOf - ./usr/share/doc/tavro/copyright");
  ASSERT_EQ(copyright.exit_code, 0) << copyright.err;
  EXPECT_THAT(copyright.out, HasSubstr("/usr/lib/p7zip/7z.so"));
  EXPECT_THAT(copyright.out, HasSubstr("License: LGPL-2.1+"));
  EXPECT_THAT(copyright.out, HasSubstr("/usr/share/common-licenses/LGPL-2.1"));
  EXPECT_THAT(copyright.out, HasSubstr("Copyright: 1999-2026 Igor Pavlov\nLicense: LGPL-2.1+"));
  EXPECT_THAT(copyright.out,
              HasSubstr("Files: *\nCopyright: 2026-2027 The Tavro SFX developers\nLicense: Zlib\n"));
  // The licence text is that of the source tree's LICENSE, in the file's
  // indented form (an empty line is " .").
  std::istringstream lines(testing::ReadFileBytes(testing::kSourceDir + "/LICENSE"));
  std::string first, line, indented = "License: Zlib\n";
  std::getline(lines, first);
  EXPECT_EQ(first, "Copyright (C) 2026-2027 The Tavro SFX developers");
  std::getline(lines, line);  // the empty line after it
  while (std::getline(lines, line)) indented += line.empty() ? " .\n" : " " + line + "\n";
  EXPECT_THAT(copyright.out, HasSubstr(indented));
}

// In a private mount namespace: an overlay of the cached root on a tmpfs (so
// the root stays as debootstrap made it), with /proc and /dev; the package
// installed with apt; a folder packed there and extracted with the stub's
// silent switches, with neither a display nor a terminal (the root has no
// GTK either). What was extracted is copied out to OUT.
constexpr const char* kInRootScript = R"sh(
set -eu
mount -t tmpfs tmpfs "$WORK"
mkdir "$WORK/upper" "$WORK/work" "$WORK/root"
mount -t overlay overlay -o "lowerdir=$ROOT,upperdir=$WORK/upper,workdir=$WORK/work" "$WORK/root"
R=$WORK/root
mount -t proc proc "$R/proc"
mount --rbind /dev "$R/dev"
in_root() {
  /usr/sbin/chroot "$R" /usr/bin/env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root \
    LANG=C.UTF-8 TMPDIR=/tmp DEBIAN_FRONTEND=noninteractive "$@"
}
cp "$DEB" "$R/tmp/"
cp -a "$SRC" "$R/tmp/src"
in_root apt-get update -qq >/dev/null
# man-db too, to read the page as a user would; it finds the page without
# the index it would otherwise build of every page there is.
echo "man-db man-db/auto-update boolean false" | in_root debconf-set-selections
in_root apt-get install -y -qq --no-install-recommends "/tmp/$(basename "$DEB")" man-db >/dev/null
echo "installed: $(in_root dpkg-query -W -f='${Status}' tavro)"
echo "version: $(in_root tavro-pack --version)"
in_root man -P cat tavro-pack 2>&1 | grep -q 'write self-extracting 7z packages' &&
  echo "manual page: there"
mkdir "$R/tmp/dist"
in_root tavro-pack --from /tmp/src --archive App.7z --product App -o /tmp/dist/App
echo "packed"
# A package for Windows, from what the .deb installed.
in_root tavro-pack --target windows --from /tmp/src --archive Win.7z --product App -o /tmp/dist/Setup.exe
echo "packed for windows"
in_root tavro-pack --show /tmp/dist/Setup.exe >"$SHOWN" 2>&1 && echo "shown: 0"
status=0
in_root /tmp/dist/App /s /d /tmp/out </dev/null 2>"$LOG" || status=$?
echo "stub: $status"
[ -d "$R/tmp/out" ] && cp -a "$R/tmp/out" "$OUT"
exit 0
)sh";

TEST_F(DebianPackage, InstallsWithAptIntoAMinimalRootAndPacksThere) {
  const std::string root = testing::kBinaryDir + "/minimal-root";
  ProcessResult made =
      Shell(ShellQuoted(testing::kSourceDir + "/scripts/minimal-root") + " " + ShellQuoted(root));
  if (made.exit_code == kMirrorUnreachable) {
    GTEST_SKIP() << "debootstrap cannot reach the Debian mirror: " << made.err;
  }
  ASSERT_EQ(made.exit_code, 0) << made.err;

  testing::TempFolder host;
  testing::MakeSourceTree(host / "src");
  fs::create_directory(host / "work");
  testing::WriteFileBytes(host / "script", kInRootScript);
  ProcessResult run =
      Shell("ROOT=" + ShellQuoted(root) + " WORK=" + ShellQuoted(host / "work") +
            " DEB=" + ShellQuoted(deb_) + " SRC=" + ShellQuoted(host / "src") +
            " OUT=" + ShellQuoted(host / "out") + " LOG=" + ShellQuoted(host / "stub.log") +
            " SHOWN=" + ShellQuoted(host / "shown.txt") +
            " unshare -m --propagation private /bin/sh " + ShellQuoted(host / "script"));
  ASSERT_EQ(run.exit_code, 0) << run.out << run.err;
  EXPECT_THAT(run.out, HasSubstr("installed: install ok installed\n"));
  EXPECT_THAT(run.out, HasSubstr("version: tavro-pack (Tavro SFX) " TAVRO_VERSION "\n"));
  EXPECT_THAT(run.out, HasSubstr("manual page: there\n"));
  ASSERT_THAT(run.out, HasSubstr("packed\n")) << run.err;

  // The Windows package: the installed stub with its carried 7z.dll, sound.
  ASSERT_THAT(run.out, HasSubstr("packed for windows\n")) << run.err;
  const std::string shown = testing::ReadFileBytes(host / "shown.txt");
  EXPECT_THAT(run.out, HasSubstr("shown: 0\n")) << shown;
  EXPECT_THAT(shown, HasSubstr("Package kind:  Windows"));
  EXPECT_THAT(shown, HasSubstr("Carried library: 7-Zip 26.03, 1,317,376 bytes"));
  EXPECT_THAT(shown, HasSubstr("Carried library unpacks: yes"));

  const std::string stub_log = testing::ReadFileBytes(host / "stub.log");
  EXPECT_THAT(run.out, HasSubstr("stub: 0\n")) << stub_log;
  EXPECT_EQ(testing::Tree(host / "out"), testing::Tree(host / "src"));
}

}  // namespace
}  // namespace tavro
