/*
 * Builds and reads the byte forms used in a package: the plug-in marker, the language blocks and
 * the fields of the settings record. LanguageBlockBody joins the strings, and LanguageBlock puts
 * magic and length in front of that body. The TSfxSettings methods work directly on bytes_, where
 * a text is a length byte followed by its characters.
 */
#include "startup/package_layout.h"

#include <algorithm>

namespace tavro::layout {

std::string PluginMarker() {
  // Reading the key through a volatile keeps the compiler from folding the
  // plain text back into the binary.
  volatile uint8_t key = kMarkerScrambleKey;
  std::string text(kPluginMarkerLength, '\0');
  for (uint32_t i = 0; i < kPluginMarkerLength; ++i) text[i] = char(kScrambledMarker[i] ^ key);
  return text;
}

std::string PluginMarkerAsSearched() {
  std::string text = PluginMarker();
  std::replace(text.begin(), text.end(), '\0', ' ');
  return text;
}

std::string LanguageBlockBody(std::string_view prefix, const std::vector<std::string>& strings) {
  std::string body(prefix);
  for (size_t k = 0; k < strings.size(); ++k) {
    if (k > 0) body.push_back('\0');
    body += strings[k];
  }
  return body;
}

std::string LanguageBlock(std::string_view body) {
  std::string block(kBlockMagic);
  uint8_t length[4];
  // The stored length counts the header too, so an empty body still records kBlockHeaderSize.
  WriteLE32(length, uint32_t(kBlockHeaderSize + body.size()));
  block.append(reinterpret_cast<const char*>(length), 4);
  block += body;
  return block;
}

}  // namespace tavro::layout

namespace tavro {

std::string TSfxSettings::GetText(layout::ShortStringField field) const {
  // A length byte above the capacity is cut to it, which keeps the read inside the field.
  uint32_t length = std::min<uint32_t>(bytes_[field.offset], field.capacity);
  return std::string(reinterpret_cast<const char*>(&bytes_[field.offset + 1]), length);
}

void TSfxSettings::SetText(layout::ShortStringField field, std::string_view text) {
  uint32_t length = std::min<uint32_t>(uint32_t(text.size()), field.capacity);
  bytes_[field.offset] = uint8_t(length);
  // Clearing the full capacity leaves no tail of a longer earlier text.
  std::fill_n(&bytes_[field.offset + 1], field.capacity, 0);
  std::copy_n(text.data(), length, &bytes_[field.offset + 1]);
}

int32_t TSfxSettings::GetInt32(uint32_t offset) const {
  return int32_t(ReadLE32(&bytes_[offset]));
}

void TSfxSettings::SetInt32(uint32_t offset, int32_t value) {
  WriteLE32(&bytes_[offset], uint32_t(value));
}

bool TSfxSettings::HasValidMagic() const {
  static constexpr uint8_t kExpected[4] = {3, 'P', 'S', 'Z'};
  // The length byte counts as well: 3 gives 4 bytes to compare, while 255 gives 256 and is refused
  // before kExpected is overrun.
  uint32_t compared = uint32_t(bytes_[0]) + 1;
  if (compared > 4) return false;
  return std::equal(bytes_.begin(), bytes_.begin() + compared, kExpected);
}

}  // namespace tavro
