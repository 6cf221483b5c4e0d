// The built stub, packed by the test and run without a display: its
// messages then go to standard error, and its exit status tells the outcome.
#include <gtest/gtest.h>

#include <sched.h>
#include <unistd.h>
#include <sys/mount.h>

#include <filesystem>
#include <functional>
#include <map>
#include <sstream>
#include <thread>

#include "package/package_reader.h"
#include "package/program_length.h"
#include "package/plugin_search.h"
#include "startup/command_line.h"
#include "tests/startup/package_fixture.h"
#include "tests/support/private_display.h"
#include "tests/support/process.h"

namespace tavro {
namespace {

using testing::TempFolder;
using testing::TestPackage;

const std::string kStub = std::string(TAVRO_BINARY_DIR) + "/bin/tavro-sfx";

struct Outcome {
  int status = -1;
  std::string out, err;
};

// Runs `argv` with exactly the environment `environment`.
Outcome RunProgram(const std::vector<std::string>& argv, const std::vector<std::string>& environment) {
  testing::ProcessResult result = testing::RunProcess(argv, nullptr, environment);
  return {result.exited ? result.exit_code : 128 + result.signal, result.out, result.err};
}

class StubBinaryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!std::filesystem::exists(kStub)) GTEST_SKIP() << "no stub at " << kStub;
    stub_bytes_ = testing::ReadFileBytes(kStub);
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    if (!StubCanBePacked() && std::string(info->name()) != "OwnBytesNeverHoldThePluginMarker")
      GTEST_SKIP() << "a sanitizer build's stub is too large to carry a package";
  }

  // A sanitizer build's stub is far too large to carry a package.
  static bool StubCanBePacked() {
#if defined(__SANITIZE_ADDRESS__)
    return false;
#else
    return true;
#endif
  }

  // The stub padded as the packer pads it, then the package.
  std::string Pack(TestPackage package) {
    package.stub = stub_bytes_;
    if (package.stub.size() < layout::kStandardStubLength) package.stub.resize(layout::kStandardStubLength, '\0');
    const std::string packed = app_ / "Setup Pack";
    testing::WriteFileBytes(packed, package.Bytes(), /*executable=*/true);
    return packed;
  }

  Outcome RunStub(const std::string& packed, const std::vector<std::string>& arguments,
                  const std::string& lang) {
    std::vector<std::string> argv = {packed};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    // No DISPLAY: the messages go to standard error.
    return RunProgram(argv, {"PATH=/usr/bin:/bin", "HOME=" + app_.path(), "TMPDIR=" + temp_.path(),
                      "LANG=" + lang});
  }

  void ExpectNoWorkFolderLeft() {
    for (const std::string& name : temp_.Entries()) ADD_FAILURE() << "left behind: " << name;
  }

  std::string stub_bytes_;
  TempFolder app_, temp_;
};

TEST_F(StubBinaryTest, OwnBytesNeverHoldThePluginMarker) {
  const auto* data = reinterpret_cast<const uint8_t*>(stub_bytes_.data());
  EXPECT_TRUE(FindAllMarkers(data, stub_bytes_.size()).empty());
  // The stub must end early enough for the marker behind it to lie in a
  // searched window: windows start 985 bytes apart from 850,000, the last
  // one at or before 1,500,000, and each tries start offsets 0 to 984.
  const uint32_t step = layout::kSearchWindowSize - layout::kSearchWindowOverlap;
  const uint32_t last_window =
      layout::kSearchStart + (layout::kSearchLastWindowStart - layout::kSearchStart) / step * step;
  const uint32_t last_marker = last_window + layout::kSearchWindowSize - layout::kPluginMarkerLength;
  if (StubCanBePacked()) {
    EXPECT_LE(stub_bytes_.size(), size_t(last_marker - layout::kPluginMarkerOffset));
  }
}

// The toolkit is loaded at run time, so a machine without it runs the stub
// all the same: none of its libraries is needed at start.
TEST_F(StubBinaryTest, NeedsNoToolkitLibrary) {
  testing::ProcessResult readelf = testing::RunProcess({"/usr/bin/readelf", "-d", kStub});
  ASSERT_EQ(readelf.exit_code, 0) << readelf.err;
  std::vector<std::string> needed;
  std::istringstream lines(readelf.out);
  for (std::string line; std::getline(lines, line);) {
    const size_t at = line.find("(NEEDED)");
    if (at == std::string::npos) continue;
    const size_t open = line.find('[', at), close = line.find(']', at);
    needed.push_back(line.substr(open + 1, close - open - 1));
  }
  EXPECT_FALSE(needed.empty()) << readelf.out;
  for (const std::string& library : needed)
    for (const char* toolkit : {"gtk", "gdk", "glib", "gobject", "gio", "pango", "cairo", "atk", "harfbuzz", "X11"})
      EXPECT_EQ(library.find(toolkit), std::string::npos) << library;
}

// The usage message as standard output carries it where no window shows it.
std::string UsageOnOutput(const std::string& program) {
  std::string text = UsageMessage(program);
  for (size_t at; (at = text.find("\r\n")) != std::string::npos;) text.replace(at, 2, "\n");
  return text + "\n";
}

std::string Thousands(uint64_t n) {
  std::string digits = std::to_string(n);
  for (int at = int(digits.size()) - 3; at > 0; at -= 3) digits.insert(size_t(at), ",");
  return digits;
}

const std::string kOpeningErrorLine = "Tavro: An error occurred while opening Tavro SFX.\n";

// Written to a pipe, so that a pager or a script reads it; nothing else
// is said, and whatever comes before the switch changes nothing.
TEST_F(StubBinaryTest, HelpSwitchesPrintTheUsageMessage) {
  const std::string packed = Pack(TestPackage::Standard());
  const std::vector<std::string> cases[] = {{"-h"}, {"--help"}, {"/?"}, {"/a", "/?"}, {"/s", "-?", "/x"}};
  for (const std::vector<std::string>& arguments : cases) {
    SCOPED_TRACE(::testing::PrintToString(arguments));
    Outcome outcome = RunStub(packed, arguments, "C");
    EXPECT_EQ(outcome.status, 0);
    EXPECT_EQ(outcome.out, UsageOnOutput("Setup Pack"));
    EXPECT_EQ(outcome.err, "");
    ExpectNoWorkFolderLeft();
  }
}

TEST_F(StubBinaryTest, SettingsErrorShowsTheFirstBlocksText) {
  TestPackage package = TestPackage::Standard();
  package.record[2] = 's';
  testing::WriteFileBytes(app_ / "Test.7z", "archive");
  Outcome outcome = RunStub(Pack(package), {}, "de_DE.UTF-8");
  EXPECT_EQ(outcome.status, 1);
  EXPECT_EQ(outcome.err, "Tavro: the settings record (at offset " + Thousands(package.RecordOffset()) +
                             ") is damaged: it does not begin with 3, \"PSZ\"\n" +
                             testing::UnattendedMessage("Tavro", testing::kEnglishSettingsError));
  ExpectNoWorkFolderLeft();
}

TEST_F(StubBinaryTest, MissingArchiveInTheUsersLanguage) {
  const std::string packed = Pack(TestPackage::Standard());
  const std::pair<std::string, std::string> cases[] = {
      {"de_DE.UTF-8", "Ein Teil des Archivs von Test Product fehlt."},
      {"de_AT", "Ein Teil des Archivs von Test Product fehlt."},
      {"C",
       "The file archive part of Test Product is missing.  You need all parts in the same folder "
       "in order to extract Test Product.  Please download all parts."},
  };
  for (const auto& [lang, text] : cases) {
    Outcome outcome = RunStub(packed, {"/s"}, lang);
    EXPECT_EQ(outcome.status, 1) << lang;
    EXPECT_EQ(outcome.err, "Tavro: no archive at " + app_ / "Test.7z" + "\n" + testing::UnattendedMessage("Tavro", text))
        << lang;
    ExpectNoWorkFolderLeft();
  }
}

TEST_F(StubBinaryTest, BrokenPackageShowsTheOpeningError) {
  TestPackage package = TestPackage::Standard();
  package.blocks[0] = testing::LanguageBlockWithLength("", 2);
  Outcome outcome = RunStub(Pack(package), {}, "C");
  EXPECT_EQ(outcome.status, 1);
  EXPECT_EQ(outcome.err, "Tavro: language block 1 (at offset " + Thousands(package.BlocksOffset()) +
                             ") is damaged: its length is shorter than its header\n" + kOpeningErrorLine);
  ExpectNoWorkFolderLeft();
}

// The file a newcomer runs first: the stub as it was built.
TEST_F(StubBinaryTest, BareStubSaysNoPackageIsAppended) {
  Outcome outcome = RunProgram({kStub}, {"TMPDIR=" + temp_.path()});
  EXPECT_EQ(outcome.status, 1);
  EXPECT_EQ(outcome.out, "");
  // The box says it, and without a window the box is this line.
  EXPECT_EQ(outcome.err,
            "Tavro: No package is appended to this program; tavro-pack makes one from it (tavro-pack --archive "
            "NAME.7z -o SETUP).\n");
  ExpectNoWorkFolderLeft();
}

// The program's own headers account for every byte of the stub as linked,
// so whatever a file holds beyond them was appended.
TEST_F(StubBinaryTest, OwnHeadersTellTheStubsLength) {
  MemoryFile stub(stub_bytes_);
  EXPECT_EQ(ProgramLength(stub), stub_bytes_.size());
  MemoryFile packed(testing::ReadFileBytes(Pack(TestPackage::Standard())));
  EXPECT_EQ(ProgramLength(packed), stub_bytes_.size());
  MemoryFile plain(std::string(4096, 'S'));
  EXPECT_EQ(ProgramLength(plain), 0u);
}

// The same runs on packages written by the real packer, with the real texts.
class PackedByPackerTest : public StubBinaryTest {
 protected:
  void SetUp() override {
    StubBinaryTest::SetUp();
    if (IsSkipped()) return;
    if (!std::filesystem::exists(kPacker)) GTEST_SKIP() << "no packer at " << kPacker;
  }

  std::string PackWithPacker(const std::string& product, bool keep_archive = false,
                             const std::map<std::string, std::string>& files = {{"readme.txt", "hello"}},
                             const std::string& destination = "") {
    const std::string packed = app_ / "Real Setup";
    TempFolder contents;
    for (const auto& [name, bytes] : files) {
      std::filesystem::create_directories(std::filesystem::path(contents / name).parent_path());
      testing::WriteFileBytes(contents / name, bytes);
    }
    Outcome outcome = RunProgram({kPacker, "--stub", kStub, "--from", contents.path(), "--archive",
                                  "Real.7z", "--product", product, "--destination", destination.empty() ? app_ / "out" : destination,
                                  "-o", packed},
                                 {"PATH=/usr/bin:/bin", "HOME=" + app_.path()});
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    // The archive is taken away again: these runs are about its absence.
    if (!keep_archive) std::filesystem::remove(app_ / "Real.7z");
    return packed;
  }

  // Text `id` of a language source, as its line stands (these hold no escapes).
  static std::string SourceText(const std::string& file, int id) {
    std::istringstream lines(testing::ReadFileBytes(std::string(TAVRO_SOURCE_DIR) + "/tools/languages/" + file));
    const std::string head = std::to_string(id) + " = ";
    for (std::string line; std::getline(lines, line);)
      if (line.compare(0, head.size(), head) == 0) return line.substr(head.size());
    ADD_FAILURE() << "no id " << id << " in " << file;
    return {};
  }

  static std::string WithProduct(std::string text, const std::string& product) {
    for (size_t at; (at = text.find("%Tavro Product%")) != std::string::npos;) text.replace(at, 15, product);
    return text;
  }

  const std::string kPacker = std::string(TAVRO_BINARY_DIR) + "/bin/tavro-pack";
};

TEST_F(PackedByPackerTest, MissingArchiveInTheUsersLanguage) {
  const std::string packed = PackWithPacker("Real Product");
  const std::pair<std::string, std::string> cases[] = {
      {"de_DE.UTF-8", "03-german.txt"}, {"ja_JP.UTF-8", "06-japanese.txt"},
      {"he_IL.UTF-8", "21-hebrew.txt"}, {"C", "01-english.txt"},
  };
  for (const auto& [lang, file] : cases) {
    Outcome outcome = RunStub(packed, {}, lang);
    EXPECT_EQ(outcome.status, 1) << lang;
    EXPECT_EQ(outcome.err, "Tavro: no archive at " + app_ / "Real.7z" + "\n" +
                               testing::UnattendedMessage("Tavro", WithProduct(SourceText(file, 38), "Real Product")))
        << lang;
    ExpectNoWorkFolderLeft();
  }
}

TEST_F(PackedByPackerTest, UsageAndSettingsError) {
  const std::string packed = PackWithPacker("");
  Outcome usage = RunStub(packed, {"-?"}, "de_DE.UTF-8");
  EXPECT_EQ(usage.status, 0);
  EXPECT_EQ(usage.out, UsageOnOutput("Real Setup"));
  EXPECT_EQ(usage.err, "");
  ExpectNoWorkFolderLeft();

  // Break the record's magic where the reader finds it.
  std::string bytes = testing::ReadFileBytes(packed);
  MemoryFile source(bytes);
  PackageContents contents;
  ASSERT_EQ(ReadPackage(source, &contents), PackageStatus::kOk);
  EXPECT_EQ(contents.block_bodies.size(), 32u);
  EXPECT_EQ(contents.settings.ProductName(), "");
  bytes[contents.settings_offset + 1] = 'Q';
  testing::WriteFileBytes(packed, bytes, true);
  testing::WriteFileBytes(app_ / "Real.7z", "archive");
  Outcome broken = RunStub(packed, {}, "de_DE.UTF-8");
  EXPECT_EQ(broken.status, 1);
  EXPECT_EQ(broken.err, "Tavro: the settings record (at offset " + Thousands(contents.settings_offset) +
                            ") is damaged: it does not begin with 3, \"PSZ\"\n" +
                            testing::UnattendedMessage("Tavro", SourceText("01-english.txt", 43)));
  ExpectNoWorkFolderLeft();
}

TEST_F(PackedByPackerTest, ExitStatusOfARunTellsTheOutcome) {
  const std::string packed = PackWithPacker("Real Product", /*keep_archive=*/true);
  // Without a display the silent run asks nobody and extracts all the same.
  Outcome headless = RunStub(packed, {"/s"}, "C");
  EXPECT_EQ(headless.status, 0) << headless.err;
  EXPECT_EQ(testing::ReadFileBytes(app_ / "out/readme.txt"), "hello");
  ExpectNoWorkFolderLeft();
  std::filesystem::remove_all(app_ / "out");

  const char* display = std::getenv("DISPLAY");
  if (display == nullptr || *display == '\0') TAVRO_SKIP_WITHOUT_DISPLAY("no display for the silent run");
  Outcome silent = RunProgram({packed, "/s"}, {"PATH=/usr/bin:/bin", "HOME=" + app_.path(),
                                               "TMPDIR=" + temp_.path(), "LANG=C",
                                               std::string("DISPLAY=") + display});
  EXPECT_EQ(silent.status, 0) << silent.err;
  EXPECT_EQ(testing::ReadFileBytes(app_ / "out/readme.txt"), "hello");
  ExpectNoWorkFolderLeft();
}

// A download that broke off anywhere. Where the cut leaves the stub's own
// code whole, the run names the cut and where it lies; a cut inside that
// code leaves the loader nothing to start, and the process dies before the
// stub runs at all.
TEST_F(PackedByPackerTest, APackageCutAnywhereSaysItIsCutShort) {
  const std::string packed = PackWithPacker("Real Product", /*keep_archive=*/true);
  const std::string whole = testing::ReadFileBytes(packed);
  MemoryFile source(whole);
  PackageContents contents;
  ASSERT_EQ(ReadPackage(source, &contents), PackageStatus::kOk);
  const uint64_t own = stub_bytes_.size();
  const std::string cut = app_ / "Cut Setup";
  for (int point = 1; point < 20; ++point) {
    const size_t length = whole.size() * point / 20;
    SCOPED_TRACE(std::to_string(point) + "/20: " + std::to_string(length) + " bytes");
    testing::WriteFileBytes(cut, whole.substr(0, length), /*executable=*/true);
    Outcome outcome = RunStub(cut, {"/s"}, "C");
    EXPECT_FALSE(std::filesystem::exists(app_ / "out"));
    if (length < own) {
      EXPECT_NE(outcome.status, 0);
      continue;
    }
    std::string where = "before its plug-in image";
    if (length >= contents.settings_offset) {
      where = "inside the settings record (at offset " + Thousands(contents.settings_offset) + ")";
    } else if (length >= contents.image_start + layout::kPluginImageSize) {
      size_t k = 0;
      while (k + 1 < contents.block_offsets.size() && contents.block_offsets[k + 1] <= length) ++k;
      where = "inside language block " + std::to_string(k + 1) + " (at offset " + Thousands(contents.block_offsets[k]) + ")";
    } else if (length >= contents.image_start + layout::kPluginMarkerOffset + layout::kPluginMarkerLength) {
      where = "inside the plug-in image (at offset " + Thousands(contents.image_start) + ")";
    }
    EXPECT_EQ(outcome.status, 1);
    EXPECT_EQ(outcome.err, "Tavro: the package is cut short: the file ends at byte " + Thousands(length) + ", " +
                               where + "; download it again\n" + kOpeningErrorLine);
    ExpectNoWorkFolderLeft();
  }
}

// One byte changed in each part of the package names that part and where
// it lies; the message box keeps its text: the settings error once the
// first block could be read, else the opening error.
TEST_F(PackedByPackerTest, ADamagedPartIsNamed) {
  const std::string packed = PackWithPacker("Real Product", /*keep_archive=*/true);
  const std::string whole = testing::ReadFileBytes(packed);
  MemoryFile source(whole);
  PackageContents c;
  ASSERT_EQ(ReadPackage(source, &c), PackageStatus::kOk);
  ASSERT_EQ(c.block_offsets.size(), 32u);
  const std::string settings_error = testing::UnattendedMessage("Tavro", SourceText("01-english.txt", 43));
  const auto block_end = [&](size_t k) { return c.block_offsets[k] + 9 + c.block_bodies[k].size(); };
  // Changes the 32-bit length of block k by `delta`.
  const auto length_by = [&](size_t k, int delta) {
    return [&c, k, delta](std::string& bytes) {
      uint8_t* at = reinterpret_cast<uint8_t*>(bytes.data()) + c.block_offsets[k] + 5;
      WriteLE32(at, uint32_t(int64_t(ReadLE32(at)) + delta));
    };
  };
  const auto flip = [](uint64_t at) { return [at](std::string& bytes) { bytes[at] = char(bytes[at] ^ 0x20); }; };
  const struct Case {
    const char* name;
    std::function<void(std::string&)> damage;
    std::string cause, message;
  } cases[] = {
      {"marker", flip(c.image_start + layout::kPluginMarkerOffset + 3),
       "the plug-in image (at offset " + Thousands(c.image_start) + ") is damaged: its marker is not at offset " +
           Thousands(c.image_start + layout::kPluginMarkerOffset),
       kOpeningErrorLine},
      {"first block's magic", flip(c.block_offsets[0] + 1),
       "the language blocks are damaged: at offset " + Thousands(c.block_offsets[0]) +
           ", where the plug-in image ends, neither a block nor the settings record begins",
       kOpeningErrorLine},
      {"fifth block's magic", flip(c.block_offsets[4]),
       "the language blocks are damaged: at offset " + Thousands(c.block_offsets[4]) +
           ", where block 4 ends, neither a block nor the settings record begins",
       settings_error},
      {"fourth block's length, too short", length_by(3, -4),
       "the language blocks are damaged: at offset " + Thousands(block_end(3) - 4) +
           ", where block 4 ends, neither a block nor the settings record begins",
       settings_error},
      {"last block's length, too long", length_by(31, 1),
       "the language blocks are damaged: at offset " + Thousands(block_end(31) + 1) +
           ", where block 32 ends, neither a block nor the settings record begins",
       kOpeningErrorLine},
      {"seventh block's length, past the file's end", length_by(6, 1 << 16),
       "language block 7 (at offset " + Thousands(c.block_offsets[6]) +
           ") is damaged: its length reaches past the parts that follow it",
       kOpeningErrorLine},
      {"record", flip(c.settings_offset + 2),
       "the settings record (at offset " + Thousands(c.settings_offset) + ") is damaged: it does not begin with 3, \"PSZ\"",
       settings_error},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    std::string bytes = whole;
    k.damage(bytes);
    testing::WriteFileBytes(packed, bytes, /*executable=*/true);
    Outcome outcome = RunStub(packed, {"/s"}, "C");
    EXPECT_EQ(outcome.status, 1);
    EXPECT_EQ(outcome.err, "Tavro: " + k.cause + "\n" + k.message);
    EXPECT_FALSE(std::filesystem::exists(app_ / "out"));
    ExpectNoWorkFolderLeft();
  }
}

TEST_F(PackedByPackerTest, VersionNamesStubProductPluginAndLicences) {
  // The project's version, as the packer gives it.
  const std::string version = TAVRO_VERSION;
  const std::string packer_version = testing::RunProcess({kPacker, "--version"}).out;
  EXPECT_EQ(packer_version.substr(0, packer_version.find('\n') + 1), "tavro-pack (Tavro SFX) " + version + "\n");
  const std::string packed = PackWithPacker("Real Product", /*keep_archive=*/true);
  testing::ProcessResult show = testing::RunProcess({kPacker, "--show", packed});
  const size_t at = show.out.find("Carried library: 7-Zip ");
  ASSERT_NE(at, std::string::npos) << show.out;
  const std::string plugin = show.out.substr(at + 23, show.out.find(',', at) - at - 23);
  // Asked among other switches, and with /s: the version alone, on
  // standard output, whatever a window could show.
  for (const std::vector<std::string>& arguments :
       std::vector<std::vector<std::string>>{{"--version"}, {"/s", "--version", "/a"}}) {
    Outcome outcome = RunStub(packed, arguments, "C");
    EXPECT_EQ(outcome.status, 0);
    EXPECT_EQ(outcome.out, "Real Setup (Tavro SFX) " + version + "\nProduct: Real Product\n7-Zip plug-in: " + plugin +
                               ", carried in this package\nLicence: Tavro SFX is under the zlib licence; the 7-Zip "
                               "plug-in it carries is under the GNU LGPL 2.1 or later, some of its parts under other licences\n");
    EXPECT_EQ(outcome.err, "");
    EXPECT_FALSE(std::filesystem::exists(app_ / "out"));
    ExpectNoWorkFolderLeft();
  }
}

// A package that carries no plug-in forwards to the system's, whose code
// it does not hold.
TEST_F(PackedByPackerTest, VersionOfAPackageWithoutItsOwnPlugin) {
  TempFolder contents;
  testing::WriteFileBytes(contents / "readme.txt", "hello");
  const std::string packed = app_ / "System Setup";
  Outcome pack = RunProgram({kPacker, "--stub", kStub, "--plugin", "system", "--from", contents.path(), "--archive",
                             "Real.7z", "--product", "System Product", "-o", packed},
                            {"PATH=/usr/bin:/bin", "HOME=" + app_.path()});
  ASSERT_EQ(pack.status, 0) << pack.err;
  Outcome outcome = RunStub(packed, {"--version"}, "C");
  EXPECT_EQ(outcome.status, 0);
  EXPECT_EQ(outcome.out, std::string("System Setup (Tavro SFX) ") + TAVRO_VERSION +
                             "\nProduct: System Product\n7-Zip plug-in: the one installed where this program runs "
                             "(none carried)\nLicence: Tavro SFX is under the zlib licence; this package carries no "
                             "7-Zip code\n");
  EXPECT_EQ(outcome.err, "");
  ExpectNoWorkFolderLeft();
}

// What looks like a switch and is none is named in one line, and the run
// goes on as without it: here it extracts.
TEST_F(PackedByPackerTest, PassedOverSwitchesAreNamedAndTheRunGoesOn) {
  const std::string packed = PackWithPacker("Real Product", /*keep_archive=*/true);
  const struct {
    std::vector<std::string> arguments;
    std::string line;
  } cases[] = {
      {{"/s", "--noexec"}, "Tavro: passed over: --noexec; see --help\n"},
      {{"--target", app_ / "elsewhere", "/s", "--keep", "-A"},
       "Tavro: passed over: --target, " + app_ / "elsewhere" + ", --keep, -A; see --help\n"},
      {{"/s", "/d", app_ / "out"}, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.arguments));
    Outcome outcome = RunStub(packed, c.arguments, "C");
    EXPECT_EQ(outcome.status, 0);
    EXPECT_EQ(outcome.err, c.line);
    EXPECT_EQ(testing::ReadFileBytes(app_ / "out/readme.txt"), "hello");
    EXPECT_FALSE(std::filesystem::exists(app_ / "elsewhere"));
    std::filesystem::remove_all(app_ / "out");
    ExpectNoWorkFolderLeft();
  }
}

// Without a controlling terminal and with neither standard input nor
// standard error on one, /t has nowhere to ask: it says so and ends.
TEST_F(PackedByPackerTest, TerminalSwitchWithoutATerminalEnds) {
  const std::string packed = PackWithPacker("Real Product", /*keep_archive=*/true);
  const std::vector<std::string> environment = {"PATH=/usr/bin:/bin", "HOME=" + app_.path(),
                                                "TMPDIR=" + temp_.path(), "LANG=C"};
  const auto without_terminal = [] { return ::setsid() < 0 ? 1 : 0; };
  for (const std::vector<std::string>& arguments :
       std::vector<std::vector<std::string>>{{"/t"}, {"/a", "-t", "/d", app_ / "out"}}) {
    SCOPED_TRACE(::testing::PrintToString(arguments));
    std::vector<std::string> argv = {packed};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    testing::ProcessResult run = testing::RunProcess(argv, without_terminal, environment);
    EXPECT_TRUE(run.exited);
    EXPECT_EQ(run.exit_code, 1);
    EXPECT_EQ(run.err, "Tavro: /t asks on a terminal, and neither standard input nor standard error is one\n");
    EXPECT_FALSE(std::filesystem::exists(app_ / "out"));
    ExpectNoWorkFolderLeft();
  }
  // With /s nothing is asked, so no terminal is needed.
  testing::ProcessResult silent = testing::RunProcess({packed, "/t", "/s"}, without_terminal, environment);
  EXPECT_EQ(silent.exit_code, 0) << silent.err;
  EXPECT_EQ(testing::ReadFileBytes(app_ / "out/readme.txt"), "hello");
}

// Lets this test process mount file systems that only it and its children
// see; false where the system does not allow it.
bool PrivateMounts() {
  static const bool done = ::unshare(CLONE_NEWNS) == 0 && ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
  return done;
}

// A tmpfs over `folder` with `free_bytes` left once a one-page filler file
// is in it, unmounted again at scope end.
class NearlyFullFolder {
 public:
  NearlyFullFolder(const std::string& folder, size_t free_bytes) : folder_(folder) {
    const std::string options = "size=" + std::to_string(free_bytes + 4096) + ",mode=0700";
    mounted_ = ::mount("tmpfs", folder.c_str(), "tmpfs", 0, options.c_str()) == 0;
    if (mounted_) testing::WriteFileBytes(folder + "/filler", std::string(4096, 'f'));
  }
  ~NearlyFullFolder() {
    if (mounted_) ::umount2(folder_.c_str(), MNT_DETACH);
  }
  bool mounted() const { return mounted_; }

 private:
  std::string folder_;
  bool mounted_ = false;
};

TEST_F(PackedByPackerTest, NoAmountOfFreeTempSpaceCrashesTheStub) {
  if (!PrivateMounts()) GTEST_SKIP() << "no private mount namespace";
  const std::string packed = PackWithPacker("Real Product", /*keep_archive=*/true);
  const std::string temp = temp_.path() + "/";
  const std::string expected_err = "Tavro: cannot write the plug-in copy in the temp folder " + temp +
                                   ": No space left on device\n" + kOpeningErrorLine;
  for (const size_t free_bytes : {size_t(0), size_t(4096), size_t(65536), size_t(1) << 20}) {
    SCOPED_TRACE(free_bytes);
    NearlyFullFolder full(temp_.path(), free_bytes);
    ASSERT_TRUE(full.mounted());
    const bool fits = free_bytes >= (size_t(1) << 20);
    Outcome outcome = RunStub(packed, {"/s"}, "C");
    EXPECT_EQ(outcome.status, fits ? 0 : 1) << outcome.err;
    if (!fits) {
      EXPECT_EQ(outcome.err, expected_err);
    }
    EXPECT_EQ(std::filesystem::exists(app_ / "out/readme.txt"), fits);
    EXPECT_EQ(temp_.Entries(), std::vector<std::string>{"filler"});
  }
}

TEST_F(PackedByPackerTest, TwentyStubsAtOnceIntoOneDestination) {
  std::map<std::string, std::string> files;
  for (int k = 0; k < 30; ++k) files["d" + std::to_string(k % 4) + "/f" + std::to_string(k) + ".txt"] = std::string(1000 + k, char('a' + k % 26));
  const std::string packed = PackWithPacker("Real Product", /*keep_archive=*/true, files);
  std::vector<Outcome> outcomes(20);
  std::vector<std::thread> runs;
  for (Outcome& outcome : outcomes)
    runs.emplace_back([&] { outcome = RunStub(packed, {"/s"}, "C"); });
  for (std::thread& run : runs) run.join();
  for (const Outcome& outcome : outcomes) EXPECT_EQ(outcome.status, 0) << outcome.err;
  std::map<std::string, std::string> tree;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(app_ / "out")) {
    if (entry.is_regular_file())
      tree[std::filesystem::relative(entry.path(), app_ / "out").string()] = testing::ReadFileBytes(entry.path());
  }
  EXPECT_EQ(tree, files);
  ExpectNoWorkFolderLeft();
}

// Another local user prepares the destination in the shared temp folder,
// with a link inside towards a folder of the victim's; then the victim, root
// here, runs a package whose destination is "%temp%MyApp".
TEST_F(PackedByPackerTest, APreparedFolderInTheSharedTempFolderIsRefused) {
  if (::geteuid() != 0 || ::access("/usr/bin/setpriv", X_OK) != 0) GTEST_SKIP() << "needs root and setpriv";
  const std::string packed = PackWithPacker("Real Product", /*keep_archive=*/true, {{"sub/planted.txt", "planted"}},
                                            "%temp%MyApp");
  ASSERT_EQ(::chmod(temp_.path().c_str(), 01777), 0);  // as /tmp is
  TempFolder victim;
  const testing::ProcessResult attacker = testing::RunProcess(
      {"/usr/bin/setpriv", "--reuid=65534", "--regid=65534", "--clear-groups", "/bin/sh", "-c",
       "mkdir -m 777 \"$0/MyApp\" && ln -s \"$1\" \"$0/MyApp/sub\"", temp_.path(), victim.path()});
  ASSERT_EQ(attacker.exit_code, 0) << attacker.err;

  Outcome outcome = RunStub(packed, {"/s"}, "C");
  EXPECT_EQ(outcome.status, 1);
  EXPECT_EQ(outcome.err, "Real Product: " + SourceText("01-english.txt", 41) + "\n");
  EXPECT_TRUE(victim.Entries().empty());
  EXPECT_EQ(temp_.Entries(), std::vector<std::string>{"MyApp"});
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(temp_ / "MyApp"), {}), 1);
  EXPECT_TRUE(std::filesystem::is_symlink(temp_ / "MyApp/sub"));
}

TEST_F(PackedByPackerTest, EmptyProductNameReadsTavro) {
  Outcome outcome = RunStub(PackWithPacker(""), {}, "C");
  EXPECT_EQ(outcome.status, 1);
  EXPECT_EQ(outcome.err, "Tavro: no archive at " + app_ / "Real.7z" + "\n" +
                             testing::UnattendedMessage("Tavro", WithProduct(SourceText("01-english.txt", 38), "Tavro")));
}

}  // namespace
}  // namespace tavro
