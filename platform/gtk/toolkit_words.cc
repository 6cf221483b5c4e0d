#include "platform/gtk/toolkit_words.h"

#include <cstdint>
#include <map>

#include "platform/window_core.h"

#include "platform/gtk/gtk_api.h"

namespace tavro::window::internal {

namespace {

constexpr char kLocaleFolder[] = "/usr/share/locale/";
constexpr char kDomainFile[] = "/LC_MESSAGES/gtk30.mo";

// GLib's reader: the C++ streams would bring the whole of their locale
// machinery into the stub.
std::string ReadAll(const std::string& path) {
  gchar* contents = nullptr;
  gsize length = 0;
  if (!g_file_get_contents(path.c_str(), &contents, &length, nullptr)) return {};
  std::string bytes(contents, length);
  g_free(contents);
  return bytes;
}

// GTK's catalogue for a locale name: "pt_BR" first, then "pt".
std::string CatalogueFor(const std::string& locale) {
  if (locale.empty()) return {};
  std::string bytes = ReadAll(kLocaleFolder + locale + kDomainFile);
  if (bytes.empty() && locale.find('_') != std::string::npos)
    bytes = ReadAll(kLocaleFolder + locale.substr(0, locale.find('_')) + kDomainFile);
  return bytes;
}

}  // namespace

std::string CatalogueLookup(std::string_view bytes, std::string_view original) {
  auto word = [&](size_t at, bool swapped, uint32_t* value) {
    if (at > bytes.size() || bytes.size() - at < 4) return false;
    const auto* b = reinterpret_cast<const unsigned char*>(bytes.data() + at);
    *value = swapped ? uint32_t(b[0]) << 24 | uint32_t(b[1]) << 16 | uint32_t(b[2]) << 8 | b[3]
                     : uint32_t(b[3]) << 24 | uint32_t(b[2]) << 16 | uint32_t(b[1]) << 8 | b[0];
    return true;
  };
  uint32_t magic = 0;
  if (!word(0, false, &magic)) return {};
  const bool swapped = magic == 0xde120495u;
  if (!swapped && magic != 0x950412deu) return {};
  uint32_t count = 0, originals = 0, translations = 0;
  if (!word(8, swapped, &count) || !word(12, swapped, &originals) || !word(16, swapped, &translations)) return {};
  auto text = [&](uint32_t table, uint32_t k, std::string_view* out) {
    uint32_t length = 0, offset = 0;
    if (!word(size_t(table) + 8 * size_t(k), swapped, &length) || !word(size_t(table) + 8 * size_t(k) + 4, swapped, &offset))
      return false;
    if (offset > bytes.size() || bytes.size() - offset < length) return false;
    *out = bytes.substr(offset, length);
    return true;
  };
  for (uint32_t k = 0; k < count; ++k) {
    std::string_view key;
    if (!text(originals, k, &key)) return {};
    if (key != original) continue;
    std::string_view translation;
    if (!text(translations, k, &translation)) return {};
    return std::string(translation);
  }
  return {};
}

std::string ToolkitWord(const char* english) {
  static std::map<std::string, std::string> catalogues;  // by locale name
  const std::string& locale = Language();
  auto found = catalogues.find(locale);
  if (found == catalogues.end()) found = catalogues.emplace(locale, CatalogueFor(locale)).first;
  std::string translation = CatalogueLookup(found->second, english);
  return translation.empty() ? english : translation;
}

}  // namespace tavro::window::internal
