// .ico files: sound ones give their images as they are, damaged ones are
// refused with a line that says why; a group icon reads back as written.
#include "tools/pack/icon_file.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tavro::pack {
namespace {

void Add16(std::string& b, uint32_t v) {
  b += char(v & 0xFF);
  b += char((v >> 8) & 0xFF);
}
void Add32(std::string& b, uint32_t v) {
  Add16(b, v & 0xFFFF);
  Add16(b, v >> 16);
}

// A complete bitmap image: header, palette, colour rows, mask rows.
std::string Bitmap(uint32_t width, uint32_t height, uint16_t bits) {
  std::string b;
  Add32(b, 40);
  Add32(b, width);
  Add32(b, 2 * height);
  Add16(b, 1);
  Add16(b, bits);
  b.resize(40, '\0');
  if (bits <= 8) b.append(4u << bits, '\x33');
  b.append(size_t((width * bits + 31) / 32 * 4 * height), '\x7f');
  b.append(size_t((width + 31) / 32 * 4 * height), '\0');
  return b;
}

std::string Png(uint32_t width, uint32_t height) {
  std::string b("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR", 16);
  for (uint32_t v : {width, height}) {
    for (int shift = 24; shift >= 0; shift -= 8) b += char((v >> shift) & 0xFF);
  }
  b.append("\x08\x06\0\0\0 rest of a PNG", 20);
  return b;
}

struct Image {
  uint8_t width, height;  // as the directory gives them (0: 256)
  uint16_t bits;
  std::string data;
};

std::string Ico(const std::vector<Image>& images, uint16_t type = 1) {
  std::string b;
  Add16(b, 0);
  Add16(b, type);
  Add16(b, uint32_t(images.size()));
  uint32_t offset = uint32_t(6 + 16 * images.size());
  for (const Image& image : images) {
    b += char(image.width);
    b += char(image.height);
    b += '\0';
    b += '\0';
    Add16(b, 1);
    Add16(b, image.bits);
    Add32(b, uint32_t(image.data.size()));
    Add32(b, offset);
    offset += uint32_t(image.data.size());
  }
  for (const Image& image : images) b += image.data;
  return b;
}

TEST(ParseIconFile, GivesEveryImageWithItsSizeAndBytes) {
  const std::vector<Image> images = {{48, 48, 32, Bitmap(48, 48, 32)},
                                     {16, 16, 0, Bitmap(16, 16, 8)},
                                     {0, 0, 32, Png(256, 256)}};
  std::string error;
  auto parsed = ParseIconFile(Ico(images), &error);
  ASSERT_TRUE(parsed) << error;
  ASSERT_EQ(parsed->size(), 3u);
  EXPECT_EQ((*parsed)[0].width, 48u);
  EXPECT_EQ((*parsed)[0].data, images[0].data);
  EXPECT_FALSE((*parsed)[0].png);
  // The depth the directory left out comes from the bitmap.
  EXPECT_EQ((*parsed)[1].bit_count, 8);
  EXPECT_EQ((*parsed)[2].width, 256u);
  EXPECT_EQ((*parsed)[2].height, 256u);
  EXPECT_TRUE((*parsed)[2].png);
}

struct BadIcon {
  const char* name;
  std::string bytes;
  const char* error;
};

class RefusedIcon : public ::testing::TestWithParam<BadIcon> {};

TEST_P(RefusedIcon, SaysWhy) {
  std::string error;
  EXPECT_FALSE(ParseIconFile(GetParam().bytes, &error));
  EXPECT_EQ(error, GetParam().error);
  EXPECT_EQ(error.find('\n'), std::string::npos);
}

std::string Truncated(std::string bytes, size_t cut) {
  bytes.resize(bytes.size() - cut);
  return bytes;
}
std::string WithByte(std::string bytes, size_t at, char value) {
  bytes[at] = value;
  return bytes;
}

const BadIcon kBadIcons[] = {
    {"Empty", "", "not an icon file (no icon header)"},
    {"APngFile", Png(16, 16), "not an icon file (no icon header)"},
    {"ACursor", Ico({{16, 16, 32, Bitmap(16, 16, 32)}}, 2), "a cursor file, not an icon file"},
    {"NoImages", Ico({}), "an icon file without images"},
    {"DirectoryCutShort", Ico({{16, 16, 32, Bitmap(16, 16, 32)}}).substr(0, 12),
     "an icon file cut short inside its directory"},
    {"ImagePastTheEnd", Truncated(Ico({{16, 16, 32, Bitmap(16, 16, 32)}}), 1), "image 1 (16x16) lies outside the file"},
    {"ImageOverTheDirectory", WithByte(Ico({{16, 16, 32, Bitmap(16, 16, 32)}}), 18, 2),
     "image 1 (16x16) lies outside the file"},
    {"BitmapOfAnotherSize", Ico({{32, 32, 32, Bitmap(16, 16, 32)}}),
     "image 1 (32x32) is a bitmap of 16x16 where the directory says 32x32"},
    {"BitmapCutShort", Ico({{16, 16, 32, Truncated(Bitmap(16, 16, 32), 64)}}),
     "image 1 (16x16) is a 16x16 bitmap of 1064 bytes where it needs 1128"},
    {"BitmapOfOddDepth", Ico({{16, 16, 32, WithByte(Bitmap(16, 16, 32), 14, 7)}}),
     "image 1 (16x16) is a bitmap of 7 bits per pixel"},
    {"PngOfAnotherSize", Ico({{48, 48, 32, Bitmap(48, 48, 32)}, {0, 0, 32, Png(128, 128)}}),
     "image 2 (256x256) is a PNG image of 128x128 where the directory says 256x256"},
    {"NeitherPngNorBitmap", Ico({{16, 16, 32, std::string(200, 'x')}}),
     "image 1 (16x16) is an image that is neither a PNG nor a bitmap"},
};

INSTANTIATE_TEST_SUITE_P(Files, RefusedIcon, ::testing::ValuesIn(kBadIcons),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(GroupIcon, ReadsBackSizesDepthsAndIds) {
  std::string error;
  auto images = ParseIconFile(Ico({{32, 32, 32, Bitmap(32, 32, 32)}, {0, 0, 32, Png(256, 256)}}), &error);
  ASSERT_TRUE(images) << error;
  const std::string group = GroupIconData(*images, 5);
  EXPECT_EQ(group.size(), 6u + 2 * 14);
  auto entries = ParseGroupIcon(group);
  ASSERT_TRUE(entries);
  ASSERT_EQ(entries->size(), 2u);
  EXPECT_EQ((*entries)[0].width, 32u);
  EXPECT_EQ((*entries)[0].id, 5);
  EXPECT_EQ((*entries)[1].width, 256u);
  EXPECT_EQ((*entries)[1].bit_count, 32);
  EXPECT_EQ((*entries)[1].id, 6);
  EXPECT_FALSE(ParseGroupIcon(group.substr(0, group.size() - 1)));
}

}  // namespace
}  // namespace tavro::pack
