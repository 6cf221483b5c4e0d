// tavro-pack --show: a package's layout, found the way the stub finds it.
#ifndef TAVRO_TOOLS_PACK_PACKAGE_SHOW_H_
#define TAVRO_TOOLS_PACK_PACKAGE_SHOW_H_

#include <ostream>
#include <string>

namespace tavro::pack {

// Prints the stub length, the image start and the marker offset, every
// block (number, length, string count, its first texts) and every settings
// field decoded. Returns 0 for a package the stub would read as it is, 1
// otherwise (what is wrong is printed too, after what could be read).
int ShowPackage(const std::string& path, std::ostream& out, std::ostream& err);

}  // namespace tavro::pack

#endif  // TAVRO_TOOLS_PACK_PACKAGE_SHOW_H_
