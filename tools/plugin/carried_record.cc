#include "tools/plugin/carried_record.h"

#include <stdio.h>
#include <string.h>

#include "package/package_layout.h"

namespace tavro::plugin {

namespace layout = tavro::layout;

uint32_t SearchedRangeEnd(uint64_t file_size) {
  const uint64_t last = uint64_t(layout::kSearchLastMarkerStart) + layout::kPluginMarkerLength;
  const uint64_t end = file_size < last ? file_size : last;
  return end < uint64_t(layout::kSearchStart) + layout::kPluginMarkerLength ? 0 : uint32_t(end);
}

uint32_t FindImageStartIn(const uint8_t* range, size_t length) {
  // Rebuilt here: the plain text must not stand in the image twice.
  volatile uint8_t key = layout::kMarkerScrambleKey;
  uint8_t marker[layout::kPluginMarkerLength];
  for (uint32_t k = 0; k < layout::kPluginMarkerLength; ++k) {
    marker[k] = uint8_t(layout::kScrambledMarker[k] ^ key);
    if (marker[k] == 0) marker[k] = ' ';
  }
  for (size_t i = 0; i + layout::kPluginMarkerLength <= length; ++i) {
    uint32_t k = 0;
    while (k < layout::kPluginMarkerLength && (range[i + k] == 0 ? uint8_t(' ') : range[i + k]) == marker[k]) ++k;
    if (k == layout::kPluginMarkerLength) return uint32_t(layout::kSearchStart + i - layout::kPluginMarkerOffset);
  }
  return 0;
}

bool ReadCarriedRecord(const uint8_t* trailer, uint32_t image_start, uint32_t format, CarriedRecord* record,
                       char* problem, size_t problem_size) {
  if (memcmp(trailer + layout::kCarriedMagicAt, layout::kCarriedMagic, sizeof layout::kCarriedMagic) != 0) {
    snprintf(problem, problem_size, "the running program carries no 7-Zip plug-in before its plug-in image");
    return false;
  }
  const uint32_t found = ReadLE32(trailer + layout::kCarriedFormatAt);
  const uint32_t packed_length = ReadLE32(trailer + layout::kCarriedCompressedLengthAt);
  const uint32_t library_length = ReadLE32(trailer + layout::kCarriedLibraryLengthAt);
  const uint32_t trailer_start = image_start - layout::kCarriedTrailerSize;
  if (found != format || packed_length == 0 || packed_length > trailer_start || library_length == 0 ||
      library_length > layout::kCarriedLibraryLimit) {
    snprintf(problem, problem_size,
             "the carried 7-Zip plug-in is damaged: its record (format %u, %u bytes packed, %u unpacked) "
             "does not fit the package",
             unsigned(found), unsigned(packed_length), unsigned(library_length));
    return false;
  }
  record->packed_start = trailer_start - packed_length;
  record->packed_length = packed_length;
  record->library_length = library_length;
  record->sha256 = trailer + layout::kCarriedSha256At;
  return true;
}

}  // namespace tavro::plugin
