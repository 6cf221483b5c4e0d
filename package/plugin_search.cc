#include "package/plugin_search.h"

#include <array>
#include <string>

#include "package/package_layout.h"

namespace tavro {

bool MarkerMatchesAt(const uint8_t* bytes) {
  // Built at run time: the text must never stand in the stub's own image.
  static const std::string searched = layout::PluginMarkerAsSearched();
  for (uint32_t k = 0; k < layout::kPluginMarkerLength; ++k) {
    uint8_t b = bytes[k] == 0 ? uint8_t(' ') : bytes[k];
    if (b != uint8_t(searched[k])) return false;
  }
  return true;
}

std::vector<size_t> FindAllMarkers(const uint8_t* data, size_t size) {
  std::vector<size_t> found;
  for (size_t i = 0; i + layout::kPluginMarkerLength <= size; ++i) {
    if (MarkerMatchesAt(data + i)) found.push_back(i);
  }
  return found;
}

std::optional<uint32_t> FindPluginImage(RandomAccessFile& file, uint32_t file_size) {
  const uint32_t window_size =
      file_size < layout::kSearchWindowSize ? file_size : layout::kSearchWindowSize;
  std::array<uint8_t, layout::kSearchWindowSize> window{};
  uint32_t position = layout::kSearchStart;
  while (position <= file_size - window_size && position <= layout::kSearchLastWindowStart) {
    uint32_t got = 0;
    if (!file.SeekTo(position) || !file.Read(window.data(), window_size, &got)) got = 0;
    if (got > window_size) got = window_size;
    // A short read leaves the tail of the window unread: only the bytes that
    // were read are searched, and nothing lies beyond them to go on with.
    for (uint32_t i = 0; i + layout::kPluginMarkerLength <= got; ++i) {
      if (MarkerMatchesAt(&window[i])) return position + i - layout::kPluginMarkerOffset;
    }
    if (got < window_size || uint64_t(position) + window_size >= file_size) break;
    position += window_size - layout::kSearchWindowOverlap;
  }
  return std::nullopt;
}

std::optional<uint32_t> FindPluginImage(const std::string& bytes) {
  MemoryFile file(bytes);
  return FindPluginImage(file, uint32_t(bytes.size()));
}

}  // namespace tavro
