// Where the packer finds its stub, plug-in image and language texts when the
// command line names none: relative to its own folder, in an installed tree
// or in the build tree.
#ifndef TAVRO_TOOLS_PACK_DEFAULT_INPUTS_H_
#define TAVRO_TOOLS_PACK_DEFAULT_INPUTS_H_

#include <filesystem>
#include <string_view>

namespace tavro::pack {

class DefaultInputs {
 public:
  // `own_folder` is the folder tavro-pack runs from. The build tree holds
  // the stub beside the packer and the rest in ../share/tavro; an installed
  // tree holds all three in the private folder ../lib/tavro.
  explicit DefaultInputs(const std::filesystem::path& own_folder);

  std::filesystem::path Stub() const { return stub_folder_ / "tavro-sfx"; }
  // A data file such as "plugin-image.so" or the folder "languages".
  std::filesystem::path Data(std::string_view name) const { return data_folder_ / name; }

  // The same for Windows packages: the build tree's Windows build lies in
  // its win32 folder (stub in bin, the rest in share/tavro); an installed
  // tree holds them in the private folder's windows folder.
  std::filesystem::path WindowsStub() const { return windows_stub_folder_ / "tavro-sfx.exe"; }
  std::filesystem::path WindowsData(std::string_view name) const { return windows_data_folder_ / name; }

 private:
  std::filesystem::path stub_folder_;
  std::filesystem::path data_folder_;
  std::filesystem::path windows_stub_folder_;
  std::filesystem::path windows_data_folder_;
};

}  // namespace tavro::pack

#endif  // TAVRO_TOOLS_PACK_DEFAULT_INPUTS_H_
