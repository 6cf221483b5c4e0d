#include "tools/pack/png_file.h"

#include <cstring>

#include "package/settings_extension.h"
#include "tools/pack/byte_order.h"

namespace tavro::pack {
namespace {

constexpr char kSignature[8] = {'\x89', 'P', 'N', 'G', '\r', '\n', '\x1a', '\n'};
// The signature, then the first chunk: length 13, "IHDR", width, height.
constexpr size_t kHeaderEnd = 8 + 4 + 4 + 13;

}  // namespace

std::optional<PngSize> ReadPngSize(std::string_view bytes, std::string* error) {
  if (bytes.size() < sizeof kSignature || std::memcmp(bytes.data(), kSignature, sizeof kSignature) != 0) {
    *error = "it is no PNG image (no PNG signature)";
    return std::nullopt;
  }
  if (bytes.size() < kHeaderEnd || Get32Big(bytes, 8) != 13 || bytes.substr(12, 4) != "IHDR") {
    *error = "its header chunk (IHDR) is missing or damaged";
    return std::nullopt;
  }
  PngSize size{Get32Big(bytes, 16), Get32Big(bytes, 20)};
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
