// Build step: turns the linked plug-in library into the package's plug-in
// image: zero bytes up to the image size, the marker at its fixed offset.
// A loader maps only what the ELF headers name, so the bytes behind the
// library do not change how it loads.
//
//   tavro-pad-image LIBRARY IMAGE

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "package/package_layout.h"
#include "package/plugin_search.h"
#include "platform/env.h"

namespace {

namespace layout = tavro::layout;

int Fail(const std::string& message) {
  std::fprintf(stderr, "tavro-pad-image: %s\n", message.c_str());
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) return Fail("usage: tavro-pad-image LIBRARY IMAGE");
  const std::string library_path = argv[1];
  const std::string image_path = argv[2];

  tavro::Env* env = tavro::Env::Default();
  std::string library;
  std::string why;
  if (!tavro::ReadFileToString(env, tavro::FullPath(env, library_path), &library, &why)) {
    return Fail("cannot read " + library_path + ": " + why);
  }

  if (library.size() > layout::kPluginMarkerOffset) {
    return Fail(library_path + " is " + std::to_string(library.size()) +
                " bytes; the plug-in library must fit in the " +
                std::to_string(layout::kPluginMarkerOffset) + " bytes before the marker");
  }
  if (!tavro::FindAllMarkers(reinterpret_cast<const uint8_t*>(library.data()), library.size()).empty()) {
    return Fail(library_path +
                " already holds the marker text; it would be found in the "
                "wrong place");
  }

  std::vector<uint8_t> image(layout::kPluginImageSize, 0);
  std::copy(library.begin(), library.end(), image.begin());
  const std::string marker = layout::PluginMarker();
  std::copy(marker.begin(), marker.end(), image.begin() + layout::kPluginMarkerOffset);

  // The library's last bytes and the marker together could still form a
  // second match that starts inside the library.
  std::vector<size_t> found = tavro::FindAllMarkers(image.data(), image.size());
  if (found.size() != 1 || found[0] != layout::kPluginMarkerOffset) {
    return Fail("the padded image holds the marker text at more than one offset");
  }

  std::string error;
  if (!tavro::WriteStringToPlacedFile(env, tavro::FullPath(env, image_path),
                                      std::string(image.begin(), image.end()), false, &error))
    return Fail(error);
  return 0;
}
