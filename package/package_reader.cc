#include "package/package_reader.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <limits>

#include "package/plugin_search.h"
#include "package/settings_extension.h"
#include "package/sha256.h"

namespace tavro {

namespace {

// The problem texts below name these numbers.
static_assert(layout::kMaxLanguages == 32 && layout::kMaxStringIds == 100);

// One read at the current position; how many bytes came (0 on failure).
uint32_t ReadSome(RandomAccessFile& source, uint8_t* out, uint32_t length) {
  uint32_t done = 0;
  return source.Read(out, length, &done) ? done : 0u;
}

// Reads exactly `length` bytes at `offset`; false on a short read.
bool ReadAt(RandomAccessFile& source, uint64_t offset, uint8_t* out, uint32_t length) {
  return source.SeekTo(offset) && ReadSome(source, out, length) == length;
}

}  // namespace

PackageStatus ReadPackage(RandomAccessFile& source, PackageContents* contents) {
  *contents = PackageContents();
  const uint64_t size = source.Size();
  // The search looks only below 1,501,024, so a larger size changes nothing.
  const uint32_t search_size = uint32_t(std::min<uint64_t>(size, std::numeric_limits<uint32_t>::max()));
  const auto image_start = FindPluginImage(source, search_size);
  if (!image_start) return PackageStatus::kImageNotFound;
  contents->image_start = *image_start;

  const auto malformed = [contents](const char* problem) {
    contents->problem = problem;
    return PackageStatus::kMalformed;
  };

  std::string image(layout::kPluginImageSize, '\0');
  if (!ReadAt(source, *image_start, reinterpret_cast<uint8_t*>(image.data()), layout::kPluginImageSize))
    return malformed("the file ends inside the plug-in image");
  contents->image = std::move(image);

  uint64_t position = uint64_t(*image_start) + layout::kPluginImageSize;
  for (;;) {
    uint8_t header[layout::kBlockHeaderSize] = {};
    const uint32_t magic_length = uint32_t(layout::kBlockMagic.size());
    if (!source.SeekTo(position)) return malformed("the file cannot be read there");
    const uint32_t got = ReadSome(source, header, magic_length);
    if (got < magic_length) {
      // Fewer than five bytes left: the blocks end, and the record is cut short.
      contents->settings_offset = position;
      return malformed("the file ends inside the settings record");
    }
    if (std::memcmp(header, layout::kBlockMagic.data(), magic_length) != 0) break;
    if (contents->block_bodies.size() == size_t(layout::kMaxLanguages))
      return malformed("more blocks than the 32 languages a stub reads");
    if (ReadSome(source, header + magic_length, 4) != 4) return malformed("the file ends inside its header");
    const uint32_t block_length = ReadLE32(header + magic_length);
    if (block_length < layout::kBlockHeaderSize) return malformed("its length is shorter than its header");
    const uint32_t body_length = block_length - layout::kBlockHeaderSize;
    if (body_length > layout::kMaxBodyLength) return malformed("its body is longer than a stub's buffer");
    std::string body(body_length, '\0');
    if (ReadSome(source, reinterpret_cast<uint8_t*>(body.data()), body_length) != body_length)
      return malformed("the file ends inside its body");
    // N NUL bytes make N + 1 strings; a row holds 100.
    if (std::count(body.begin(), body.end(), '\0') >= layout::kMaxStringIds)
      return malformed("its body holds more than the 100 strings a stub reads");
    contents->block_offsets.push_back(position);
    contents->block_bodies.push_back(std::move(body));
    position += block_length;
  }

  contents->settings_offset = position;
  if (!ReadAt(source, position, contents->settings.Bytes().data(), layout::kSettingsSize))
    return malformed("the file ends inside the settings record");
  return contents->settings.HasValidMagic() ? PackageStatus::kOk : PackageStatus::kBadMagic;
}

IconStatus ReadPackageIcon(RandomAccessFile& source, const PackageContents& contents, std::string* png) {
  png->clear();
  SettingsExtension extension;
  if (ReadSettingsExtension(contents.settings, &extension) != ExtensionStatus::kPresent || !extension.HasIcon())
    return IconStatus::kNone;
  const uint64_t record_end = contents.settings_offset + layout::kSettingsSize;
  const uint64_t size = source.Size();
  if (extension.icon_length > layout::kMaxIconLength || extension.icon_offset < record_end ||
      extension.icon_offset > size || extension.icon_length > size - extension.icon_offset)
    return IconStatus::kDamaged;
  std::string bytes(extension.icon_length, '\0');
  uint8_t* data = reinterpret_cast<uint8_t*>(bytes.data());
  if (!ReadAt(source, extension.icon_offset, data, extension.icon_length)) return IconStatus::kDamaged;
  std::array<uint8_t, kSha256Size> digest;
  Sha256(data, bytes.size(), digest.data());
  if (digest != extension.icon_sha256) return IconStatus::kDamaged;
  *png = std::move(bytes);
  return IconStatus::kRead;
}

const char* PackageStatusText(PackageStatus status) {
  switch (status) {
    case PackageStatus::kOk: return "ok";
    case PackageStatus::kImageNotFound: return "plug-in image not found";
    case PackageStatus::kMalformed: return "malformed package";
    case PackageStatus::kBadMagic: return "settings record has a wrong magic";
  }
  return "?";
}

}  // namespace tavro
