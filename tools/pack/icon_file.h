// Icon files (.ico) and the icon resources made from them: one RT_ICON
// resource per image and an RT_GROUP_ICON directory that names them.
#ifndef TAVRO_TOOLS_PACK_ICON_FILE_H_
#define TAVRO_TOOLS_PACK_ICON_FILE_H_

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tavro::pack {

struct IconImage {
  uint32_t width = 0;  // 1 to 256
  uint32_t height = 0;
  uint8_t colors = 0;  // palette entries as the directory gives them; 0: none or 256
  uint16_t planes = 0;
  uint16_t bit_count = 0;
  uint16_t id = 0;      // in a group icon: the RT_ICON resource's id
  bool png = false;
  std::string data;     // the image itself (empty as read from a group)
};

// The images of an .ico file, checked: its header, a directory inside the
// file, and every image a PNG or a device-independent bitmap of the size
// the directory gives, complete. Nothing, with a one-line `error`, for any
// other file.
std::optional<std::vector<IconImage>> ParseIconFile(std::string_view bytes, std::string* error);

// The group icon directory of `images`, whose RT_ICON ids are `first_id`
// onwards in order.
std::string GroupIconData(const std::vector<IconImage>& images, uint16_t first_id);

// The entries of a group icon directory (sizes, depths, ids; no data).
std::optional<std::vector<IconImage>> ParseGroupIcon(std::string_view data);

}  // namespace tavro::pack

#endif  // TAVRO_TOOLS_PACK_ICON_FILE_H_
