// The padded plug-in image as the build leaves it: its size, its one marker,
// and that it loads and hands out the system plug-in's 7z handler.

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <string>

#include "startup/package_layout.h"
#include "startup/plugin_search.h"
#include "tests/support/process.h"

namespace tavro {
namespace {

using testing::HideFoldersInPrivateNamespace;
using testing::kNoNamespaceExit;
using testing::ReadFileBytes;
using testing::RunProcess;

const std::string kImagePath = std::string(TAVRO_SHARE_DIR) + "/plugin-image.so";
const std::string kProbePath = std::string(TAVRO_BINARY_DIR) + "/tools/plugin/tavro-plugin-probe";

struct Guid {
  uint32_t data1;
  uint16_t data2;
  uint16_t data3;
  uint8_t data4[8];
};
constexpr Guid kSevenZipHandler = {
    0x23170F69, 0x40C1, 0x278A, {0x10, 0x00, 0x00, 0x01, 0x10, 0x07, 0x00, 0x00}};
constexpr Guid kInArchive = {
    0x23170F69, 0x40C1, 0x278A, {0x00, 0x00, 0x00, 0x06, 0x00, 0x60, 0x00, 0x00}};
constexpr Guid kNoSuchClass = {
    0x12345678, 0x40C1, 0x278A, {0x10, 0x00, 0x00, 0x01, 0x10, 0x07, 0x00, 0x00}};

using CreateObjectFunc = int32_t (*)(const Guid*, const Guid*, void**);

// Just enough of a PROPVARIANT to read a string answer: type tag first, the
// value after three reserved 16-bit words.
struct PropVariant {
  uint16_t vt;
  uint16_t reserved[3];
  union {
    wchar_t* bstr;
    uint64_t pad[2];
  };
};
using GetHandlerPropertyFunc = int32_t (*)(uint32_t, PropVariant*);
constexpr uint16_t kVtBstr = 8;
constexpr uint32_t kHandlerName = 0;

bool SystemPluginInstalled() {
  return testing::FileExists("/usr/lib/p7zip/7z.so") || testing::FileExists("/usr/lib/7zip/7z.so");
}

TEST(PluginImage, IsExactlyTheImageSizeWithTheMarkerOnlyAtItsOffset) {
  const std::string image = ReadFileBytes(kImagePath);
  ASSERT_EQ(image.size(), layout::kPluginImageSize);
  EXPECT_EQ(image.substr(0, 4),
            "\x7f"
            "ELF");
  EXPECT_EQ(image.substr(layout::kPluginMarkerOffset, layout::kPluginMarkerLength),
            layout::PluginMarker());
  std::vector<size_t> found =
      FindAllMarkers(reinterpret_cast<const uint8_t*>(image.data()), image.size());
  EXPECT_EQ(found, std::vector<size_t>{layout::kPluginMarkerOffset});
  // Behind the marker nothing but the zero padding.
  EXPECT_EQ(
      image.find_first_not_of('\0', layout::kPluginMarkerOffset + layout::kPluginMarkerLength),
      std::string::npos);
}

class LoadedPluginImage : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!SystemPluginInstalled()) GTEST_SKIP() << "no system 7-Zip plug-in installed";
    handle_ = dlopen(kImagePath.c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(handle_, nullptr) << dlerror();
  }
  void TearDown() override {
    if (handle_ != nullptr) dlclose(handle_);
  }
  template <typename F>
  F Export(const char* name) {
    return reinterpret_cast<F>(dlsym(handle_, name));
  }
  void* handle_ = nullptr;
};

TEST_F(LoadedPluginImage, CreateObjectForwardsToTheSystemPlugin) {
  auto create = Export<CreateObjectFunc>("CreateObject");
  ASSERT_NE(create, nullptr);
  void* archive = nullptr;
  ASSERT_EQ(create(&kSevenZipHandler, &kInArchive, &archive), 0);
  ASSERT_NE(archive, nullptr);
  using ReleaseFunc = uint32_t (*)(void*);
  ReleaseFunc release = (*static_cast<ReleaseFunc**>(archive))[2];
  EXPECT_EQ(release(archive), 0u);

  void* none = nullptr;
  EXPECT_LT(create(&kNoSuchClass, &kInArchive, &none), 0) << "an unknown class is a failure code";
  EXPECT_EQ(none, nullptr);
}

TEST_F(LoadedPluginImage, GetHandlerPropertyForwardsToTheSystemPlugin) {
  auto get = Export<GetHandlerPropertyFunc>("GetHandlerProperty");
  ASSERT_NE(get, nullptr);
  PropVariant value{};
  ASSERT_EQ(get(kHandlerName, &value), 0);
  ASSERT_EQ(value.vt, kVtBstr);
  ASSERT_NE(value.bstr, nullptr);
  EXPECT_EQ(std::wstring(value.bstr), L"7z");
  // The plug-in's strings are malloc'd blocks with the byte length in the
  // four bytes before the text; that is how they are freed.
  char* block = reinterpret_cast<char*>(value.bstr) - sizeof(uint32_t);
  uint32_t byte_length;
  std::memcpy(&byte_length, block, sizeof byte_length);
  EXPECT_EQ(byte_length, 2 * sizeof(wchar_t));
  std::free(block);
}

TEST(PluginImage, WithoutASystemPluginCreateObjectFailsWithoutCrashing) {
  // A fresh process in a mount namespace where both plug-in folders are
  // empty: the image must find nothing and answer with a failure code.
  auto hide = [] { return HideFoldersInPrivateNamespace({"/usr/lib/p7zip", "/usr/lib/7zip"}); };
  testing::ProcessResult run = RunProcess({kProbePath, kImagePath}, hide);
  if (run.exited && run.exit_code == kNoNamespaceExit) {
    GTEST_SKIP() << "no private mount namespace here";
  }
  ASSERT_TRUE(run.exited) << "probe died from signal " << run.signal;
  EXPECT_EQ(run.exit_code, 1) << run.out << run.err;
  EXPECT_EQ(run.out,
            "CreateObject: 0x80040111\n"
            "problem: this package uses the system's 7-Zip plug-in, and none is installed "
            "(/usr/lib/p7zip/7z.so or /usr/lib/7zip/7z.so; Debian package p7zip-full)\n");
}

// The stub loads its copy of the image from its work folder as "7Z.DLL".
TEST(PluginImage, ACopyNamed7zDllLoadsInAFreshProcess) {
  if (!SystemPluginInstalled()) GTEST_SKIP() << "no system 7-Zip plug-in installed";
  testing::TempFolder work;
  testing::WriteFileBytes(work / "7Z.DLL", ReadFileBytes(kImagePath));
  testing::ProcessResult run = RunProcess({kProbePath, work / "7Z.DLL"});
  ASSERT_TRUE(run.exited);
  EXPECT_EQ(run.exit_code, 0) << run.out << run.err;
  EXPECT_EQ(run.out, "CreateObject: 0x00000000 object\n");
}

}  // namespace
}  // namespace tavro
