// The search that finds the plug-in image inside a package: the stub runs it
// on its own file at start, the packer runs it to show and to check what it
// wrote. Keeping it in one place keeps the two in agreement.
#ifndef TAVRO_PACKAGE_PLUGIN_SEARCH_H_
#define TAVRO_PACKAGE_PLUGIN_SEARCH_H_

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/file.h"

namespace tavro {

// True when the kPluginMarkerLength bytes at `bytes` equal the marker with
// each NUL byte read as a blank (so a marker stored with blanks matches too).
bool MarkerMatchesAt(const uint8_t* bytes);

// Every offset in `data` at which MarkerMatchesAt holds, in increasing order.
// Used to prove that a stub or a library holds no stray copy of the marker.
std::vector<size_t> FindAllMarkers(const uint8_t* data, size_t size);

// The image search over the first `file_size` bytes of file: 1,024-byte windows from
// offset 850,000, each overlapping the one before by 39 bytes, the last one
// starting at 1,500,000 at most. Returns the image start (the first matching
// marker's offset minus 76,274), or nothing when no window holds the marker.
// One read per window; a short read ends the search after that window.
std::optional<uint32_t> FindPluginImage(RandomAccessFile& file, uint32_t file_size);
// The same search over a whole file held in memory.
std::optional<uint32_t> FindPluginImage(const std::string& bytes);

}  // namespace tavro

#endif  // TAVRO_PACKAGE_PLUGIN_SEARCH_H_
