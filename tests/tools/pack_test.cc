// tavro-pack, run as the user runs it: the package it writes, read back
// through the shared layout, and every input it must refuse.

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <sstream>

#include "package/package_layout.h"
#include "package/plugin_search.h"
#include "package/settings_extension.h"
#include "package/sha256.h"
#include "tests/tools/pack_support.h"
#include "tools/pack/carried_plugin.h"

namespace tavro {
namespace {

using ::testing::HasSubstr;
using testing::PackFolder;
using testing::ProcessResult;
using testing::ReadFileBytes;
using testing::SearchImage;
using testing::RecordOf;

// Block bodies behind the image, walked as the stub's reader walks them.
std::vector<std::string> BlockBodies(const std::string& package, uint32_t image_start) {
  std::vector<std::string> bodies;
  // The first block starts right behind the image, so a wrong image_start makes the walk find no
  // blocks at all or read from the wrong place.
  size_t at = image_start + layout::kPluginImageSize;
  // The walk has no block count to go by: it ends at the first bytes that are not the magic, which
  // in a finished package is the start of the settings record.
  while (package.compare(at, layout::kBlockMagic.size(), layout::kBlockMagic) == 0) {
    // The length field sits 5 bytes into the header and counts the header too. That is why the
    // body is shorter by kBlockHeaderSize, while the step to the next block is the full length.
    uint32_t length = ReadLE32(reinterpret_cast<const uint8_t*>(package.data() + at + 5));
    bodies.push_back(
        package.substr(at + layout::kBlockHeaderSize, length - layout::kBlockHeaderSize));
    at += length;
  }
  return bodies;
}

// std::count returns a signed type; the cast lets the result be compared with size_t values
// without a sign warning.
size_t CountNuls(const std::string& s) { return size_t(std::count(s.begin(), s.end(), '\0')); }

// --- Settings round trip ----------------------------------------------------

struct SettingsCase {
  // Becomes the last part of the test's name, so it must be unique within the suite and hold
  // nothing but letters and digits.
  const char* name;
  std::vector<std::string> args;
  // Used twice: as the name of the file the test creates beside the output, and as the value of
  // --archive.
  std::string archive_name;
  std::string product;
  std::string destination;
  std::string run;
  // 255 is what the record holds when no --destination-mode is given; the option itself takes 0,
  // 1, 2 or 255.
  uint8_t destination_mode;
  // 0 is overwrite, which is also the default, 1 is skip and 2 is confirm.
  uint8_t overwrite_mode;
  uint8_t hide_overwrite_choice;
  uint8_t auto_extract;
  // 1 unless --no-finish-view is given, so this flag is on by default while the two before it are
  // off.
  int32_t show_finish_view;
};

// This name and the two texts below fill their fields exactly: 252 + 3 = 255 bytes for the archive
// name, 255 for the destination, 100 for the product and the run command. The refused lengths, one
// byte more, are tested further down.
const std::string kLongArchive = std::string(252, 'a') + ".7z";  // 255 bytes
const std::string k255(255, 'd');
const std::string k100(100, 'p');
// Mixes characters of two and three bytes in UTF-8, so a conversion to some narrower encoding on
// the way into the record would show.
const std::string kUtf8Product = "Ünïcødé 製品 Тавро";

class SettingsRoundTrip : public ::testing::TestWithParam<SettingsCase> {};

// Packs with the case's options, then takes the package apart from its end: first the fields of
// the settings record, then the bytes around them, then the image and blocks in front of it. The
// last check adds up all parts, so stray bytes anywhere between them fail the test.
TEST_P(SettingsRoundTrip, EveryFieldReadsBackAsGiven) {
  const SettingsCase& c = GetParam();
  PackFolder folder;
  // The packer wants the archive in the folder of the output. For X.7z this overwrites the file
  // PackFolder made; for the long name and the .001 volume it creates the one that would otherwise
  // be missing.
  testing::WriteFileBytes(folder.Path(c.archive_name), "archive");
  std::vector<std::string> args = {"--archive", c.archive_name, "-o", folder.Path("out")};
  args.insert(args.end(), c.args.begin(), c.args.end());
  ProcessResult run = folder.Pack(args);
  // Checked first because the exit code is of use only for a process that ended by itself.
  ASSERT_TRUE(run.exited);
  ASSERT_EQ(run.exit_code, 0) << run.err;

  const std::string package = ReadFileBytes(folder.Path("out"));
  const TSfxSettings s = RecordOf(package);
  EXPECT_TRUE(s.HasValidMagic());
  EXPECT_EQ(s.ArchiveName(), c.archive_name);
  EXPECT_EQ(s.DestinationMode(), c.destination_mode);
  EXPECT_EQ(s.DestinationFolder(), c.destination);
  EXPECT_EQ(s.OverwriteMode(), c.overwrite_mode);
  EXPECT_EQ(s.ProductName(), c.product);
  EXPECT_EQ(s.RunCommand(), c.run);
  EXPECT_EQ(s.HideOverwriteChoice(), c.hide_overwrite_choice);
  EXPECT_EQ(s.AutoExtract(), c.auto_extract);
  EXPECT_EQ(s.ShowFinishView(), c.show_finish_view);
  // Length bytes count exactly the text; the rest of each field and of both
  // reserved areas, past the extension block, stays zero.
  const auto& bytes = s.Bytes();
  // Each of the four fields is one length byte followed by room for `capacity` bytes of text.
  for (auto field : {layout::kArchiveName, layout::kDestinationFolder, layout::kProductName,
                     layout::kRunCommand}) {
    // Starts behind the last text byte. "Tavro Demo" has length 10 in a field of 100, so bytes 11
    // to 100 must be zero; a text of 255 in a field of 255 starts at 256 and leaves nothing to
    // check.
    for (uint32_t k = 1 + bytes[field.offset]; k <= field.capacity; ++k) {
      ASSERT_EQ(bytes[field.offset + k], 0) << "field at " << field.offset << ", byte " << k;
    }
  }
  // The first reserved area begins with the extension block, which is not zero, so the check
  // starts behind it and runs up to the auto-extract flag.
  EXPECT_TRUE(std::all_of(bytes.begin() + layout::kReserved1 + layout::kExtensionVersion2Length,
                          bytes.begin() + layout::kAutoExtract, [](uint8_t b) { return b == 0; }));
  // The second reserved area reaches to the very end of the record, and so to the end of the
  // package.
  EXPECT_TRUE(std::all_of(bytes.begin() + layout::kReserved2, bytes.end(),
                          [](uint8_t b) { return b == 0; }));

  // The record follows the image and the blocks without a gap.
  auto image = SearchImage(package);
  // Stops here when the search finds nothing, because the digest and the size check below
  // dereference the result.
  ASSERT_TRUE(image.has_value());
  // Its extension block holds the digest of that image.
  SettingsExtension extension;
  // The extension's fields mean something only after this status, so a record without the block
  // ends the test here.
  ASSERT_EQ(ReadSettingsExtension(s, &extension), ExtensionStatus::kPresent);
  EXPECT_EQ(extension.version, layout::kExtensionVersion);
  // A Linux stub reads UTF-8 anyway; the flag says so to any reader.
  EXPECT_TRUE(extension.Utf8Texts());
  std::array<uint8_t, kSha256Size> digest;
  // Hashes exactly kPluginImageSize bytes from the found start. A search that was off by even one
  // byte would give another digest, so this also confirms the position.
  Sha256(reinterpret_cast<const uint8_t*>(package.data()) + *image, layout::kPluginImageSize, digest.data());
  EXPECT_EQ(extension.image_sha256, digest);
  size_t blocks = 0;
  // BlockBodies strips the headers, so each is added back: 9 bytes, of which the length field
  // takes the last four, from byte 5 on.
  for (const std::string& body : BlockBodies(package, *image)) blocks += 9 + body.size();
  // Stub with padding, image, blocks and record must add up to the whole file. A gap, an overlap
  // or trailing bytes would break the sum.
  EXPECT_EQ(package.size(), *image + layout::kPluginImageSize + blocks + layout::kSettingsSize);
}

// The values after the arguments follow the order of SettingsCase: archive name, product,
// destination, run command, then the two modes and three flags. The run command comes after the
// destination even where the options are given in another order. SkipAndModeZero uses the
// --option=value spelling, so both spellings are covered, and it sets mode 0, which must stay
// distinct from the 255 of an absent option.
INSTANTIATE_TEST_SUITE_P(
    Packer, SettingsRoundTrip,
    ::testing::Values(SettingsCase{"Defaults", {}, "X.7z", "", "", "", 255, 0, 0, 0, 1},
                      SettingsCase{"EveryOption",
                                   {"--product", "Tavro Demo", "--destination", "%temp%TavroDemo",
                                    "--destination-mode", "2", "--overwrite", "confirm", "--run",
                                    "setup.sh --quiet", "--hide-overwrite-choice", "--auto-extract",
                                    "--no-finish-view"},
                                   "X.7z",
                                   "Tavro Demo",
                                   "%temp%TavroDemo",
                                   "setup.sh --quiet",
                                   2,
                                   2,
                                   1,
                                   1,
                                   0},
                      SettingsCase{"SkipAndModeZero",
                                   {"--overwrite=skip", "--destination-mode=0", "--destination",
                                    "Current directory"},
                                   "X.7z",
                                   "",
                                   "Current directory",
                                   "",
                                   0,
                                   1,
                                   0,
                                   0,
                                   1},
                      SettingsCase{"ExplicitOverwrite",
                                   {"--overwrite", "overwrite", "--destination-mode", "1"},
                                   "X.7z",
                                   "",
                                   "",
                                   "",
                                   1,
                                   0,
                                   0,
                                   0,
                                   1},
                      SettingsCase{"FieldsFilledToCapacity",
                                   {"--product", k100, "--destination", k255, "--run", k100},
                                   kLongArchive,
                                   k100,
                                   k255,
                                   k100,
                                   255,
                                   0,
                                   0,
                                   0,
                                   1},
                      SettingsCase{"Utf8TextsStoredAsUtf8",
                                   {"--product", kUtf8Product, "--run", "ünï.sh"},
                                   "X.7z",
                                   kUtf8Product,
                                   "",
                                   "ünï.sh",
                                   255,
                                   0,
                                   0,
                                   0,
                                   1},
                      SettingsCase{
                          "VolumeSetFirstVolume", {}, "X.7z.001", "", "", "", 255, 0, 0, 0, 1}),
    [](const auto& info) { return std::string(info.param.name); });

// --- Bad input --------------------------------------------------------------

struct BadInputCase {
  // Like the name in SettingsCase, this ends up in the test's name and must be unique and free of
  // punctuation.
  const char* name;
  std::vector<std::string> args;  // "OUT" stands for the output path
  // A part of what the packer must print on its error stream, not the whole text, so a case may
  // quote just the telling words.
  std::string message;
  // 2 stands for a usage error, such as an unknown option or a value the option does not take. 1
  // is for a well-formed call that cannot be carried out, such as a missing file or a text too
  // long for its field.
  int exit_code;
};

class BadInput : public ::testing::TestWithParam<BadInputCase> {};

// Prepares every faulty input for all cases, although each case uses at most a few of them. The
// folder is listed after that and again after the run, so whatever differs was left by the packer.
TEST_P(BadInput, IsRefusedWithAMessageAndNoOutput) {
  const BadInputCase& c = GetParam();
  PackFolder folder;
  // One byte past the limit is the smallest length to be refused; StubLength below shows that
  // kMaxStubLength itself still works.
  testing::WriteFileBytes(folder.Path("big-stub"), testing::MakeStub(layout::kMaxStubLength + 1));
  std::string marked = testing::MakeStub(4000);
  // Overwrites as many bytes as the marker has, so the stub keeps its 4000 bytes. The case expects
  // the packer to report this very offset, 1,234.
  marked.replace(1234, layout::kPluginMarkerLength, layout::PluginMarkerAsSearched());
  testing::WriteFileBytes(folder.Path("marked-stub"), marked);
  // Serves two cases: as an image of the wrong size, and as a plug-in library that cannot be
  // loaded.
  testing::WriteFileBytes(folder.Path("short-image"), std::string(1000, 'x'));
  // Fits by itself but not together with a carried plug-in: 600,000 bytes plus the 879 thousand
  // the message names come to about 1,479,000, more than the 1,423,825 that fit.
  testing::WriteFileBytes(folder.Path("600k-stub"), testing::MakeStub(600000));
  std::filesystem::create_directory(folder.Path("empty-languages"));
  // Window icons for a Linux package: the PNG signature alone, and a sound
  // header with a body one byte past the limit.
  const std::string signature("\x89PNG\r\n\x1a\n", 8);
  // The length 21 has to be given because the literal starts with a NUL, and without it the string
  // would come out empty. The 21 bytes are the chunk's length, its type and 13 bytes of data,
  // which begin with the width and the height, 0x30 = 48 each.
  const std::string header = signature + std::string("\0\0\0\x0dIHDR\0\0\0\x30\0\0\0\x30\x08\x06\0\0\0", 21);
  testing::WriteFileBytes(folder.Path("bare-signature.png"), signature);
  // Signature and header take 8 + 21 = 29 bytes, so 262,116 filler bytes bring the file to
  // 262,145, one more than a window icon may have.
  testing::WriteFileBytes(folder.Path("large.png"), header + std::string(layout::kMaxIconLength + 1 - header.size(), 'z'));
  // Differs from the sound header in its width alone. The expected message, "0x48 pixels", is
  // therefore width 0 by height 48.
  testing::WriteFileBytes(folder.Path("zero-width.png"), signature + std::string("\0\0\0\x0dIHDR\0\0\0\0\0\0\0\x30\x08\x06\0\0\0", 21));
  testing::WriteFileBytes(folder.Path("text.png"), "not a picture\n");
  // Must come after the last file is written, or the test's own inputs would count as left behind.
  const std::vector<std::string> before = folder.Listing();

  std::vector<std::string> args;
  // The case table is built before any temp folder exists, so it can name files just by
  // placeholder; here each one becomes a path in this test's folder.
  for (const std::string& a : c.args) {
    std::string arg = a;
    for (const char* name : {"OUT", "big-stub", "600k-stub", "marked-stub", "short-image", "empty-languages",
                             "bare-signature.png", "large.png", "zero-width.png", "text.png"}) {
      // Compares the whole argument, so X.7z or an option that merely contains such a name passes
      // through unchanged. Once replaced, the argument is a full path and matches none of the
      // later names.
      if (arg == name) arg = folder.Path(name);
    }
    // FOLDER alone is the temp folder itself, as --from needs it in the case where the output lies
    // inside the source.
    if (arg == "FOLDER") arg = folder.folder();
    // Drops the 7 characters of "FOLDER/": "FOLDER/dist/out" becomes dist/out below the temp
    // folder. This reaches paths that do not exist, which the list above has no name for.
    if (arg.starts_with("FOLDER/")) arg = folder.Path(arg.substr(7));
    args.push_back(arg);
  }
  ProcessResult run = folder.Pack(args);
  ASSERT_TRUE(run.exited);
  EXPECT_EQ(run.exit_code, c.exit_code) << run.err;
  EXPECT_THAT(run.err, HasSubstr(c.message));
  // Compares names, so it catches both a finished output and a forgotten temporary file.
  EXPECT_EQ(folder.Listing(), before) << "the refused run left a file behind";
}

// One byte more than the destination field holds, and below it one more than the product and run
// fields hold. They are the counterparts of k255 and k100.
const std::string kLong256(256, 'd');
const std::string kLong101(101, 'p');

// The words OUT, FOLDER and the names of the prepared files are replaced by the test body; X.7z is
// the file every PackFolder starts with, while Y.7z and Missing.7z do not exist. In the product
// text "My\x01" "App" the literal is split because A is a hex digit and would otherwise become
// part of the escape. A text that is too long exits with 1, but one with a control character with
// 2. Keep messages for numbers exact, since the packer groups digits in some and not in others.
INSTANTIATE_TEST_SUITE_P(
    Packer, BadInput,
    ::testing::Values(
        BadInputCase{"ArchiveMissing",
                     {"--archive", "Missing.7z", "-o", "OUT"},
                     "the archive Missing.7z is not in",
                     1},
        BadInputCase{"ArchiveInAnotherFolder",
                     {"--archive", "sub/X.7z", "-o", "OUT"},
                     "without a folder",
                     2},
        BadInputCase{"ArchiveNotGiven", {"-o", "OUT"}, "--archive NAME is required", 2},
        BadInputCase{"OutputNotGiven", {"--archive", "X.7z"}, "-o/--output FILE is required", 2},
        BadInputCase{"StubMissing",
                     {"--archive", "X.7z", "-o", "OUT", "--stub", "/nonexistent"},
                     "the stub /nonexistent does not exist",
                     1},
        BadInputCase{"StubTooLarge",
                     {"--archive", "X.7z", "-o", "OUT", "--stub", "big-stub"},
                     "at most 1,423,825 bytes fit",
                     1},
        BadInputCase{"StubHoldsTheMarker",
                     {"--archive", "X.7z", "-o", "OUT", "--stub", "marked-stub"},
                     "the stub holds the plug-in marker text at offset 1,234",
                     1},
        BadInputCase{"ImageNotAnImage",
                     {"--archive", "X.7z", "-o", "OUT", "--image", "short-image"},
                     "the plug-in image must be 76,800 bytes",
                     1},
        BadInputCase{"ImageMissing",
                     {"--archive", "X.7z", "-o", "OUT", "--image", "/nonexistent"},
                     "the plug-in image /nonexistent does not exist",
                     1},
        BadInputCase{"PluginLibraryMissing",
                     {"--archive", "X.7z", "-o", "OUT", "--plugin", "/nonexistent"},
                     "the plug-in library /nonexistent does not exist",
                     1},
        BadInputCase{"PluginNotALibrary",
                     {"--archive", "X.7z", "-o", "OUT", "--plugin", "short-image"},
                     "cannot be loaded",
                     1},
        BadInputCase{"PluginLibraryWithoutEntry",
                     {"--archive", "X.7z", "-o", "OUT", "--plugin", "/usr/lib/x86_64-linux-gnu/liblzma.so.5"},
                     "exports no CreateObject; it is not a 7-Zip plug-in",
                     1},
        BadInputCase{"PluginEmpty",
                     {"--archive", "X.7z", "-o", "OUT", "--plugin", ""},
                     "--plugin takes a 7-Zip plug-in library or \"system\"",
                     2},
        BadInputCase{"StubAndCarriedPluginTooLarge",
                     {"--archive", "X.7z", "-o", "OUT", "--stub", "600k-stub", "--plugin",
                      testing::kSystemPluginLibrary},
                     "and the carried plug-in (879,",
                     1},
        BadInputCase{"NoEnglishTexts",
                     {"--archive", "X.7z", "-o", "OUT", "--languages", "empty-languages"},
                     "no English texts",
                     1},
        BadInputCase{"DestinationTooLong",
                     {"--archive", "X.7z", "-o", "OUT", "--destination", kLong256},
                     "--destination is 256 bytes long; the field holds at most 255",
                     1},
        BadInputCase{"ProductTooLong",
                     {"--archive", "X.7z", "-o", "OUT", "--product", kLong101},
                     "--product is 101 bytes long; the field holds at most 100",
                     1},
        BadInputCase{"RunTooLong",
                     {"--archive", "X.7z", "-o", "OUT", "--run", kLong101},
                     "--run is 101 bytes long; the field holds at most 100",
                     1},
        BadInputCase{"ArchiveNameTooLong",
                     {"--archive", std::string(254, 'a') + ".7z", "-o", "OUT"},
                     "--archive is 257 bytes long; the field holds at most 255",
                     1},
        BadInputCase{"ProductNotEncodable",
                     {"--archive", "X.7z", "-o", "OUT", "--product", "bad \xff\xfe"},
                     "cannot be encoded in UTF-8",
                     1},
        BadInputCase{"RunNotEncodable",
                     {"--archive", "X.7z", "-o", "OUT", "--run", "\xc3("},
                     "cannot be encoded in UTF-8",
                     1},
        BadInputCase{"UnknownOption",
                     {"--archive", "X.7z", "-o", "OUT", "--bogus"},
                     "unknown option --bogus",
                     2},
        BadInputCase{
            "UnknownShortOption", {"--archive", "X.7z", "-o", "OUT", "-z"}, "unknown option -z", 2},
        BadInputCase{"OverwriteModeUnknown",
                     {"--archive", "X.7z", "-o", "OUT", "--overwrite", "always"},
                     "--overwrite takes overwrite, skip or confirm",
                     2},
        BadInputCase{"DestinationModeTooLarge",
                     {"--archive", "X.7z", "-o", "OUT", "--destination-mode", "256"},
                     "--destination-mode takes 0, 1, 2 or 255, not \"256\"",
                     2},
        // The stub knows no mode 3 to 254: it would take them as 255.
        BadInputCase{"DestinationModeTheStubDoesNotKnow",
                     {"--archive", "X.7z", "-o", "OUT", "--destination-mode", "7"},
                     "--destination-mode takes 0, 1, 2 or 255, not \"7\"",
                     2},
        // Folder macros that would not extract where they read: /optApp,
        // ~/DesktopApp, or a folder named like the macro in the current one.
        BadInputCase{"DestinationProgramsMacroGluedToAName",
                     {"--archive", "X.7z", "-o", "OUT", "--destination", "%PROG%App"},
                     "%PROG% expands to a folder name without a trailing delimiter, so \"%PROG%App\" joins App "
                     "to that name; write \"%PROG%/App\"",
                     2},
        BadInputCase{"DestinationDesktopMacroGluedToAName",
                     {"--archive", "X.7z", "-o", "OUT", "--destination", "%DESKTOP%App/bin"},
                     "joins App to that name; write \"%DESKTOP%/App/bin\"",
                     2},
        BadInputCase{"DestinationGluedMacroLater",
                     {"--archive", "X.7z", "-o", "OUT", "--destination", "%temp%App/%DOCS%x"},
                     "write \"%temp%App/%DOCS%/x\"",
                     2},
        BadInputCase{"DestinationGluedMacroForWindowsGetsABackslash",
                     {"--archive", "X.7z", "-o", "OUT", "--target", "windows", "--destination", "%DOCS%Setup"},
                     "write \"%DOCS%\\Setup\"",
                     2},
        BadInputCase{"DestinationUnknownMacro",
                     {"--archive", "X.7z", "-o", "OUT", "--destination", "%bogus%App"},
                     "--destination: %bogus% is not a folder macro\nThe folder macros:\n  %temp%  ",
                     2},
        BadInputCase{"DestinationMacroInOtherLetters",
                     {"--archive", "X.7z", "-o", "OUT", "--destination", "%TEMP%App"},
                     "%TEMP% is not a folder macro: macros match case and all (%temp%)",
                     2},
        // A Windows package's own resources.
        BadInputCase{"CompanyForLinux",
                     {"--archive", "X.7z", "-o", "OUT", "--company", "Acme"},
                     "--product-version and --company are for --target windows",
                     2},
        // A Linux package's window icon.
        BadInputCase{"WindowIconNotAPng",
                     {"--archive", "X.7z", "-o", "OUT", "--icon", "text.png"},
                     "is refused: it is no PNG image (no PNG signature)",
                     2},
        BadInputCase{"WindowIconWithoutHeader",
                     {"--archive", "X.7z", "-o", "OUT", "--icon", "bare-signature.png"},
                     "is refused: its header chunk (IHDR) is missing or damaged",
                     2},
        BadInputCase{"WindowIconWithoutPixels",
                     {"--archive", "X.7z", "-o", "OUT", "--icon", "zero-width.png"},
                     "is refused: it is 0x48 pixels",
                     2},
        BadInputCase{"WindowIconTooLarge",
                     {"--archive", "X.7z", "-o", "OUT", "--icon", "large.png"},
                     "is refused: it is 262145 bytes; a window icon holds at most 262144",
                     2},
        BadInputCase{"WindowIconMissing",
                     {"--archive", "X.7z", "-o", "OUT", "--icon", "FOLDER/none.png"},
                     "none.png",
                     1},
        BadInputCase{"ProductVersionWithoutANumber",
                     {"--archive", "X.7z", "-o", "OUT", "--target", "windows", "--product-version", "beta"},
                     "--product-version takes a version that starts with up to four numbers of at most 65535, "
                     "such as 1.2 or 2.0.1 beta, not \"beta\"",
                     2},
        BadInputCase{"ProductVersionOfFiveNumbers",
                     {"--archive", "X.7z", "-o", "OUT", "--target", "windows", "--product-version", "1.2.3.4.5"},
                     "not \"1.2.3.4.5\"",
                     2},
        BadInputCase{"CompanyWithAControlCharacter",
                     {"--archive", "X.7z", "-o", "OUT", "--target", "windows", "--company", "Acme\tLtd"},
                     "--company holds the control character \\x09",
                     2},
        BadInputCase{"DestinationUnfinishedMacro",
                     {"--archive", "X.7z", "-o", "OUT", "--destination", "%temp"},
                     "\"%temp\" is an unfinished folder macro (no closing %)",
                     2},
        BadInputCase{"DestinationUnfinishedMacroBeforeAFolder",
                     {"--archive", "X.7z", "-o", "OUT", "--destination", "%PROG/App%"},
                     "\"%PROG\" is an unfinished folder macro",
                     2},
        BadInputCase{"DestinationStrayPercentAfterAMacro",
                     {"--archive", "X.7z", "-o", "OUT", "--destination", "%temp%%App"},
                     "\"%App\" is an unfinished folder macro",
                     2},
        BadInputCase{"DestinationRefusalListsTheMacros",
                     {"--archive", "X.7z", "-o", "OUT", "--destination", "%temp"},
                     "  %FONTS%        Linux: ~/.local/share/fonts; Windows: the Fonts folder",
                     2},
        // Control characters in any text the settings record stores.
        BadInputCase{"ProductWithAControlCharacter",
                     {"--archive", "X.7z", "-o", "OUT", "--product", "My\x01" "App"},
                     "--product holds the control character \\x01",
                     2},
        BadInputCase{"RunWithANewline",
                     {"--archive", "X.7z", "-o", "OUT", "--run", "setup.sh\nrm -rf ~"},
                     "--run holds the control character \\x0A",
                     2},
        BadInputCase{"DestinationWithATab",
                     {"--archive", "X.7z", "-o", "OUT", "--destination", "App\tOld"},
                     "--destination holds the control character \\x09",
                     2},
        BadInputCase{"ProductWithDelete",
                     {"--archive", "X.7z", "-o", "OUT", "--product", "App\x7f"},
                     "--product holds the control character \\x7F",
                     2},
        BadInputCase{"ArchiveNameWithAnEscape",
                     {"--archive", "X\x1b[2J.7z", "-o", "OUT"},
                     "--archive holds the control character \\x1B",
                     2},
        BadInputCase{"ProductWithAUtf8ControlCharacter",
                     {"--archive", "X.7z", "-o", "OUT", "--product", "App\xc2\x85"},
                     "--product holds the control character U+0085",
                     2},
        BadInputCase{"VolumeSizeWithoutFrom",
                     {"--archive", "X.7z", "-o", "OUT", "--volume-size", "1m"},
                     "--volume-size needs --from",
                     2},
        BadInputCase{"FromNotAFolder",
                     {"--archive", "Y.7z", "-o", "OUT", "--from", "/nonexistent"},
                     "--from /nonexistent is not a folder",
                     1},
        BadInputCase{"OutputInsideTheSourceFolder",
                     {"--archive", "Y.7z", "-o", "OUT", "--from", "FOLDER"},
                     "lies inside --from",
                     1},
        BadInputCase{"ProductHoldsThePlaceholder",
                     {"--archive", "X.7z", "-o", "OUT", "--product", "My %Tavro Product% 2"},
                     "--product must not hold the text \"%Tavro Product%\"",
                     2},
        BadInputCase{"OutputFolderMissingWithoutFrom",
                     {"--archive", "X.7z", "-o", "FOLDER/dist/out"},
                     "does not exist, so the archive X.7z cannot be in it",
                     1},
        BadInputCase{"UnknownTarget",
                     {"--archive", "X.7z", "-o", "OUT", "--target", "vms"},
                     "--target takes linux or windows, not \"vms\"",
                     2},
        BadInputCase{"OutputIsTheArchive",
                     {"--archive", "X.7z", "-o", "X.7z"},
                     "would replace its own archive",
                     1}),
    [](const auto& info) { return std::string(info.param.name); });

// Destinations the stub expands where they read, stored as given.
class AcceptedDestination : public ::testing::TestWithParam<const char*> {};

// The counterpart of the refused destinations above: the packer must neither reject these nor tidy
// them up, so macros and delimiters have to arrive in the record unexpanded.
TEST_P(AcceptedDestination, IsStoredAsGiven) {
  PackFolder folder;
  ProcessResult run = folder.Pack({"--archive", "X.7z", "-o", folder.Path("out"), "--destination", GetParam()});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  // One side is a std::string, so this compares the text and not the pointer of the parameter.
  EXPECT_EQ(RecordOf(ReadFileBytes(folder.Path("out"))).DestinationFolder(), GetParam());
}

// "%temp%App" is accepted although "%PROG%App" is refused: the rule against a glued name is for
// macros that expand without a trailing delimiter. Both kinds of slash are accepted after a macro,
// also between two macros, and an empty destination is as good as none.
INSTANTIATE_TEST_SUITE_P(Packer, AcceptedDestination,
                         ::testing::Values("%temp%App", "%temp%", "%PROG%/App", "%prog%\\App", "%DOCS%",
                                           "%temp-unique%/setup", "%win%\\%winsys%/x", "%DESKTOP%/%FONTS%",
                                           "/opt/App", "Ünïcødé App", ""));

// Run without arguments, the packer shows what it takes, as a usage error.
TEST(Packer, WithoutArgumentsPrintsTheUsage) {
  // Calls RunProcess and not PackFolder::Pack, which would add --stub and --plugin, so that there
  // would be arguments after all.
  ProcessResult run = testing::RunProcess({testing::kPackerPath});
  EXPECT_EQ(run.exit_code, 2);
  EXPECT_EQ(run.out, "");
  // The same text as --help, byte for byte, but on the error stream; a script that reads the
  // normal output gets nothing.
  EXPECT_EQ(run.err, testing::RunProcess({testing::kPackerPath, "--help"}).out);
}

// --help on a terminal of 80 columns, naming what a user and a script need:
// the macros with both systems' expansions, the exit statuses, where bugs go.
TEST(Packer, HelpFitsEightyColumnsAndNamesMacrosStatusesAndBugAddress) {
  ProcessResult run = testing::RunProcess({testing::kPackerPath, "--help"});
  ASSERT_EQ(run.exit_code, 0);
  std::istringstream lines(run.out);
  // size() counts bytes. For plain ASCII that equals the columns; a character of several bytes
  // would make the check stricter, not looser.
  for (std::string line; std::getline(lines, line);) EXPECT_LE(line.size(), 80u) << line;
  for (const char* macro : {"%temp%", "%temp-unique%", "%win%", "%winsys%", "%PROG%", "%prog%", "%DOCS%",
                            "%DESKTOP%", "%FONTS%"}) {
    // The line break, the two spaces and the space behind the macro tie the match to an entry of
    // the list, so a mention in running text is not enough.
    EXPECT_THAT(run.out, HasSubstr("\n  " + std::string(macro) + " ")) << macro;
  }
  EXPECT_THAT(run.out, HasSubstr("%PROG%         Linux: /opt; Windows: the Program Files folder"));
  // Fixes the heading and the first status as neighbouring lines; the two checks after it look for
  // statuses 1 and 2 at the start of a line as well.
  EXPECT_THAT(run.out, HasSubstr("\nExit status:\n  0  "));
  EXPECT_THAT(run.out, HasSubstr("\n  1  "));
  EXPECT_THAT(run.out, HasSubstr("\n  2  a usage error"));
  EXPECT_THAT(run.out, HasSubstr("\nReport bugs to: <"));
}

// A capacity counts bytes in the target's encoding, not characters.
TEST(Packer, CapacityCountsEncodedBytes) {
  PackFolder folder;
  // 51 characters of two bytes each make 102 bytes. Counted as characters the text would fit the
  // field of 100, so a packer that counted those would accept it.
  std::string fifty_one_two_byte(51 * 2, ' ');
  // Each step swaps two spaces for the two bytes of one letter, so the length stays 102 and the
  // offset 2 * k stays right.
  for (size_t k = 0; k < 51; ++k) fifty_one_two_byte.replace(2 * k, 2, "ü");
  ProcessResult run =
      folder.Pack({"--archive", "X.7z", "-o", folder.Path("out"), "--product", fifty_one_two_byte});
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_THAT(run.err, HasSubstr("--product is 102 bytes long"));
  // The refusal has to come before anything is written under the output's name.
  EXPECT_FALSE(testing::FileExists(folder.Path("out")));
}

// --- Stub padding and the size limit ----------------------------------------

struct StubLengthCase {
  // Length of the generated stub, in bytes, before any padding.
  size_t stub_length;
  // Where the image must begin: the larger of the stub's length and kStandardStubLength.
  uint32_t image_start;
};

class StubLength : public ::testing::TestWithParam<StubLengthCase> {};

// Checks the front part of a package: the stub, then zeros, then the image. The position is
// confirmed twice, by looking for the end of the zeros and by the search the stub itself uses.
TEST_P(StubLength, ImageLandsWhereTheSearchFindsIt) {
  const StubLengthCase& c = GetParam();
  PackFolder folder;
  // The pattern holds no marker, so the search cannot stop inside the stub and report a false
  // position.
  const std::string stub = testing::MakeStub(c.stub_length);
  testing::WriteFileBytes(folder.Path("sized-stub"), stub);
  // Because --stub is among the arguments, Pack does not add its own small stub, but it still adds
  // "--plugin system".
  ProcessResult run = folder.Pack(
      {"--archive", "X.7z", "-o", folder.Path("out"), "--stub", folder.Path("sized-stub")});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  const std::string package = ReadFileBytes(folder.Path("out"));
  EXPECT_EQ(package.compare(0, stub.size(), stub), 0) << "the stub is copied unchanged";
  // Starts looking right behind the stub, so the first byte that is not zero is the first of the
  // image. Without padding that is the starting position itself.
  EXPECT_EQ(package.find_first_not_of('\0', stub.size()), size_t(c.image_start))
      << "zero padding up to the image";
  EXPECT_EQ(SearchImage(package), std::optional<uint32_t>(c.image_start));
  // With "--plugin system" the plain image is used; a package that carries its plug-in has a
  // different one, as DefaultsComeFromBesideThePacker shows.
  EXPECT_EQ(package.substr(c.image_start, layout::kPluginImageSize),
            ReadFileBytes(std::string(TAVRO_SHARE_DIR) + "/plugin-image.so"));
}

// A stub of 20 bytes and one that is a single byte short are both padded up to the standard
// position. At exactly the standard length there is no padding, and a stub 4321 bytes longer
// pushes the image back by as much.
INSTANTIATE_TEST_SUITE_P(
    Packer, StubLength,
    ::testing::Values(StubLengthCase{20, layout::kStandardStubLength},
                      StubLengthCase{layout::kStandardStubLength - 1, layout::kStandardStubLength},
                      StubLengthCase{layout::kStandardStubLength, layout::kStandardStubLength},
                      StubLengthCase{layout::kStandardStubLength + 4321,
                                     layout::kStandardStubLength + 4321},
                      // The largest stub: its marker is the last the search can find.
                      StubLengthCase{layout::kMaxStubLength, layout::kMaxStubLength}));

TEST(Packer, StandardLayoutPutsTheMarkerAt954866) {
  PackFolder folder;
  ASSERT_EQ(folder.Pack({"--archive", "X.7z", "-o", folder.Path("out")}).exit_code, 0);
  const std::string package = ReadFileBytes(folder.Path("out"));
  // The number is written out instead of being worked out from the layout constants, so a change
  // to those constants fails here and does not go unnoticed.
  EXPECT_EQ(package.substr(954866, layout::kPluginMarkerLength), layout::PluginMarker());
  std::vector<size_t> markers =
      FindAllMarkers(reinterpret_cast<const uint8_t*>(package.data()), package.size());
  // Exactly one marker in the whole package: a second one, in the blocks or the record for
  // instance, could mislead a search.
  EXPECT_EQ(markers, std::vector<size_t>{954866});
}

// The build tree's own stub, image and texts, found beside the packer, and
// the plug-in installed here, carried.
TEST(Packer, DefaultsComeFromBesideThePacker) {
  const std::string stub_path = std::string(TAVRO_BINARY_DIR) + "/bin/tavro-sfx";
  // Skips instead of failing, since the tests can be run before the stub has been built.
  if (!testing::FileExists(stub_path)) GTEST_SKIP() << "the stub is not built yet";
  PackFolder folder;
  // Run without Pack, whose added --stub and --plugin would replace the very defaults under test.
  // PackFolder is still needed for the archive beside the output.
  ProcessResult run =
      testing::RunProcess({testing::kPackerPath, "--archive", "X.7z", "-o", folder.Path("out")});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  const std::string package = ReadFileBytes(folder.Path("out"));
  const std::string stub = ReadFileBytes(stub_path);
  EXPECT_EQ(package.compare(0, stub.size(), stub), 0);
  auto image = SearchImage(package);
  ASSERT_TRUE(image.has_value());
  // Carrying a plug-in is the default, and it brings its own image, not the plain one that the
  // StubLength cases expect.
  EXPECT_EQ(package.substr(*image, layout::kPluginImageSize),
            ReadFileBytes(std::string(TAVRO_SHARE_DIR) + "/plugin-image-carried.so"));
  // The record is located from the image's start, so a wrong position would give no record or one
  // that fails the checks below.
  auto carried = pack::ReadCarriedRecord(package, *image);
  ASSERT_TRUE(carried.has_value());
  // This is the size of the library as installed; the size it takes up in the package is
  // compressed_length.
  EXPECT_EQ(carried->library_length, ReadFileBytes(testing::kSystemPluginLibrary).size());
  // In front of the image must fit the stub, the compressed library and its trailer. If together
  // they are shorter than kStandardStubLength the image stays at the standard position, otherwise
  // it starts right where they end.
  EXPECT_EQ(*image, std::max<uint32_t>(layout::kStandardStubLength,
                                       uint32_t(stub.size()) + carried->compressed_length +
                                           layout::kCarriedTrailerSize))
      << "padding grows only as far as the carried library needs";
  // The zeros lie directly behind the stub, in front of the compressed library. If there is no
  // padding, the library starts at stub.size() and the equation still holds.
  EXPECT_EQ(package.find_first_not_of('\0', stub.size()), carried->compressed_start);
}

// --- Output file ------------------------------------------------------------

TEST(Packer, OutputReplacesAnOldFileAndIsExecutable) {
  PackFolder folder;
  testing::WriteFileBytes(folder.Path("out"), "old package");
  // Takes the execute bit away from the old file, so the bit found afterwards must have been set
  // by the packer and not kept from before.
  chmod(folder.Path("out").c_str(), 0600);
  ProcessResult run = folder.Pack({"--archive", "X.7z", "-o", folder.Path("out")});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  struct stat st;
  ASSERT_EQ(stat(folder.Path("out").c_str(), &st), 0);
  EXPECT_NE(st.st_mode & S_IXUSR, 0u);
  // A package is longer than the standard stub length, whereas the old content had 11 bytes, so
  // the file really was replaced.
  EXPECT_GT(st.st_size, off_t(layout::kStandardStubLength));
  // Entries come sorted by byte value, which puts the capital X in front of the lower-case names.
  EXPECT_EQ(folder.Listing(), (std::vector<std::string>{"X.7z", "out", "stub.bin"}))
      << "no temporary file is left";
}

// As an ordinary user who may read everything but not write where the
// package goes: the packer says so, and the old package stays as it was.
TEST(Packer, OutputFolderTheUserCannotWriteKeepsTheOldPackage) {
  // Root is needed to switch to another user, and it also makes root the owner of the files below,
  // so that the other user has no write access to them.
  if (::geteuid() != 0 || ::access("/usr/bin/setpriv", X_OK) != 0) GTEST_SKIP() << "needs root and setpriv";
  PackFolder folder;
  const std::string locked = folder.Path("locked");
  std::filesystem::create_directory(locked);
  // The archive has to be beside the output, or the packer would stop at the missing archive and
  // never get as far as writing.
  std::filesystem::copy_file(folder.Path("X.7z"), locked + "/X.7z");
  testing::WriteFileBytes(locked + "/out", "old package");
  // 0755 lets the other user enter and list both folders but create nothing in them. The outer one
  // needs it too, as the path to the inner one leads through it.
  for (const std::string& path : {folder.folder(), locked}) chmod(path.c_str(), 0755);
  // Readable for all, so that nothing but the locked folder can be the cause of the refusal.
  for (const std::string& path : {folder.stub(), locked + "/X.7z", locked + "/out"}) chmod(path.c_str(), 0644);
  // setpriv has to be the first word of the command, which Pack cannot do, so the stub and plug-in
  // options are given by hand. The user, the group and the extra groups are all dropped, because
  // any that remained from root could still grant access.
  ProcessResult run = testing::RunProcess({"/usr/bin/setpriv", "--reuid=65534", "--regid=65534", "--clear-groups", testing::kPackerPath,
                                  "--stub", folder.stub(), "--plugin", "system", "--archive", "X.7z", "-o",
                                  locked + "/out"});
  EXPECT_NE(run.exit_code, 0);
  // The message speaks of a file beside the output: the attempt fails on creating that new file,
  // before the old package is touched.
  EXPECT_THAT(run.err, HasSubstr("cannot create a file beside " + locked + "/out: Permission denied"));
  EXPECT_EQ(testing::ReadFileBytes(locked + "/out"), "old package");
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(locked)) names.push_back(entry.path().filename());
  // A directory iterator promises no order, so the names are sorted before they are compared.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"X.7z", "out"})) << "nothing else is left";
}

// X.7z lies in the temp folder while dist, where the output goes, is empty. The packer must look
// in dist, name it in the message and write nothing there.
TEST(Packer, ArchiveIsLookedForBesideTheOutputNotInTheCurrentFolder) {
  PackFolder folder;
  std::filesystem::create_directory(folder.Path("dist"));
  ProcessResult run = folder.Pack({"--archive", "X.7z", "-o", folder.Path("dist/out")});
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_THAT(run.err, HasSubstr("the archive X.7z is not in " + folder.Path("dist")));
  EXPECT_FALSE(testing::FileExists(folder.Path("dist/out")));
}

// --- Language blocks --------------------------------------------------------

TEST(Packer, EachBlockHoldsThePrefixAnd67Strings) {
  PackFolder folder;
  ASSERT_EQ(folder.Pack({"--archive", "X.7z", "-o", folder.Path("out")}).exit_code, 0);
  const std::string package = ReadFileBytes(folder.Path("out"));
  // PackFolder's stub is far shorter than the standard length, so the image is known to start
  // there and no search is needed.
  std::vector<std::string> bodies = BlockBodies(package, layout::kStandardStubLength);
  ASSERT_EQ(bodies.size(), size_t(layout::kMaxLanguages));
  for (size_t k = 0; k < bodies.size(); ++k) {
    SCOPED_TRACE("block " + std::to_string(k + 1));
    const std::string& body = bodies[k];
    // NULs stand between the strings, so n strings need n - 1 of them. One too few or too many
    // would shift every string after it to another number.
    EXPECT_EQ(CountNuls(body), size_t(layout::kCatalogueStringIds - 1));
    // With NULs as separators, a body that ends in one has an empty string behind it, the last.
    EXPECT_EQ(body.back(), '\0') << "string 67 is empty";
    // The prefix runs straight into the first string. A NUL within it would count as a separator
    // and spoil the numbering.
    EXPECT_EQ(body.substr(0, layout::kBodyPrefixLength).find('\0'), std::string::npos);
  }
  // Four digits of language code plus the 11 characters of "{undefined}"; the first block is
  // always the English one.
  EXPECT_EQ(bodies[0].substr(0, 4 + 11), "0409{undefined}");
  // The checks so far hold for filled-in blocks as well, but the next one needs a real text for
  // each language, because every filled-in block would repeat 0409.
  if (testing::CompiledLanguageCount() < layout::kMaxLanguages) {
    GTEST_SKIP() << "not all 32 languages are written yet";
  }
  std::set<std::string> prefixes;
  // The set drops duplicates, so it reaches full size only if no two blocks share a language code.
  for (const std::string& body : bodies) prefixes.insert(body.substr(0, 4));
  EXPECT_EQ(prefixes.size(), size_t(layout::kMaxLanguages)) << "32 different languages";
}

TEST(Packer, MissingLanguagesAreFilledWithEnglishAndWarnedAbout) {
  PackFolder folder;
  std::filesystem::create_directory(folder.Path("langs"));
  // Copies languages 1 and 3 and leaves a gap at 2, so the test can tell a language kept at its
  // own number from languages simply packed one after another.
  std::filesystem::copy_file(testing::kLanguagesDir + "/01.lang", folder.Path("langs/01.lang"));
  std::filesystem::copy_file(testing::kLanguagesDir + "/03.lang", folder.Path("langs/03.lang"));
  ProcessResult run = folder.Pack(
      {"--archive", "X.7z", "-o", folder.Path("out"), "--languages", folder.Path("langs")});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  EXPECT_THAT(run.err, HasSubstr("only 2 of 32 languages"));
  // The missing numbers are reported with neighbours joined: 2 stands alone, since 3 is present,
  // and 4 to 32 form a range.
  EXPECT_THAT(run.err, HasSubstr("languages 2, 4-32 carry the English texts"));
  std::vector<std::string> bodies =
      BlockBodies(ReadFileBytes(folder.Path("out")), layout::kStandardStubLength);
  ASSERT_EQ(bodies.size(), 32u);
  // Index k holds language k + 1, so this is the missing language 2, equal to the English block in
  // full and not just in its code.
  EXPECT_EQ(bodies[1], bodies[0]);
  // Language 3 stays in third place with its own code, in spite of the gap in front of it.
  EXPECT_EQ(bodies[2].substr(0, 4), "0407");
  EXPECT_EQ(bodies[31], bodies[0]);
}

TEST(Packer, WarnsWhenNoSystemPluginIsInstalled) {
  PackFolder folder;
  // Both runs below share this command line, so hiding the folders is the sole difference between
  // them.
  const std::vector<std::string> argv = {testing::kPackerPath, "--stub", folder.stub(), "--plugin", "system",
                                         "--archive", "X.7z", "-o", folder.Path("out")};
  // Hides both folders where a plug-in may be installed; leaving one visible could let the packer
  // find a plug-in there and print no warning.
  ProcessResult run = testing::RunProcess(argv, [] {
    return testing::HideFoldersInPrivateNamespace({"/usr/lib/p7zip", "/usr/lib/7zip"});
  });
  // This exit code means the folders could not be hidden, which says nothing about the packer, so
  // the test is skipped and not failed.
  if (run.exit_code == testing::kNoNamespaceExit) GTEST_SKIP() << "no private mount namespace";
  // A warning and no more: such a package relies on the plug-in of the machine it will run on, so
  // it is still written.
  EXPECT_EQ(run.exit_code, 0) << run.err;
  EXPECT_THAT(run.err, HasSubstr("warning: no 7-Zip plug-in is installed here"));
  EXPECT_TRUE(testing::FileExists(folder.Path("out")));

  ProcessResult normal = testing::RunProcess(argv);
  // Guards against a warning that is printed every time. It needs a 7-Zip plug-in installed on the
  // machine running the tests.
  EXPECT_THAT(normal.err, ::testing::Not(HasSubstr("plug-in")));
}

// With nothing installed to carry, the default package cannot be made.
TEST(Packer, RefusesTheDefaultWhenNoPluginIsInstalledToCarry) {
  PackFolder folder;
  // No --plugin here, and no call of Pack, which would add "--plugin system" and turn the refusal
  // into the mere warning of the test above.
  ProcessResult run = testing::RunProcess(
      {testing::kPackerPath, "--stub", folder.stub(), "--archive", "X.7z", "-o", folder.Path("out")},
      [] { return testing::HideFoldersInPrivateNamespace({"/usr/lib/p7zip", "/usr/lib/7zip"}); });
  if (run.exit_code == testing::kNoNamespaceExit) GTEST_SKIP() << "no private mount namespace";
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_THAT(run.err, HasSubstr("no 7-Zip plug-in library to carry"));
  // The message must also name the way out, the option with which a package can be made without a
  // library to carry.
  EXPECT_THAT(run.err, HasSubstr("--plugin system"));
  EXPECT_FALSE(testing::FileExists(folder.Path("out")));
}

}  // namespace
}  // namespace tavro
