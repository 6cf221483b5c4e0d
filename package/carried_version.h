// What a package records of the 7-Zip plug-in library it carries, read from
// the trailer that ends where the plug-in image begins (package_layout.h).
#ifndef TAVRO_PACKAGE_CARRIED_VERSION_H_
#define TAVRO_PACKAGE_CARRIED_VERSION_H_

#include <cstdint>
#include <optional>
#include <string>

#include "platform/file.h"

namespace tavro {

// The carried library's 7-Zip version as the packer recorded it ("" when it
// recorded none), or nothing when the package carries no library: its
// image forwards to the plug-in installed where it runs.
std::optional<std::string> CarriedPluginVersion(RandomAccessFile& source, uint32_t image_start);

}  // namespace tavro

#endif  // TAVRO_PACKAGE_CARRIED_VERSION_H_
