#include "platform/gtk/toolkit_words.h"

#include <cstdint>

#include "platform/window_core.h"

#include "platform/gtk/gtk_api.h"

namespace tavro::window::internal {

namespace {

// GLib's reader: the C++ streams would bring the whole of their locale
// machinery into the stub. GTK's catalogue for a locale name: "pt_BR"
// first, then "pt".
std::string CatalogueFor(const std::string& locale) {
  for (size_t length : {locale.size(), locale.find('_')}) {
    if (length == 0 || length == std::string::npos) continue;
    gchar* path = g_strdup_printf("/usr/share/locale/%.*s/LC_MESSAGES/gtk30.mo", int(length), locale.c_str());
    gchar* contents = nullptr;
    gsize size = 0;
    const bool read = g_file_get_contents(path, &contents, &size, nullptr);
    g_free(path);
    if (!read) continue;
    std::string bytes(contents, size);
    g_free(contents);
    return bytes;
  }
  return {};
}

}  // namespace

std::string CatalogueLookup(std::string_view bytes, std::string_view original) {
  const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
  const size_t size = bytes.size();
  bool swapped = false;
  // The 32-bit word at `at`, in the catalogue's byte order; 0 past the end.
  auto word = [&](size_t at) -> uint32_t {
    if (at > size || size - at < 4) return 0;
    const unsigned char* b = data + at;
    return swapped ? uint32_t(b[0]) << 24 | uint32_t(b[1]) << 16 | uint32_t(b[2]) << 8 | b[3]
                   : uint32_t(b[3]) << 24 | uint32_t(b[2]) << 16 | uint32_t(b[1]) << 8 | b[0];
  };
  const uint32_t magic = word(0);
  swapped = magic == 0xde120495u;
  if (!swapped && magic != 0x950412deu) return {};
  const size_t count = word(8), originals = word(12), translations = word(16);
  for (size_t k = 0; k < count; ++k) {
    const size_t length = word(originals + 8 * k), offset = word(originals + 8 * k + 4);
    if (offset == 0 || offset > size || size - offset < length) return {};
    if (length != original.size() || bytes.compare(offset, length, original) != 0) continue;
    const size_t t_length = word(translations + 8 * k), t_offset = word(translations + 8 * k + 4);
    if (t_offset == 0 || t_offset > size || size - t_offset < t_length) return {};
    return std::string(bytes.substr(t_offset, t_length));
  }
  return {};
}

std::string ToolkitWord(const char* english) {
  // The catalogue of the language last asked for; the language rarely changes.
  static std::string locale = "\n", catalogue;
  if (locale != Language()) {
    locale = Language();
    catalogue = CatalogueFor(locale);
  }
  std::string translation = CatalogueLookup(catalogue, english);
  return translation.empty() ? english : translation;
}

}  // namespace tavro::window::internal
