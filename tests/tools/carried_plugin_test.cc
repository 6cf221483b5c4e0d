// Packages that carry the 7-Zip plug-in library: what the packer stores
// before the image, what --show says of it, and how the carried image finds,
// checks, maps and releases it. The image is driven by the plug-in probe
// packed as the stub, so that the running program is a real package.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <functional>

#include "package/package_layout.h"
#include "package/plugin_search.h"
#include "tests/tools/pack_support.h"
#include "tools/pack/carried_plugin.h"

namespace tavro {
namespace {

using ::testing::HasSubstr;
using testing::PackFolder;
using testing::ProcessResult;
using testing::ReadFileBytes;
using testing::SearchImage;

const std::string kProbe = std::string(TAVRO_BINARY_DIR) + "/tools/plugin/tavro-plugin-probe";
const std::string kLzma = "/usr/lib/x86_64-linux-gnu/liblzma.so.5";

class CarriedPlugin : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!testing::FileExists(testing::kSystemPluginLibrary)) GTEST_SKIP() << "no 7-Zip plug-in to carry";
    ProcessResult run = folder_.Pack({"--archive", "X.7z", "-o", folder_.Path("probe"), "--stub", kProbe,
                                      "--plugin", testing::kSystemPluginLibrary});
    ASSERT_EQ(run.exit_code, 0) << run.err;
    package_ = ReadFileBytes(folder_.Path("probe"));
    auto image = SearchImage(package_);
    ASSERT_TRUE(image.has_value());
    image_start_ = *image;
    auto record = pack::ReadCarriedRecord(package_, image_start_);
    ASSERT_TRUE(record.has_value());
    record_ = *record;
    // The image as the stub leaves it: alone in a private work folder.
    work_ = folder_.Path("work");
    ASSERT_EQ(mkdir(work_.c_str(), 0755), 0);
    testing::WriteFileBytes(work_ + "/7Z.DLL", package_.substr(image_start_, layout::kPluginImageSize));
  }

  // Runs the packed probe (or `package`, written beside it) on the image.
  ProcessResult Probe(const std::vector<std::string>& options = {}, const std::string& package = "",
                      const std::function<int()>& in_child = nullptr) {
    std::string program = folder_.Path("probe");
    if (!package.empty()) {
      program = folder_.Path("changed");
      testing::WriteFileBytes(program, package, /*executable=*/true);
    }
    std::vector<std::string> argv = {program};
    argv.insert(argv.end(), options.begin(), options.end());
    argv.push_back(work_ + "/7Z.DLL");
    return testing::RunProcess(argv, in_child);
  }

  void ExpectWorkFolderHoldsOnlyTheImage() {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(work_)) names.push_back(entry.path().filename());
    EXPECT_EQ(names, std::vector<std::string>{"7Z.DLL"});
  }

  PackFolder folder_;
  std::string package_;
  uint32_t image_start_ = 0;
  pack::CarriedRecord record_;
  std::string work_;
};

TEST_F(CarriedPlugin, StandsCompressedRightBeforeTheImage) {
  const std::string library = ReadFileBytes(testing::kSystemPluginLibrary);
  EXPECT_EQ(record_.format, layout::kCarriedFormatXz);
  EXPECT_EQ(record_.library_length, library.size());
  EXPECT_EQ(record_.compressed_start + record_.compressed_length + layout::kCarriedTrailerSize, image_start_);
  EXPECT_LT(record_.compressed_length, library.size() / 2);
  EXPECT_THAT(record_.version, ::testing::MatchesRegex("[0-9]+\\.[0-9][0-9]"));

  // xz itself unpacks it, checking its integrity check, to the library.
  testing::WriteFileBytes(folder_.Path("carried.xz"),
                          package_.substr(record_.compressed_start, record_.compressed_length));
  ProcessResult xz = testing::RunProcess({"/usr/bin/xz", "-dc", folder_.Path("carried.xz")});
  ASSERT_EQ(xz.exit_code, 0) << xz.err;
  EXPECT_TRUE(xz.out == library) << "unpacked to " << xz.out.size() << " bytes";
  ProcessResult list = testing::RunProcess({"/usr/bin/xz", "--robot", "--list", folder_.Path("carried.xz")});
  EXPECT_THAT(list.out, HasSubstr("CRC64"));
  ProcessResult sum = testing::RunProcess({"/usr/bin/sha256sum", testing::kSystemPluginLibrary});
  EXPECT_EQ(pack::HexDigest(record_.sha256), sum.out.substr(0, 64));

  EXPECT_EQ(FindAllMarkers(reinterpret_cast<const uint8_t*>(package_.data()), package_.size()),
            std::vector<size_t>{image_start_ + layout::kPluginMarkerOffset})
      << "the compressed bytes hold no marker";
}

TEST_F(CarriedPlugin, ShowNamesTheKindWithSizesDigestAndVersion) {
  ProcessResult show = testing::RunProcess({testing::kPackerPath, "--show", folder_.Path("probe")});
  EXPECT_EQ(show.exit_code, 0) << show.err;
  EXPECT_THAT(show.out, HasSubstr("Plug-in kind:  carried"));
  EXPECT_THAT(show.out, HasSubstr("Carried library: 7-Zip " + record_.version + ", 2,771,280 bytes, "));
  EXPECT_THAT(show.out, HasSubstr("Carried SHA-256 (checked):\n  " + pack::HexDigest(record_.sha256) + "\n"));

  std::string damaged = package_;
  damaged[record_.compressed_start + record_.compressed_length / 2] ^= 0x01;
  testing::WriteFileBytes(folder_.Path("damaged"), damaged);
  ProcessResult bad = testing::RunProcess({testing::kPackerPath, "--show", folder_.Path("damaged")});
  EXPECT_EQ(bad.exit_code, 1);
  EXPECT_THAT(bad.out, HasSubstr("(DAMAGED: it does not unpack"));

  ASSERT_EQ(folder_.Pack({"--archive", "X.7z", "-o", folder_.Path("system")}).exit_code, 0);
  ProcessResult system = testing::RunProcess({testing::kPackerPath, "--show", folder_.Path("system")});
  EXPECT_EQ(system.exit_code, 0);
  EXPECT_THAT(system.out, HasSubstr("Plug-in kind:  system (the image forwards to"));
  EXPECT_THAT(system.out, ::testing::Not(HasSubstr("Carried")));
}

// From memory, and from a file beside the image where memory files are
// refused; either way nothing is left mapped or on disk once it is unloaded.
TEST_F(CarriedPlugin, IsMappedAndReleasedWithoutTrace) {
  for (const std::vector<std::string>& options : {std::vector<std::string>{}, std::vector<std::string>{"--no-memfd"}}) {
    SCOPED_TRACE(options.empty() ? "memory file" : "file beside the image");
    ProcessResult run = Probe(options);
    EXPECT_EQ(run.exit_code, 0) << run.out << run.err;
    EXPECT_THAT(run.out, HasSubstr("CreateObject: 0x00000000 object"));
    ExpectWorkFolderHoldsOnlyTheImage();
  }
}

struct DamageCase {
  const char* name;
  std::function<void(std::string&, const pack::CarriedRecord&, uint32_t trailer)> damage;
  const char* problem;
};

class CarriedPluginDamage : public CarriedPlugin, public ::testing::WithParamInterface<DamageCase> {};

void PutLE32At(std::string& package, uint32_t at, uint32_t value) {
  WriteLE32(reinterpret_cast<uint8_t*>(&package[at]), value);
}

TEST_P(CarriedPluginDamage, IsRefusedWithItsCause) {
  std::string package = package_;
  GetParam().damage(package, record_, image_start_ - layout::kCarriedTrailerSize);
  ProcessResult run = Probe({}, package);
  EXPECT_EQ(run.exit_code, 1) << run.out << run.err;
  EXPECT_THAT(run.out, HasSubstr("problem: " + std::string(GetParam().problem)));
  ExpectWorkFolderHoldsOnlyTheImage();
}

INSTANTIATE_TEST_SUITE_P(
    Packages, CarriedPluginDamage,
    ::testing::Values(
        DamageCase{"OneCompressedByteFlipped",
                   [](std::string& p, const pack::CarriedRecord& r, uint32_t) {
                     p[r.compressed_start + r.compressed_length / 2] ^= 0x01;
                   },
                   "the carried 7-Zip plug-in is damaged: its compressed data is corrupt"},
        DamageCase{"StreamHeaderBroken",
                   [](std::string& p, const pack::CarriedRecord& r, uint32_t) { p[r.compressed_start] ^= 0x01; },
                   "the carried 7-Zip plug-in is damaged: its compressed data is not in the xz format"},
        DamageCase{"RecordedDigestDiffers",
                   [](std::string& p, const pack::CarriedRecord&, uint32_t t) { p[t + layout::kCarriedSha256At] ^= 0x80; },
                   "the carried 7-Zip plug-in is damaged: its SHA-256 differs from the one recorded"},
        DamageCase{"RecordedLengthOneMore",
                   [](std::string& p, const pack::CarriedRecord& r, uint32_t t) {
                     PutLE32At(p, t + layout::kCarriedLibraryLengthAt, r.library_length + 1);
                   },
                   "the carried 7-Zip plug-in is damaged: it unpacks to 2771280 bytes, not the 2771281 recorded"},
        DamageCase{"RecordedLengthOneLess",
                   [](std::string& p, const pack::CarriedRecord& r, uint32_t t) {
                     PutLE32At(p, t + layout::kCarriedLibraryLengthAt, r.library_length - 1);
                   },
                   "the carried 7-Zip plug-in is damaged: its compressed data is cut short or holds more"},
        DamageCase{"CompressedLengthPastTheStart",
                   [](std::string& p, const pack::CarriedRecord&, uint32_t t) {
                     PutLE32At(p, t + layout::kCarriedCompressedLengthAt, t + 1);
                   },
                   "the carried 7-Zip plug-in is damaged: its record"},
        DamageCase{"RecordGone",
                   [](std::string& p, const pack::CarriedRecord&, uint32_t t) { p[t + layout::kCarriedMagicAt] = 'X'; },
                   "the running program carries no 7-Zip plug-in before its plug-in image"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CarriedPlugin, WithoutLiblzmaSaysSo) {
  if (!testing::FileExists(kLzma)) GTEST_SKIP() << "liblzma lies elsewhere here";
  ProcessResult run = Probe({}, "", [] { return testing::CoverFilesInPrivateNamespace({kLzma}); });
  if (run.exit_code == testing::kNoNamespaceExit) GTEST_SKIP() << "no private mount namespace";
  EXPECT_EQ(run.exit_code, 1) << run.out << run.err;
  EXPECT_THAT(run.out, HasSubstr("problem: liblzma.so.5, needed to unpack the carried 7-Zip plug-in, cannot be loaded"));
  ExpectWorkFolderHoldsOnlyTheImage();
}

// No memory file, and a folder the user may not write to: both ways named.
TEST_F(CarriedPlugin, WhereNeitherWayIsOpenSaysWhyForBoth) {
  // The ordinary user may read the package and the image, and write nowhere.
  ASSERT_EQ(chmod(folder_.folder().c_str(), 0755), 0);
  ProcessResult run = Probe({"--no-memfd"}, "", [] {
    return setresgid(65534, 65534, 65534) == 0 && setresuid(65534, 65534, 65534) == 0 ? 0 : 126;
  });
  EXPECT_EQ(run.exit_code, 1) << run.out << run.err;
  EXPECT_THAT(run.out, HasSubstr("problem: the carried 7-Zip plug-in cannot be loaded, from memory (memfd_create: "
                                 "Operation not permitted) nor from a file ("));
  EXPECT_THAT(run.out, HasSubstr("Permission denied"));
  ExpectWorkFolderHoldsOnlyTheImage();
}

// Random bytes are stored as they are, so a library holding random data
// with the marker text in it would put the marker among the compressed
// bytes, where the search would take it for the image.
TEST(CarriedPluginLibrary, WhoseCompressedBytesHoldTheMarkerIsRefused) {
#if !defined(__x86_64__)
  GTEST_SKIP() << "the library is made with x86-64 assembly";
#endif
  PackFolder folder;
  std::string noise(512 * 1024, '\0');
  uint32_t x = 88172645u;
  for (char& c : noise) {
    x ^= x << 13, x ^= x >> 17, x ^= x << 5;
    c = char(x);
  }
  noise.replace(300000, layout::kPluginMarkerLength, layout::PluginMarker());
  testing::WriteFileBytes(folder.Path("noise.bin"), noise);
  testing::WriteFileBytes(folder.Path("noise.s"), ".section .rodata\nnoise: .incbin \"" + folder.Path("noise.bin") +
                                                      "\"\n.text\n.globl CreateObject\n"
                                                      ".type CreateObject,@function\nCreateObject: xor %eax,%eax\nret\n");
  ProcessResult cc = testing::RunProcess({"/usr/bin/cc", "-shared", "-nostdlib", "-o", folder.Path("noise.so"),
                                          folder.Path("noise.s")});
  ASSERT_EQ(cc.exit_code, 0) << cc.err;
  ProcessResult run =
      folder.Pack({"--archive", "X.7z", "-o", folder.Path("out"), "--plugin", folder.Path("noise.so")});
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_THAT(run.err, HasSubstr("the compressed plug-in library holds the plug-in marker text at offset"));
  EXPECT_FALSE(testing::FileExists(folder.Path("out")));
}

// The stub this build makes, with the plug-in library it carries: their
// bytes must end before the search window does, or no package can be made.
TEST(CarriedPluginRoom, TheBuiltStubAndThePluginFitBeforeTheSearchWindow) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "a sanitizer build's stub is too large to carry a package";
#endif
  const std::string stub = std::string(TAVRO_BINARY_DIR) + "/bin/tavro-sfx";
  if (!testing::FileExists(stub)) GTEST_SKIP() << "no stub at " << stub;
  if (!testing::FileExists(testing::kSystemPluginLibrary)) GTEST_SKIP() << "no 7-Zip plug-in to carry";
  PackFolder folder;
  ProcessResult run = folder.Pack({"--archive", "X.7z", "-o", folder.Path("out"), "--stub", stub, "--plugin",
                                   testing::kSystemPluginLibrary});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  const std::string package = ReadFileBytes(folder.Path("out"));
  const auto image = SearchImage(package);
  ASSERT_TRUE(image.has_value());
  const auto record = pack::ReadCarriedRecord(package, *image);
  ASSERT_TRUE(record.has_value());
  const uint64_t stub_length = ReadFileBytes(stub).size();
  EXPECT_EQ(stub_length + record->compressed_length + layout::kCarriedTrailerSize, *image);
  EXPECT_LE(*image, layout::kMaxStubLength)
      << "stub " << stub_length << " + carried " << record->compressed_length << " + trailer bytes";
}

// The carried image in a program that carries nothing.
TEST_F(CarriedPlugin, OutsideAPackageFindsNothing) {
  ProcessResult run = testing::RunProcess({kProbe, work_ + "/7Z.DLL"});
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_THAT(run.out, HasSubstr("problem: the running program carries no 7-Zip plug-in"));
}

}  // namespace
}  // namespace tavro
