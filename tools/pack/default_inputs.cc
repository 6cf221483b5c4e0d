#include "tools/pack/default_inputs.h"

namespace tavro::pack {

namespace fs = std::filesystem;

DefaultInputs::DefaultInputs(const fs::path& own_folder) {
  std::error_code ec;
  if (fs::is_regular_file(own_folder / "tavro-sfx", ec)) {
    stub_folder_ = own_folder;
    data_folder_ = own_folder / "../share/tavro";
    windows_stub_folder_ = own_folder / "../win32/bin";
    windows_data_folder_ = own_folder / "../win32/share/tavro";
  } else {
    // Also when nothing is there: a missing input is then reported at the
    // place an installation puts it.
    stub_folder_ = data_folder_ = (own_folder / "..").lexically_normal() / TAVRO_PRIVATE_DIR;
    windows_stub_folder_ = windows_data_folder_ = stub_folder_ / "windows";
  }
}

}  // namespace tavro::pack
