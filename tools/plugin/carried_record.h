// What both carried images do before they unpack anything: find their own
// image in the running program with the stub's search, and read the record
// that the packer left right before it. Free of the C++ runtime and of the
// system, as the images are: the caller reads the bytes.
#ifndef TAVRO_TOOLS_PLUGIN_CARRIED_RECORD_H_
#define TAVRO_TOOLS_PLUGIN_CARRIED_RECORD_H_

#include <stdarg.h>
#include <stddef.h>
#include <stdint.h>
#include <stdio.h>

namespace tavro::plugin {

// The caller's buffer for the one line that says why the library cannot be
// had.
struct Problem {
  char* text;
  size_t size;
  void Say(const char* format, ...) __attribute__((format(printf, 2, 3))) {
    va_list args;
    va_start(args, format);
    vsnprintf(text, size, format, args);
    va_end(args);
  }
};

// The bytes of a program of `file_size` bytes that the search looks at:
// from kSearchStart to SearchedRangeEnd; 0 when the program is too short.
uint32_t SearchedRangeEnd(uint64_t file_size);

// The search over `range` (the program's bytes from kSearchStart, `length`
// of them): the image start of the first marker, NUL bytes read as blanks;
// 0 when there is none.
uint32_t FindImageStartIn(const uint8_t* range, size_t length);

struct CarriedRecord {
  uint32_t packed_start = 0;
  uint32_t packed_length = 0;
  uint32_t library_length = 0;
  const uint8_t* sha256 = nullptr;  // inside the trailer given
};

// Reads the trailer (kCarriedTrailerSize bytes that ended at `image_start`)
// of a library compressed in `format`. False with one line in `problem`
// when there is none or it does not fit the package.
bool ReadCarriedRecord(const uint8_t* trailer, uint32_t image_start, uint32_t format, CarriedRecord* record,
                       char* problem, size_t problem_size);

}  // namespace tavro::plugin

#endif  // TAVRO_TOOLS_PLUGIN_CARRIED_RECORD_H_
