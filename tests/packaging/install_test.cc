// cmake --install into a fresh prefix, and the tools used from there: packing
// and extracting, --version, the manual pages and the bash completion.

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>

#include "startup/switch_list.h"
#include "tests/packaging/packaging_support.h"

namespace tavro {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using testing::ProcessResult;
using testing::Shell;
using testing::ShellQuoted;

// One installation shared by the tests of a suite, which must therefore leave it unchanged. The
// members are static because GoogleTest makes a new fixture object for each test.
class InstalledTree : public ::testing::Test {
 protected:
  // Runs once per suite, so ManualPage and Completion, which inherit it, each get an installation
  // of their own. The result is only stored here; SetUp checks it, so that a failed installation
  // fails each test with cmake's output.
  static void SetUpTestSuite() {
    prefix_ = new testing::TempFolder;
    install_ = Shell("cmake --install " + ShellQuoted(testing::kBinaryDir) + " --prefix " +
                     ShellQuoted(prefix_->path()));
  }
  static void TearDownTestSuite() { delete prefix_; }
  void SetUp() override { ASSERT_EQ(install_.exit_code, 0) << install_.out << install_.err; }

  // Valid only between SetUpTestSuite and TearDownTestSuite, since it dereferences prefix_. Test
  // parameters are built before that and so hold relative paths.
  static std::string Installed(const std::string& relative) { return *prefix_ / relative; }
  static std::string Packer() { return Installed("bin/tavro-pack"); }

  static testing::TempFolder* prefix_;
  static ProcessResult install_;
};

testing::TempFolder* InstalledTree::prefix_ = nullptr;
ProcessResult InstalledTree::install_;

TEST_F(InstalledTree, HoldsEveryFileInItsPlace) {
  std::vector<std::string> found;
  for (const fs::directory_entry& e : fs::recursive_directory_iterator(prefix_->path())) {
    if (!e.is_directory()) found.push_back(fs::relative(e.path(), prefix_->path()).string());
  }
  // Directory iteration has no fixed order. The comparison below therefore also relies on
  // InstalledFiles() being sorted.
  std::sort(found.begin(), found.end());
  EXPECT_EQ(found, testing::InstalledFiles());
  EXPECT_THAT(found, ::testing::Contains("lib/tavro/plugin-image.so"));
  EXPECT_THAT(found, ::testing::Contains("lib/tavro/languages/01.lang"));
  for (const char* program : {"bin/tavro-pack", "lib/tavro/tavro-sfx"}) {
    EXPECT_EQ(access(Installed(program).c_str(), X_OK), 0) << program;
  }
  EXPECT_EQ(fs::file_size(Installed("lib/tavro/plugin-image.so")),
            fs::file_size(std::string(TAVRO_SHARE_DIR) + "/plugin-image.so"));
}

TEST_F(InstalledTree, PacksAndExtractsFromThere) {
  testing::TempFolder work;
  testing::MakeSourceTree(work / "src");
  fs::create_directory(work / "dist");
  ProcessResult pack = testing::RunProcess(
      {Packer(), "--from", work / "src", "--archive", "App.7z", "-o", work / "dist/App"});
  ASSERT_EQ(pack.exit_code, 0) << pack.err;
  EXPECT_EQ(pack.err, "");  // not a terminal: no progress
  // The installed stub, not the build tree's, begins the package.
  const std::string stub = testing::ReadFileBytes(Installed("lib/tavro/tavro-sfx"));
  // A package shorter than the stub gives a shorter substr, which fails the comparison and does
  // not throw.
  EXPECT_EQ(testing::ReadFileBytes(work / "dist/App").substr(0, stub.size()), stub);

  const char* display = std::getenv("DISPLAY");
  // Skips only the extraction: the checks of the packing above have already run. An empty DISPLAY
  // counts as none.
  if (display == nullptr || *display == '\0') GTEST_SKIP() << "no display for the stub's run";
  // HOME and TMPDIR point into the test's own folder, so what the stub puts there stays out of the
  // user's.
  ProcessResult run = testing::RunProcess(
      {work / "dist/App", "/s", "/d", work / "out"}, nullptr,
      std::vector<std::string>{"PATH=/usr/bin:/bin", "HOME=" + work.path(), "TMPDIR=" + work.path(),
                               "LANG=C", std::string("DISPLAY=") + display});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(testing::Tree(work / "out"), testing::Tree(work / "src"));
}

// --target windows takes the Windows stub, image and 7z.dll the
// installation carries.
TEST_F(InstalledTree, PacksForWindowsFromThere) {
  if (!testing::WindowsBuildIsThere()) GTEST_SKIP() << "no Windows build in " << testing::kWindowsBuildDir;
  testing::TempFolder work;
  testing::MakeSourceTree(work / "src");
  ProcessResult pack = testing::RunProcess({Packer(), "--target", "windows", "--from", work / "src", "--archive",
                                            "App.7z", "-o", work / "dist/Setup.exe"});
  ASSERT_EQ(pack.exit_code, 0) << pack.err;
  // The installed stub, its code as it is: only its resources (the
  // package's own version, late in the file) and its header's checksum
  // are the package's.
  const std::string stub = testing::ReadFileBytes(Installed("lib/tavro/windows/tavro-sfx.exe"));
  const std::string package = testing::ReadFileBytes(work / "dist/Setup.exe");
  constexpr size_t kHeaders = 0x400;
  // Compares the bytes from 0x400 up to 0x10400: past the headers with the changed checksum, and
  // before the resources late in the file.
  EXPECT_EQ(package.substr(kHeaders, 0x10000), stub.substr(kHeaders, 0x10000));
  ProcessResult shown = testing::RunProcess({Packer(), "--show", work / "dist/Setup.exe"});
  EXPECT_EQ(shown.exit_code, 0) << shown.out;
  EXPECT_THAT(shown.out, HasSubstr("OriginalFilename:  \"Setup.exe\""));
  EXPECT_THAT(shown.out, HasSubstr("Carried library unpacks: yes"));
}

TEST_F(InstalledTree, ReportsAMissingPartAtItsInstalledPlace) {
  testing::TempFolder copy;
  // Works on a copy, because removing the stub from the shared prefix would break the other tests.
  // The "/." copies the contents of the prefix into the existing folder, not the prefix as a
  // subfolder.
  ASSERT_EQ(Shell("cp -a " + ShellQuoted(prefix_->path()) + "/. " + ShellQuoted(copy.path()) +
                  " && rm " + ShellQuoted(copy / "lib/tavro/tavro-sfx"))
                .exit_code,
            0);
  testing::WriteFileBytes(copy / "X.7z", "archive");
  ProcessResult pack =
      testing::RunProcess({copy / "bin/tavro-pack", "--archive", "X.7z", "-o", copy / "out"});
  EXPECT_EQ(pack.exit_code, 1);
  // The message must name the place in the copy, which shows that the packer looks for its parts
  // relative to where it stands and not at the prefix it was installed to.
  EXPECT_THAT(pack.err, HasSubstr(copy / "lib/tavro/tavro-sfx"));
}

TEST_F(InstalledTree, VersionAndChangelogAreTheBuilds) {
  ProcessResult version = testing::RunProcess({Packer(), "--version"});
  EXPECT_EQ(version.exit_code, 0);
  // The + 1 keeps the newline, so the whole first line must match. Without any newline npos + 1
  // wraps to 0, and the empty result fails the check.
  EXPECT_EQ(version.out.substr(0, version.out.find('\n') + 1), "tavro-pack (Tavro SFX) " TAVRO_VERSION "\n");
  // Tavro's own licence, and that of the plug-in its packages carry.
  EXPECT_THAT(version.out, HasSubstr("Copyright (C) 2026-2027 The Tavro SFX developers\nLicense zlib"));
  // The newline inside the text pins where the output wraps its line.
  EXPECT_THAT(version.out, HasSubstr("Igor Pavlov, under the GNU LGPL 2.1 or\nlater"));
  ProcessResult changelog = Shell("zcat " + ShellQuoted(Installed("share/doc/tavro/changelog.gz")));
  EXPECT_EQ(changelog.out.substr(0, changelog.out.find('\n')),
            "tavro (" TAVRO_VERSION ") stable; urgency=medium");
}

// The page rendered as plain text, and groff's warnings.
ProcessResult RenderPage(const std::string& page) {
  // The fixed width and locale make the layout the same on any terminal, which the tests that look
  // for line starts need. With -l man reads this very file and not a page from its search path.
  // Warnings arrive in err, so callers expect that to be empty.
  return Shell("LANG=C MANWIDTH=100 man --warnings -l " + ShellQuoted(page));
}

TEST_F(InstalledTree, PackerPageListsEveryOptionOfHelp) {
  ProcessResult page = RenderPage(Installed("share/man/man1/tavro-pack.1.gz"));
  ASSERT_EQ(page.exit_code, 0) << page.err;
  EXPECT_EQ(page.err, "");
  EXPECT_THAT(page.out, HasSubstr("Tavro SFX " TAVRO_VERSION));
  EXPECT_THAT(page.out, HasSubstr("EXAMPLES"));
  ProcessResult help = testing::RunProcess({Packer(), "--help"});
  const std::set<std::string> options = testing::HelpOptions(help.out);
  // Guards the loop below: were no options read from the help text, it would pass without checking
  // anything.
  EXPECT_GT(options.size(), 20u);
  for (const std::string& option : options) EXPECT_THAT(page.out, HasSubstr(option));
}

TEST_F(InstalledTree, StubPageListsEverySwitch) {
  ProcessResult page = RenderPage(Installed("share/man/man7/tavro-sfx.7.gz"));
  ASSERT_EQ(page.exit_code, 0) << page.err;
  EXPECT_EQ(page.err, "");
  EXPECT_THAT(page.out, HasSubstr("Tavro SFX " TAVRO_VERSION));
  for (const DocumentedSwitch& s : kDocumentedSwitches) {
    // The first spelling begins the entry in OPTIONS and is in SYNOPSIS;
    // the others follow it.
    std::istringstream spellings(s.spellings);
    std::string first;
    spellings >> first;
    EXPECT_THAT(page.out, HasSubstr("\n       " + first)) << first;
    EXPECT_THAT(page.out, HasSubstr("[" + first)) << first;
    for (std::string other; spellings >> other;) {
      EXPECT_THAT(page.out, HasSubstr(", " + other)) << other;
    }
  }
}

// Both pages tell what a user and a script need besides the options: the
// folder macros with their Linux and Windows expansions, the exit statuses
// and where bugs go.
struct PageCase {
  // Relative to the installation prefix.
  const char* page;
  // Texts to find once the page's words are joined by single blanks, so they may span line breaks,
  // or a heading and the text after it.
  std::vector<std::string> says;
};

class ManualPage : public InstalledTree, public ::testing::WithParamInterface<PageCase> {};

TEST_P(ManualPage, NamesMacrosExitStatusesAndTheBugAddress) {
  ProcessResult page = RenderPage(Installed(GetParam().page));
  ASSERT_EQ(page.exit_code, 0) << page.err;
  EXPECT_EQ(page.err, "");
  std::string flowed;  // one blank between words, as the page was written
  std::istringstream words(page.out);
  // Joining the words undoes line breaks and indents: "Program", a newline, blanks and "Files"
  // become "Program Files", so the checks do not depend on where the page wraps.
  for (std::string word; words >> word;) flowed += (flowed.empty() ? "" : " ") + word;
  for (const char* macro : {"%temp%", "%temp-unique%", "%win%", "%winsys%", "%PROG%", "%prog%", "%DOCS%",
                            "%DESKTOP%", "%FONTS%"}) {
    EXPECT_THAT(flowed, HasSubstr(std::string(macro) + " Linux: ")) << macro;
  }
  EXPECT_THAT(flowed, HasSubstr("%PROG% Linux: /opt; Windows: the Program Files folder"));
  EXPECT_THAT(flowed, HasSubstr("Report bugs to: <tavro-sfx@invalid>"));
  for (const std::string& text : GetParam().says) EXPECT_THAT(flowed, HasSubstr(text));
}

// The names come from the position in the list: index 0 is Packer, any other Stub. A third page
// needs a name of its own, since GoogleTest rejects duplicates.
INSTANTIATE_TEST_SUITE_P(
    Installed, ManualPage,
    ::testing::Values(PageCase{"share/man/man1/tavro-pack.1.gz",
                               {"Exit status: 0 the package was written", "1 the package cannot be made",
                                "2 a usage error"}},
                      PageCase{"share/man/man7/tavro-sfx.7.gz",
                               {"EXIT STATUS 0 The files were extracted", "1 The package", "2 The user cancelled",
                                "other With /w"}}),
    [](const auto& info) { return info.index == 0 ? std::string("Packer") : std::string("Stub"); });

// What the completion offers for the words typed so far (the last one is
// being completed), run in `cwd`.
std::vector<std::string> Complete(const std::string& script, const std::vector<std::string>& words,
                                  const std::string& cwd = "/") {
  // Sets up what bash hands to a completion function. The command is word 0, so the index of the
  // last word equals words.size(): {"--overwrite", "s"} gives COMP_WORDS=(tavro-pack '--overwrite'
  // 's') and COMP_CWORD=2.
  std::string array;
  for (const std::string& w : words) array += " " + ShellQuoted(w);
  // The two --no options keep the user's own bash startup files from changing the result.
  ProcessResult run = testing::RunProcess(
      {"/bin/bash", "--norc", "--noprofile", "-c",
       "cd " + ShellQuoted(cwd) + " && . " + ShellQuoted(script) + " && COMP_WORDS=(tavro-pack" +
           array + ") && COMP_CWORD=" + std::to_string(words.size()) +
           " && { _tavro_pack; printf '%s\\n' \"${COMPREPLY[@]}\" | sort; }"});
  std::vector<std::string> offered;
  std::istringstream lines(run.out);
  for (std::string line; std::getline(lines, line);) {
    // With an empty COMPREPLY printf still prints one newline. Dropping empty lines turns that
    // into an empty list, as the "--product" case expects.
    if (!line.empty()) offered.push_back(line);
  }
  return offered;
}

TEST_F(InstalledTree, CompletionOffersEveryOptionOfHelp) {
  const std::string script = Installed("share/bash-completion/completions/tavro-pack");
  ProcessResult help = testing::RunProcess({Packer(), "--help"});
  const std::set<std::string> options = testing::HelpOptions(help.out);
  const std::vector<std::string> offered = Complete(script, {"-"});
  // Equality works both ways: an option missing from the completion fails, and so does one that
  // the help does not list. Sets make the order irrelevant.
  EXPECT_EQ(std::set<std::string>(offered.begin(), offered.end()), options);
}

// The words typed after the command, the last of them being completed; an empty last word stands
// for the cursor after a blank. `offered` is the exact result, in the order that sort prints it.
struct CompletionCase {
  std::vector<std::string> words;
  std::vector<std::string> offered;
};

// "folder" and "file" are the two entries the test creates in its working directory. They tell
// apart the options that offer folders alone, as --from does, from those that offer files as well.
const CompletionCase kCompletionCases[] = {
    {{"--ver"}, {"--version"}},
    {{"--v"}, {"--version", "--volume-size"}},
    {{"--overwrite", ""}, {"confirm", "overwrite", "skip"}},
    {{"--overwrite", "s"}, {"skip"}},
    {{"--destination-mode", ""}, {"0", "1", "2", "255"}},
    {{"--target", ""}, {"linux", "windows"}},
    {{"--target", "w"}, {"windows"}},
    {{"--from", ""}, {"folder"}},
    {{"--languages", "f"}, {"folder"}},
    {{"-o", ""}, {"file", "folder"}},
    {{"--show", "fi"}, {"file"}},
    {{"--image", "f"}, {"file", "folder"}},
    {{"--plugin", ""}, {"file", "folder", "system"}},
    {{"--plugin", "s"}, {"system"}},
    {{"--product", ""}, {}},
    {{"--from", "folder", "--no-"}, {"--no-finish-view"}},
};

class Completion : public InstalledTree, public ::testing::WithParamInterface<CompletionCase> {};

TEST_P(Completion, OffersTheValuesThatFit) {
  testing::TempFolder cwd;
  // Both names begin with "f", so the prefix "f" alone does not separate them, and a missing
  // "file" in the result means that the option filters by kind.
  fs::create_directory(cwd / "folder");
  testing::WriteFileBytes(cwd / "file", "");
  EXPECT_EQ(Complete(Installed("share/bash-completion/completions/tavro-pack"), GetParam().words,
                     cwd.path()),
            GetParam().offered);
}

// "--overwrite s" is named OverwriteS, "--v" V.
std::string CaseName(const ::testing::TestParamInfo<CompletionCase>& info) {
  // GoogleTest allows only letters, digits and underscores here, so other characters are dropped
  // and the next letter is made upper case. {"--overwrite", "s"} becomes OverwriteS_3 and
  // {"--overwrite", ""} OverwriteEmpty_2.
  std::string name;
  bool upper = true;
  for (const std::string& word : info.param.words) {
    // The added blank ends the word, so that the next one begins with a capital.
    for (char c : word + " ") {
      if (std::isalnum(static_cast<unsigned char>(c))) {
        name += upper ? char(std::toupper(c)) : c;
        upper = false;
      } else {
        upper = true;
      }
    }
    if (word.empty()) name += "Empty";
  }
  // The index keeps names unique even where two cases spell the same letters.
  return name + "_" + std::to_string(info.index);
}

INSTANTIATE_TEST_SUITE_P(Packer, Completion, ::testing::ValuesIn(kCompletionCases), CaseName);

// Needs no installation and so uses no fixture. It ties the README to TAVRO_VERSION: a new version
// fails here until the file name in the README follows.
TEST(Readme, NamesThePackageOfThisVersion) {
  EXPECT_THAT(testing::ReadFileBytes(testing::kSourceDir + "/README.md"),
              HasSubstr("tavro_" TAVRO_VERSION "_amd64.deb"));
}

}  // namespace
}  // namespace tavro
