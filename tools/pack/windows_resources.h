// A Windows package's own resources: its icon and its version, written into
// the stub before anything is appended to it, and shown again by --show.
#ifndef TAVRO_TOOLS_PACK_WINDOWS_RESOURCES_H_
#define TAVRO_TOOLS_PACK_WINDOWS_RESOURCES_H_

#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "tools/pack/icon_file.h"

namespace tavro::pack {

// The name of the stub's reserved room (app/tavro-sfx.rc.in), an RCDATA
// resource that a package drops.
inline constexpr char16_t kResourceRoomName[] = u"TAVRO_RESOURCE_ROOM";

struct PackageIdentity {
  std::string product;          // file description and product name
  std::string product_version;  // empty: none
  std::string company;          // empty: none
  std::string file_name;        // the package's own name
};

enum class ResourceStatus {
  kWritten,
  kNoSection,     // a stub without resources: left as it is
  kIconTooLarge,  // `error` names the room
  kStubUnfit,     // no PE, no resource section or a damaged one
};

// Puts `identity` and, when given, `icon` in place of the stub's version
// and icon (the group icon keeps id 1, where the window takes its icon
// from), drops the room, and writes it all into the stub's resource section.
// A stub that has no resource section at all, or is no PE, is left alone
// (kNoSection).
ResourceStatus WritePackageResources(std::string* stub, const PackageIdentity& identity,
                                     const std::optional<std::vector<IconImage>>& icon, std::string* error);

// Two lines or more: the icon's sizes and depths, the version numbers and
// every version text. Nothing for a file without resources.
void ShowWindowsResources(std::string_view pe, std::ostream& out);

}  // namespace tavro::pack

#endif  // TAVRO_TOOLS_PACK_WINDOWS_RESOURCES_H_
