// The resource section of a Windows program (PE32 or PE32+): read as a flat
// list of resources, and written back in place.
//
// Writing rebuilds the whole resource tree inside the section the linker
// made for it, without moving or growing the section: what the stub's
// resource script reserved (app/tavro-sfx.rc.in) is the room a package's
// resources have. So the section table, the image size and every other
// section stay as they are, and a signature made afterwards covers it all.
#ifndef TAVRO_TOOLS_PACK_PE_RESOURCES_H_
#define TAVRO_TOOLS_PACK_PE_RESOURCES_H_

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tavro::pack {

// The resource types this program writes.
inline constexpr uint32_t kTypeIcon = 3;
inline constexpr uint32_t kTypeRawData = 10;
inline constexpr uint32_t kTypeGroupIcon = 14;
inline constexpr uint32_t kTypeVersion = 16;
inline constexpr uint32_t kTypeManifest = 24;

// A type or a name in the tree: a number, or (when `name` is not empty) a
// text.
struct ResourceKey {
  uint32_t id = 0;
  std::u16string name;

  bool operator==(const ResourceKey& other) const { return id == other.id && name == other.name; }
};

struct Resource {
  ResourceKey type;
  ResourceKey name;
  uint16_t language = 0;
  uint32_t code_page = 0;
  std::string data;
};

// The resources of `pe` in tree order; an empty list for a program without
// any. Nothing, with `error` set, for a file that is no PE or whose tree
// points outside the file.
std::optional<std::vector<Resource>> ReadResources(std::string_view pe, std::string* error);

// The bytes the tree takes with these resources (directories, names, data).
size_t ResourceTreeSize(const std::vector<Resource>& resources);

// The bytes the program's resource section holds for a tree; 0 when it has
// none.
size_t ResourceRoom(std::string_view pe);

// Writes `resources` as the program's whole resource tree, in sorted order,
// over the old one; the rest of the section becomes zero bytes. Refuses
// (false, `error` set, `pe` untouched) a tree larger than ResourceRoom.
bool WriteResources(std::string* pe, const std::vector<Resource>& resources, std::string* error);

// The PE checksum of `pe` as the loader's image helper computes it.
uint32_t PeChecksum(std::string_view pe);

}  // namespace tavro::pack

#endif  // TAVRO_TOOLS_PACK_PE_RESOURCES_H_
