// The 7-Zip plug-in library that a package carries in its stub's padding
// (layout in package/package_layout.h): made ready by the packer, and read
// back and checked by --show.
#ifndef TAVRO_TOOLS_PACK_CARRIED_PLUGIN_H_
#define TAVRO_TOOLS_PACK_CARRIED_PLUGIN_H_

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "package/sha256.h"

namespace tavro::pack {

using Digest = std::array<uint8_t, kSha256Size>;

struct CarriedPlugin {
  uint32_t format = 0;  // layout::kCarriedFormatXz or kCarriedFormatCabinet
  uint32_t library_length = 0;
  std::string compressed;  // one xz stream with its integrity check, or a cabinet
  Digest sha256{};         // of the library
  std::string version;     // 7-Zip's own, such as "26.02"; empty when it does not say

  // The compressed bytes and the trailer: what stands right before the image.
  std::string Bytes() const;
};

// Reads the library at `path`, makes sure it is a 7-Zip plug-in, learns its
// version and compresses it in `format`. A Linux library (xz) loads here,
// exports CreateObject and names its version; a Windows one (cabinet) is a
// 32-bit DLL that exports CreateObject, its version taken from its
// resources. Refuses (nothing, `error` set) anything else, and compressed
// bytes that would hold the image's marker text.
std::optional<CarriedPlugin> PrepareCarriedPlugin(const std::string& path, uint32_t format, std::string* error);

// The carried library of a package whose image starts at `image_start`, as
// its trailer records it; nothing when there is no trailer (a package for
// the system's plug-in). `compressed_start` is where its bytes begin.
struct CarriedRecord {
  uint32_t format = 0;
  uint32_t compressed_length = 0;
  uint32_t library_length = 0;
  uint32_t compressed_start = 0;
  Digest sha256{};
  std::string version;
};
std::optional<CarriedRecord> ReadCarriedRecord(const std::string& package, uint32_t image_start);

// Unpacks the recorded library and checks it against its record, as the
// image does when it loads it: empty when it is sound, else what is wrong.
std::string CheckCarriedLibrary(const std::string& package, const CarriedRecord& record);

std::string HexDigest(const Digest& digest);

}  // namespace tavro::pack

#endif  // TAVRO_TOOLS_PACK_CARRIED_PLUGIN_H_
