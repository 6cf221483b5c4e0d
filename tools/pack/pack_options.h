// The packer's command line.
#ifndef TAVRO_TOOLS_PACK_PACK_OPTIONS_H_
#define TAVRO_TOOLS_PACK_PACK_OPTIONS_H_

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tavro::pack {

inline constexpr char kSystemPlugin[] = "system";

struct PackOptions {
  bool help = false;
  bool version = false;
  bool quiet = false;  // no progress display
  std::string show;  // --show FILE: print a package's layout, pack nothing

  std::string archive;  // file name beside the output
  std::string output;
  std::string product;
  std::string destination;
  uint8_t destination_mode = 255;
  uint8_t overwrite_mode = 0;  // 0 overwrite, 1 skip, 2 confirm
  std::string run;
  bool hide_overwrite_choice = false;
  bool auto_extract = false;
  bool show_finish_view = true;

  std::string stub;  // empty: see DefaultInputs, as for image and languages
  // The 7-Zip plug-in library the package carries, or kSystemPlugin for a
  // package that uses the one installed where it runs; empty: the library
  // installed here.
  std::string plugin;
  std::string image;  // empty: plugin-image[-carried].so
  std::string languages;
  std::string target = "linux";

  // A Windows package's own resources: its icon (an .ico file) and the
  // version texts its file properties show.
  std::string icon;
  std::string product_version;
  std::string company;

  std::string from;         // folder to make the archive from
  std::string volume_size;  // 7z's -v size, with --from only
};

// Parses argv (GNU style). On a usage error returns nothing and sets `error`.
std::optional<PackOptions> ParsePackOptions(int argc, char** argv, std::string* error);

std::string UsageText();
std::string VersionText();

}  // namespace tavro::pack

#endif  // TAVRO_TOOLS_PACK_PACK_OPTIONS_H_
