#include "package/carried_version.h"

#include <cstring>

#include "package/package_layout.h"

namespace tavro {

std::optional<std::string> CarriedPluginVersion(RandomAccessFile& source, uint32_t image_start) {
  if (image_start < layout::kCarriedTrailerSize) return std::nullopt;
  uint8_t trailer[layout::kCarriedTrailerSize] = {};
  uint32_t done = 0;
  if (!source.SeekTo(image_start - layout::kCarriedTrailerSize) || !source.Read(trailer, sizeof trailer, &done) ||
      done != sizeof trailer)
    return std::nullopt;
  if (std::memcmp(trailer + layout::kCarriedMagicAt, layout::kCarriedMagic, sizeof layout::kCarriedMagic) != 0)
    return std::nullopt;
  const char* version = reinterpret_cast<const char*>(trailer + layout::kCarriedVersionAt);
  return std::string(version, strnlen(version, layout::kCarriedVersionSize));
}

}  // namespace tavro
