#include "package/settings_extension.h"

#include <algorithm>
#include <cstring>

namespace tavro {
namespace {

uint64_t LittleEndian(const uint8_t* bytes, int width) {
  uint64_t value = 0;
  for (int k = width - 1; k >= 0; --k) value = value << 8 | bytes[k];
  return value;
}

void PutLittleEndian(uint8_t* bytes, uint64_t value, int width) {
  for (int k = 0; k < width; ++k) bytes[k] = uint8_t(value >> (8 * k));
}

}  // namespace

ExtensionStatus ReadSettingsExtension(const uint8_t* room, size_t size, SettingsExtension* extension) {
  *extension = SettingsExtension();
  if (size < sizeof layout::kExtensionMagic ||
      std::memcmp(room, layout::kExtensionMagic, sizeof layout::kExtensionMagic) != 0)
    return ExtensionStatus::kAbsent;
  if (size < layout::kExtensionHeaderSize) return ExtensionStatus::kDamaged;
  const uint8_t version = room[layout::kExtensionVersionAt];
  const uint32_t length = room[layout::kExtensionLengthAt];
  if (version == 0 || length < layout::kExtensionVersion1Length || length > layout::kExtensionRoom ||
      length > size)
    return ExtensionStatus::kDamaged;
  extension->version = version;
  std::copy_n(room + layout::kExtensionImageSha256At, kSha256Size, extension->image_sha256.begin());
  // A version 1 block and a later one too short for the word both have no
  // flags; a reader that took bytes past the length would read zero padding
  // or another version's field as flags.
  if (version >= 2 && length >= layout::kExtensionVersion2Length) {
    extension->flags = uint32_t(LittleEndian(room + layout::kExtensionFlagsAt, 4));
  }
  if (version >= 3 && length >= layout::kExtensionVersion3Length) {
    extension->icon_offset = LittleEndian(room + layout::kExtensionIconOffsetAt, 8);
    extension->icon_length = uint32_t(LittleEndian(room + layout::kExtensionIconLengthAt, 4));
    std::copy_n(room + layout::kExtensionIconSha256At, kSha256Size, extension->icon_sha256.begin());
  }
  return ExtensionStatus::kPresent;
}

ExtensionStatus ReadSettingsExtension(const TSfxSettings& settings, SettingsExtension* extension) {
  return ReadSettingsExtension(settings.Bytes().data() + layout::kExtensionAt, layout::kExtensionRoom, extension);
}

bool SettingsTextsAreUtf8(const TSfxSettings& settings) {
  SettingsExtension extension;
  return ReadSettingsExtension(settings, &extension) == ExtensionStatus::kPresent && extension.Utf8Texts();
}

void WriteSettingsExtension(TSfxSettings& settings, const SettingsExtension& extension) {
  uint8_t* room = settings.Bytes().data() + layout::kExtensionAt;
  std::fill_n(room, layout::kExtensionRoom, 0);
  std::copy_n(layout::kExtensionMagic, sizeof layout::kExtensionMagic, room);
  room[layout::kExtensionVersionAt] = layout::kExtensionVersion;
  room[layout::kExtensionLengthAt] = uint8_t(layout::kExtensionVersion3Length);
  std::copy(extension.image_sha256.begin(), extension.image_sha256.end(), room + layout::kExtensionImageSha256At);
  PutLittleEndian(room + layout::kExtensionFlagsAt, extension.flags, 4);
  PutLittleEndian(room + layout::kExtensionIconOffsetAt, extension.icon_offset, 8);
  PutLittleEndian(room + layout::kExtensionIconLengthAt, extension.icon_length, 4);
  std::copy(extension.icon_sha256.begin(), extension.icon_sha256.end(), room + layout::kExtensionIconSha256At);
}

}  // namespace tavro
