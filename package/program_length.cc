#include "package/program_length.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace tavro {
namespace {

uint64_t Le(const uint8_t* p, int width) {
  uint64_t value = 0;
  for (int k = width - 1; k >= 0; --k) value = value << 8 | p[k];
  return value;
}

bool ReadAt(RandomAccessFile& file, uint64_t offset, uint8_t* out, uint32_t length) {
  uint32_t done = 0;
  return file.SeekTo(offset) && file.Read(out, length, &done) && done == length;
}

// A header table of `count` entries of `entry` bytes at `offset`: its own
// end and, through `end_of`, the end of what each entry points to.
template <typename EndOf>
uint64_t TableEnd(RandomAccessFile& file, uint64_t offset, uint64_t entry, uint64_t count, EndOf end_of) {
  // More entries than any linker writes: the header is not a real one.
  if (count == 0 || entry == 0 || entry > 256 || count > 4096) return 0;
  std::vector<uint8_t> table(size_t(entry * count));
  if (!ReadAt(file, offset, table.data(), uint32_t(table.size()))) return 0;
  uint64_t end = offset + table.size();
  for (uint64_t k = 0; k < count; ++k) end = std::max(end, end_of(table.data() + k * entry));
  return end;
}

uint64_t ElfLength(RandomAccessFile& file, const uint8_t* h) {
  const bool wide = h[4] == 2;  // ELFCLASS64
  if ((h[4] != 1 && !wide) || h[5] != 1) return 0;  // little-endian only
  const int w = wide ? 8 : 4;
  const uint64_t phoff = Le(h + (wide ? 0x20 : 0x1C), w), shoff = Le(h + (wide ? 0x28 : 0x20), w);
  const uint8_t* sizes = h + (wide ? 0x36 : 0x2A);  // phentsize, phnum, shentsize, shnum
  const uint64_t segments = TableEnd(file, phoff, Le(sizes, 2), Le(sizes + 2, 2), [&](const uint8_t* p) {
    return Le(p + (wide ? 8 : 4), w) + Le(p + (wide ? 32 : 16), w);  // p_offset + p_filesz
  });
  const uint64_t sections = TableEnd(file, shoff, Le(sizes + 4, 2), Le(sizes + 6, 2), [&](const uint8_t* s) {
    const bool no_bits = Le(s + 4, 4) == 8;  // SHT_NOBITS takes no room in the file
    return no_bits ? 0 : Le(s + (wide ? 0x18 : 0x10), w) + Le(s + (wide ? 0x20 : 0x14), w);
  });
  return std::max(segments, sections);
}

uint64_t PeLength(RandomAccessFile& file, const uint8_t* h) {
  const uint64_t pe = Le(h + 0x3C, 4);
  uint8_t coff[24 + 160] = {};
  if (!ReadAt(file, pe, coff, 24) || std::memcmp(coff, "PE\0\0", 4) != 0) return 0;
  const uint64_t optional_size = Le(coff + 20, 2);
  uint64_t end = TableEnd(file, pe + 24 + optional_size, 40, Le(coff + 6, 2), [](const uint8_t* s) {
    return Le(s + 20, 4) + Le(s + 16, 4);  // PointerToRawData + SizeOfRawData
  });
  // A signature lies behind the sections; its directory entry gives its
  // place as a file offset.
  const uint32_t wanted = uint32_t(std::min<uint64_t>(optional_size, 160));
  if (end != 0 && ReadAt(file, pe + 24, coff + 24, wanted)) {
    const uint8_t* optional = coff + 24;
    const uint64_t directories = Le(optional, 2) == 0x20B ? 112 : 96;  // PE32+ or PE32
    const uint64_t security = directories + 4 * 8;
    if (security + 8 <= wanted) end = std::max(end, Le(optional + security, 4) + Le(optional + security + 4, 4));
  }
  return end;
}

}  // namespace

uint64_t ProgramLength(RandomAccessFile& file) {
  uint8_t header[64] = {};
  if (!ReadAt(file, 0, header, sizeof header)) return 0;
  if (std::memcmp(header, "\x7f" "ELF", 4) == 0) return ElfLength(file, header);
  if (header[0] == 'M' && header[1] == 'Z') return PeLength(file, header);
  return 0;
}

}  // namespace tavro
