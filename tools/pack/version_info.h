// The version resource (RT_VERSION): the fixed numbers and the texts that
// a file's properties show, written and read back.
#ifndef TAVRO_TOOLS_PACK_VERSION_INFO_H_
#define TAVRO_TOOLS_PACK_VERSION_INFO_H_

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tavro::pack {

using VersionNumbers = std::array<uint16_t, 4>;

struct VersionInfo {
  VersionNumbers file_version{};
  VersionNumbers product_version{};
  // Name and text, in UTF-8, in the order they are stored; stored in UTF-16
  // in one string table, US English, Unicode.
  std::vector<std::pair<std::string, std::string>> strings;

  // The text of `name`; empty when there is none.
  std::string Text(std::string_view name) const;
};

// The numbers a version text starts with: "2.1" gives 2.1.0.0, "1.2.3.4
// beta" 1.2.3.4. Nothing for a text that does not start with a number, or
// with more than four, or one above 65535.
std::optional<VersionNumbers> ParseVersionNumbers(std::string_view text);

std::string VersionText(const VersionNumbers& numbers);  // "1.2.3.4"

std::string VersionResourceData(const VersionInfo& info);

// Nothing for data that is no version resource.
std::optional<VersionInfo> ParseVersionResource(std::string_view data);

}  // namespace tavro::pack

#endif  // TAVRO_TOOLS_PACK_VERSION_INFO_H_
