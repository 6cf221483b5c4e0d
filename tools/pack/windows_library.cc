#include "tools/pack/windows_library.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string_view>

namespace tavro::pack {
namespace {

constexpr uint16_t kMachineI386 = 0x014C;
constexpr uint16_t kCharacteristicDll = 0x2000;
constexpr uint16_t kOptionalMagicPe32 = 0x010B;
constexpr uint32_t kFixedFileInfoSignature = 0xFEEF04BD;

// Bounds-checked little-endian reads of the file's bytes.
class Bytes {
 public:
  explicit Bytes(std::string_view data) : data_(data) {}
  std::optional<uint32_t> U16(uint64_t at) const { return Read(at, 2); }
  std::optional<uint32_t> U32(uint64_t at) const { return Read(at, 4); }
  std::string_view Text(uint64_t at) const {
    if (at >= data_.size()) return {};
    std::string_view rest = data_.substr(at);
    return rest.substr(0, rest.find('\0'));
  }
  size_t size() const { return data_.size(); }

 private:
  std::optional<uint32_t> Read(uint64_t at, int width) const {
    if (at + uint64_t(width) > data_.size()) return std::nullopt;
    uint32_t value = 0;
    for (int k = width - 1; k >= 0; --k) value = value << 8 | uint8_t(data_[at + uint64_t(k)]);
    return value;
  }
  std::string_view data_;
};

struct Section {
  uint32_t address;
  uint32_t size;
  uint32_t file_offset;
};

// The file offset of relative address `rva`, through the section table.
std::optional<uint64_t> FileOffset(const Bytes& file, uint64_t sections, uint32_t count, uint32_t rva) {
  for (uint32_t k = 0; k < count; ++k) {
    const uint64_t at = sections + uint64_t(k) * 40;
    auto virtual_size = file.U32(at + 8), address = file.U32(at + 12), raw_size = file.U32(at + 16),
         raw_at = file.U32(at + 20);
    if (!virtual_size || !address || !raw_size || !raw_at) return std::nullopt;
    const uint32_t size = *virtual_size > *raw_size ? *virtual_size : *raw_size;
    if (rva >= *address && rva - *address < size) return uint64_t(*raw_at) + (rva - *address);
  }
  return std::nullopt;
}

bool ExportsCreateObject(const Bytes& file, uint64_t sections, uint32_t count, uint32_t export_rva) {
  auto directory = FileOffset(file, sections, count, export_rva);
  if (!directory) return false;
  auto names = file.U32(*directory + 24), name_table = file.U32(*directory + 32);
  if (!names || !name_table) return false;
  auto table = FileOffset(file, sections, count, *name_table);
  for (uint32_t k = 0; table && k < *names; ++k) {
    auto name_rva = file.U32(*table + uint64_t(k) * 4);
    if (!name_rva) return false;
    auto name = FileOffset(file, sections, count, *name_rva);
    if (name && file.Text(*name) == "CreateObject") return true;
  }
  return false;
}

// The resources' fixed file version, found by its signature: "26.03" for
// 26.3.0.0.
std::string FileVersion(std::string_view data) {
  const Bytes file(data);
  for (size_t at = 0; at + 16 <= data.size(); at += 4) {
    if (file.U32(at) != kFixedFileInfoSignature) continue;
    const uint32_t major_minor = *file.U32(at + 8);
    char text[24];
    std::snprintf(text, sizeof text, "%u.%02u", major_minor >> 16, major_minor & 0xFFFF);
    return text;
  }
  return "";
}

}  // namespace

std::string CheckWindowsPlugin(const std::string& library, const std::string& path, std::string* version) {
  const Bytes file(library);
  const std::string not_one = "the plug-in library " + path + " is not a 32-bit x86 Windows DLL";
  auto pe = file.U32(0x3C);
  if (library.compare(0, 2, "MZ") != 0 || !pe || file.U32(*pe) != 0x00004550u) return not_one;
  const uint64_t coff = uint64_t(*pe) + 4;
  auto machine = file.U16(coff), count = file.U16(coff + 2), optional_size = file.U16(coff + 16),
       characteristics = file.U16(coff + 18);
  if (!machine || !count || !optional_size || !characteristics) return not_one;
  const uint64_t optional = coff + 20;
  if (*machine != kMachineI386 || (*characteristics & kCharacteristicDll) == 0 ||
      file.U16(optional) != kOptionalMagicPe32) {
    return not_one;
  }
  // The export directory is the first of the data directories.
  auto directories = file.U32(optional + 92), export_rva = file.U32(optional + 96);
  const uint64_t sections = optional + *optional_size;
  if (!directories || *directories == 0 || !export_rva || *export_rva == 0 ||
      !ExportsCreateObject(file, sections, *count, *export_rva)) {
    return "the plug-in library " + path + " exports no CreateObject; it is not a 7-Zip plug-in";
  }
  *version = FileVersion(library);
  return "";
}

}  // namespace tavro::pack
