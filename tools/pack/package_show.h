// tavro-pack --show: a package's layout, found the way the stub finds it.
#ifndef TAVRO_TOOLS_PACK_PACKAGE_SHOW_H_
#define TAVRO_TOOLS_PACK_PACKAGE_SHOW_H_

#include <ostream>
#include <string>

namespace tavro::pack {

// Prints the stub length, the image start and the marker offset, every
// block (number, length, string count, its first texts) and every settings
// field decoded. Returns 0 for a package whose image and record are sound,
// 1 otherwise (the problem is printed too).
int ShowPackage(const std::string& path, std::ostream& out, std::ostream& err);

}  // namespace tavro::pack

#endif  // TAVRO_TOOLS_PACK_PACKAGE_SHOW_H_
