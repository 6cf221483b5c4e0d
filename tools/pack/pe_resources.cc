#include "tools/pack/pe_resources.h"
#include "tools/pack/byte_order.h"

#include <algorithm>
#include <map>

namespace tavro::pack {
namespace {

constexpr uint32_t kResourceDirectory = 2;  // index in the data directories
constexpr uint32_t kChecksumAt = 64;       // in the optional header
constexpr size_t kDirectorySize = 16;
constexpr size_t kEntrySize = 8;
constexpr size_t kDataEntrySize = 16;
constexpr uint32_t kHighBit = 0x80000000u;
constexpr size_t kDataAlignment = 8;
// A tree is three levels deep: type, name, language.
constexpr int kLevels = 3;

size_t Aligned(size_t n, size_t to) { return (n + to - 1) / to * to; }

struct Section {
  uint32_t virtual_address = 0;
  uint32_t virtual_size = 0;
  uint32_t raw_size = 0;
  uint32_t raw_offset = 0;
  size_t header_at = 0;
};

// Where the headers keep what this file needs of them.
struct PeLayout {
  size_t checksum_at = 0;
  size_t resource_entry_at = 0;  // the data directory entry: RVA, size
  std::vector<Section> sections;

  // The section that holds `rva`, as far as its bytes lie in the file.
  const Section* SectionOf(uint32_t rva) const {
    for (const Section& s : sections) {
      const uint32_t mapped = std::min(s.virtual_size, s.raw_size);
      if (rva >= s.virtual_address && rva - s.virtual_address < mapped) return &s;
    }
    return nullptr;
  }
};

std::optional<PeLayout> ParseLayout(std::string_view pe, std::string* error) {
  auto fail = [&](const std::string& why) -> std::optional<PeLayout> {
    *error = why;
    return std::nullopt;
  };
  if (pe.size() < 0x40 || pe.substr(0, 2) != "MZ") return fail("not a Windows program (no MZ header)");
  const size_t nt = Get32(pe, 0x3C);
  if (nt > pe.size() || pe.size() - nt < 24 || pe.substr(nt, 4) != std::string_view("PE\0\0", 4))
    return fail("not a Windows program (no PE header)");
  const uint16_t section_count = Get16(pe, nt + 6);
  const uint16_t optional_size = Get16(pe, nt + 20);
  const size_t optional = nt + 24;
  if (pe.size() - optional < optional_size || optional_size < 2) return fail("the PE optional header is cut short");
  const uint16_t magic = Get16(pe, optional);
  if (magic != 0x10B && magic != 0x20B) return fail("the PE optional header is of an unknown kind");
  const size_t directories = optional + (magic == 0x10B ? 96 : 112);
  const size_t count_at = directories - 4;
  if (directories > optional + optional_size) return fail("the PE optional header is cut short");
  PeLayout layout;
  layout.checksum_at = optional + kChecksumAt;
  const uint32_t directory_count = Get32(pe, count_at);
  const size_t entry = directories + kResourceDirectory * 8;
  if (directory_count > kResourceDirectory && entry + 8 <= optional + optional_size) layout.resource_entry_at = entry;
  const size_t table = optional + optional_size;
  if ((pe.size() - table) / 40 < section_count) return fail("the PE section table is cut short");
  for (size_t k = 0; k < section_count; ++k) {
    const size_t at = table + 40 * k;
    Section s{Get32(pe, at + 12), Get32(pe, at + 8), Get32(pe, at + 16), Get32(pe, at + 20), at};
    if (s.raw_offset > pe.size() || pe.size() - s.raw_offset < s.raw_size) s.raw_size = 0;  // not in the file
    layout.sections.push_back(s);
  }
  return layout;
}

// Reads the tree at `base` (the section bytes from the tree's start on).
class TreeReader {
 public:
  TreeReader(std::string_view pe, const PeLayout& layout, std::string_view tree)
      : pe_(pe), layout_(layout), tree_(tree) {}

  bool Read(std::vector<Resource>* out, std::string* error) {
    Resource path;
    if (!Directory(0, 0, &path, out)) {
      *error = "the resource tree is damaged: " + why_;
      return false;
    }
    return true;
  }

 private:
  bool Fail(const std::string& why) {
    why_ = why;
    return false;
  }

  bool Key(uint32_t field, ResourceKey* key) {
    *key = ResourceKey{};
    if ((field & kHighBit) == 0) {
      key->id = field;
      return true;
    }
    const size_t at = field & ~kHighBit;
    if (at > tree_.size() || tree_.size() - at < 2) return Fail("a name outside the section");
    const size_t length = Get16(tree_, at);
    if ((tree_.size() - at - 2) / 2 < length) return Fail("a name outside the section");
    for (size_t k = 0; k < length; ++k) key->name += char16_t(Get16(tree_, at + 2 + 2 * k));
    return true;
  }

  bool Directory(size_t at, int level, Resource* path, std::vector<Resource>* out) {
    if (++directories_ > 4096) return Fail("too many directories");
    if (at > tree_.size() || tree_.size() - at < kDirectorySize) return Fail("a directory outside the section");
    const size_t count = size_t(Get16(tree_, at + 12)) + Get16(tree_, at + 14);
    if ((tree_.size() - at - kDirectorySize) / kEntrySize < count) return Fail("a directory outside the section");
    for (size_t k = 0; k < count; ++k) {
      const size_t entry = at + kDirectorySize + k * kEntrySize;
      const uint32_t name = Get32(tree_, entry);
      const uint32_t target = Get32(tree_, entry + 4);
      if (level == 0 && !Key(name, &path->type)) return false;
      if (level == 1 && !Key(name, &path->name)) return false;
      if (level == 2) path->language = uint16_t(name);
      const bool subdirectory = (target & kHighBit) != 0;
      if (subdirectory != (level + 1 < kLevels)) return Fail("a tree that is not three levels deep");
      if (subdirectory) {
        if (!Directory(target & ~kHighBit, level + 1, path, out)) return false;
      } else if (!Data(target, *path, out)) {
        return false;
      }
    }
    return true;
  }

  bool Data(size_t at, Resource resource, std::vector<Resource>* out) {
    if (at > tree_.size() || tree_.size() - at < kDataEntrySize) return Fail("a data entry outside the section");
    const uint32_t rva = Get32(tree_, at);
    const uint32_t size = Get32(tree_, at + 4);
    resource.code_page = Get32(tree_, at + 8);
    const Section* section = layout_.SectionOf(rva);
    if (section == nullptr) return Fail("data at an address no section holds");
    const uint32_t within = rva - section->virtual_address;
    if (std::min(section->virtual_size, section->raw_size) - within < size) return Fail("data past its section's end");
    resource.data = std::string(pe_.substr(section->raw_offset + within, size));
    out->push_back(std::move(resource));
    return true;
  }

  std::string_view pe_;
  const PeLayout& layout_;
  std::string_view tree_;
  int directories_ = 0;
  std::string why_;
};

// Where the tree lives: its section and its offset in the file; nothing for
// a program without one.
struct TreePlace {
  const Section* section = nullptr;
  size_t offset = 0;  // in the file
  size_t room = 0;    // bytes from there to the section's end
  uint32_t rva = 0;
};

std::optional<TreePlace> FindTree(std::string_view pe, const PeLayout& layout) {
  if (layout.resource_entry_at == 0) return std::nullopt;
  const uint32_t rva = Get32(pe, layout.resource_entry_at);
  if (rva == 0) return std::nullopt;
  const Section* section = layout.SectionOf(rva);
  if (section == nullptr) return std::nullopt;
  const uint32_t within = rva - section->virtual_address;
  return TreePlace{section, section->raw_offset + within,
                   std::min(section->virtual_size, section->raw_size) - within, rva};
}

// The order the loader's lookup needs: named entries first, by name, then
// numbered ones by number.
bool KeyBefore(const ResourceKey& a, const ResourceKey& b) {
  if (a.name.empty() != b.name.empty()) return !a.name.empty();
  if (!a.name.empty()) {
    auto upper = [](char16_t c) { return c >= u'a' && c <= u'z' ? char16_t(c - 32) : c; };
    return std::lexicographical_compare(a.name.begin(), a.name.end(), b.name.begin(), b.name.end(),
                                        [&](char16_t x, char16_t y) { return upper(x) < upper(y); });
  }
  return a.id < b.id;
}

struct KeyOrder {
  bool operator()(const ResourceKey& a, const ResourceKey& b) const { return KeyBefore(a, b); }
};
using LanguageMap = std::map<uint16_t, const Resource*>;
using NameMap = std::map<ResourceKey, LanguageMap, KeyOrder>;
using TypeMap = std::map<ResourceKey, NameMap, KeyOrder>;

TypeMap Sorted(const std::vector<Resource>& resources) {
  TypeMap tree;
  for (const Resource& r : resources) tree[r.type][r.name][r.language] = &r;  // the last of equals wins
  return tree;
}

// The tree's bytes for a section that starts at `rva`: directories, then
// data entries, then names, then the data.
std::string Serialize(const TypeMap& tree, uint32_t rva) {
  size_t directories = kDirectorySize + kEntrySize * tree.size();
  size_t data_entries = 0;
  size_t names = 0;
  auto name_size = [](const ResourceKey& key) { return key.name.empty() ? 0 : 2 + 2 * key.name.size(); };
  for (const auto& [type, names_of] : tree) {
    names += name_size(type);
    directories += kDirectorySize + kEntrySize * names_of.size();
    for (const auto& [name, languages] : names_of) {
      names += name_size(name);
      directories += kDirectorySize + kEntrySize * languages.size();
      data_entries += languages.size();
    }
  }
  const size_t entries_at = directories;
  const size_t names_at = entries_at + data_entries * kDataEntrySize;
  size_t data_at = Aligned(names_at + names, kDataAlignment);
  size_t total = data_at;
  for (const auto& [type, names_of] : tree)
    for (const auto& [name, languages] : names_of)
      for (const auto& [language, r] : languages) total = Aligned(total + r->data.size(), kDataAlignment);

  std::string out(total, '\0');
  size_t next_directory = 0;
  size_t next_entry = entries_at;
  size_t next_name = names_at;
  auto directory = [&](size_t named, size_t numbered) {
    const size_t at = next_directory;
    Put16(out, at + 12, uint16_t(named));
    Put16(out, at + 14, uint16_t(numbered));
    next_directory += kDirectorySize + kEntrySize * (named + numbered);
    return at;
  };
  auto key_field = [&](const ResourceKey& key) -> uint32_t {
    if (key.name.empty()) return key.id;
    const size_t at = next_name;
    Put16(out, at, uint16_t(key.name.size()));
    for (size_t k = 0; k < key.name.size(); ++k) Put16(out, at + 2 + 2 * k, uint16_t(key.name[k]));
    next_name += name_size(key);
    return uint32_t(at) | kHighBit;
  };
  auto counts = [](const auto& map) {
    size_t named = 0;
    for (const auto& item : map) named += item.first.name.empty() ? 0 : 1;
    return std::pair<size_t, size_t>(named, map.size() - named);
  };
  // Breadth by level keeps each directory's entries beside one another.
  auto [named_types, numbered_types] = counts(tree);
  const size_t root = directory(named_types, numbered_types);
  size_t k = 0;
  for (const auto& [type, names_of] : tree) {
    const size_t entry = root + kDirectorySize + kEntrySize * k++;
    Put32(out, entry, key_field(type));
    auto [named, numbered] = counts(names_of);
    const size_t type_directory = directory(named, numbered);
    Put32(out, entry + 4, uint32_t(type_directory) | kHighBit);
    size_t n = 0;
    for (const auto& [name, languages] : names_of) {
      const size_t name_entry = type_directory + kDirectorySize + kEntrySize * n++;
      Put32(out, name_entry, key_field(name));
      const size_t name_directory = directory(0, languages.size());
      Put32(out, name_entry + 4, uint32_t(name_directory) | kHighBit);
      size_t l = 0;
      for (const auto& [language, r] : languages) {
        const size_t language_entry = name_directory + kDirectorySize + kEntrySize * l++;
        Put32(out, language_entry, language);
        Put32(out, language_entry + 4, uint32_t(next_entry));
        Put32(out, next_entry, rva + uint32_t(data_at));
        Put32(out, next_entry + 4, uint32_t(r->data.size()));
        Put32(out, next_entry + 8, r->code_page);
        next_entry += kDataEntrySize;
        out.replace(data_at, r->data.size(), r->data);
        data_at = Aligned(data_at + r->data.size(), kDataAlignment);
      }
    }
  }
  return out;
}

}  // namespace

std::optional<std::vector<Resource>> ReadResources(std::string_view pe, std::string* error) {
  auto layout = ParseLayout(pe, error);
  if (!layout) return std::nullopt;
  std::vector<Resource> resources;
  auto place = FindTree(pe, *layout);
  if (!place) return resources;
  TreeReader reader(pe, *layout, pe.substr(place->offset, place->room));
  if (!reader.Read(&resources, error)) return std::nullopt;
  return resources;
}

size_t ResourceTreeSize(const std::vector<Resource>& resources) { return Serialize(Sorted(resources), 0).size(); }

size_t ResourceRoom(std::string_view pe) {
  std::string error;
  auto layout = ParseLayout(pe, &error);
  if (!layout) return 0;
  auto place = FindTree(pe, *layout);
  return place ? place->room : 0;
}

bool WriteResources(std::string* pe, const std::vector<Resource>& resources, std::string* error) {
  auto layout = ParseLayout(*pe, error);
  if (!layout) return false;
  auto place = FindTree(*pe, *layout);
  if (!place) {
    *error = "the program has no resource section to write into";
    return false;
  }
  const std::string tree = Serialize(Sorted(resources), place->rva);
  if (tree.size() > place->room) {
    *error = "the resources take " + std::to_string(tree.size()) + " bytes; the program's resource section holds " +
             std::to_string(place->room);
    return false;
  }
  std::string padded = tree;
  padded.resize(place->room, '\0');
  pe->replace(place->offset, place->room, padded);
  Put32(*pe, layout->resource_entry_at + 4, uint32_t(tree.size()));
  // A checksum of zero is one nobody asked for; any other must stay true.
  if (Get32(*pe, layout->checksum_at) != 0) Put32(*pe, layout->checksum_at, PeChecksum(*pe));
  return true;
}

uint32_t PeChecksum(std::string_view pe) {
  std::string error;
  auto layout = ParseLayout(pe, &error);
  const size_t skip = layout ? layout->checksum_at : SIZE_MAX;
  uint64_t sum = 0;
  for (size_t at = 0; at < pe.size(); at += 2) {
    if (at == skip || at == skip + 2) continue;
    uint32_t word = uint8_t(pe[at]);
    if (at + 1 < pe.size()) word |= uint32_t(uint8_t(pe[at + 1])) << 8;
    sum += word;
    sum = (sum & 0xFFFF) + (sum >> 16);
  }
  sum = (sum & 0xFFFF) + (sum >> 16);
  return uint32_t(sum) + uint32_t(pe.size());
}

}  // namespace tavro::pack
