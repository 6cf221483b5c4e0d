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
  return ExtensionStatus::kPresent;
}

ExtensionStatus ReadSettingsExtension(const TSfxSettings& settings, SettingsExtension* extension) {
  return ReadSettingsExtension(settings.Bytes().data() + layout::kExtensionAt, layout::kExtensionRoom, extension);
}

void WriteSettingsExtension(TSfxSettings& settings, const SettingsExtension& extension) {
  uint8_t* room = settings.Bytes().data() + layout::kExtensionAt;
  std::fill_n(room, layout::kExtensionRoom, 0);
  std::copy_n(layout::kExtensionMagic, sizeof layout::kExtensionMagic, room);
  room[layout::kExtensionVersionAt] = layout::kExtensionVersion;
  room[layout::kExtensionLengthAt] = uint8_t(layout::kExtensionVersion1Length);
  std::copy(extension.image_sha256.begin(), extension.image_sha256.end(), room + layout::kExtensionImageSha256At);
}

}  // namespace tavro
