// A Linux package's window icon as the desktop sees it: the packed stub's
// window, found on an X server of the test's own, and the icon its
// _NET_WM_ICON property hands to the window manager.
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/private_display.h"
#include "tests/ui/ui_test_support.h"

namespace tavro::testing {
namespace {

const fs::path kBin = fs::path(TAVRO_BINARY_DIR) / "bin";
constexpr uint32_t kOpaqueRed = 0xFFFF0000;  // ARGB, as the property holds it

int Shell(const std::string& command) { return std::system(command.c_str()); }

std::string Output(const std::string& command) {
  std::string out;
  if (FILE* pipe = popen(command.c_str(), "r")) {
    char buffer[65536];
    size_t got;
    while ((got = fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, got);
    pclose(pipe);
  }
  return out;
}

// The first image of a _NET_WM_ICON property: width, height, pixels.
struct Icon {
  uint64_t width = 0, height = 0;
  std::vector<uint64_t> pixels;
};

Icon FirstImage(const std::string& xprop_line) {
  Icon icon;
  const size_t equals = xprop_line.find(" = ");
  if (equals == std::string::npos) return icon;
  std::vector<uint64_t> numbers;
  std::istringstream in(xprop_line.substr(equals + 3));
  for (std::string item; std::getline(in, item, ',');) numbers.push_back(std::strtoull(item.c_str(), nullptr, 10));
  if (numbers.size() < 2) return icon;
  icon.width = numbers[0];
  icon.height = numbers[1];
  const size_t count = std::min<size_t>(numbers.size() - 2, icon.width * icon.height);
  icon.pixels.assign(numbers.begin() + 2, numbers.begin() + 2 + long(count));
  return icon;
}

enum class IconGiven { kNone, kRedPng, kDamagedPng };

struct IconCase {
  const char* name;
  IconGiven given;
  bool own_icon;  // the window shows the package's 48x48 red picture
};

class WindowIcon : public ::testing::TestWithParam<IconCase> {
 protected:
  void SetUp() override {
    if (!fs::exists(kBin / "tavro-sfx") || !fs::exists(kBin / "tavro-pack")) GTEST_SKIP() << "stub or packer not built";
    if (Shell("command -v xdotool >/dev/null && command -v xprop >/dev/null && command -v Xvfb >/dev/null && "
              "command -v convert >/dev/null") != 0)
      TAVRO_SKIP_WITHOUT_DISPLAY("xdotool, xprop, Xvfb or ImageMagick's convert missing");
    ASSERT_FALSE(display_.name().empty());
    char pattern[] = "/tmp/tavro-icon-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    root_ = pattern;
  }
  void TearDown() override {
    if (root_.empty()) return;
    // The stub waits at its first view; it is ended by its own id.
    if (fs::exists(root_ / "pid")) Shell("kill $(cat '" + (root_ / "pid").string() + "') 2>/dev/null; true");
    fs::remove_all(root_);
  }

  // The _NET_WM_ICON line of the first shown window of that caption that
  // has one, or empty after 20 s.
  std::string IconProperty(const std::string& caption) {
    const std::string d = "DISPLAY=" + display_.name();
    for (int attempt = 0; attempt < 100; ++attempt) {
      std::istringstream ids(Output(d + " xdotool search --onlyvisible --name '^" + caption + "$' 2>/dev/null"));
      for (std::string id; ids >> id;) {
        const std::string line = Output(d + " xprop -id " + id + " -f _NET_WM_ICON 32c _NET_WM_ICON 2>/dev/null");
        if (line.find(" = ") != std::string::npos) return line;
      }
      usleep(200000);
    }
    return "";
  }

  PrivateDisplay display_;
  fs::path root_;
};

TEST_P(WindowIcon, IsThePackagesOwnOrElseTheThemes) {
  const IconCase& c = GetParam();
  const fs::path source = root_ / "files";
  WriteFile(source / "README.txt", "read me\n");
  const fs::path package = root_ / "Setup";
  std::string icon_option;
  if (c.given != IconGiven::kNone) {
    ASSERT_EQ(Shell("convert -size 48x48 xc:red '" + (root_ / "icon.png").string() + "'"), 0);
    icon_option = " --icon '" + (root_ / "icon.png").string() + "'";
  }
  ASSERT_EQ(Shell("'" + (kBin / "tavro-pack").string() + "' --from '" + source.string() +
                  "' --archive Setup.7z --product 'Tavro Icon'" + icon_option + " -o '" + package.string() +
                  "' >/dev/null"),
            0);
  if (c.given == IconGiven::kDamagedPng) {
    // The icon is the file's last part: a changed last byte breaks its digest.
    std::string bytes = ReadFile(package);
    bytes.back() = char(bytes.back() ^ 0x55);
    WriteFile(package, bytes);
    fs::permissions(package, fs::perms::owner_all, fs::perm_options::add);
  }

  ASSERT_EQ(Shell("cd '" + root_.string() + "' && ( DISPLAY=" + display_.name() +
                  " ./Setup >/dev/null 2>&1 & echo $! > pid ) "),
            0);
  const std::string property = IconProperty("Tavro Icon");
  ASSERT_FALSE(property.empty()) << "no window with an icon";
  const Icon icon = FirstImage(property);
  const size_t red = size_t(std::count(icon.pixels.begin(), icon.pixels.end(), kOpaqueRed));
  if (c.own_icon) {
    EXPECT_EQ(icon.width, 48u);
    EXPECT_EQ(icon.height, 48u);
    EXPECT_EQ(red, 48u * 48u) << property.substr(0, 200);
  } else {
    // The theme's picture, as every package without its own shows.
    EXPECT_EQ(red, 0u) << property.substr(0, 200);
    EXPECT_GT(icon.width, 0u);
    EXPECT_EQ(icon.pixels.size(), icon.width * icon.height) << "a cut-short image";
  }
}

INSTANTIATE_TEST_SUITE_P(
    LinuxPackage, WindowIcon,
    ::testing::Values(IconCase{"OwnPng", IconGiven::kRedPng, true},
                      IconCase{"NoIconGiven", IconGiven::kNone, false},
                      // A damaged icon never stops the run: the window is shown.
                      IconCase{"DamagedPng", IconGiven::kDamagedPng, false}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tavro::testing
