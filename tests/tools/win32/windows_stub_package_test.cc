// Windows packages of the real stub, tavro-sfx.exe, made by the host's
// packer and run under Wine as a script runs them (/s), in the build's
// prefix without 7-Zip: they extract what 7z extracts, name a damaged
// carried library, leave nothing in the temp folder, and speak the language
// of Wine's locale.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/engine/engine_test_support.h"
#include "tests/support/process.h"
#include "tests/tools/win32/windows_package_support.h"

namespace tavro::testing {
namespace {

class WindowsStubTest : public WindowsPackageFixture {
 protected:
  bool Pack(const fs::path& package, const std::string& archive, const std::string& extra = "") {
    return PackWith(TAVRO_WINDOWS_STUB, package, archive, extra);
  }

  // The stub's own temp folder, so that what it leaves there shows.
  fs::path StubTemp() {
    fs::create_directories(stub_temp_);
    return stub_temp_;
  }
  std::vector<std::string> LeftInTemp() {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(stub_temp_)) names.push_back(entry.path().filename().string());
    return names;
  }

  fs::path stub_temp_ = work_ / "temp";
};

TEST_F(WindowsStubTest, SilentRunExtractsWhat7zExtracts) {
  struct Case {
    const char* name;
    std::string make;  // packer options besides --from: the archive's making
    std::string first;  // the archive's file, or its first volume
  };
  const std::vector<Case> cases = {
      {"one archive", "", "set.7z"},
      {"volume set", "--volume-size 100k", "set.7z.001"},
  };
  MakeSource();
  Put(source_ / "more.bin", Noise(250000));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path folder = work_ / c.name;
    fs::create_directories(folder);
    const fs::path package = folder / "Setup.exe";
    ASSERT_TRUE(Pack(package, "set.7z", "--from " + Quote(source_) + " " + c.make));
    const fs::path target = folder / "out";
    const ProcessResult run = RunWindows(package, {L"/s", L"/d", target.native()}, StubTemp());
    EXPECT_EQ(run.exit_code, 0) << run.err;
    ExpectTree(target, Expected(folder / c.first));
    EXPECT_EQ(LeftInTemp(), std::vector<std::string>());
  }
}

// A list sent to a file or a pipe keeps every name, whatever the system
// code page holds: the names come in UTF-8, byte for byte.
TEST_F(WindowsStubTest, AListThroughAPipeKeepsEveryNameInUtf8) {
  const std::vector<std::string> names = {"\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e.txt",
                                          "emoji-\xf0\x9f\x98\x80.txt", "plain.txt"};
  for (const std::string& name : names) Put(source_ / fs::u8path(name), name);
  const fs::path package = work_ / "Setup.exe";
  ASSERT_TRUE(Pack(package, "set.7z", "--from " + Quote(source_)));
  const ProcessResult run = RunWindows(package, {L"/l"}, StubTemp());
  EXPECT_EQ(run.exit_code, 0) << run.err;
  for (const std::string& name : names) EXPECT_NE(run.out.find(" " + name + "\r\n"), std::string::npos) << name;
  EXPECT_EQ(run.out.find('?'), std::string::npos) << run.out;
}

// A product and a destination beyond the system code page go in UTF-8,
// flagged: the package extracts into its Cyrillic folder, and a message
// that names the product names it as it was given.
TEST_F(WindowsStubTest, Utf8SettingsTextsReachTheFolderAndTheMessages) {
  const std::string product = "\xd0\xa2\xd0\xb5\xd1\x81\xd1\x82 \xe6\x97\xa5\xe6\x9c\xac";  // Тест 日本
  const fs::path folder = work_ / fs::u8path("\xd0\x9f\xd0\xb0\xd0\xbf\xd0\xba\xd0\xb0");       // Папка
  Put(source_ / "a.txt", "a");
  Put(source_ / "sub" / "b.txt", "b");
  const fs::path package = work_ / "Setup.exe";
  ASSERT_TRUE(Pack(package, "set.7z",
                   "--from " + Quote(source_) + " --product " + ShArg(product) + " --destination " +
                       ShArg(U8(folder.u16string()))));
  ProcessResult run = RunWindows(package, {L"/s"}, StubTemp());
  EXPECT_EQ(run.exit_code, 0) << run.err;
  ExpectTree(folder, Expected(work_ / "set.7z"));

  // A folder given with /d comes in the system code page and joins the
  // UTF-8 texts converted.
  const fs::path other = work_ / fs::u8path("Caf\xc3\xa9");  // Café
  run = RunWindows(package, {L"/s", L"/d", other.native()}, StubTemp());
  EXPECT_EQ(run.exit_code, 0) << run.err;
  ExpectTree(other, Expected(work_ / "set.7z"));

  fs::remove(work_ / "set.7z");
  run = RunWindows(package, {L"/s"}, StubTemp());
  EXPECT_EQ(run.exit_code, 1) << run.err;
  EXPECT_NE(run.err.find("The file archive part of " + product + " is missing."), std::string::npos) << run.err;
  EXPECT_EQ(LeftInTemp(), std::vector<std::string>());
}

// A diagnostic that names a file keeps the name through a pipe too: the
// check of a damaged item outside the system code page names it in UTF-8.
TEST_F(WindowsStubTest, ADiagnosticThroughAPipeKeepsTheNameInUtf8) {
  const std::string name = "\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e-\xf0\x9f\x98\x80.bin";
  const std::string content = Noise(4000);
  Put(source_ / fs::u8path(name), content);
  ASSERT_EQ(Shell("cd " + Quote(source_) + " && 7z a -mx0 " + Quote(work_ / "set.7z") + " . >/dev/null"), 0);
  std::string archive = ReadFileBytes(work_ / "set.7z");
  const size_t at = archive.find(content.substr(0, 64));
  ASSERT_NE(at, std::string::npos);
  archive[at + 100] ^= 0x01;  // stored: the item's own bytes, so its CRC fails
  WriteFileBytes(work_ / "set.7z", archive);
  const fs::path package = work_ / "Setup.exe";
  ASSERT_TRUE(Pack(package, "set.7z"));
  const ProcessResult run = RunWindows(package, {L"/c"}, StubTemp());
  EXPECT_EQ(run.exit_code, 1) << run.err;
  EXPECT_NE(run.err.find(": " + name + ": CRC error\r\n"), std::string::npos) << run.err;
}

TEST_F(WindowsStubTest, EncryptedArchiveWithThePasswordOnTheCommandLine) {
  MakeSource();
  const fs::path archive = work_ / "secret.7z";
  ASSERT_EQ(Shell("cd " + Quote(source_) + " && 7z a -mhe=on -pgeheim " + Quote(archive) + " . >/dev/null"), 0);
  const fs::path package = work_ / "Setup.exe";
  ASSERT_TRUE(Pack(package, "secret.7z"));
  const ProcessResult run =
      RunWindows(package, {L"/s", L"/p", L"geheim", L"/d", destination_.native()}, StubTemp());
  EXPECT_EQ(run.exit_code, 0) << run.err;
  ExpectTree(destination_, Expected(archive, "geheim"));
  EXPECT_EQ(LeftInTemp(), std::vector<std::string>());
}

TEST_F(WindowsStubTest, DamagedCarriedLibraryIsNamedAndNothingIsExtracted) {
  MakeSource();
  ASSERT_EQ(Shell("cd " + Quote(source_) + " && 7z a " + Quote(work_ / "set.7z") + " . >/dev/null"), 0);
  const fs::path package = work_ / "Setup.exe";
  ASSERT_TRUE(Pack(package, "set.7z"));
  std::string bytes = ReadFileBytes(package);
  const CarriedPlace place = Locate(bytes);
  ASSERT_GT(place.packed_length, 0u);
  bytes[place.packed + place.packed_length / 2] ^= 0x55;
  WriteFileBytes(package, bytes);
  const ProcessResult run = RunWindows(package, {L"/s", L"/d", destination_.native()}, StubTemp());
  EXPECT_EQ(run.exit_code, 1) << run.err;
  EXPECT_NE(run.err.find("the carried 7-Zip plug-in is damaged"), std::string::npos) << run.err;
  EXPECT_TRUE(Tree(destination_).empty());
  EXPECT_EQ(LeftInTemp(), std::vector<std::string>());
}

// Destinations as Windows users type them land where Windows would put
// them: forward slashes, "." and "..", a name with trailing dots and blanks.
TEST_F(WindowsStubTest, DestinationsAsWindowsUsersTypeThem) {
  Put(source_ / "a.txt", "a");
  const fs::path package = work_ / "Setup.exe";
  ASSERT_TRUE(Pack(package, "set.7z", "--from " + Quote(source_)));
  const std::wstring base = work_.wstring();
  std::wstring forward = base;
  for (wchar_t& c : forward)
    if (c == L'\\') c = L'/';
  const struct {
    const char* name;
    std::wstring typed;
    fs::path lands;
    fs::path never;
  } cases[] = {
      {"forward slashes", forward + L"/fwd/sub", work_ / "fwd" / "sub", {}},
      {"dot dot", base + L"\\dots\\a\\..\\b", work_ / "dots" / "b", work_ / "dots" / "a"},
      {"dot", base + L"\\one\\.\\two", work_ / "one" / "two", {}},
      {"trailing dot and blank", base + L"\\sp. ", work_ / "sp", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const ProcessResult run = RunWindows(package, {L"/s", L"/d", c.typed}, StubTemp());
    EXPECT_EQ(run.exit_code, 0) << run.err;
    EXPECT_EQ(ReadFileBytes(c.lands / "a.txt"), "a");
    if (!c.never.empty()) {
      EXPECT_FALSE(fs::exists(c.never));
    }
  }
}

// An image that is not the one the package records is never loaded: a byte
// flipped anywhere in it ends the run with the download message and its
// cause, and nothing of the run is left.
TEST_F(WindowsStubTest, AFlippedImageByteIsRefusedBeforeTheImageLoads) {
  MakeSource();
  ASSERT_EQ(Shell("cd " + Quote(source_) + " && 7z a " + Quote(work_ / "set.7z") + " . >/dev/null"), 0);
  const fs::path package = work_ / "Setup.exe";
  ASSERT_TRUE(Pack(package, "set.7z"));
  const std::string original = ReadFileBytes(package);
  const size_t marker = original.find(std::string("7zxa.dll") + '\0' + "CreateObject");
  ASSERT_NE(marker, std::string::npos);
  const size_t image = marker - 76274;
  for (const size_t offset : {size_t(0), size_t(60), size_t(1000), size_t(20000), size_t(76000)}) {
    SCOPED_TRACE(offset);
    std::string bytes = original;
    bytes[image + offset] ^= 0x08;
    WriteFileBytes(package, bytes);
    fs::remove_all(destination_);
    const ProcessResult run = RunWindows(package, {L"/s", L"/d", destination_.native()}, StubTemp());
    EXPECT_EQ(run.exit_code, 1) << run.err;
    EXPECT_NE(run.err.find("the plug-in image is damaged: its SHA-256 differs from the one the package records"),
              std::string::npos)
        << run.err;
    EXPECT_TRUE(Tree(destination_).empty());
    EXPECT_EQ(LeftInTemp(), std::vector<std::string>());
  }
}

// A drive's root is a destination like any folder: it is there already,
// so nothing of it is judged or made. The drive is a folder of the test's
// own, mapped as Wine maps drives.
TEST_F(WindowsStubTest, DriveRootIsADestination) {
  const char* prefix = std::getenv("WINEPREFIX");
  if (prefix == nullptr) GTEST_SKIP() << "needs the Wine prefix to map a drive";
  MakeSource();
  ASSERT_EQ(Shell("cd " + Quote(source_) + " && 7z a " + Quote(work_ / "set.7z") + " . >/dev/null"), 0);
  const fs::path package = work_ / "Setup.exe";
  ASSERT_TRUE(Pack(package, "set.7z"));
  fs::create_directories(destination_);
  const std::string drive = std::string(prefix) + "/dosdevices/t:";
  ASSERT_EQ(Shell("rm -f '" + drive + "' && ln -s " + Quote(destination_) + " '" + drive + "'"), 0);
  const ProcessResult run = RunWindows(package, {L"/s", L"/d", L"T:\\"}, StubTemp());
  Shell("rm -f '" + drive + "'");
  EXPECT_EQ(run.exit_code, 0) << run.err;
  ExpectTree(destination_, Expected(work_ / "set.7z"));
  EXPECT_EQ(LeftInTemp(), std::vector<std::string>());
}

// Run once per locale (tests/windows_tests.cmake: LC_ALL for Wine, and the
// language source expected): the stub picks that language's block, and its
// message reaches standard error (a pipe) in UTF-8, whatever the system's
// code page.
TEST_F(WindowsStubTest, SpeaksTheLanguageOfTheLocale) {
  const char* source = std::getenv("TAVRO_EXPECTED_LANGUAGE");
  if (source == nullptr) GTEST_SKIP() << "runs under a locale of its own";
  std::string expected = SourceTexts(fs::path(TAVRO_SOURCE_DIR) / "tools" / "languages" / source).at(38);
  for (size_t at; (at = expected.find("%Tavro Product%")) != std::string::npos;) expected.replace(at, 15, "Demo");
  Put(work_ / "set.7z", "made, then taken away");
  const fs::path package = work_ / "Setup.exe";
  ASSERT_TRUE(Pack(package, "set.7z", "--product Demo"));
  fs::remove(work_ / "set.7z");
  const ProcessResult run = RunWindows(package, {L"/s", L"/d", destination_.native()}, StubTemp());
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_NE(run.err.find(expected), std::string::npos) << "code page " << GetACP() << ": " << run.err;
}

}  // namespace
}  // namespace tavro::testing
