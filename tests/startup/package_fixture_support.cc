#include "tests/startup/package_fixture.h"

namespace tavro::testing {

std::string TestImage(bool blanks) {
  std::string image(layout::kPluginImageSize, '\0');
  for (size_t i = 0; i < image.size(); ++i) image[i] = char('a' + i % 23);
  std::string marker = blanks ? layout::PluginMarkerAsSearched() : layout::PluginMarker();
  image.replace(layout::kPluginMarkerOffset, marker.size(), marker);
  return image;
}

std::string LanguageBlockWithLength(const std::string& body, uint32_t block_length) {
  std::string block(layout::kBlockMagic);
  uint8_t length[4];
  WriteLE32(length, block_length);
  block.append(reinterpret_cast<const char*>(length), 4);
  return block + body;
}

std::string LanguageBlock(const std::string& body) {
  return LanguageBlockWithLength(body, uint32_t(layout::kBlockHeaderSize + body.size()));
}

std::string LanguageBody(const std::vector<std::string>& strings) {
  std::string body = "0409";
  for (size_t k = 0; k < strings.size(); ++k) {
    if (k > 0) body += '\0';
    body += strings[k];
  }
  return body;
}

std::vector<std::string> EnglishStrings() {
  std::vector<std::string> strings(67, "{undefined}");
  strings[6 - 1] = "&Next >";
  strings[38 - 1] = kEnglishArchiveError;
  strings[43 - 1] = kEnglishSettingsError;
  strings[44 - 1] = kEnglishSettingsError;
  strings[64 - 1] = "Credits 2008";
  strings[65 - 1] = strings[66 - 1] = strings[67 - 1] = "";
  return strings;
}

std::vector<std::string> GermanStrings() {
  std::vector<std::string> strings = EnglishStrings();
  strings[6 - 1] = "&Weiter >";
  strings[38 - 1] = kGermanArchiveError;
  strings[43 - 1] = "Die Datei %Tavro Product% ist besch\xe4" "digt.";
  return strings;
}

TSfxSettings TestSettings() {
  TSfxSettings settings;
  settings.SetValidMagic();
  settings.SetText(layout::kArchiveName, "Test.7z");
  settings.SetByte(layout::kDestinationMode, layout::kDefaultDestinationMode);
  settings.SetText(layout::kDestinationFolder, "/tmp/tavro-dest");
  settings.SetText(layout::kProductName, "Test Product");
  settings.SetText(layout::kRunCommand, "Setup.exe");
  settings.SetInt32(layout::kShowFinishView, 1);
  return settings;
}

std::string RecordBytes(const TSfxSettings& settings) {
  return std::string(reinterpret_cast<const char*>(settings.Bytes().data()), settings.Bytes().size());
}

TestPackage TestPackage::Standard() {
  TestPackage package;
  for (int k = 1; k <= layout::kMaxLanguages; ++k)
    package.blocks.push_back(LanguageBlock(LanguageBody(k == 3 ? GermanStrings() : EnglishStrings())));
  return package;
}

std::string TestPackage::Bytes() const {
  std::string bytes = stub + image;
  for (const std::string& block : blocks) bytes += block;
  return bytes + record + trailer;
}

size_t TestPackage::RecordOffset() const {
  size_t offset = BlocksOffset();
  for (const std::string& block : blocks) offset += block.size();
  return offset;
}

}  // namespace tavro::testing
