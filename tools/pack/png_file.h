// A Linux package's window icon: a PNG file, checked before it is carried.
// Only the signature and the header chunk are read; the window's image
// loader decodes the rest where the package runs.
#ifndef TAVRO_TOOLS_PACK_PNG_FILE_H_
#define TAVRO_TOOLS_PACK_PNG_FILE_H_

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tavro::pack {

struct PngSize {
  uint32_t width = 0;
  uint32_t height = 0;
};

// The pixel size from the IHDR chunk of `bytes`; nothing (`error` set) for
// bytes without the PNG signature or with no sound IHDR chunk first.
std::optional<PngSize> ReadPngSize(std::string_view bytes, std::string* error);

// The same, and refuses a file larger than a stub reads as its icon.
std::optional<PngSize> CheckWindowIconPng(std::string_view bytes, std::string* error);

}  // namespace tavro::pack

#endif  // TAVRO_TOOLS_PACK_PNG_FILE_H_
