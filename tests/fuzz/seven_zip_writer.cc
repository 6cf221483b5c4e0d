/*
 * Turns a list of items into the bytes of one 7z archive, all in memory. A first pass joins the
 * data of the non-empty items and notes their sizes and which items have no data. The header is
 * then built from these lists, streams before files, and relies on them following the order of the
 * items. The start block is made last, since it holds the finished header's length and checksum.
 */
#include "tests/fuzz/seven_zip_writer.h"

namespace tavro::fuzz {
namespace {

// Property ids of the 7z header.
enum : uint8_t {
  kEnd = 0x00,
  kHeader = 0x01,
  kMainStreamsInfo = 0x04,
  kFilesInfo = 0x05,
  kPackInfo = 0x06,
  kUnpackInfo = 0x07,
  kSubStreamsInfo = 0x08,
  kSize = 0x09,
  kFolder = 0x0B,
  kCodersUnpackSize = 0x0C,
  kNumUnpackStream = 0x0D,
  kEmptyStream = 0x0E,
  kEmptyFile = 0x0F,
  kName = 0x11,
  kAttributes = 0x15,
};

constexpr uint32_t kDirectoryAttribute = 0x10;
constexpr uint32_t kUnixExtension = 0x8000;

uint32_t Crc32(const std::string& bytes) {
  uint32_t crc = 0xFFFFFFFFu;
  for (unsigned char byte : bytes) {
    crc ^= byte;
    // 0 - (crc & 1) is all ones when the low bit is set and zero otherwise, so the polynomial is
    // applied without a branch.
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1)));
  }
  return ~crc;
}

// Little-endian: the value 0x1234 in 2 bytes gives 34 12.
void Fixed(std::string& out, uint64_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out += char(value >> (8 * i));
}

// The format's variable-length number: the count of leading one bits in the
// first byte tells how many little-endian bytes follow.
void Number(std::string& out, uint64_t value) {
  int extra = 0;
  while (extra < 8 && value >= (uint64_t(1) << (7 * (extra + 1)))) ++extra;
  if (extra == 8) {
    out += char(0xFF);
    Fixed(out, value, 8);
    return;
  }
  // The shift leaves as many leading one bits as bytes follow. 300 needs one extra byte: the mask
  // is 0x80, the first byte 0x80 | 1, and the result 81 2C.
  const uint8_t mask = uint8_t(0xFF00 >> extra);
  out += char(mask | uint8_t(value >> (8 * extra)));
  Fixed(out, value, extra);
}

// The first item is the highest bit: true, false, true gives 0xA0, with the unused low bits zero.
std::string Bits(const std::vector<bool>& bits) {
  std::string out((bits.size() + 7) / 8, '\0');
  for (size_t i = 0; i < bits.size(); ++i)
    if (bits[i]) out[i / 8] = char(out[i / 8] | (0x80 >> (i % 8)));
  return out;
}

void Property(std::string& out, uint8_t id, const std::string& body) {
  out += char(id);
  Number(out, body.size());
  out += body;
}

}  // namespace

std::string SevenZipArchive(const std::vector<ArchiveItem>& items) {
  std::string packed;
  std::vector<uint64_t> sizes;
  std::vector<bool> empty_stream, empty_file;
  bool any_attributes = false;
  for (const ArchiveItem& item : items) {
    const bool empty = item.folder || item.data.empty();
    empty_stream.push_back(empty);
    // One entry for each item without data, not for each item. A file with data, a folder and an
    // empty file give 0,1,1 in empty_stream but 0,1 in empty_file.
    if (empty) empty_file.push_back(!item.folder);
    if (!empty) {
      sizes.push_back(item.data.size());
      packed += item.data;
    }
    any_attributes |= item.unix_mode != 0;
  }

  std::string header(1, char(kHeader));
  if (!sizes.empty()) {
    header += char(kMainStreamsInfo);
    header += char(kPackInfo);
    Number(header, 0);  // the packed data starts right after the signature header
    Number(header, 1);
    header += char(kSize);
    Number(header, packed.size());
    header += char(kEnd);
    header += char(kUnpackInfo);
    header += char(kFolder);
    Number(header, 1);
    header += '\0';    // folders stored here, not elsewhere
    Number(header, 1);  // one coder:
    header += '\x01';  // a simple one with a one-byte id,
    header += '\x00';  // the copy method
    header += char(kCodersUnpackSize);
    Number(header, packed.size());
    header += char(kEnd);
    header += char(kSubStreamsInfo);
    header += char(kNumUnpackStream);
    Number(header, sizes.size());
    // The last size is left out, as a reader gets it from the total: for 5, 7 and 9 only 5 and 7
    // are written, and 21 - 12 gives 9.
    if (sizes.size() > 1) {
      header += char(kSize);
      for (size_t i = 0; i + 1 < sizes.size(); ++i) Number(header, sizes[i]);
    }
    // Two ends: the first closes the substreams, the second the whole streams section.
    header += char(kEnd);
    header += char(kEnd);
  }

  header += char(kFilesInfo);
  Number(header, items.size());
  if (sizes.size() < items.size()) {
    Property(header, kEmptyStream, Bits(empty_stream));
    Property(header, kEmptyFile, Bits(empty_file));
  }
  std::string names(1, '\0');  // stored here, not elsewhere
  for (const ArchiveItem& item : items) {
    for (char16_t c : item.name) Fixed(names, c, 2);
    Fixed(names, 0, 2);
  }
  Property(header, kName, names);
  if (any_attributes) {
    // The length is given because the text contains a zero byte, which would otherwise end it.
    std::string attributes("\x01\x00", 2);  // all defined, stored here
    for (const ArchiveItem& item : items) {
      uint32_t value = item.folder ? kDirectoryAttribute : 0;
      // The mode sits in the upper 16 bits: 0120777 is 0xA1FF, so a link gets 0xA1FF8000.
      if (item.unix_mode != 0) value |= kUnixExtension | (item.unix_mode << 16);
      Fixed(attributes, value, 4);
    }
    Property(header, kAttributes, attributes);
  }
  header += char(kEnd);
  header += char(kEnd);

  std::string start;
  // Counted from the end of the 32-byte signature header: 8 bytes of signature and version, 4 of
  // checksum and these 20.
  Fixed(start, packed.size(), 8);  // where the header starts, after the data
  Fixed(start, header.size(), 8);
  Fixed(start, Crc32(header), 4);
  std::string archive("7z\xBC\xAF\x27\x1C\x00\x04", 8);
  Fixed(archive, Crc32(start), 4);
  return archive + start + packed + header;
}

}  // namespace tavro::fuzz
