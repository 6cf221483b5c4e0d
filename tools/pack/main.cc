// tavro-pack: writes a self-extracting package, or shows one (--show).

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>

#include "platform/env.h"
#include "tools/pack/archive_creation.h"
#include "tools/pack/carried_plugin.h"
#include "tools/pack/default_inputs.h"
#include "tools/pack/language_set.h"
#include "tools/pack/pack_options.h"
#include "tools/pack/package_show.h"
#include "tools/pack/package_writer.h"
#include "tools/pack/png_file.h"
#include "tools/pack/run_command_check.h"
#include "tools/pack/settings_builder.h"
#include "tools/pack/target_encoding.h"
#include "tools/pack/windows_resources.h"
#include "tools/plugin/system_plugin_paths.h"

namespace {

namespace fs = std::filesystem;
using namespace tavro::pack;
namespace layout = tavro::layout;
using tavro::Env;
using tavro::FullPath;
using tavro::ReadFileToString;

int Fail(const std::string& message) {
  std::cerr << "tavro-pack: " << message << "\n";
  return 1;
}

void Warn(const std::string& message) { std::cerr << "tavro-pack: warning: " << message << "\n"; }

// The folder of this executable: the defaults are found relative to it.
fs::path OwnFolder() {
  std::error_code ec;
  fs::path self = fs::read_symlink("/proc/self/exe", ec);
  return ec ? fs::path(".") : self.parent_path();
}

bool ReadWholeFile(const std::string& path, const char* what, std::string* bytes,
                   std::string* error) {
  Env* env = Env::Default();
  const std::u16string full = FullPath(env, path);
  if (!env->FileExists(full)) {
    *error = std::string(what) + " " + path + " does not exist or is not a file";
    return false;
  }
  std::string why;
  if (!ReadFileToString(env, full, bytes, &why)) {
    *error = std::string("cannot read ") + what + " " + path + ": " + why;
    return false;
  }
  return true;
}

// The system's 7-Zip plug-in library, as installed here; empty when none is.
std::string InstalledPlugin() {
  for (const char* path : tavro::plugin::kSystemPluginPaths) {
    if (access(path, R_OK) == 0) return path;
  }
  return {};
}

std::string InstalledPluginPlaces() {
  return std::string(tavro::plugin::kSystemPluginPaths[0]) + " or " + tavro::plugin::kSystemPluginPaths[1];
}

// A Windows package always carries its 7-Zip library: Windows has no
// system-wide one to forward to.
int PackDefaultsForWindows(const DefaultInputs& defaults, PackOptions& options) {
  if (options.plugin == kSystemPlugin)
    return Fail("--plugin system: a Windows package carries its 7-Zip plug-in library; give --plugin 7z.dll");
  if (options.stub.empty()) options.stub = defaults.WindowsStub().string();
  if (options.plugin.empty()) options.plugin = defaults.WindowsData("7z.dll").string();
  if (options.image.empty()) options.image = defaults.WindowsData("plugin-image.dll").string();
  return 0;
}

// The package's own icon and version, written into the stub before
// anything is appended, so that a signature made afterwards keeps them. An
// icon file that is no icon, or too large, is a usage error.
int WriteWindowsResources(const PackOptions& options, std::string* stub) {
  std::string error;
  std::optional<std::vector<IconImage>> icon;
  if (!options.icon.empty()) {
    std::string bytes;
    if (!ReadWholeFile(options.icon, "the icon", &bytes, &error)) return Fail(error);
    icon = ParseIconFile(bytes, &error);
    if (!icon) {
      std::cerr << "tavro-pack: the icon " << options.icon << " is refused: " << error << "\n";
      return 2;
    }
  }
  const PackageIdentity identity{options.product.empty() ? "Tavro" : options.product, options.product_version,
                                 options.company, fs::path(options.output).filename().string()};
  switch (WritePackageResources(stub, identity, icon, &error)) {
    case ResourceStatus::kWritten:
      return 0;
    case ResourceStatus::kNoSection:
      // Nothing asked for, nothing lost: such a stub shows no version anyway.
      if (options.icon.empty() && options.product_version.empty() && options.company.empty()) return 0;
      error = "it is no Windows program with a resource section, for --icon, --product-version or --company";
      break;
    case ResourceStatus::kIconTooLarge:
      std::cerr << "tavro-pack: the icon " << options.icon << " does not fit: " << error << "\n";
      return 2;
    case ResourceStatus::kStubUnfit:
      break;
  }
  return Fail("the stub " + options.stub + " cannot take the package's resources: " + error);
}

// A Linux package's window icon, carried behind its record. A file that is
// no PNG, or too large, is a usage error.
int ReadWindowIcon(const PackOptions& options, std::string* png) {
  if (options.icon.empty()) return 0;
  std::string error;
  if (!ReadWholeFile(options.icon, "the icon", png, &error)) return Fail(error);
  if (!CheckWindowIconPng(*png, &error)) {
    std::cerr << "tavro-pack: the icon " << options.icon << " is refused: " << error << "\n";
    return 2;
  }
  return 0;
}

int Pack(PackOptions options) {
  const DefaultInputs defaults(OwnFolder());
  auto target = TargetEncoding::ForTarget(options.target);
  if (!target) return Fail("unknown target " + options.target);
  if (target->ForWindows()) {
    if (const int refused = PackDefaultsForWindows(defaults, options); refused != 0) return refused;
  }
  if (options.stub.empty()) options.stub = defaults.Stub().string();
  const bool uses_system_plugin = options.plugin == kSystemPlugin;
  if (options.image.empty()) {
    options.image =
        defaults.Data(uses_system_plugin ? "plugin-image.so" : "plugin-image-carried.so").string();
  }
  if (options.plugin.empty()) {
    options.plugin = InstalledPlugin();
    if (options.plugin.empty()) {
      return Fail("no 7-Zip plug-in library to carry: none is installed here (" + InstalledPluginPlaces() +
                  "; Debian package p7zip-full); give --plugin LIBRARY, or --plugin system for a package "
                  "that uses the one installed where it runs");
    }
  }
  if (options.languages.empty()) options.languages = defaults.Data("languages").string();

  const fs::path output(options.output);
  const fs::path folder = output.parent_path().empty() ? fs::path(".") : output.parent_path();
  std::error_code ec;
  // A missing output folder is made for an archive made here; an archive
  // that is to be found there cannot be in a folder that does not exist.
  const bool make_folder = !fs::is_directory(folder, ec);
  if (make_folder && options.from.empty())
    return Fail("the output folder " + folder.string() + " does not exist, so the archive " +
                StoredArchiveName(options.archive, options.volume_size) + " cannot be in it");
  if (fs::is_directory(output, ec)) return Fail("the output " + options.output + " is a folder");
  if (const std::string problem = UnquotedProgramProblem(options.run, options.from); !problem.empty())
    return Fail(problem);

  const std::string archive_name = StoredArchiveName(options.archive, options.volume_size);
  if (output.filename() == archive_name || output.filename() == options.archive) {
    return Fail("the output " + options.output + " would replace its own archive");
  }

  std::string error;
  PackageParts parts;
  if (!ReadWholeFile(options.stub, "the stub", &parts.stub, &error) ||
      !ReadWholeFile(options.image, "the plug-in image", &parts.plugin_image, &error)) {
    return Fail(error);
  }
  if (target->ForWindows()) {
    if (const int refused = WriteWindowsResources(options, &parts.stub); refused != 0) return refused;
  } else if (const int refused = ReadWindowIcon(options, &parts.window_icon); refused != 0) {
    return refused;
  }
  if (!uses_system_plugin) {
    std::error_code ec;
    if (!fs::is_regular_file(options.plugin, ec))
      return Fail("the plug-in library " + options.plugin + " does not exist or is not a file");
    auto carried = PrepareCarriedPlugin(
        options.plugin, target->ForWindows() ? layout::kCarriedFormatCabinet : layout::kCarriedFormatXz, &error);
    if (!carried) return Fail(error);
    parts.carried = carried->Bytes();
  }
  std::vector<std::string> warnings;
  std::vector<std::string> code_pages;
  auto bodies = LoadLanguageBodies(options.languages, *target, &warnings, &error, &code_pages);
  if (!bodies) return Fail(error);
  target->UseLanguageCodePages(code_pages);
  parts.block_bodies = *bodies;
  auto settings = BuildSettings(options, archive_name, *target, &error);
  if (!settings) return Fail(error);
  parts.settings = *settings;
  auto package = AssemblePackage(parts, &error);
  if (!package) return Fail(error);

  if (!options.from.empty()) {
    // The topmost folder made here goes again when the archive fails.
    fs::path made = folder;
    while (make_folder && made.has_parent_path() && !fs::exists(made.parent_path(), ec)) made = made.parent_path();
    if (make_folder && !fs::create_directories(folder, ec))
      return Fail("cannot create the output folder " + folder.string() + ": " + ec.message());
    // 7z's own progress line, for someone watching a terminal.
    const bool progress = !options.quiet && isatty(STDERR_FILENO) == 1;
    if (!CreateArchive(options.from, folder.string(), options.archive, options.volume_size,
                       progress, &error)) {
      if (make_folder) fs::remove_all(made, ec);
      return Fail(error);
    }
  } else if (!fs::is_regular_file(folder / archive_name, ec)) {
    return Fail("the archive " + archive_name + " is not in " + folder.string() +
                ", beside the output (or give --from DIR to make it)");
  }

  if (!WriteExecutableFile(options.output, *package, &error)) return Fail(error);

  for (const std::string& w : warnings) Warn(w);
  if (uses_system_plugin && InstalledPlugin().empty()) {
    Warn("no 7-Zip plug-in is installed here (" + InstalledPluginPlaces() +
         "); the package's plug-in image forwards to it, so extraction needs it on the "
         "machine that runs the package (Debian package p7zip-full)");
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  // Nothing asked for: what could be asked, on standard error, as for any
  // other usage error.
  if (argc <= 1) {
    std::cerr << UsageText();
    return 2;
  }
  std::string error;
  auto options = ParsePackOptions(argc, argv, &error);
  if (!options) {
    std::cerr << "tavro-pack: " << error << "\n"
              << "Try 'tavro-pack --help' for more information.\n";
    return 2;
  }
  if (options->help) {
    std::cout << UsageText();
    return 0;
  }
  if (options->version) {
    std::cout << VersionText();
    return 0;
  }
  if (!options->show.empty()) return ShowPackage(options->show, std::cout, std::cerr);
  return Pack(*options);
}
