// Path conventions of the platform. The code above platform/ builds paths
// with these, never with a literal delimiter.
#ifndef TAVRO_PLATFORM_PATH_H_
#define TAVRO_PLATFORM_PATH_H_

#include <string>

namespace tavro::path {

#if defined(_WIN32)
inline constexpr char16_t kDelimiter = u'\\';
// A folder part ends at the last backslash or at a drive colon.
inline constexpr bool IsFolderEnd(char16_t c) { return c == u'\\' || c == u':'; }
// Paths may begin with a drive ("C:").
inline constexpr bool kHasDrives = true;
#else
inline constexpr char16_t kDelimiter = u'/';
// A backslash is an ordinary file-name character here.
inline constexpr bool IsFolderEnd(char16_t c) { return c == u'/'; }
inline constexpr bool kHasDrives = false;
#endif

// True for a path that does not depend on the current folder.
inline bool IsAbsolute(const std::u16string& path) {
#if defined(_WIN32)
  return (path.size() >= 3 && path[1] == u':' && path[2] == u'\\') || path.compare(0, 2, u"\\\\") == 0;
#else
  return !path.empty() && path[0] == u'/';
#endif
}

// Length of an absolute path's root ("/", "C:\", "\\server\share\"), which
// is there already and is never made; 0 for a path that is not absolute.
inline size_t RootLength(const std::u16string& path) {
  if (!IsAbsolute(path)) return 0;
#if defined(_WIN32)
  if (path.compare(0, 2, u"\\\\") == 0) {
    const size_t server = path.find(kDelimiter, 2);
    const size_t share = server == std::u16string::npos ? server : path.find(kDelimiter, server + 1);
    return share == std::u16string::npos ? path.size() : share + 1;
  }
  return 3;
#else
  return 1;
#endif
}

// Text up to and including the last folder end; empty when there is none.
inline std::u16string FolderPart(const std::u16string& path) {
  for (size_t i = path.size(); i > 0; --i)
    if (IsFolderEnd(path[i - 1])) return path.substr(0, i);
  return {};
}

// Text after the folder part.
inline std::u16string NamePart(const std::u16string& path) {
  return path.substr(FolderPart(path).size());
}

// The path with a delimiter appended, unless it is empty or ends with one.
inline std::u16string WithTrailingDelimiter(const std::u16string& path) {
  if (path.empty() || path.back() == kDelimiter) return path;
  return path + kDelimiter;
}

// A full folder path as a user types it, in the form the file calls take.
// On Windows forward slashes are delimiters, runs of delimiters count as
// one, "." and ".." are resolved (never above the root), and each name
// loses its trailing dots and blanks, as Windows drops them when it makes
// a path full (GetFullPathNameW); a path in the long form ("\\?\") is taken
// as it is. Elsewhere the text stands as typed: a ".." there climbs out of
// whatever folder a link on the way leads to, which only the system knows.
std::u16string TypedFolder(const std::u16string& typed);

}  // namespace tavro::path

#endif  // TAVRO_PLATFORM_PATH_H_
