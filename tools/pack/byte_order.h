// Numbers in the byte orders of the files the packer reads and writes:
// little-endian for Windows programs, their resources and icons,
// big-endian for PNG chunks. Callers check the bounds.
#ifndef TAVRO_TOOLS_PACK_BYTE_ORDER_H_
#define TAVRO_TOOLS_PACK_BYTE_ORDER_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace tavro::pack {

inline uint16_t Get16(std::string_view b, size_t at) { return uint16_t(uint8_t(b[at]) | uint8_t(b[at + 1]) << 8); }
inline uint32_t Get32(std::string_view b, size_t at) {
  return uint32_t(Get16(b, at)) | uint32_t(Get16(b, at + 2)) << 16;
}
inline uint32_t Get32Big(std::string_view b, size_t at) {
  return uint32_t(uint8_t(b[at])) << 24 | uint32_t(uint8_t(b[at + 1])) << 16 | uint32_t(uint8_t(b[at + 2])) << 8 |
         uint8_t(b[at + 3]);
}

// Appended at the end of `b`.
inline void Add16(std::string& b, uint16_t v) {
  b += char(v & 0xFF);
  b += char(v >> 8);
}
inline void Add32(std::string& b, uint32_t v) {
  Add16(b, uint16_t(v & 0xFFFF));
  Add16(b, uint16_t(v >> 16));
}

// Written over the bytes at `at`.
inline void Put16(std::string& b, size_t at, uint16_t v) {
  b[at] = char(v & 0xFF);
  b[at + 1] = char(v >> 8);
}
inline void Put32(std::string& b, size_t at, uint32_t v) {
  Put16(b, at, uint16_t(v & 0xFFFF));
  Put16(b, at + 2, uint16_t(v >> 16));
}

}  // namespace tavro::pack

#endif  // TAVRO_TOOLS_PACK_BYTE_ORDER_H_
