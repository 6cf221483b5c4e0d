// Windows packages made by the host's packer (--target windows) and run
// under Wine, in the build's own prefix, where no 7-Zip is installed: the
// package carries 7-Zip's 32-bit library as a cabinet, and the plug-in image
// unpacks it with the system's cabinet.dll. The stub is the probe program
// (tests/tools/win32/plugin_probe_win32.cc), which takes the plug-in route
// the stub takes; archives are made and checked by the host's 7z.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "package/package_layout.h"
#include "package/package_reader.h"
#include "package/settings_extension.h"
#include "tests/engine/engine_test_support.h"
#include "tests/support/process.h"
#include "tests/tools/win32/windows_package_support.h"

namespace tavro::testing {
namespace {

namespace layout = tavro::layout;

class WindowsPackageTest : public WindowsPackageFixture {
 protected:
  bool Pack(const fs::path& package, const std::string& archive, const std::string& extra = "") {
    return PackWith(TAVRO_PROBE, package, archive, extra);
  }
};

TEST_F(WindowsPackageTest, ExtractsWhat7zExtracts) {
  struct Case {
    const char* name;
    std::string make;  // packer options making the archive, besides --from
    std::string archive_file;
  };
  const std::vector<Case> cases = {
      {"one archive", "", "set.7z"},
      {"volume set", "--volume-size 100k", "set.7z.001"},
  };
  MakeSource();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path folder = work_ / c.name;
    fs::create_directories(folder);
    const fs::path package = folder / "Setup.exe";
    ASSERT_TRUE(Pack(package, "set.7z", "--from " + Quote(source_) + " " + c.make));
    const fs::path target = folder / "out";
    const ProcessResult run = RunWindows(package, {(folder / c.archive_file).native(), target.native()});
    EXPECT_EQ(run.exit_code, 0) << run.err;
    ExpectTree(target, Expected(folder / c.archive_file));
  }
}

TEST_F(WindowsPackageTest, EncryptedArchiveWithItsPassword) {
  MakeSource();
  const fs::path archive = work_ / "secret.7z";
  ASSERT_EQ(Shell("cd " + Quote(source_) + " && 7z a -mhe=on -pgeheim " + Quote(archive) + " . >/dev/null"), 0);
  const fs::path package = work_ / "Setup.exe";
  ASSERT_TRUE(Pack(package, "secret.7z"));
  const ProcessResult run = RunWindows(package, {archive.native(), destination_.native(), L"geheim"});
  EXPECT_EQ(run.exit_code, 0) << run.err;
  ExpectTree(destination_, Expected(archive, "geheim"));
}

// A damaged carried library is named and nothing of it is loaded: nothing
// is extracted and nothing is left in the work folder.
TEST_F(WindowsPackageTest, DamagedCarriedLibraryIsRefused) {
  struct Damage {
    const char* name;
    void (*apply)(std::string& package, const CarriedPlace& place);
    const char* cause;
  };
  const std::vector<Damage> damages = {
      {"compressed byte", [](std::string& p, const CarriedPlace& c) { p[c.packed + c.packed_length / 2] ^= 0x55; },
       "damaged"},
      {"cabinet signature", [](std::string& p, const CarriedPlace& c) { p[c.packed] = 'X'; },
       "is not a cabinet"},
      {"recorded digest",
       [](std::string& p, const CarriedPlace& c) { p[c.trailer + layout::kCarriedSha256At] ^= 1; },
       "SHA-256 differs"},
      {"recorded length one less",
       [](std::string& p, const CarriedPlace& c) {
         uint8_t* at = reinterpret_cast<uint8_t*>(&p[c.trailer + layout::kCarriedLibraryLengthAt]);
         WriteLE32(at, ReadLE32(at) - 1);
       },
       "not the 1317375 recorded"},
      {"format of another system",
       [](std::string& p, const CarriedPlace& c) {
         WriteLE32(reinterpret_cast<uint8_t*>(&p[c.trailer + layout::kCarriedFormatAt]), layout::kCarriedFormatXz);
       },
       "does not fit the package"},
      {"trailer gone", [](std::string& p, const CarriedPlace& c) { p[c.trailer] = 0; },
       "carries no 7-Zip plug-in"},
  };
  MakeSource();
  const fs::path archive = work_ / "set.7z";
  ASSERT_EQ(Shell("cd " + Quote(source_) + " && 7z a " + Quote(archive) + " . >/dev/null"), 0);
  const fs::path sound = work_ / "sound.exe";
  ASSERT_TRUE(Pack(sound, "set.7z"));
  const std::string bytes = ReadFileBytes(sound);
  const CarriedPlace place = Locate(bytes);
  ASSERT_GT(place.packed_length, 0u);
  for (const Damage& damage : damages) {
    SCOPED_TRACE(damage.name);
    std::string damaged = bytes;
    damage.apply(damaged, place);
    const fs::path package = work_ / "damaged.exe";
    WriteFileBytes(package, damaged);
    const fs::path target = work_ / "out";
    const ProcessResult run = RunWindows(package, {archive.native(), target.native()});
    EXPECT_EQ(run.exit_code, 1) << run.err;
    EXPECT_NE(run.err.find(damage.cause), std::string::npos) << run.err;
    EXPECT_TRUE(Tree(target).empty());
    fs::remove_all(target);
  }
}

TEST_F(WindowsPackageTest, ShowReadsWindowsPackages) {
  MakeSource();
  ASSERT_EQ(Shell("cd " + Quote(source_) + " && 7z a " + Quote(work_ / "set.7z") + " . >/dev/null"), 0);
  const fs::path package = work_ / "Setup.exe";
  ASSERT_TRUE(Pack(package, "set.7z", "--product " + ShArg("Grüße")));
  int status = -1;
  const std::string shown = HostOutput(ShArg(TAVRO_HOST_PACKER) + " --show " + Quote(package), &status);
  EXPECT_EQ(status, 0) << shown;
  for (const char* line : {
           "Package kind:  Windows",
           "Plug-in kind:  carried (the image unpacks with cabinet.dll and loads the 7-Zip\n"
           "               plug-in library stored before it, as a cabinet)",
           "Carried library: 7-Zip 26.03, 1,317,376 bytes, ",
           "Carried SHA-256 (checked):\n  d132e89038c802c5d5281e543a83dc407680effe0144f21b4fb431dd45fca61d\n",
           "Carried library unpacks: yes",
           "Japanese, length ",
           "prefix \"0411\", CP932\n      6 \"次へ(&N) >\"",
           "prefix \"0419\", WINDOWS-1251\n      6 \"&Далее >\"",
           "prefix \"040d\", WINDOWS-1255\n      6 \"&הבא >\"",
           "prefix \"0404\", CP950\n      6 \"下一步(&N) >\"",
           "Texts in:            WINDOWS-1252",
           "ProductName:         \"Grüße\" (length 5)",
       }) {
    EXPECT_NE(shown.find(line), std::string::npos) << line << "\n" << shown;
  }

  std::string damaged = ReadFileBytes(package);
  const CarriedPlace place = Locate(damaged);
  damaged[place.packed + place.packed_length / 3] ^= 0x20;
  WriteFileBytes(package, damaged);
  const std::string damaged_shown = HostOutput(ShArg(TAVRO_HOST_PACKER) + " --show " + Quote(package), &status);
  EXPECT_EQ(status, 1) << damaged_shown;
  EXPECT_NE(damaged_shown.find("(DAMAGED: "), std::string::npos) << damaged_shown;
  EXPECT_NE(damaged_shown.find("Carried library unpacks: no"), std::string::npos) << damaged_shown;
}

// Windows itself reads each language's block in that language's code page
// and gets back the language's texts.
TEST_F(WindowsPackageTest, EachLanguageIsWrittenInItsOwnCodePage) {
  struct Language {
    int index;
    const char* source;
    UINT code_page;
  };
  const std::vector<Language> languages = {
      {3, "03-german.txt", 1252},   {6, "06-japanese.txt", 932},   {11, "11-chinese-simplified.txt", 936},
      {16, "16-arabic.txt", 1256},  {20, "20-greek.txt", 1253},    {21, "21-hebrew.txt", 1255},
      {28, "28-russian.txt", 1251}, {31, "31-turkish.txt", 1254},
  };
  Put(work_ / "set.7z", "not read");
  const fs::path package = work_ / "Setup.exe";
  ASSERT_TRUE(Pack(package, "set.7z"));
  MemoryFile source(ReadFileBytes(package));
  PackageContents contents;
  ASSERT_EQ(ReadPackage(source, &contents), PackageStatus::kOk);
  for (const Language& language : languages) {
    SCOPED_TRACE(language.source);
    const std::map<int, std::string> expected =
        SourceTexts(fs::path(TAVRO_SOURCE_DIR) / "tools" / "languages" / language.source);
    ASSERT_EQ(expected.size(), 67u);
    const std::string body = contents.block_bodies.at(size_t(language.index - 1)).substr(layout::kBodyPrefixLength);
    std::vector<std::string> stored;
    for (size_t start = 0;;) {
      const size_t nul = body.find('\0', start);
      stored.push_back(body.substr(start, nul == std::string::npos ? std::string::npos : nul - start));
      if (nul == std::string::npos) break;
      start = nul + 1;
    }
    ASSERT_EQ(stored.size(), 67u);
    for (const auto& [id, text] : expected) {
      const std::string& bytes = stored[size_t(id - 1)];
      const int length = MultiByteToWideChar(language.code_page, MB_ERR_INVALID_CHARS, bytes.data(), int(bytes.size()),
                                             nullptr, 0);
      std::wstring wide(size_t(length), L'\0');
      MultiByteToWideChar(language.code_page, MB_ERR_INVALID_CHARS, bytes.data(), int(bytes.size()), wide.data(),
                          length);
      EXPECT_EQ(U8(std::u16string(wide.begin(), wide.end())), text) << "id " << id;
    }
  }
}

// Settings texts the settings code page holds stay in it, unflagged, as
// they always were; one it cannot hold takes the record's texts to UTF-8,
// flagged, and --show decodes them by the flag.
TEST_F(WindowsPackageTest, SettingsTextsBeyondTheCodePageGoInUtf8) {
  struct Case {
    const char* name;
    std::string product;      // UTF-8, as given
    std::string destination;  // UTF-8, as given
    bool utf8;
    std::string stored_product, stored_destination;
  };
  const std::string russian = "\xd0\xa2\xd0\xb5\xd1\x81\xd1\x82 \xe6\x97\xa5\xe6\x9c\xac";  // Тест 日本
  const std::string japanese = "\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e";                            // 日本語
  const std::string hebrew = "\xd7\xa2\xd7\x91\xd7\xa8\xd7\x99\xd7\xaa";                        // עברית
  const std::string folder = "C:\\\xd0\x9f\xd0\xb0\xd0\xbf\xd0\xba\xd0\xb0";                  // C:\Папка
  const std::vector<Case> cases = {
      {"Cyrillic and Japanese", russian, folder, true, russian, folder},
      {"Japanese", japanese, "C:\\App", true, japanese, "C:\\App"},
      {"Hebrew", hebrew, "C:\\App", true, hebrew, "C:\\App"},
      // One text beyond the page takes the others along.
      {"only the destination", "Demo", folder, true, "Demo", folder},
      {"fits WINDOWS-1252", "Gr\xc3\xbc\xc3\x9f" "e", "C:\\Caf\xc3\xa9", false, "Gr\xfc\xdf" "e", "C:\\Caf\xe9"},
  };
  Put(work_ / "set.7z", "not read");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path package = work_ / "Setup.exe";
    ASSERT_TRUE(Pack(package, "set.7z", "--product " + ShArg(c.product) + " --destination " + ShArg(c.destination)));
    MemoryFile source(ReadFileBytes(package));
    PackageContents contents;
    ASSERT_EQ(ReadPackage(source, &contents), PackageStatus::kOk);
    EXPECT_EQ(SettingsTextsAreUtf8(contents.settings), c.utf8);
    EXPECT_EQ(contents.settings.ProductName(), c.stored_product);
    EXPECT_EQ(contents.settings.DestinationFolder(), c.stored_destination);
    EXPECT_EQ(contents.settings.ArchiveName(), "set.7z");
    int status = -1;
    const std::string shown = HostOutput(ShArg(TAVRO_HOST_PACKER) + " --show " + Quote(package), &status);
    EXPECT_EQ(status, 0) << shown;
    for (const std::string& line : {
             std::string("ProductName:         \"") + c.product + "\" (length " +
                 std::to_string(c.stored_product.size()) + ")",
             std::string("Texts in:            ") + (c.utf8 ? "UTF-8" : "WINDOWS-1252"),
             std::string("Settings texts:      ") + (c.utf8 ? "UTF-8 (flagged)" : "the system code page (no UTF-8 flag)"),
         }) {
      EXPECT_NE(shown.find(line), std::string::npos) << line << "\n" << shown;
    }
  }
}

TEST_F(WindowsPackageTest, WhatAWindowsPackageCannotTakeIsRefused) {
  struct Case {
    const char* name;
    std::string options;  // besides --target windows, --archive and -o
    const char* message;
  };
  const std::string stub = " --stub " + ShArg(TAVRO_PROBE) + " --image " + ShArg(TAVRO_SHARE_DIR "/plugin-image.dll");
  const std::string system32 = Quote(fs::path(L"C:\\windows\\system32\\kernel32.dll"));
  // A stub of 800,000 bytes and the 714,078 of the cabinet and its record
  // are more than fits before the image's search window.
  Put(work_ / "big.exe", "MZ" + std::string(800000 - 2, '\0'));
  std::string fifty_one_ya;  // "Я" 51 times: 102 bytes in UTF-8
  for (int k = 0; k < 51; ++k) fifty_one_ya += "\xd0\xaf";
  const std::vector<Case> cases = {
      {"a stub too large to carry the library", " --stub " + Quote(work_ / "big.exe") + " --image " +
           ShArg(TAVRO_SHARE_DIR "/plugin-image.dll") + " --plugin " + ShArg(TAVRO_SHARE_DIR "/7z.dll"),
       "need 1,514,078 bytes before the plug-in image; at most 1,423,825 fit"},
      {"a Linux library", stub + " --plugin /usr/lib/p7zip/7z.so", "is not a 32-bit x86 Windows DLL"},
      {"a DLL that is no plug-in", stub + " --plugin " + system32, "exports no CreateObject"},
      {"the system's plug-in", stub + " --plugin system", "a Windows package carries its 7-Zip plug-in library"},
      // In UTF-8 a Cyrillic letter takes two bytes of the field's 100.
      {"a product name longer in UTF-8 than its field",
       stub + " --plugin " + ShArg(TAVRO_SHARE_DIR "/7z.dll") + " --product " + ShArg(fifty_one_ya),
       "--product is 102 bytes long; the field holds at most 100 (bytes in UTF-8)"},
  };
  Put(work_ / "set.7z", "not read");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int status = -1;
    const std::string said = HostOutput(ShArg(TAVRO_HOST_PACKER) + " --target windows --quiet --archive set.7z -o " +
                                            Quote(work_ / "Setup.exe") + c.options,
                                        &status);
    EXPECT_EQ(status, 1) << said;
    EXPECT_NE(said.find(c.message), std::string::npos) << said;
    EXPECT_FALSE(fs::exists(work_ / "Setup.exe"));
  }
}

}  // namespace
}  // namespace tavro::testing
