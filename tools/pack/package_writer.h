// Puts a package together and writes it to disk.
#ifndef TAVRO_TOOLS_PACK_PACKAGE_WRITER_H_
#define TAVRO_TOOLS_PACK_PACKAGE_WRITER_H_

#include <optional>
#include <string>
#include <vector>

#include "package/package_layout.h"

namespace tavro::pack {

struct PackageParts {
  std::string stub;
  std::string plugin_image;
  std::string carried;  // a carried plug-in library with its trailer, or empty
  std::vector<std::string> block_bodies;  // block order, at most 32
  TSfxSettings settings;
  std::string window_icon;  // a PNG, for a Linux package; or empty
};

// The package bytes: the stub, zero bytes up to the standard stub length or
// as far as the carried library needs, the carried library ending right at
// the image, the image, the blocks, the record, and the window icon right
// behind the record, at the place the record's extension block names. Refuses (nothing, `error`
// set) a stub, or a stub and carried library, too long for the image search,
// a stub that holds the marker text, an image that is not one, and any
// result in which the search does not find the image right behind them.
std::optional<std::string> AssemblePackage(const PackageParts& parts, std::string* error);

// Writes `bytes` to a temporary file in `path`'s folder, makes it executable
// and renames it to `path`, so a failed run leaves no half-written package.
bool WriteExecutableFile(const std::string& path, const std::string& bytes, std::string* error);

}  // namespace tavro::pack

#endif  // TAVRO_TOOLS_PACK_PACKAGE_WRITER_H_
