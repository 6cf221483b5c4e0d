// The settings record's extension block: what the packer records beyond the
// record's own fields, in the 102 bytes at kReserved1 that older stubs never
// read. A record whose bytes there do not start with the magic has no block
// (every package whose reserved bytes are zero), and a stub treats it as
// it always has.
//
// Layout, from kReserved1 (record offset 721); numbers little-endian:
//
//   offset  width  field
//   0       4      magic "TvXb"
//   4       1      version: 1 (0 is never written)
//   5       1      length: bytes of the block in use, these 6 included;
//                  38 for version 1, 42 for version 2, 86 for version 3,
//                  at most 102
//   6       32     SHA-256 of the 76,800-byte plug-in image (version 1 on)
//   38      4      flags (version 2 on); bit 0: the settings texts
//                  (archive name, destination, product, run command) are
//                  UTF-8 instead of the system code page; other bits zero
//   42     8      the window icon's file offset (version 3 on): a PNG the
//                  packer puts behind the record; 0 with no icon
//   50     4      its length in bytes; 0 with no icon
//   54     32     its SHA-256 (zero with no icon)
//   length  ...    zero up to the end of the 102 bytes
//
// The block grows by versions: each keeps every field of the versions before
// it at its offset and adds its own behind them, with a greater length. A
// reader takes the fields it knows from any version at least as new as
// theirs whose length covers them, and passes over what follows; a block
// with the magic that is shorter than the first version's fields, or longer
// than the room, is damaged. The 4 reserved bytes at kReserved2 are not
// part of it.
#ifndef TAVRO_PACKAGE_SETTINGS_EXTENSION_H_
#define TAVRO_PACKAGE_SETTINGS_EXTENSION_H_

#include <array>
#include <cstddef>
#include <cstdint>

#include "package/package_layout.h"
#include "package/sha256.h"

namespace tavro {

namespace layout {
inline constexpr uint32_t kExtensionAt = kReserved1;
inline constexpr uint32_t kExtensionRoom = kAutoExtract - kReserved1;  // 102
inline constexpr uint8_t kExtensionMagic[4] = {'T', 'v', 'X', 'b'};
inline constexpr uint32_t kExtensionVersionAt = 4;  // inside the block
inline constexpr uint32_t kExtensionLengthAt = 5;
inline constexpr uint32_t kExtensionHeaderSize = 6;
inline constexpr uint32_t kExtensionImageSha256At = 6;
inline constexpr uint32_t kExtensionFlagsAt = 38;
inline constexpr uint32_t kExtensionIconOffsetAt = 42;
inline constexpr uint32_t kExtensionIconLengthAt = 50;
inline constexpr uint32_t kExtensionIconSha256At = 54;
inline constexpr uint8_t kExtensionVersion = 3;  // the one this program writes
inline constexpr uint32_t kExtensionVersion1Length = kExtensionImageSha256At + kSha256Size;  // 38
inline constexpr uint32_t kExtensionVersion2Length = kExtensionFlagsAt + 4;                  // 42
inline constexpr uint32_t kExtensionVersion3Length = kExtensionIconSha256At + kSha256Size;     // 86
// The largest window icon a packer carries and a stub reads.
inline constexpr uint32_t kMaxIconLength = 256 * 1024;
inline constexpr uint32_t kExtensionUtf8Texts = 1u << 0;
static_assert(kExtensionFlagsAt == kExtensionVersion1Length);
static_assert(kExtensionIconOffsetAt == kExtensionVersion2Length);
static_assert(kExtensionVersion3Length <= kExtensionRoom);
static_assert(kExtensionRoom == 102);
}  // namespace layout

enum class ExtensionStatus {
  kAbsent,   // no magic: the record has no block
  kPresent,  // read; its fields are in the SettingsExtension
  kDamaged,  // the magic, but a version or length that cannot be
};

struct SettingsExtension {
  uint8_t version = layout::kExtensionVersion;
  std::array<uint8_t, kSha256Size> image_sha256{};
  // Zero for a version 1 block, which has none.
  uint32_t flags = 0;
  // Where the window icon lies in the file; both zero when there is none,
  // as in every block before version 3.
  uint64_t icon_offset = 0;
  uint32_t icon_length = 0;
  std::array<uint8_t, kSha256Size> icon_sha256{};

  bool Utf8Texts() const { return (flags & layout::kExtensionUtf8Texts) != 0; }
  bool HasIcon() const { return icon_length != 0; }
};

// Reads the block from `room` (the layout::kExtensionRoom bytes at
// kExtensionAt; `size` of them, fewer count as a cut-short block).
ExtensionStatus ReadSettingsExtension(const uint8_t* room, size_t size, SettingsExtension* extension);
ExtensionStatus ReadSettingsExtension(const TSfxSettings& settings, SettingsExtension* extension);

// Whether the record's settings texts are UTF-8: only a block that reads
// and says so makes them; every other record has them in the system code
// page.
bool SettingsTextsAreUtf8(const TSfxSettings& settings);

// Writes the block of this program's version into the record; the rest of
// the room becomes zero.
void WriteSettingsExtension(TSfxSettings& settings, const SettingsExtension& extension);

}  // namespace tavro

#endif  // TAVRO_PACKAGE_SETTINGS_EXTENSION_H_
