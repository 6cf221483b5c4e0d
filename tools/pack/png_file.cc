#include "tools/pack/png_file.h"

#include <cstring>

#include "package/settings_extension.h"

namespace tavro::pack {
namespace {

constexpr char kSignature[8] = {'\x89', 'P', 'N', 'G', '\r', '\n', '\x1a', '\n'};
// The signature, then the first chunk: length 13, "IHDR", width, height.
constexpr size_t kHeaderEnd = 8 + 4 + 4 + 13;

uint32_t BigEndian(std::string_view bytes, size_t at) {
  uint32_t value = 0;
  for (size_t k = 0; k < 4; ++k) value = value << 8 | uint8_t(bytes[at + k]);
  return value;
}

}  // namespace

std::optional<PngSize> ReadPngSize(std::string_view bytes, std::string* error) {
  if (bytes.size() < sizeof kSignature || std::memcmp(bytes.data(), kSignature, sizeof kSignature) != 0) {
    *error = "it is no PNG image (no PNG signature)";
    return std::nullopt;
  }
  if (bytes.size() < kHeaderEnd || BigEndian(bytes, 8) != 13 || bytes.substr(12, 4) != "IHDR") {
    *error = "its header chunk (IHDR) is missing or damaged";
    return std::nullopt;
  }
  PngSize size{BigEndian(bytes, 16), BigEndian(bytes, 20)};
  if (size.width == 0 || size.height == 0) {
    *error = "it is " + std::to_string(size.width) + "x" + std::to_string(size.height) + " pixels";
    return std::nullopt;
  }
  return size;
}

std::optional<PngSize> CheckWindowIconPng(std::string_view bytes, std::string* error) {
  if (bytes.size() > layout::kMaxIconLength) {
    *error = "it is " + std::to_string(bytes.size()) + " bytes; a window icon holds at most " +
             std::to_string(layout::kMaxIconLength);
    return std::nullopt;
  }
  return ReadPngSize(bytes, error);
}

}  // namespace tavro::pack
