// The plug-in image is checked against the digest that the package records
// before it is loaded, on the copy that is then loaded: packages made by
// the real packer from the real stub, with bytes of the image flipped, the
// record's extension block damaged or zeroed. And a fatal signal during a
// run: the work folder goes, and the signal still ends the process.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include <cstring>
#include <string>

#include "package/package_reader.h"
#include "package/settings_extension.h"
#include "tests/startup/packed_run_support.h"

namespace tavro::testing {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

const std::string kDownloadText = "Please try downloading the Tavro Test again.";
const std::string kImageDamaged =
    "Setup: the plug-in image is damaged: its SHA-256 differs from the one the package records\n";

// A small archive of two files, made once.
const fs::path& SmallArchive() {
  static TempFolder* folder = nullptr;
  static fs::path archive;
  if (folder) return archive;
  folder = new TempFolder();
  fs::create_directories(*folder / "src/docs");
  WriteFileBytes(*folder / "src/readme.txt", "Read me.\n");
  WriteFileBytes(*folder / "src/docs/notes.txt", std::string(5000, 'n'));
  const std::string command = "cd " + ShellQuoted(*folder / "src") + " && 7z a -bso0 -bsp0 ../small.7z . >/dev/null";
  if (std::system(command.c_str()) != 0) throw std::runtime_error(command);
  archive = *folder / "small.7z";
  return archive;
}

class PluginImageCheck : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!PackedRun::Available()) GTEST_SKIP() << "stub or packer not built (or a sanitizer build)";
    run_ = std::make_unique<PackedRun>(SmallArchive());
    original_ = ReadFileBytes(run_->setup());
    MemoryFile source(original_);
    PackageContents contents;
    ASSERT_EQ(ReadPackage(source, &contents), PackageStatus::kOk);
    image_start_ = contents.image_start;
    record_ = size_t(contents.settings_offset);
  }

  void WriteSetup(const std::string& bytes) { WriteFileBytes(run_->setup(), bytes, /*executable=*/true); }

  // A silent run into out/, which is made empty first.
  ProcessResult Extract(const std::function<int()>& in_child = nullptr) {
    fs::remove_all(run_->out());
    return run_->Run({"/s", "/d", run_->out().string()}, in_child);
  }

  std::unique_ptr<PackedRun> run_;
  std::string original_;
  size_t image_start_ = 0;
  size_t record_ = 0;
};

// Spread over the image, the marker's 40 bytes left out (without them there
// is no image to find), each flip a different bit.
TEST_F(PluginImageCheck, AnyFlippedByteOfTheImageIsRefusedWithoutACrash) {
  constexpr int kFlips = 64;
  for (int k = 0; k < kFlips; ++k) {
    const size_t offset = size_t(k) * layout::kPluginMarkerOffset / kFlips + size_t(k % 7);
    SCOPED_TRACE("image byte " + std::to_string(offset));
    std::string bytes = original_;
    bytes[image_start_ + offset] ^= char(1 << (k % 8));
    WriteSetup(bytes);
    ProcessResult result = Extract();
    ASSERT_TRUE(result.exited) << "ended by signal " << result.signal;
    EXPECT_EQ(result.exit_code, 1);
    EXPECT_THAT(result.err, HasSubstr(kImageDamaged));
    EXPECT_THAT(result.err, HasSubstr(kDownloadText));
    EXPECT_EQ(NamesIn(run_->out()), std::vector<std::string>{}) << "something was extracted";
    EXPECT_EQ(NamesIn(run_->temp()), std::vector<std::string>{}) << "a work folder was left";
  }
}

TEST_F(PluginImageCheck, ThePackerRecordsTheDigestOfTheImageAndTheUntouchedPackageExtracts) {
  TSfxSettings settings;
  std::memcpy(settings.Bytes().data(), original_.data() + record_, layout::kSettingsSize);
  SettingsExtension extension;
  ASSERT_EQ(ReadSettingsExtension(settings, &extension), ExtensionStatus::kPresent);
  std::array<uint8_t, kSha256Size> digest;
  Sha256(reinterpret_cast<const uint8_t*>(original_.data() + image_start_), layout::kPluginImageSize, digest.data());
  EXPECT_EQ(extension.image_sha256, digest);

  ProcessResult result = Extract();
  EXPECT_EQ(result.exit_code, 0) << result.err;
  EXPECT_EQ(ReadFileBytes(run_->out() / "readme.txt"), "Read me.\n");
  EXPECT_EQ(NamesIn(run_->temp()), std::vector<std::string>{});
}

// The record's reserved bytes as every package before the digest had them.
TEST_F(PluginImageCheck, APackageWhoseReservedBytesAreZeroExtractsAsBefore) {
  std::string bytes = original_;
  std::fill_n(bytes.begin() + long(record_ + layout::kExtensionAt), layout::kExtensionRoom, '\0');
  WriteSetup(bytes);
  ProcessResult result = Extract();
  EXPECT_EQ(result.exit_code, 0) << result.err;
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(ReadFileBytes(run_->out() / "docs/notes.txt"), std::string(5000, 'n'));
  EXPECT_EQ(NamesIn(run_->temp()), std::vector<std::string>{});
}

// A block that says it is one but cannot be read is a damaged package too.
TEST_F(PluginImageCheck, ADamagedExtensionBlockIsRefused) {
  const struct {
    const char* name;
    uint32_t at;  // inside the block
    uint8_t value;
  } cases[] = {
      {"version 0", layout::kExtensionVersionAt, 0},
      {"length shorter than the digest", layout::kExtensionLengthAt, 37},
      {"length beyond the room", layout::kExtensionLengthAt, 103},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string bytes = original_;
    bytes[record_ + layout::kExtensionAt + c.at] = char(c.value);
    WriteSetup(bytes);
    ProcessResult result = Extract();
    ASSERT_TRUE(result.exited) << "ended by signal " << result.signal;
    EXPECT_EQ(result.exit_code, 1);
    EXPECT_THAT(result.err,
                HasSubstr("Setup: the package is damaged: the extension block of its settings record cannot be read\n"));
    EXPECT_THAT(result.err, HasSubstr(kDownloadText));
    EXPECT_EQ(NamesIn(run_->out()), std::vector<std::string>{});
    EXPECT_EQ(NamesIn(run_->temp()), std::vector<std::string>{});
  }
}

// The checked image is loaded through its descriptor; where memory files are
// refused its library goes beside it, in the work folder, all the same.
TEST_F(PluginImageCheck, WithoutMemoryFilesTheCheckedImageStillFindsItsFolder) {
  ProcessResult result = Extract(RefuseMemoryFiles);
  if (result.exit_code == kNoNamespaceExit) GTEST_SKIP() << "no seccomp filters here";
  EXPECT_EQ(result.exit_code, 0) << result.err;
  EXPECT_EQ(ReadFileBytes(run_->out() / "readme.txt"), "Read me.\n");
  EXPECT_EQ(NamesIn(run_->temp()), std::vector<std::string>{});
}

// A fatal signal while the plug-in decodes: the work folder with the copy is
// removed, one line says so, and the signal ends the process.
TEST(FatalSignal, RemovesTheWorkFolderAndStillEndsTheProcess) {
  if (!PackedRun::Available()) GTEST_SKIP() << "stub or packer not built (or a sanitizer build)";
  const PackedRun run(SlowArchive());
  const struct {
    int number;
    const char* name;
  } signals[] = {{SIGSEGV, "SIGSEGV"}, {SIGBUS, "SIGBUS"}, {SIGILL, "SIGILL"}, {SIGFPE, "SIGFPE"}, {SIGABRT, "SIGABRT"}};
  for (const auto& s : signals) {
    SCOPED_TRACE(s.name);
    fs::remove_all(run.out());
    // No core file: the default action of these signals writes one where the system keeps them.
    RunningProcess stub({run.setup().string(), "/s", "/d", run.out().string()}, run.Environment(), [] {
      const rlimit none{0, 0};
      return setrlimit(RLIMIT_CORE, &none);
    });
    ASSERT_TRUE(stub.started());
    ASSERT_TRUE(WaitFor([&] { return WritingIn(stub.pid(), run.out().string()); }));
    const std::vector<std::string> during = NamesIn(run.temp());
    ASSERT_EQ(during.size(), 1u);
    stub.Signal(s.number);
    ProcessResult result = stub.Wait();
    EXPECT_FALSE(result.exited) << "exit status " << result.exit_code << ": " << result.err;
    EXPECT_EQ(result.signal, s.number);
    EXPECT_EQ(result.err, std::string("Tavro: ended by ") + s.name + "; its work folder " +
                              (run.temp() / during[0]).string() + "/ is removed\n");
    EXPECT_EQ(NamesIn(run.temp()), std::vector<std::string>{});
  }
}

}  // namespace
}  // namespace tavro::testing
