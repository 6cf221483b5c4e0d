// A Windows package's own icon and version, as Windows reads them: Wine's
// version and icon calls on packages of the real stub, before and after
// an Authenticode signature; and the packer's refusals of icons it cannot
// use.
#include <windows.h>
#include <shellapi.h>
#include <imagehlp.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/engine/engine_test_support.h"
#include "tests/support/process.h"
#include "tests/tools/win32/windows_package_support.h"

namespace tavro::testing {
namespace {

// Builds icon files byte by byte, has the packer put them into Windows packages, and compares what
// the system's version and icon calls report with the options given. MakeIcon supplies both the
// accepted icon and most of the refused ones; Look gathers the strings, fixed numbers and icon
// data of one file into a Seen, which the tests compare field by field. The fixture's source_ and
// work_ folders carry everything between steps, so sources and icons must be written before the
// packer runs, and the package made before it is signed or read. Refusals are judged by exit
// status, message and the absence of an output file.
void Add16(std::string& b, uint32_t v) {
  b += char(v & 0xFF);
  b += char((v >> 8) & 0xFF);
}
// Low half first, which keeps the whole value little-endian: 4264 (0x10A8) becomes A8 10 00 00.
void Add32(std::string& b, uint32_t v) {
  Add16(b, v & 0xFFFF);
  Add16(b, v >> 16);
}

// An .ico of one 32-bit bitmap image per size, each of one colour.
std::string MakeIcon(const std::vector<uint32_t>& sizes) {
  std::vector<std::string> images;
  for (uint32_t size : sizes) {
    std::string b;
    Add32(b, 40);
    Add32(b, size);
    // An icon's bitmap header counts the colour rows and the mask rows together, hence twice the
    // image's height.
    Add32(b, 2 * size);
    Add16(b, 1);
    Add16(b, 32);
    // The fields so far take 16 bytes; zeros fill the rest of the 40-byte header, which also marks
    // the pixels as uncompressed.
    b.resize(40, '\0');
    for (uint32_t k = 0; k < size * size; ++k) b += std::string("\x20\x80\xE0\xFF", 4);
    // The one-bit mask follows the pixels, each row padded to 32 bits. At size 48 a row takes (48
    // + 31) / 32 * 4 = 8 bytes and the mask 384, so the image is 40 + 9,216 + 384 = 9,640 bytes.
    b.append(size_t((size + 31) / 32 * 4 * size), '\0');
    images.push_back(b);
  }
  std::string ico;
  Add16(ico, 0);
  Add16(ico, 1);
  Add16(ico, uint32_t(sizes.size()));
  // Image data starts after the 6-byte header and one 16-byte entry per image: at 54 for three
  // images. Each entry then moves the offset on by its own image's length, so the images must be
  // appended in the order of the entries.
  uint32_t offset = uint32_t(6 + 16 * sizes.size());
  for (size_t k = 0; k < sizes.size(); ++k) {
    // Width and height have one byte each in the entry, and the format writes 256 as 0.
    ico += char(sizes[k] >= 256 ? 0 : sizes[k]);
    ico += char(sizes[k] >= 256 ? 0 : sizes[k]);
    ico += std::string("\0\0", 2);
    Add16(ico, 1);
    Add16(ico, 32);
    Add32(ico, uint32_t(images[k].size()));
    Add32(ico, offset);
    offset += uint32_t(images[k].size());
  }
  for (const std::string& image : images) ico += image;
  return ico;
}

// What Windows tells of a file's version and icon.
struct Seen {
  std::wstring company, description, product, product_version, file_version, original_name;
  DWORD fixed_file_ms = 0, fixed_file_ls = 0;
  UINT icon_groups = 0;
  int large_icon_width = 0;  // the 64 px image as the loader picks it
  bool found = false;
};

std::wstring VersionText(const std::vector<char>& block, const wchar_t* name) {
  void* value = nullptr;
  UINT length = 0;
  // Only the string table 040904B0 is searched; a text stored under another language or code page
  // counts as absent.
  const std::wstring path = std::wstring(L"\\StringFileInfo\\040904B0\\") + name;
  // A missing name and an empty value give the same marker, so a test can tell "not set" from real
  // text by plain comparison.
  if (!VerQueryValueW(block.data(), path.c_str(), &value, &length) || length == 0) return L"(none)";
  return std::wstring(static_cast<const wchar_t*>(value));
}

Seen Look(const fs::path& file) {
  Seen seen;
  DWORD handle = 0;
  const DWORD size = GetFileVersionInfoSizeW(file.c_str(), &handle);
  // Without a version resource the result keeps its defaults and found stays false, and the icon
  // is not looked at either. Tests assert found before they trust the other fields.
  if (size == 0) return seen;
  std::vector<char> block(size);
  if (!GetFileVersionInfoW(file.c_str(), 0, size, block.data())) return seen;
  seen.found = true;
  seen.company = VersionText(block, L"CompanyName");
  seen.description = VersionText(block, L"FileDescription");
  seen.product = VersionText(block, L"ProductName");
  seen.product_version = VersionText(block, L"ProductVersion");
  seen.file_version = VersionText(block, L"FileVersion");
  seen.original_name = VersionText(block, L"OriginalFilename");
  void* fixed = nullptr;
  UINT length = 0;
  // The root block holds the binary version, kept apart from the strings; the length check guards
  // the cast to the fixed structure.
  if (VerQueryValueW(block.data(), L"\\", &fixed, &length) && length >= sizeof(VS_FIXEDFILEINFO)) {
    seen.fixed_file_ms = static_cast<VS_FIXEDFILEINFO*>(fixed)->dwFileVersionMS;
    seen.fixed_file_ls = static_cast<VS_FIXEDFILEINFO*>(fixed)->dwFileVersionLS;
  }
  // Index -1 with no output arrays makes the call return the number of icons instead of extracting
  // them.
  seen.icon_groups = ExtractIconExW(file.c_str(), -1, nullptr, nullptr, 0);
  // The window's own call: the icon of id 1 from the program's resources.
  HMODULE module = LoadLibraryExW(file.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
  // Loaded as a data file, the program only offers its resources and none of its code runs. If the
  // load fails, the width stays 0.
  if (module != nullptr) {
    HICON icon = HICON(LoadImageW(module, MAKEINTRESOURCEW(1), IMAGE_ICON, 64, 64, 0));
    ICONINFO info{};
    // GetIconInfo hands out copies of the bitmaps that the caller must delete. A monochrome icon
    // has no colour bitmap, so the mask is measured in its place.
    if (icon != nullptr && GetIconInfo(icon, &info)) {
      BITMAP bitmap{};
      GetObjectW(info.hbmColor != nullptr ? info.hbmColor : info.hbmMask, sizeof bitmap, &bitmap);
      seen.large_icon_width = bitmap.bmWidth;
      if (info.hbmColor != nullptr) DeleteObject(info.hbmColor);
      DeleteObject(info.hbmMask);
    }
    if (icon != nullptr) DestroyIcon(icon);
    FreeLibrary(module);
  }
  return seen;
}

class WindowsResourcesTest : public WindowsPackageFixture {
 protected:
  // Every package made here takes its files from source_ and names its archive set.7z, which ends
  // up beside the package.
  bool Pack(const fs::path& package, const std::string& extra) {
    return PackWith(TAVRO_WINDOWS_STUB, package, "set.7z", "--from " + Quote(source_) + " " + extra);
  }
  std::string Packer() { return ShArg(TAVRO_HOST_PACKER); }
};

TEST_F(WindowsResourcesTest, ThePackageShowsItsOwnIconAndVersionBeforeAndAfterSigning) {
  MakeSource();
  const fs::path icon = work_ / "app.ico";
  Put(icon, MakeIcon({64, 32, 16}));
  const fs::path package = work_ / "MySetup.exe";
  ASSERT_TRUE(Pack(package, "--icon " + Quote(icon) + " --product " + ShArg("Grüße App") +
                                " --product-version " + ShArg("2.5.1 beta") + " --company " +
                                ShArg("Ämber & Söhne 日本")));

  int status = 0;
  // A throwaway self-signed certificate with an unencrypted key, so that signing asks for no
  // passphrase.
  const std::string cert = Quote(work_ / "c.pem");
  const std::string key = Quote(work_ / "k.pem");
  HostOutput("openssl req -x509 -newkey rsa:2048 -nodes -subj /CN=test -days 2 -keyout " + key + " -out " + cert,
             &status);
  ASSERT_EQ(status, 0);
  // A folder of its own lets the signed file keep the package's name without overwriting it. The
  // archive is a separate file, so it has to be copied along for the signed package to unpack
  // later.
  const fs::path signed_package = work_ / "signed" / "MySetup.exe";
  fs::create_directories(signed_package.parent_path());
  fs::copy_file(work_ / "set.7z", signed_package.parent_path() / "set.7z");
  const std::string signing = HostOutput("osslsigncode sign -certs " + cert + " -key " + key + " -in " +
                                             Quote(package) + " -out " + Quote(signed_package),
                                         &status);
  ASSERT_EQ(status, 0) << signing;
  // The certificate signed itself, so it also serves as the root that the verification accepts.
  const std::string verified = HostOutput("osslsigncode verify -CAfile " + cert + " -in " + Quote(signed_package), &status);
  EXPECT_EQ(status, 0) << verified;

  // Both files must pass the same checks, which shows that signing leaves the resources readable
  // and unchanged.
  for (const fs::path& file : {package, signed_package}) {
    SCOPED_TRACE(file.string());
    const Seen seen = Look(file);
    ASSERT_TRUE(seen.found);
    EXPECT_EQ(seen.description, L"Grüße App");
    EXPECT_EQ(seen.product, L"Grüße App");
    EXPECT_EQ(seen.company, L"Ämber & Söhne 日本");
    EXPECT_EQ(seen.product_version, L"2.5.1 beta");
    EXPECT_EQ(seen.file_version, L"2.5.1 beta");
    EXPECT_EQ(seen.original_name, L"MySetup.exe");
    // The fixed version packs four 16-bit numbers into two words. From "2.5.1 beta" come 2 and 5
    // in the high word, then 1 and 0 in the low one; the suffix survives only in the strings.
    EXPECT_EQ(seen.fixed_file_ms, DWORD(2 << 16 | 5));
    EXPECT_EQ(seen.fixed_file_ls, DWORD(1 << 16));
    EXPECT_EQ(seen.icon_groups, 1u);
    // The stub's own icon has no 64 px image.
    EXPECT_EQ(seen.large_icon_width, 64);

    const std::string shown = HostOutput(Packer() + " --show " + Quote(file), &status);
    EXPECT_EQ(status, 0) << shown;
    EXPECT_NE(shown.find("Icon:          64x64 32-bit, 32x32 32-bit, 16x16 32-bit\n"), std::string::npos) << shown;
    EXPECT_NE(shown.find("Version:       file 2.5.1.0, product 2.5.1.0\n"), std::string::npos) << shown;
    EXPECT_NE(shown.find("  CompanyName:       \"Ämber & Söhne 日本\"\n"), std::string::npos) << shown;
    // The disassembler's reader finds the group icon, the icons, the
    // manifest and the version.
    const std::string dump = HostOutput("i686-w64-mingw32-objdump -p " + Quote(file), &status);
    EXPECT_EQ(status, 0);
    // In resource type numbers, 3 is an icon, 14 (0x0e) a group icon, 16 (0x10) the version and 24
    // (0x18) the manifest.
    for (const char* type : {"ID: 0x000003,", "ID: 0x00000e,", "ID: 0x000010,", "ID: 0x000018,"})
      EXPECT_NE(dump.find(type), std::string::npos) << type;
  }

  // The signed package still unpacks.
  const fs::path target = work_ / "out";
  fs::create_directories(work_ / "temp");
  const ProcessResult run = RunWindows(signed_package, {L"/s", L"/d", target.native()}, work_ / "temp");
  EXPECT_EQ(run.exit_code, 0) << run.err;
  ExpectTree(target, Expected(signed_package.parent_path() / "set.7z"));
}

TEST_F(WindowsResourcesTest, WithoutOptionsThePackageKeepsTheStubsIconAndNamesItself) {
  MakeSource();
  const fs::path package = work_ / "Plain.exe";
  ASSERT_TRUE(Pack(package, ""));
  int status = 0;
  HostOutput("cp " + ShArg(TAVRO_WINDOWS_STUB) + " " + Quote(work_ / "stub.exe"), &status);
  ASSERT_EQ(status, 0);
  // The untouched stub is the yardstick: the package must differ from it in its names but match
  // its icon.
  const Seen stub = Look(work_ / "stub.exe");
  const Seen seen = Look(package);
  ASSERT_TRUE(stub.found);
  ASSERT_TRUE(seen.found);
  EXPECT_EQ(stub.description, L"Tavro SFX");
  EXPECT_EQ(stub.original_name, L"tavro-sfx.exe");
  EXPECT_EQ(seen.description, L"Tavro");
  EXPECT_EQ(seen.original_name, L"Plain.exe");
  EXPECT_EQ(seen.product_version, L"(none)");
  EXPECT_EQ(seen.company, L"(none)");
  EXPECT_EQ(seen.icon_groups, 1u);
  EXPECT_EQ(seen.large_icon_width, stub.large_icon_width);
  // Look leaves 0 when no icon loads, so two failed loads would pass the comparison above; this
  // line rules that out.
  EXPECT_GT(seen.large_icon_width, 0);

  // The stub's part of the package keeps a checksum true to its bytes, as
  // the system's image helper computes it.
  const std::string stub_bytes = ReadFileBytes(work_ / "stub.exe");
  // The image helper sums the whole file it is given, so what the packer appended after the stub
  // has to be cut off first.
  Put(work_ / "stub-part.exe", ReadFileBytes(package).substr(0, stub_bytes.size()));
  DWORD stored = 0;
  DWORD computed = 0;
  ASSERT_EQ(MapFileAndCheckSumW((work_ / "stub-part.exe").c_str(), &stored, &computed), DWORD(CHECKSUM_SUCCESS));
  // A stored 0 means that no checksum was set.
  EXPECT_NE(stored, 0u);
  EXPECT_EQ(stored, computed);
}

// A stub without resources takes none: asked for, they are refused; not
// asked for, the stub is packed as it is.
TEST_F(WindowsResourcesTest, AStubWithoutResourcesTakesNone) {
  // The archive's content plays no part here, and the second run succeeds with this text in its
  // place.
  Put(work_ / "set.7z", "not read");
  const std::string pack = ShArg(TAVRO_HOST_PACKER) + " --target windows --quiet --stub " + ShArg(TAVRO_PROBE) +
                           " --image " + ShArg(TAVRO_SHARE_DIR "/plugin-image.dll") + " --plugin " +
                           ShArg(TAVRO_SHARE_DIR "/7z.dll") + " --archive set.7z -o " + Quote(work_ / "Setup.exe");
  int status = 0;
  // The same command runs twice and differs only in --company, so the refusal can come from
  // nothing else. It must leave no Setup.exe that the second run's checks could mistake for its
  // own.
  const std::string said = HostOutput(pack + " --company Acme", &status);
  EXPECT_EQ(status, 1) << said;
  EXPECT_NE(said.find("is no Windows program with a resource section, for --icon, --product-version or --company"),
            std::string::npos)
      << said;
  EXPECT_FALSE(fs::exists(work_ / "Setup.exe"));
  HostOutput(pack, &status);
  ASSERT_EQ(status, 0);
  int copied = 0;
  HostOutput("cp " + ShArg(TAVRO_PROBE) + " " + Quote(work_ / "probe.exe"), &copied);
  const std::string probe = ReadFileBytes(work_ / "probe.exe");
  EXPECT_EQ(ReadFileBytes(work_ / "Setup.exe").substr(0, probe.size()), probe);
}

struct RefusedIcon {
  // Becomes part of the test's name, so it must be unique and hold only letters, digits or
  // underscores.
  const char* name;
  std::string bytes;
  const char* said;  // the packer's line, after "the icon PATH "
};

class RefusedIconTest : public WindowsResourcesTest, public ::testing::WithParamInterface<RefusedIcon> {};

TEST_P(RefusedIconTest, IsAUsageErrorThatSaysWhyAndWritesNothing) {
  const RefusedIcon& c = GetParam();
  Put(source_ / "a.txt", "a");
  const fs::path icon = work_ / "bad.ico";
  Put(icon, c.bytes);
  int status = 0;
  const std::string said =
      HostOutput(Packer() + " --target windows --quiet --stub " + ShArg(TAVRO_WINDOWS_STUB) + " --image " +
                     ShArg(TAVRO_SHARE_DIR "/plugin-image.dll") + " --plugin " + ShArg(TAVRO_SHARE_DIR "/7z.dll") +
                     " --from " + Quote(source_) + " --archive set.7z -o " + Quote(work_ / "Setup.exe") +
                     " --icon " + Quote(icon),
                 &status);
  // Status 2 marks a usage error, unlike the 1 for a stub without resources. The single newline
  // counted below shows that the packer says one line and no more.
  EXPECT_EQ(status, 2) << said;
  EXPECT_NE(said.find(c.said), std::string::npos) << said;
  EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
  EXPECT_FALSE(fs::exists(work_ / "Setup.exe"));
}

// CutShort: a 32 px icon takes 22 + 4,264 = 4,286 bytes, so after the cut at 1,000 its entry
// points past the end. TooLarge: the images take 270,376 + 9,640 + 4,264 + 1,128 = 285,408 bytes.
// The expected text stops before the room left, which depends on the stub.
const RefusedIcon kRefused[] = {
    {"NotAnIcon", "GIF89a and some more bytes", "is refused: not an icon file (no icon header)"},
    {"CutShort", MakeIcon({32}).substr(0, 1000), "is refused: image 1 (32x32) lies outside the file"},
    {"TooLarge", MakeIcon({256, 48, 32, 16}),
     "does not fit: its images take 285,408 bytes; the stub's resource section leaves room for "},
};

INSTANTIATE_TEST_SUITE_P(Icons, RefusedIconTest, ::testing::ValuesIn(kRefused),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tavro::testing
