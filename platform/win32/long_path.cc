/*
 * Puts the long-path prefix before absolute paths and copies text between char16_t and wchar_t
 * strings unit by unit, without checking surrogate pairs.
 */
#include "platform/win32/long_path.h"

#include "platform/path.h"

namespace tavro::win32 {
namespace {

bool StartsWith(const std::u16string& text, const char16_t* prefix) {
  return text.compare(0, std::char_traits<char16_t>::length(prefix), prefix) == 0;
}

}  // namespace

std::wstring LongPath(const std::u16string& path) {
  // This test must come before the network one: the long prefix starts with two backslashes as
  // well.
  if (StartsWith(path, u"\\\\?\\")) return Wide(path);
  if (!path::IsAbsolute(path)) return {};
  if (path.size() > 2 && StartsWith(path, u"\\\\")) return L"\\\\?\\UNC\\" + Wide(path.substr(2));
  return L"\\\\?\\" + Wide(path);
}

std::wstring Wide(const std::u16string& text) { return std::wstring(text.begin(), text.end()); }

std::u16string FromWide(const wchar_t* text, size_t length) { return std::u16string(text, text + length); }

std::u16string FromWide(const std::wstring& text) { return FromWide(text.data(), text.size()); }

}  // namespace tavro::win32
