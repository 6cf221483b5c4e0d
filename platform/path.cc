/*
 * Brings a typed Windows folder path into one form by splitting what follows the root into names,
 * resolving them and joining them again; on other systems the path comes back unchanged.
 */
#include "platform/path.h"

#include <vector>

namespace tavro::path {

#if defined(_WIN32)
std::u16string TypedFolder(const std::u16string& typed) {
  if (typed.compare(0, 4, u"\\\\?\\") == 0) return typed;
  std::u16string text = typed;
  for (char16_t& c : text)
    if (c == u'/') c = kDelimiter;
  const size_t root = RootLength(text);
  // Without a root there is nothing to resolve against, so only the slashes have changed.
  if (root == 0) return text;
  std::vector<std::u16string> names;
  size_t at = root;
  while (at <= text.size()) {
    size_t end = text.find(kDelimiter, at);
    if (end == std::u16string::npos) end = text.size();
    std::u16string name = text.substr(at, end - at);
    at = end + 1;
    if (name == u"..") {
      if (!names.empty()) names.pop_back();
      continue;
    }
    while (!name.empty() && (name.back() == u'.' || name.back() == u' ')) name.pop_back();
    if (!name.empty()) names.push_back(std::move(name));
  }
  std::u16string result = text.substr(0, root);
  for (const std::u16string& name : names) result += name + kDelimiter;
  // The root keeps its own delimiter: "C:\a\" becomes "C:\a", but "C:\" stays.
  if (result.size() > root) result.pop_back();
  return result;
}
#else
std::u16string TypedFolder(const std::u16string& typed) { return typed; }
#endif

}  // namespace tavro::path
