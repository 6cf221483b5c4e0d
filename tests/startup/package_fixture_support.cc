#include "tests/startup/package_fixture.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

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

void WriteFile(const std::string& path, const std::string& bytes, bool executable) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), std::streamsize(bytes.size()));
  out.close();
  if (!out) throw std::runtime_error("cannot write " + path);
  if (executable) ::chmod(path.c_str(), 0755);
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

ScratchFolder::ScratchFolder() {
  std::string pattern = std::filesystem::temp_directory_path().string() + "/tavro-startup-XXXXXX";
  if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

ScratchFolder::~ScratchFolder() {
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

std::vector<std::string> ScratchFolder::Entries() const {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(path_))
    names.push_back(entry.path().filename().string());
  return names;
}

}  // namespace tavro::testing
