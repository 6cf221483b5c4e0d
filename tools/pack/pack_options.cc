#include "tools/pack/pack_options.h"

#include <getopt.h>

#include <charconv>
#include <cstdio>
#include <string_view>
#include <utility>

#include "tools/languages/language_catalogue.h"
#include "tools/pack/destination_macros.h"
#include "tools/pack/version_info.h"

namespace tavro::pack {
namespace {

enum LongOnly {
  kArchive = 1000,
  kProduct,
  kDestination,
  kDestinationMode,
  kOverwrite,
  kRun,
  kHideOverwriteChoice,
  kAutoExtract,
  kNoFinishView,
  kStub,
  kPlugin,
  kImage,
  kLanguages,
  kFrom,
  kVolumeSize,
  kShow,
  kTarget,
  kVersion,
  kIcon,
  kProductVersion,
  kCompany,
};

const option kOptions[] = {
    {"help", no_argument, nullptr, 'h'},
    {"version", no_argument, nullptr, kVersion},
    {"quiet", no_argument, nullptr, 'q'},
    {"output", required_argument, nullptr, 'o'},
    {"archive", required_argument, nullptr, kArchive},
    {"product", required_argument, nullptr, kProduct},
    {"destination", required_argument, nullptr, kDestination},
    {"destination-mode", required_argument, nullptr, kDestinationMode},
    {"overwrite", required_argument, nullptr, kOverwrite},
    {"run", required_argument, nullptr, kRun},
    {"hide-overwrite-choice", no_argument, nullptr, kHideOverwriteChoice},
    {"auto-extract", no_argument, nullptr, kAutoExtract},
    {"no-finish-view", no_argument, nullptr, kNoFinishView},
    {"stub", required_argument, nullptr, kStub},
    {"plugin", required_argument, nullptr, kPlugin},
    {"image", required_argument, nullptr, kImage},
    {"languages", required_argument, nullptr, kLanguages},
    {"from", required_argument, nullptr, kFrom},
    {"volume-size", required_argument, nullptr, kVolumeSize},
    {"show", required_argument, nullptr, kShow},
    {"target", required_argument, nullptr, kTarget},
    {"icon", required_argument, nullptr, kIcon},
    {"product-version", required_argument, nullptr, kProductVersion},
    {"company", required_argument, nullptr, kCompany},
    {nullptr, 0, nullptr, 0},
};

// 7z's volume size: a positive number, optionally followed by b, k, m or g.
bool ValidVolumeSize(const std::string& size) {
  size_t digits = 0;
  while (digits < size.size() && size[digits] >= '0' && size[digits] <= '9') ++digits;
  if (digits == 0 || size.find_first_not_of('0') == digits) return false;
  std::string_view rest = std::string_view(size).substr(digits);
  return rest.empty() ||
         (rest.size() == 1 && std::string_view("bkmgBKMG").find(rest[0]) != std::string_view::npos);
}

// The first control character in `text` (C0, DEL, or a C1 one in UTF-8) as
// "\xNN" or "U+00NN", or empty. A window caption, a folder name or a
// command line holding one shows or acts other than it reads.
std::string ControlCharacter(std::string_view text) {
  char shown[8];
  for (size_t k = 0; k < text.size(); ++k) {
    const auto byte = static_cast<unsigned char>(text[k]);
    if (byte < 0x20 || byte == 0x7f) {
      std::snprintf(shown, sizeof shown, "\\x%02X", byte);
      return shown;
    }
    const auto next = k + 1 < text.size() ? static_cast<unsigned char>(text[k + 1]) : 0;
    if (byte == 0xc2 && next >= 0x80 && next <= 0x9f) {
      std::snprintf(shown, sizeof shown, "U+%04X", unsigned(next));
      return shown;
    }
  }
  return {};
}

// The option getopt_long just stumbled over: a short one is in optopt, a
// long one only in the argument it came from.
std::string OffendingOption(char** argv) {
  if (optopt != 0) return std::string("-") + char(optopt);
  std::string arg = argv[optind - 1];
  return arg.substr(0, arg.find('='));
}

// What is wrong with the options of a Windows package's own resources;
// empty when nothing is.
std::string WindowsResourceProblem(const PackOptions& options) {
  if (options.target != "windows" && (!options.product_version.empty() || !options.company.empty()))
    return "--product-version and --company are for --target windows";
  for (const auto& [name, text] : {std::pair<const char*, const std::string*>{"--product-version", &options.product_version},
                                   {"--company", &options.company}}) {
    if (const std::string control = ControlCharacter(*text); !control.empty())
      return std::string(name) + " holds the control character " + control;
  }
  if (!options.product_version.empty() && !ParseVersionNumbers(options.product_version))
    return "--product-version takes a version that starts with up to four numbers of at most 65535, such as 1.2 "
           "or 2.0.1 beta, not \"" + options.product_version + "\"";
  return {};
}

}  // namespace

std::string UsageText() {
  return R"(Usage: tavro-pack --archive NAME -o FILE [OPTION]...
  or:  tavro-pack --from DIR --archive NAME -o FILE [OPTION]...
  or:  tavro-pack --show FILE
Writes a self-extracting package: the stub, the plug-in image, the interface
texts of every language and the settings record. The archive is not part of
the package; it stays a separate file beside it.

  -o, --output FILE            the package to write (made executable)
      --archive NAME           file name of the archive (or of its first
                               volume, NAME.001), which must lie beside the
                               output
      --from DIR               first make the archive beside the output from
                               the contents of DIR with the 7z command
      --volume-size SIZE       with --from: split it into volumes NAME.001,
                               NAME.002, ... of SIZE bytes (suffix k, m or g)
      --product TEXT           product name: window caption and message texts
                               (at most 100 bytes; empty: "Tavro")
      --destination TEXT       proposed destination folder; may hold the
                               folder macros below (at most 255 bytes)
      --destination-mode N     0 the stored folder, or the current folder when
                               it is empty; 1 the temp folder; 2 Program
                               Files; 255 (default) the stored folder as it is
      --overwrite MODE         overwrite (default), skip or confirm: what to
                               do with files that exist already
      --run TEXT               command started from the destination folder
                               after extraction (at most 100 bytes)
      --hide-overwrite-choice  do not let the user change the overwrite mode
      --auto-extract           start extracting as soon as the window shows
      --no-finish-view         end without the finish view after a good run
      --stub FILE              the stub (default: tavro-sfx in ../lib/tavro
                               from tavro-pack's folder; in the build tree,
                               beside it; for windows: tavro-sfx.exe in
                               ../lib/tavro/windows, in the build tree
                               ../win32/bin)
      --plugin LIBRARY|system  the 7-Zip plug-in library the package carries
                               (default: /usr/lib/p7zip/7z.so or
                               /usr/lib/7zip/7z.so, as installed here);
                               system: carry none and use the plug-in
                               installed on the machine that runs the
                               package; for windows: 7z.dll (32-bit) in
                               ../lib/tavro/windows, in the build tree
                               ../win32/share/tavro, carried as a cabinet
      --image FILE             the plug-in image (default:
                               plugin-image-carried.so, or plugin-image.so
                               with --plugin system, in ../lib/tavro; in the
                               build tree ../share/tavro; for windows:
                               plugin-image.dll beside the 7z.dll)
      --languages DIR          compiled interface texts (default: languages
                               in ../lib/tavro; in the build tree
                               ../share/tavro)
      --target SYSTEM          the system the package runs on: linux
                               (default; texts in UTF-8) or windows (each
                               language's texts in its own code page, the
                               settings texts in English's, WINDOWS-1252)
      --icon FILE.ico          for windows: the package's icon, in Explorer
                               and in its window's title bar (default: the
                               stub's own)
      --icon FILE.png          for linux: its window's icon, a PNG of at most
                               256 KiB (default: the desktop theme's)
      --product-version TEXT   for windows: the version its file properties
                               show, starting with up to four numbers (1.2,
                               2.0.1 beta)
      --company TEXT           for windows: the company its file properties
                               name
      --show FILE              print the layout of an existing package
  -q, --quiet                  no progress display (it shows only when
                               standard error is a terminal)
  -h, --help                   print this help
      --version                print the version

The texts of --archive, --product, --destination and --run may hold no
control characters.

Folder macros:
  The stub puts these in place of a macro in --destination when it starts, on
  Linux and on Windows; they match case and all, and only %temp% ends with a
  delimiter: write %PROG%/App, not %PROG%App. Any other % is refused.

)" + FolderMacroList(2) + R"(
Exit status:
  0  the package was written, or shown and found sound; help or version shown
  1  the package cannot be made (an input missing, unreadable or refused, the
     archive not beside the output, 7z failed, the output not written), or
     the file to show cannot be read or is damaged
  2  a usage error: an unknown option or value, --archive or -o missing, a
     --destination macro or a control character refused, an --icon that is
     no icon (no PNG for linux) or too large; no arguments at all

Report bugs to: )" TAVRO_BUG_ADDRESS R"(
)";
}

std::string VersionText() {
  return "tavro-pack (Tavro SFX) " TAVRO_VERSION "\n"
         "Copyright (C) 2026-2027 The Tavro SFX developers\n"
         "License zlib: <https://zlib.net/zlib_license.html>.\n"
         "Unless made with --plugin system, a package it writes carries 7-Zip's\n"
         "plug-in library, Copyright (C) Igor Pavlov, under the GNU LGPL 2.1 or\n"
         "later: see /usr/share/doc/tavro/copyright.\n";
}

std::optional<PackOptions> ParsePackOptions(int argc, char** argv, std::string* error) {
  PackOptions options;
  bool archive_given = false;
  opterr = 0;
  optind = 0;  // full reset, so the parser can be run more than once
  int c;
  while ((c = getopt_long(argc, argv, ":hqo:", kOptions, nullptr)) != -1) {
    const std::string value = optarg != nullptr ? optarg : "";
    switch (c) {
      case 'h':
        options.help = true;
        break;
      case kVersion:
        options.version = true;
        break;
      case 'q':
        options.quiet = true;
        break;
      case 'o':
        options.output = value;
        break;
      case kArchive:
        options.archive = value;
        archive_given = true;
        break;
      case kProduct:
        options.product = value;
        break;
      case kDestination:
        options.destination = value;
        break;
      case kDestinationMode: {
        // The stub knows these four; any other would act as 255 there.
        unsigned mode = 0;
        auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), mode);
        if (ec != std::errc() || end != value.data() + value.size() || value.empty() ||
            (mode > 2 && mode != 255)) {
          *error = "--destination-mode takes 0, 1, 2 or 255, not \"" + value + "\"";
          return std::nullopt;
        }
        options.destination_mode = uint8_t(mode);
        break;
      }
      case kOverwrite:
        if (value == "overwrite") {
          options.overwrite_mode = 0;
        } else if (value == "skip") {
          options.overwrite_mode = 1;
        } else if (value == "confirm") {
          options.overwrite_mode = 2;
        } else {
          *error = "--overwrite takes overwrite, skip or confirm, not \"" + value + "\"";
          return std::nullopt;
        }
        break;
      case kRun:
        options.run = value;
        break;
      case kHideOverwriteChoice:
        options.hide_overwrite_choice = true;
        break;
      case kAutoExtract:
        options.auto_extract = true;
        break;
      case kNoFinishView:
        options.show_finish_view = false;
        break;
      case kStub:
        options.stub = value;
        break;
      case kPlugin:
        if (value.empty()) {
          *error = "--plugin takes a 7-Zip plug-in library or \"system\"";
          return std::nullopt;
        }
        options.plugin = value;
        break;
      case kImage:
        options.image = value;
        break;
      case kLanguages:
        options.languages = value;
        break;
      case kFrom:
        options.from = value;
        break;
      case kVolumeSize:
        if (!ValidVolumeSize(value)) {
          *error = "--volume-size takes a size such as 100k, 10m or 1g, not \"" + value + "\"";
          return std::nullopt;
        }
        options.volume_size = value;
        break;
      case kShow:
        options.show = value;
        break;
      case kTarget:
        if (value != "linux" && value != "windows") {
          *error = "--target takes linux or windows, not \"" + value + "\"";
          return std::nullopt;
        }
        options.target = value;
        break;
      case kIcon:
        options.icon = value;
        break;
      case kProductVersion:
        options.product_version = value;
        break;
      case kCompany:
        options.company = value;
        break;
      case ':':
        *error = "option " + OffendingOption(argv) + " needs a value";
        return std::nullopt;
      default:
        *error = "unknown option " + OffendingOption(argv);
        return std::nullopt;
    }
  }
  if (optind < argc) {
    *error = std::string("unexpected argument \"") + argv[optind] + "\"";
    return std::nullopt;
  }
  if (options.help || options.version || !options.show.empty()) return options;

  for (const auto& [name, text] : {std::pair<const char*, const std::string*>{"--archive", &options.archive},
                                   {"--product", &options.product},
                                   {"--destination", &options.destination},
                                   {"--run", &options.run}}) {
    if (const std::string control = ControlCharacter(*text); !control.empty()) {
      *error = std::string(name) + " holds the control character " + control;
      return std::nullopt;
    }
  }
  if (const std::string problem = DestinationProblem(options.destination, options.target == "windows" ? '\\' : '/');
      !problem.empty()) {
    *error = problem + "\nThe folder macros:\n" + FolderMacroList(2);
    return std::nullopt;
  }

  if (!archive_given || options.archive.empty()) {
    *error = "--archive NAME is required";
    return std::nullopt;
  }
  if (options.archive.find('/') != std::string::npos || options.archive == "." ||
      options.archive == "..") {
    *error = "--archive takes a file name without a folder (\"" + options.archive +
             "\"): the archive must lie beside the package";
    return std::nullopt;
  }
  if (options.output.empty()) {
    *error = "-o/--output FILE is required";
    return std::nullopt;
  }
  if (options.product.find(languages::kProductPlaceholder) != std::string::npos) {
    // The stub puts the product name in place of that text in every
    // message, again and again while the name brings it back.
    *error = "--product must not hold the text \"" + std::string(languages::kProductPlaceholder) + "\"";
    return std::nullopt;
  }
  if (!options.volume_size.empty() && options.from.empty()) {
    *error = "--volume-size needs --from";
    return std::nullopt;
  }
  if (std::string problem = WindowsResourceProblem(options); !problem.empty()) {
    *error = problem;
    return std::nullopt;
  }
  return options;
}

}  // namespace tavro::pack
