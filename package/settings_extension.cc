#include "package/settings_extension.h"

#include <algorithm>
#include <cstring>

namespace tavro {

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
    const uint8_t* word = room + layout::kExtensionFlagsAt;
    extension->flags = uint32_t(word[0]) | uint32_t(word[1]) << 8 | uint32_t(word[2]) << 16 | uint32_t(word[3]) << 24;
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
  room[layout::kExtensionLengthAt] = uint8_t(layout::kExtensionVersion2Length);
  std::copy(extension.image_sha256.begin(), extension.image_sha256.end(), room + layout::kExtensionImageSha256At);
  for (int k = 0; k < 4; ++k) room[layout::kExtensionFlagsAt + k] = uint8_t(extension.flags >> (8 * k));
}

}  // namespace tavro
