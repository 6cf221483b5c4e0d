// The start-up sequence in this process, on packages written by the test,
// with the executable's path, the temp folder, the locale and the message
// boxes under the test's control.
#include "startup/startup.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <map>
#include <set>

#include "package/settings_extension.h"
#include "package/sha256.h"
#include "platform/env.h"
#include "startup/command_line.h"
#include "startup/sfx_run.h"
#include "startup/work_folder.h"
#include "tests/startup/package_fixture.h"
#include "tests/support/process.h"
#include "tests/support/scripted_random.h"

namespace tavro {
namespace {

using testing::ReadFileBytes;
using testing::TempFolder;
using testing::TestPackage;
using testing::WriteFileBytes;

// Runs RunSfx inside the test process on packages written to temporary folders. StartupEnv,
// installed as the default Env, answers from its fields what start-up asks of the system and
// records the messages and lines it would show. A test writes a package and perhaps an archive,
// then calls Run with the switches and a function in place of the window. The work folder is gone
// once Run returns, so its contents are checked inside that function; the exit status, the
// recorded texts and what is left on disk are checked afterwards.
std::u16string U16(const std::string& text) { return std::u16string(text.begin(), text.end()); }
// Keeps the low byte of each unit, which is right for ASCII and Latin-1 (U+00E9 becomes 0xE9) but
// loses the rest of anything higher.
std::string U8(const std::u16string& text) { return std::string(text.begin(), text.end()); }

// Commas go in from the right, so the places still to come do not shift: 1234567 becomes 1234,567
// and then 1,234,567. Numbers of up to three digits stay as they are.
std::string Thousands(uint64_t n) {
  std::string digits = std::to_string(n);
  for (int at = int(digits.size()) - 3; at > 0; at -= 3) digits.insert(size_t(at), ",");
  return digits;
}

// `text` is narrowed by U8 for easy comparison with plain literals; texts beyond Latin-1 have to
// be compared through `wide_text`.
struct Message {
  std::string caption, text;
  MessageIcon icon;
  std::u16string wide_text;  // the text as it was shown
};

// The wrapped target is whatever Env is the default at construction. The fixture holds this object
// as a member, built before SetUp installs it, so it does not end up wrapping itself. The fields
// are read at each call, so a test may change them after SetUp.
class StartupEnv : public EnvWrapper {
 public:
  StartupEnv() : EnvWrapper(Env::Default()) {}
  std::u16string ExecutablePath() override { return U16(executable); }
  std::u16string TempPath() override { return U16(temp); }
  std::string CurrentFolder() override { return "/current/folder"; }
  std::string UserLanguageId() override { return language_id; }
  MessageAnswer ShowMessageBox(const std::u16string& caption, const std::u16string& text,
                               MessageIcon icon, MessageButtons) override {
    // Answers OK at once, whatever buttons were asked for, so that no test waits for a person.
    messages.push_back({U8(caption), U8(text), icon, text});
    return MessageAnswer::kOk;
  }
  void WriteDiagnostic(const std::string& line) override { error_lines.push_back(line); }
  void WriteOutputLine(const std::u16string& line) override { output_lines.push_back(U8(line)); }
  // The next of `random_values` while there are any: names a test can know.
  bool RandomBytes(void* buffer, size_t size) override {
    return testing::NextScriptedRandom(random_values, buffer, size) || target()->RandomBytes(buffer, size);
  }

  // A single-byte system code page, as Windows has, where UTF-8 bytes read
  // as other characters: Latin-1 stands in for it.
  std::u16string AnsiToUtf16(const std::string& text) override {
    // The code page is switched on per test; otherwise the wrapped Env converts.
    if (!latin1_code_page) return target()->AnsiToUtf16(text);
    std::u16string wide;
    // Stops at the first zero byte. The cast to unsigned char matters where char is signed:
    // without it 0xE9 would widen to U+FFE9 instead of U+00E9.
    for (size_t k = 0; k < text.size() && text[k] != '\0'; ++k) wide += char16_t(static_cast<unsigned char>(text[k]));
    return wide;
  }
  std::string Utf16ToAnsi(const std::u16string& text) override {
    return latin1_code_page ? U8(text) : target()->Utf16ToAnsi(text);
  }

  std::string KnownFolder(const std::string& macro) override {
    // The folder's name holds a byte above ASCII in the code page, so a test can tell whether it
    // was converted to UTF-8 on the way into the destination.
    return latin1_code_page && macro == "%PROG%" ? "/Programme \xe9" : target()->KnownFolder(macro);
  }

  std::u16string RuntimeFolder() override { return U16(runtime); }
  std::u16string CacheFolder() override { return U16(cache); }
  // Matches the whole path as text, so an entry must be spelled just as start-up asks for it,
  // trailing slash included.
  bool FolderAllowsPrograms(const std::u16string& folder) override { return !noexec.count(U8(folder)); }
  bool FileAllowsPrograms(const std::u16string& path) override {
    // Matches by prefix, since the path asked about is a file somewhere below the place. An empty
    // entry would match every path, so a place the user does not have must not be put in.
    for (const std::string& place : unmappable)
      if (U8(path).compare(0, place.size(), place) == 0) return false;
    return true;
  }

  bool latin1_code_page = false;
  std::string executable, temp, language_id = "0409";
  std::string runtime, cache;  // empty: the user has none
  std::set<std::string> noexec;       // folders on a mount that forbids programs
  std::set<std::string> unmappable;   // places whose files cannot be mapped as code
  std::vector<Message> messages;
  std::vector<std::string> error_lines;
  std::vector<std::string> output_lines;
  std::deque<uint64_t> random_values;
};

// Tests that loop over cases call SetUp again for each one. That gives a fresh SfxRun and clears
// the environment's records and settings, but files in app_ and temp_ stay: a package is
// overwritten, while an archive remains until it is removed.
class StartupSequenceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    run_ = std::make_unique<SfxRun>();
    env_.executable = app_ / "Setup-Pack";
    env_.temp = temp_.path() + "/";
    env_.messages.clear();
    env_.error_lines.clear();
    env_.output_lines.clear();
    env_.random_values.clear();
    env_.language_id = "0409";
    env_.runtime.clear();
    env_.cache.clear();
    env_.noexec.clear();
    env_.unmappable.clear();
    env_.latin1_code_page = false;
    Env::SetDefault(&env_);
  }
  // Runs before the members are destroyed, so the default Env never points at a dead env_.
  void TearDown() override { Env::SetDefault(nullptr); }

  void WritePackage(const TestPackage& package) { WriteFileBytes(env_.executable, package.Bytes(), true); }
  // Not a real archive: the cases that reach the window step do so with these few bytes, so
  // start-up itself does not depend on their being valid.
  void WriteArchive() { WriteFileBytes(app_ / "Test.7z", "7z archive"); }

  // Runs start-up; `window` stands for the window step.
  int Run(const std::vector<std::string>& arguments, std::function<int()> window = nullptr) {
    // Reset for each run, so that a second Run in the same test cannot inherit the first one's
    // answer. False afterwards means start-up ended before the window step.
    window_ran_ = false;
    return RunSfx(*run_, arguments, [&](const SfxRun&) {
      window_ran_ = true;
      // The window step's result is handed back to RunSfx as the exit status; without a function
      // it counts as success.
      return window ? window() : kExitSuccess;
    });
  }

  // The count is checked with EXPECT, as a function that returns a value cannot use ASSERT; the
  // static empty message then gives the caller something valid to refer to. The reference into
  // env_.messages holds until the next SetUp clears them.
  const Message& OnlyMessage() {
    EXPECT_EQ(env_.messages.size(), 1u);
    static const Message none{};
    return env_.messages.empty() ? none : env_.messages.front();
  }

  TempFolder app_, temp_;
  StartupEnv env_;
  std::unique_ptr<SfxRun> run_;  // what start-up fills
  bool window_ran_ = false;
};

TEST_F(StartupSequenceTest, WindowStepSeesEverythingInPlace) {
  TestPackage package = TestPackage::Standard();
  WritePackage(package);
  WriteArchive();
  int status = Run({"/a"}, [&] {
    // The work folder: ours, owner-only, holding the image byte for byte.
    EXPECT_EQ(U8(run_->WorkDir).substr(0, env_.temp.size() + 6), env_.temp + "_KVSFX");
    EXPECT_EQ(U8(run_->WorkDir).back(), '/');
    struct stat st;
    EXPECT_EQ(::lstat(U8(run_->WorkDir).c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    // The mask takes in the setuid, setgid and sticky bits too, so the mode must be 0700 and
    // nothing more.
    EXPECT_EQ(st.st_mode & 07777, 0700u);
    EXPECT_EQ(ReadFileBytes(U8(PluginCopyPath(*run_))), package.image);
    EXPECT_EQ(U8(PluginCopyPath(*run_)), U8(run_->WorkDir) + "7Z.DLL");
    EXPECT_EQ(U8(run_->TempPath), env_.temp);
    EXPECT_EQ(U8(run_->ArchivePath), app_ / "Test.7z");
    EXPECT_EQ(run_->SfxSettings.AutoExtract(), 1);
    EXPECT_EQ(run_->SfxSettings.DestinationFolder(), "/tmp/tavro-dest");
    EXPECT_EQ(run_->LangIndex, 1);
    EXPECT_EQ(run_->LangString(6), "&Next >");
    EXPECT_EQ(run_->LangString(64), "Credits 2010");
    // Differs from the default success, so the check on the status below shows that the window
    // step's own result comes out of RunSfx.
    return kExitCancelled;
  });
  EXPECT_TRUE(window_ran_);
  EXPECT_EQ(status, kExitCancelled);
  EXPECT_TRUE(env_.messages.empty());
  EXPECT_TRUE(temp_.Entries().empty());  // work folder removed
}

// The record's flag says how its texts read: without it in the system code
// page, with it in UTF-8, the language's text, a macro's folder and a /d
// folder (both given in the code page) brought to UTF-8 around them.
TEST_F(StartupSequenceTest, SettingsTextsReadAsTheRecordsFlagSays) {
  // Strings of bytes are in the encoding they are stored or held in, and the UTF-16 ones are what
  // the user sees. The default message is the opening of the English text, with PRODUCT where the
  // name goes.
  struct Case {
    const char* name;
    bool flagged;
    std::string product;  // as stored
    std::vector<std::string> arguments;
    std::u16string product_shown;
    std::string destination;  // as the run holds it
    std::string language_id = "0409";
    std::u16string message = u"The file archive part of PRODUCT is missing.";
  };
  const std::string russian = "\xd0\xa2\xd0\xb5\xd1\x81\xd1\x82 \xe6\x97\xa5\xe6\x9c\xac";  // Тест 日本
  // The folder shows the difference in bytes: é is 0xE9 in the code page and stays so without the
  // flag, but is held as 0xC3 0xA9 with it. The same goes for a /d folder, which arrives in the
  // code page in both cases.
  const Case cases[] = {
      {"without the flag", false, "Gr\xfc\xdf", {}, u"Gr\u00fc\u00df", "/Programme \xe9/x"},
      {"without the flag, /d", false, "Gr\xfc\xdf", {"/d", "C:\\Caf\xe9"}, u"Gr\u00fc\u00df", "C:\\Caf\xe9"},
      {"with the flag", true, russian, {}, u"\u0422\u0435\u0441\u0442 \u65e5\u672c", "/Programme \xc3\xa9/x"},
      {"with the flag, /d", true, russian, {"/d", "C:\\Caf\xe9"}, u"\u0422\u0435\u0441\u0442 \u65e5\u672c",
       "C:\\Caf\xc3\xa9"},
      // The language's text has a character of the code page of its own.
      {"German, without the flag", false, "Gr\xfc\xdf", {}, u"Gr\u00fc\u00df", "/Programme \xe9/x", "0407",
       u"Ein Teil von PRODUCT fehlt f\u00fcr immer."},
      {"German, with the flag", true, russian, {}, u"\u0422\u0435\u0441\u0442 \u65e5\u672c", "/Programme \xc3\xa9/x",
       "0407", u"Ein Teil von PRODUCT fehlt f\u00fcr immer."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Has to come before the fields below are set, as it puts the code page and language back to
    // their defaults.
    SetUp();
    env_.latin1_code_page = true;
    env_.language_id = c.language_id;
    TestPackage package = TestPackage::Standard();
    std::vector<std::string> german = testing::GermanStrings();
    // Index 37 is the text shown for a missing archive. The cases in English never show it, though
    // every package here carries it.
    german[37] = "Ein Teil von %Tavro Product% fehlt f\xfcr immer.";  // in the code page
    package.blocks[2] = testing::LanguageBlock(testing::LanguageBody(german));
    TSfxSettings settings = testing::TestSettings();
    settings.SetText(layout::kProductName, c.product);
    settings.SetText(layout::kDestinationFolder, "%PROG%/x");
    settings.SetByte(layout::kDestinationMode, layout::kDefaultDestinationMode);
    SettingsExtension extension;
    // The block's digest is taken from the image this package really carries, so the two agree.
    Sha256(reinterpret_cast<const uint8_t*>(package.image.data()), package.image.size(), extension.image_sha256.data());
    if (c.flagged) extension.flags = layout::kExtensionUtf8Texts;
    // Written in both kinds of case, so "without the flag" means a block whose flag is clear
    // rather than no block at all.
    WriteSettingsExtension(settings, extension);
    package.record = testing::RecordBytes(settings);
    WritePackage(package);
    WriteArchive();
    std::string destination;
    // The first run has its archive and shows what the settings became; the second, below, lacks
    // it and shows how the name reads inside a message.
    EXPECT_EQ(Run(c.arguments, [&] {
                destination = run_->SfxSettings.DestinationFolder();
                return kExitSuccess;
              }),
              kExitSuccess)
        << (env_.error_lines.empty() ? "" : env_.error_lines.front());
    EXPECT_TRUE(window_ran_);
    EXPECT_EQ(run_->Utf8Texts, c.flagged);
    EXPECT_EQ(destination, c.destination);

    std::filesystem::remove(app_ / "Test.7z");
    EXPECT_EQ(Run(c.arguments), kExitFailure);
    const Message& m = OnlyMessage();
    std::u16string message = c.message;
    // Seven is the length of "PRODUCT". The search below is for a part, since the English message
    // goes on after this sentence.
    message.replace(message.find(u"PRODUCT"), 7, c.product_shown);
    // Uses the wide text, as the Russian and Japanese name would not survive the narrowing in
    // Message::text.
    EXPECT_NE(m.wide_text.find(message), std::u16string::npos) << m.text;
  }
}

// Where no window is shown (/s here), the usage message goes to standard
// output line by line.
TEST_F(StartupSequenceTest, UsageMessageEndsCleanly) {
  WritePackage(TestPackage::Standard());
  // Shown even with the archive missing, and whatever comes before it.
  EXPECT_EQ(Run({"/s", "/d", "/x", "/?", "/a"}), kExitSuccess);
  EXPECT_FALSE(window_ran_);
  EXPECT_TRUE(env_.messages.empty());
  std::string shown;
  // Each recorded line gets its break back, so the comparison also fails if a line was lost, split
  // in the wrong place or left with a stray carriage return.
  for (const std::string& line : env_.output_lines) shown += line + "\r\n";
  EXPECT_EQ(shown, UsageMessage("Setup-Pack") + "\r\n");
  EXPECT_TRUE(env_.error_lines.empty());
  EXPECT_TRUE(temp_.Entries().empty());
}

// No archive is written, so each case ends in the message about the missing one, before any window
// and with no work folder left.
TEST_F(StartupSequenceTest, MissingArchiveInTheUsersLanguage) {
  struct Case {
    std::string language_id, product;
    std::string text;
  };
  const std::string english =
      "The file archive part of Test Product is missing.  You need all parts in the same folder in "
      "order to extract Test Product.  Please download all parts.";
  // 0407 and 0c07 are both German, for Germany and Austria, and differ only above the primary
  // language 07; both get the German text.
  const Case cases[] = {
      {"0409", "Test Product", english},
      {"0c07", "Test Product", "Ein Teil des Archivs von Test Product fehlt."},
      {"0407", "", "Ein Teil des Archivs von Tavro fehlt."},  // empty name: "Tavro"
      {"0411", "Test Product", english},                       // block 6 is English here
  };
  for (const Case& c : cases) {
    SetUp();
    env_.language_id = c.language_id;
    TestPackage package = TestPackage::Standard();
    TSfxSettings settings = testing::TestSettings();
    settings.SetText(layout::kProductName, c.product);
    package.record = testing::RecordBytes(settings);
    WritePackage(package);
    EXPECT_EQ(Run({}), kExitFailure);
    EXPECT_FALSE(window_ran_);
    const Message& m = OnlyMessage();
    // The caption stays the same whatever the product is called; the product's name appears in the
    // text.
    EXPECT_EQ(m.caption, "Tavro");
    EXPECT_EQ(m.text, c.text) << c.language_id;
    EXPECT_EQ(m.icon, MessageIcon::kError);
    EXPECT_TRUE(temp_.Entries().empty());
  }
}

// Cut to ten blocks, the package ends long before index 16. The index and the writing direction
// still follow the user's language, and the missing text reads as empty instead of stopping the
// run.
TEST_F(StartupSequenceTest, LanguageWithoutABlockShowsEmptyTexts) {
  env_.language_id = "0c01";  // Arabic: block 16
  TestPackage package = TestPackage::Standard();
  package.blocks.resize(10);
  WritePackage(package);
  EXPECT_EQ(Run({}), kExitFailure);
  EXPECT_EQ(run_->LangIndex, 16);
  EXPECT_TRUE(run_->RightToLeft);
  // OnlyMessage also checks that one box was shown, so an empty text here is not just the absence
  // of a message.
  EXPECT_EQ(OnlyMessage().text, "");
}

TEST_F(StartupSequenceTest, ArchivePathThatIsAFolderCountsAsMissing) {
  WritePackage(TestPackage::Standard());
  // The name exists but is a folder, so a mere check for existence would let start-up go on to the
  // window.
  std::filesystem::create_directory(app_ / "Test.7z");
  EXPECT_EQ(Run({}), kExitFailure);
  EXPECT_FALSE(window_ran_);
  EXPECT_EQ(OnlyMessage().text.substr(0, 25), "The file archive part of ");
}

TEST_F(StartupSequenceTest, BrokenSettingsShowTheFirstBlocksTextAsStored) {
  // The user's language is German, yet the English text of the first block is expected: with
  // broken settings the language plays no part. The product's name would come from the same
  // settings, so its placeholder stays in the text.
  env_.language_id = "0407";
  TestPackage package = TestPackage::Standard();
  package.record[1] = 'X';
  WritePackage(package);
  WriteArchive();
  EXPECT_EQ(Run({}), kExitFailure);
  EXPECT_FALSE(window_ran_);
  const Message& m = OnlyMessage();
  EXPECT_EQ(m.text, testing::kEnglishSettingsError);  // placeholder visible
  EXPECT_EQ(m.icon, MessageIcon::kError);
  EXPECT_TRUE(temp_.Entries().empty());
}

// Two ways the package cannot be opened share one message box; the line for standard error is what
// tells them apart.
TEST_F(StartupSequenceTest, MalformedPackageShowsTheOpeningError) {
  TestPackage package = TestPackage::Standard();
  package.blocks[7] = testing::LanguageBlockWithLength("", 3);
  WritePackage(package);
  WriteArchive();
  EXPECT_EQ(Run({}), kExitFailure);
  EXPECT_EQ(OnlyMessage().text, "An error occurred while opening Tavro SFX.");
  // The damaged block is at index 7 and is reported as block 8, counted from one. Its offset is
  // the start of the blocks plus the sizes of the seven before it, written with commas.
  size_t block = package.BlocksOffset();
  for (int k = 0; k < 7; ++k) block += package.blocks[k].size();
  EXPECT_EQ(env_.error_lines, std::vector<std::string>{"Tavro: language block 8 (at offset " + Thousands(block) +
                                                       ") is damaged: its length is shorter than its header"});
  EXPECT_TRUE(temp_.Entries().empty());

  SetUp();
  // Set after SetUp, which would otherwise put the usual path back.
  env_.executable = app_ / "no-such-file";
  EXPECT_EQ(Run({}), kExitFailure);
  EXPECT_EQ(OnlyMessage().text, "An error occurred while opening Tavro SFX.");
  EXPECT_EQ(env_.error_lines,
            std::vector<std::string>{"Tavro: this program's own file cannot be opened: No such file or directory"});
  EXPECT_TRUE(temp_.Entries().empty());
}

// Without a marker and without headers that tell the program's own length,
// the cause cannot be narrowed down further; it is still named.
TEST_F(StartupSequenceTest, NoImageIsNamedAndCleansUp) {
  // 900,000 bytes reach past offset 850,000, where the search begins, so the search has something
  // to look through and still finds no marker.
  WriteFileBytes(env_.executable, std::string(900000, 'S'), true);
  WriteArchive();
  EXPECT_EQ(Run({}), kExitFailure);
  EXPECT_EQ(OnlyMessage().text, "An error occurred while opening Tavro SFX.");
  EXPECT_EQ(env_.error_lines, std::vector<std::string>{"Tavro: no plug-in image is found (no marker between offsets "
                                                       "850,000 and 1,500,099): the package is missing, damaged or "
                                                       "cut short"});
  EXPECT_FALSE(window_ran_);
  EXPECT_TRUE(temp_.Entries().empty());
}

// The work folder's name for a draw of `bits`.
std::string WorkFolderName(uint64_t bits) { return "_KVSFX" + testing::HexName(bits); }

// A name that exists in any form counts as taken, and start-up draws another instead of using what
// is there.
TEST_F(StartupSequenceTest, TakenWorkFolderNamesAreNeverUsed) {
  WritePackage(TestPackage::Standard());
  WriteArchive();
  // The first draws are taken: a folder with a planted library, a file, a
  // link to a folder elsewhere.
  TempFolder elsewhere;
  std::filesystem::create_directory(temp_ / WorkFolderName(1));
  WriteFileBytes(temp_ / (WorkFolderName(1) + "/7Z.DLL"), "planted");
  WriteFileBytes(temp_ / WorkFolderName(2), "x");
  // The link leads to an empty folder that could be written to, so following it would succeed
  // unnoticed but for the check on `elsewhere` below.
  std::filesystem::create_directory_symlink(elsewhere.path(), temp_ / WorkFolderName(3));
  // One value per name tried: the first three are taken and the fourth is free.
  env_.random_values = {1, 2, 3, 0xfedcba9876543210ull};
  Run({}, [&] {
    EXPECT_EQ(U8(run_->WorkDir), temp_ / (WorkFolderName(0xfedcba9876543210ull) + "/"));
    return kExitSuccess;
  });
  EXPECT_TRUE(window_ran_);
  EXPECT_EQ(ReadFileBytes(temp_ / (WorkFolderName(1) + "/7Z.DLL")), "planted");
  EXPECT_TRUE(elsewhere.Entries().empty());
  // The three planted entries remain and the fourth, the run's own folder, has been removed.
  EXPECT_EQ(temp_.Entries().size(), 3u);
}

TEST_F(StartupSequenceTest, NoWorkFolderIsATempFolderProblem) {
  WritePackage(TestPackage::Standard());
  WriteArchive();
  // Every draw taken (never so with real random names, but the sequence
  // must still end) or a temp folder that does not exist.
  std::filesystem::create_directory(temp_ / WorkFolderName(7));
  // Once these run out, real random bytes would give a free name. The expected failure therefore
  // also shows that start-up gives up within 64 tries.
  env_.random_values.assign(64, 7);
  EXPECT_EQ(Run({}), kExitFailure);
  EXPECT_FALSE(window_ran_);
  EXPECT_EQ(OnlyMessage().text, "An error occurred while opening Tavro SFX.");
  EXPECT_EQ(env_.error_lines,
            std::vector<std::string>{"Tavro: cannot create a work folder in the temp folder " + env_.temp +
                                     ": File exists"});
  // The folder in the way is not the run's own, so cleaning up must leave it.
  EXPECT_EQ(temp_.Entries(), std::vector<std::string>{WorkFolderName(7)});

  // Also drops any sevens left over from the first half.
  SetUp();
  env_.temp = temp_ / "missing/";
  EXPECT_EQ(Run({}), kExitFailure);
  EXPECT_FALSE(window_ran_);
  EXPECT_EQ(env_.error_lines, std::vector<std::string>{"Tavro: cannot create a work folder in the temp folder " +
                                                       env_.temp + ": No such file or directory"});
}

// The work folder goes where programs may run: the temp folder, else the
// runtime folder, else the cache folder, found by the mount's flags or by
// the copy that cannot be mapped; none at all when every place refuses.
enum class Place { kTemp, kRuntime, kCache, kNone };

// `noexec` lists places refused by the folder's own check, `unmappable` those where the plug-in
// copy is written and then refused. An `expected` of kNone means that start-up must fail.
struct PlaceCase {
  const char* name;
  bool has_runtime;
  std::set<Place> noexec, unmappable;
  Place expected;
};

class WorkFolderPlace : public StartupSequenceTest, public ::testing::WithParamInterface<PlaceCase> {};

TEST_P(WorkFolderPlace, IsTheFirstWhereProgramsRun) {
  const PlaceCase& c = GetParam();
  TempFolder runtime, home;
  env_.runtime = c.has_runtime ? runtime.path() + "/" : "";
  // Only the path is set, not the folder, so finding it later shows that start-up made it.
  env_.cache = home / ".cache/";
  // kNone has no entry, so looking it up would throw. The window step below does look up
  // c.expected, but it is not meant to run in that case.
  const std::map<Place, std::string> places = {
      {Place::kTemp, env_.temp}, {Place::kRuntime, env_.runtime}, {Place::kCache, env_.cache}};
  for (Place p : c.noexec) env_.noexec.insert(places.at(p));
  // A case that lists the runtime folder here must also have one, as an empty path would refuse
  // every file.
  for (Place p : c.unmappable) env_.unmappable.insert(places.at(p));
  TestPackage package = TestPackage::Standard();
  WritePackage(package);
  WriteArchive();
  const int status = Run({}, [&] {
    EXPECT_EQ(U8(run_->WorkDir).substr(0, places.at(c.expected).size() + 6), places.at(c.expected) + "_KVSFX");
    EXPECT_EQ(ReadFileBytes(U8(PluginCopyPath(*run_))), package.image);
    return kExitSuccess;
  });
  // Nowhere to run the plug-in: start-up ends at once and says why.
  EXPECT_EQ(window_ran_, c.expected != Place::kNone);
  EXPECT_EQ(status, c.expected == Place::kNone ? kExitFailure : kExitSuccess);
  if (c.expected == Place::kNone) {
    EXPECT_EQ(OnlyMessage().text, "An error occurred while opening Tavro SFX.");
    // The folder named is the last one tried, the cache, even though the others refused as well.
    EXPECT_EQ(env_.error_lines, std::vector<std::string>{"Tavro: cannot write the plug-in copy in the folder " +
                                                         env_.cache + ": no folder lets programs run (noexec mounts)"});
  }
  EXPECT_TRUE(temp_.Entries().empty());
  // Holds also when the copy was made here and then refused: the work folder of a place that was
  // given up is removed too.
  EXPECT_TRUE(runtime.Entries().empty());
  // The user's cache folder is made when it is tried, owner-only, and left.
  if (c.expected == Place::kCache || c.expected == Place::kNone) {
    EXPECT_EQ(home.Entries(), std::vector<std::string>{".cache"});
    struct stat st;
    ASSERT_EQ(::lstat((home / ".cache").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0700u);
    EXPECT_TRUE(std::filesystem::is_empty(home / ".cache"));
  } else {
    // When an earlier place serves, the cache folder must not even be created.
    EXPECT_TRUE(home.Entries().empty());
  }
}

// The sets after has_runtime are noexec, then unmappable. In the last case the temp folder is
// refused by its mount and the other two by the copy, so both checks must lead on to the next
// place.
INSTANTIATE_TEST_SUITE_P(
    StartupSequence, WorkFolderPlace,
    ::testing::Values(PlaceCase{"TempAllowsPrograms", true, {}, {}, Place::kTemp},
                      PlaceCase{"NoexecTempGoesToTheRuntimeFolder", true, {Place::kTemp}, {}, Place::kRuntime},
                      PlaceCase{"WithoutRuntimeFolderToTheCache", false, {Place::kTemp}, {}, Place::kCache},
                      PlaceCase{"NoexecRuntimeFolderToo", true, {Place::kTemp, Place::kRuntime}, {}, Place::kCache},
                      PlaceCase{"CopyRefusedInTheTempFolderMovesOn", true, {}, {Place::kTemp}, Place::kRuntime},
                      PlaceCase{"CopyRefusedEverywhere", true, {Place::kTemp}, {Place::kRuntime, Place::kCache},
                                Place::kNone}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(StartupSequenceTest, DestinationByMode) {
  struct Case {
    uint8_t mode;
    std::string stored, result;
  };
  // In mode 0 an empty folder or exactly "Current directory" gives the current folder; the
  // lower-case spelling is kept as a plain name, as is any other path. Modes 1 and 2 ignore what
  // is stored, while 255 and 7 expand its macros.
  const Case cases[] = {
      {0, "", "/current/folder"},
      {0, "Current directory", "/current/folder"},
      {0, "current directory", "current directory"},
      {0, "/kept", "/kept"},
      {1, "/ignored", ""},  // the temp folder itself, filled in below
      {2, "/ignored", "/opt"},
      {255, "%temp%Setup", ""},
      {7, "%PROG%/App", "/opt/App"},
  };
  for (const Case& c : cases) {
    SetUp();
    TestPackage package = TestPackage::Standard();
    TSfxSettings settings = testing::TestSettings();
    settings.SetByte(layout::kDestinationMode, c.mode);
    settings.SetText(layout::kDestinationFolder, c.stored);
    package.record = testing::RecordBytes(settings);
    WritePackage(package);
    WriteArchive();
    std::string expected = c.result;
    if (c.mode == 1) expected = env_.temp;
    // The temp path ends in a slash, so "%temp%Setup" needs none of its own to become a path
    // inside it.
    if (c.mode == 255) expected = env_.temp + "Setup";
    Run({}, [&] {
      EXPECT_EQ(run_->SfxSettings.DestinationFolder(), expected) << int(c.mode) << " " << c.stored;
      return kExitSuccess;
    });
    EXPECT_TRUE(window_ran_);
  }
}

TEST_F(StartupSequenceTest, SwitchFolderIsNotExpandedAndNameIsPutInAfterTheSwitches) {
  TestPackage package = TestPackage::Standard();
  WritePackage(package);
  WriteArchive();
  // The same macro in the stored folder would be expanded, as DestinationByMode shows; from the
  // command line it is taken literally.
  Run({"/d", "%temp%/x", "/s"}, [&] {
    EXPECT_EQ(run_->SfxSettings.DestinationFolder(), "%temp%/x");
    // This and the finish view below are what /s leaves behind: overwrite mode 0 and no finish
    // view.
    EXPECT_EQ(run_->SfxSettings.OverwriteMode(), 0);
    EXPECT_EQ(run_->SfxSettings.ShowFinishView(), 0);
    EXPECT_EQ(run_->LangString(38).find("%Tavro Product%"), std::string::npos);
    // LangString counts from one, so its text 38 is index 37 here. The list keeps the placeholder,
    // while the text that LangString gives out no longer has it.
    EXPECT_NE(run_->LangStrings[1][37].find("%Tavro Product%"), std::string::npos);
    return kExitSuccess;
  });
  EXPECT_TRUE(window_ran_);
}

}  // namespace
}  // namespace tavro
