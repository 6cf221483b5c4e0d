/*
 * Reads .ico files into checked images, and writes and reads the group icon directory that
 * describes such images as resources. ParseIconFile goes through the file's directory, cuts out
 * the bytes of each image and has ImageProblem compare them with what the directory says; one bad
 * image refuses the whole file. GroupIconData puts the same sizes and depths into a group
 * directory with resource ids in place of file offsets, and ParseGroupIcon reads that form back.
 */
#include "tools/pack/icon_file.h"
#include "tools/pack/byte_order.h"
#include "tools/pack/png_file.h"

namespace tavro::pack {
namespace {

constexpr size_t kHeaderSize = 6;
constexpr size_t kFileEntrySize = 16;
// Both kinds of entry share their first 12 bytes; the file's ends with a 4-byte offset, the
// group's with a 2-byte resource id.
constexpr size_t kGroupEntrySize = 14;
constexpr size_t kBitmapHeaderSize = 40;
// More would be no icon anyone draws; it also bounds the directory.
constexpr size_t kMaxImages = 64;


constexpr std::string_view kPngSignature("\x89PNG\r\n\x1a\n", 8);

std::string Size(const IconImage& image) { return std::to_string(image.width) + "x" + std::to_string(image.height); }

// Empty when `image.data` is the image the directory says it is.
std::string ImageProblem(IconImage& image) {
  // Besides checking, this fills in `png` for a PNG and the true `bit_count` for a bitmap, which
  // is why `image` is not const.
  const std::string_view data = image.data;
  if (data.substr(0, kPngSignature.size()) == kPngSignature) {
    image.png = true;
    std::string unused;
    const std::optional<PngSize> size = ReadPngSize(data, &unused);
    if (!size) return "a PNG image without its header";
    if (size->width != image.width || size->height != image.height)
      return "a PNG image of " + std::to_string(size->width) + "x" + std::to_string(size->height) +
             " where the directory says " + Size(image);
    return {};
  }
  // Every header field read below lies within these 40 bytes, so this has to come first. Bitmaps
  // with a longer header are refused here too.
  if (data.size() < kBitmapHeaderSize || Get32(data, 0) != kBitmapHeaderSize)
    return "an image that is neither a PNG nor a bitmap";
  const int32_t width = int32_t(Get32(data, 4));
  const int32_t height = int32_t(Get32(data, 8));  // the colour image and the mask, one above the other
  const uint16_t bits = Get16(data, 14);
  // The stored height counts image and mask, so a 32x32 icon says 64. A negative height, which
  // marks a bitmap stored top row first, does not match either.
  if (width != int32_t(image.width) || height != int32_t(2 * image.height))
    return "a bitmap of " + std::to_string(width) + "x" + std::to_string(height / 2) + " where the directory says " +
           Size(image);
  if (Get16(data, 12) != 1 || (bits != 1 && bits != 4 && bits != 8 && bits != 24 && bits != 32))
    return "a bitmap of " + std::to_string(bits) + " bits per pixel";
  if (Get32(data, 16) != 0) return "a compressed bitmap";
  uint64_t palette = 0;
  if (bits <= 8) {
    const uint32_t used = Get32(data, 32);
    // Four bytes for each colour. At 4 bits a count of 10 takes 40 bytes, while 0, or a count of
    // 16 or more, stands for the full 16 colours and 64 bytes.
    palette = 4ull * (used != 0 && used < (1u << bits) ? used : 1u << bits);
  }
  // Rows are padded to whole 4-byte units. For 32x32 at 24 bits a colour row takes 96 bytes and a
  // mask row 4, so 40 + 100 * 32 = 3240 bytes are needed; more than that is accepted.
  const uint64_t colour_row = (uint64_t(image.width) * bits + 31) / 32 * 4;
  const uint64_t mask_row = (uint64_t(image.width) + 31) / 32 * 4;
  const uint64_t needed = kBitmapHeaderSize + palette + (colour_row + mask_row) * image.height;
  if (data.size() < needed)
    return "a " + Size(image) + " bitmap of " + std::to_string(data.size()) + " bytes where it needs " +
           std::to_string(needed);
  image.bit_count = bits;
  return {};
}

}  // namespace

std::optional<std::vector<IconImage>> ParseIconFile(std::string_view bytes, std::string* error) {
  auto fail = [&](const std::string& why) -> std::optional<std::vector<IconImage>> {
    *error = why;
    return std::nullopt;
  };
  if (bytes.size() < kHeaderSize || Get16(bytes, 0) != 0) return fail("not an icon file (no icon header)");
  if (Get16(bytes, 2) == 2) return fail("a cursor file, not an icon file");
  if (Get16(bytes, 2) != 1) return fail("not an icon file (no icon header)");
  const size_t count = Get16(bytes, 4);
  if (count == 0) return fail("an icon file without images");
  if (count > kMaxImages) return fail("an icon file of " + std::to_string(count) + " images; at most " +
                                      std::to_string(kMaxImages) + " are taken");
  const size_t directory_end = kHeaderSize + count * kFileEntrySize;
  if (bytes.size() < directory_end) return fail("an icon file cut short inside its directory");
  std::vector<IconImage> images;
  for (size_t k = 0; k < count; ++k) {
    const size_t at = kHeaderSize + k * kFileEntrySize;
    IconImage image;
    // One byte cannot hold 256, so the format writes it as 0.
    image.width = uint8_t(bytes[at]) == 0 ? 256 : uint8_t(bytes[at]);
    image.height = uint8_t(bytes[at + 1]) == 0 ? 256 : uint8_t(bytes[at + 1]);
    image.colors = uint8_t(bytes[at + 2]);
    image.planes = Get16(bytes, at + 4);
    image.bit_count = Get16(bytes, at + 6);
    const uint32_t length = Get32(bytes, at + 8);
    const uint32_t offset = Get32(bytes, at + 12);
    const std::string which = "image " + std::to_string(k + 1) + " (" + Size(image) + ")";
    // The offset is compared with the file's size before it is subtracted, so the subtraction
    // cannot wrap around. An image may not begin inside the directory.
    if (length == 0 || offset < directory_end || offset > bytes.size() || bytes.size() - offset < length)
      return fail(which + " lies outside the file");
    image.data = std::string(bytes.substr(offset, length));
    if (const std::string problem = ImageProblem(image); !problem.empty()) return fail(which + " is " + problem);
    // The group's entries are what the loader matches a wanted depth
    // against; many drawing programs leave these zero in the file.
    if (image.planes == 0) image.planes = 1;
    // Only a PNG can still have 0 here, since ImageProblem has given a bitmap its own depth.
    if (image.bit_count == 0) image.bit_count = 32;
    images.push_back(std::move(image));
  }
  return images;
}

std::string GroupIconData(const std::vector<IconImage>& images, uint16_t first_id) {
  std::string out;
  Add16(out, 0);
  Add16(out, 1);
  Add16(out, uint16_t(images.size()));
  // Ids follow the order of `images`: from 5, three images get 5, 6 and 7. The image resources
  // must be numbered the same way.
  uint16_t id = first_id;
  for (const IconImage& image : images) {
    out += char(image.width >= 256 ? 0 : image.width);
    out += char(image.height >= 256 ? 0 : image.height);
    out += char(image.colors);
    out += '\0';
    Add16(out, image.planes);
    Add16(out, image.bit_count);
    Add32(out, uint32_t(image.data.size()));
    Add16(out, id++);
  }
  return out;
}

std::optional<std::vector<IconImage>> ParseGroupIcon(std::string_view data) {
  if (data.size() < kHeaderSize || Get16(data, 0) != 0 || Get16(data, 2) != 1) return std::nullopt;
  const size_t count = Get16(data, 4);
  // Divides to count the whole entries present: 34 bytes hold (34 - 6) / 14 = 2. Bytes after the
  // last entry are ignored.
  if ((data.size() - kHeaderSize) / kGroupEntrySize < count) return std::nullopt;
  std::vector<IconImage> images;
  for (size_t k = 0; k < count; ++k) {
    const size_t at = kHeaderSize + k * kGroupEntrySize;
    IconImage image;
    image.width = uint8_t(data[at]) == 0 ? 256 : uint8_t(data[at]);
    image.height = uint8_t(data[at + 1]) == 0 ? 256 : uint8_t(data[at + 1]);
    image.colors = uint8_t(data[at + 2]);
    image.planes = Get16(data, at + 4);
    image.bit_count = Get16(data, at + 6);
    image.id = Get16(data, at + 12);
    images.push_back(image);
  }
  return images;
}

}  // namespace tavro::pack
