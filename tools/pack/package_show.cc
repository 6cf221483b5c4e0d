#include "platform/env.h"
#include "tools/pack/package_show.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <vector>

#include "package/package_layout.h"
#include "package/package_reader.h"
#include "package/settings_extension.h"
#include "package/sha256.h"
#include "tools/languages/code_page.h"
#include "tools/languages/language_catalogue.h"
#include "tools/pack/carried_plugin.h"
#include "tools/pack/target_encoding.h"
#include "tools/pack/text_wrap.h"
#include "tools/pack/png_file.h"
#include "tools/pack/windows_resources.h"
#include "tools/plugin/system_plugin_paths.h"

namespace tavro::pack {
namespace {

constexpr size_t kShownTexts = 3;    // texts per block, besides "{undefined}"
constexpr size_t kShownLength = 40;  // bytes per text

std::string WithThousands(uint64_t n) {
  const std::string digits = std::to_string(n);
  std::string out;
  for (size_t k = 0; k < digits.size(); ++k) {
    if (k > 0 && (digits.size() - k) % 3 == 0) out += ',';
    out += digits[k];
  }
  return out;
}

// A text as a quoted C-like literal: control bytes escaped, the rest (UTF-8
// included) as it is; cut after `limit` bytes when a limit is given.
std::string Quoted(std::string_view text, size_t limit = std::string_view::npos) {
  bool cut = text.size() > limit;
  if (cut) {
    // Never cut a UTF-8 sequence in two.
    while (limit > 0 && (static_cast<unsigned char>(text[limit]) & 0xC0) == 0x80) --limit;
    text = text.substr(0, limit);
  }
  std::string out = "\"";
  for (char c : text) {
    unsigned char u = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (c == '\r') {
      out += "\\r";
    } else if (c == '\n') {
      out += "\\n";
    } else if (u < 0x20 || u == 0x7f) {
      char hex[5];
      std::snprintf(hex, sizeof hex, "\\x%02X", u);
      out += hex;
    } else {
      out += c;
    }
  }
  out += cut ? "\"..." : "\"";
  return out;
}

// The reader's split: every NUL ends a string, and the text after the last
// NUL is one more string.
std::vector<std::string_view> SplitBody(std::string_view body) {
  std::vector<std::string_view> strings;
  size_t start = 0;
  for (size_t q = 0; q <= body.size(); ++q) {
    if (q == body.size() || body[q] == '\0') {
      strings.push_back(body.substr(start, q - start));
      start = q + 1;
    }
  }
  return strings;
}

// A Windows package's texts are in code pages; shown, they are decoded to
// UTF-8 (a text that does not decode is shown as it is stored, marked).
// Empty `code_page`: the text is shown as it is, which for a Linux package
// is UTF-8 already.
std::string Shown(std::string_view text, const std::string& code_page, size_t limit = std::string_view::npos) {
  if (code_page.empty()) return Quoted(text, limit);
  auto decoded = languages::DecodeAsUtf8(text, code_page);
  if (!decoded) return Quoted(text, limit) + " (not " + code_page + ")";
  return Quoted(*decoded, limit);
}

// The catalogue's language of block `number`, whose prefix is its language
// id in hex ("0411"): the language with the id's primary language, the
// block's own language first (the two Chinese share theirs); none when no
// language has it.
const languages::CatalogueLanguage* BlockLanguage(int number, std::string_view prefix) {
  unsigned id = 0;
  for (char c : prefix) {
    const int digit = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
    if (digit < 0) return nullptr;
    id = id << 4 | unsigned(digit);
  }
  if (number >= 1 && number <= languages::kLanguageCount &&
      languages::LanguageAt(number).primary_language == (id & 0x3FF)) {
    return &languages::LanguageAt(number);
  }
  for (int index = 1; index <= languages::kLanguageCount; ++index) {
    const languages::CatalogueLanguage& language = languages::LanguageAt(index);
    if (language.primary_language == (id & 0x3FF)) return &language;
  }
  return nullptr;
}

// The code page of a Windows block's texts; empty when its language is none
// of the catalogue's.
std::string BlockCodePage(int number, std::string_view prefix) {
  const languages::CatalogueLanguage* language = BlockLanguage(number, prefix);
  return language == nullptr ? "" : languages::CodePageName(language->code_page);
}

// Two lines: number, language, length, string count and the four prefix
// bytes (for a Windows package also the code page the texts are decoded
// from), then as many of the first few texts with their ids as fit.
void ShowBlock(std::ostream& out, int number, uint32_t length, std::string_view body, bool windows) {
  std::vector<std::string_view> strings = SplitBody(body);
  const bool has_prefix = strings[0].size() >= layout::kBodyPrefixLength;
  const std::string_view prefix = has_prefix ? strings[0].substr(0, layout::kBodyPrefixLength) : "";
  const languages::CatalogueLanguage* language = has_prefix ? BlockLanguage(number, prefix) : nullptr;
  std::string head = std::string("  block ") + (number < 10 ? " " : "") + std::to_string(number) + ": ";
  std::string line = std::string(language != nullptr ? language->name : "unknown language") + ", length " +
                     WithThousands(length) + ", " + std::to_string(strings.size()) + " strings";
  if (has_prefix) line += ", prefix " + Quoted(prefix);
  const std::string code_page = windows && language != nullptr ? languages::CodePageName(language->code_page) : "";
  if (!code_page.empty()) line += ", " + code_page;
  out << Wrapped(head, line);
  std::string texts = "      ";
  size_t shown = 0;
  for (size_t k = 0; k < strings.size() && shown < kShownTexts; ++k) {
    std::string_view text = k == 0 && has_prefix ? strings[0].substr(layout::kBodyPrefixLength) : strings[k];
    if (text.empty() || text == "{undefined}") continue;
    const std::string entry = (shown == 0 ? "" : ", ") + std::to_string(k + 1) + " " + Shown(text, code_page, kShownLength);
    if (shown > 0 && DisplayColumns(texts) + DisplayColumns(entry) > kLineColumns) break;
    texts += entry;
    ++shown;
  }
  if (shown > 0) out << texts << "\n";
}

void ShowText(std::ostream& out, const char* name, const TSfxSettings& settings,
              layout::ShortStringField field, const std::string& code_page) {
  uint8_t length = settings.GetByte(field.offset);
  std::string shown = Shown(settings.GetText(field), code_page) + " (length " + std::to_string(length) + ")";
  if (length > field.capacity) shown += " (past the capacity of " + std::to_string(field.capacity) + ")";
  out << Wrapped(std::string("  ") + name, shown);
}

void ShowSettings(std::ostream& out, const TSfxSettings& s, const std::string& code_page) {
  if (!code_page.empty()) out << "  Texts in:            " << code_page << "\n";
  out << "  Magic:               " << Quoted(s.GetText(layout::kMagic))
      << (s.HasValidMagic() ? " (valid)" : " (INVALID)") << "\n";
  ShowText(out, "ArchiveName:         ", s, layout::kArchiveName, code_page);
  uint8_t mode = s.DestinationMode();
  out << "  DestinationMode:     " << int(mode) << " ("
      << (mode == 0   ? "the stored folder; the current folder when it is empty"
          : mode == 1 ? "the temp folder"
          : mode == 2 ? "the Program Files folder"
                      : "the stored folder as it is")
      << ")\n";
  ShowText(out, "DestinationFolder:   ", s, layout::kDestinationFolder, code_page);
  uint8_t overwrite = s.OverwriteMode();
  out << "  OverwriteMode:       " << int(overwrite) << " ("
      << (overwrite == layout::kOverwriteAll       ? "overwrite"
          : overwrite == layout::kOverwriteSkip    ? "skip"
          : overwrite == layout::kOverwriteConfirm ? "confirm"
                                                   : "unknown")
      << ")\n";
  ShowText(out, "ProductName:         ", s, layout::kProductName, code_page);
  ShowText(out, "RunCommand:          ", s, layout::kRunCommand, code_page);
  out << "  HideOverwriteChoice: " << int(s.HideOverwriteChoice())
      << (s.HideOverwriteChoice() == 1 ? " (choice hidden)" : " (choice shown)") << "\n";
  out << "  AutoExtract:         " << int(s.AutoExtract())
      << (s.AutoExtract() == 1 ? " (starts at once)" : " (waits for Next)") << "\n";
  out << "  ShowFinishView:      " << s.ShowFinishView()
      << (s.ShowFinishView() == 1 ? " (finish view shown)" : " (no finish view)") << "\n";
  SettingsExtension extension;
  const ExtensionStatus status = ReadSettingsExtension(s, &extension);
  out << "  Extension block:     "
      << (status == ExtensionStatus::kAbsent    ? "none"
          : status == ExtensionStatus::kDamaged ? "DAMAGED (a version or length that cannot be)"
                                                : "version " + std::to_string(extension.version) + ", " +
                                                      std::to_string(s.GetByte(layout::kExtensionAt +
                                                                               layout::kExtensionLengthAt)) +
                                                      " bytes")
      << "\n";
  if (status == ExtensionStatus::kPresent)
    out << "  Settings texts:      "
        << (extension.Utf8Texts() ? "UTF-8 (flagged)" : "the system code page (no UTF-8 flag)") << "\n";
  // Whatever the block does not use.
  const uint32_t used = status == ExtensionStatus::kPresent
                            ? s.GetByte(layout::kExtensionAt + layout::kExtensionLengthAt)
                            : 0;
  const auto& bytes = s.Bytes();
  bool reserved_zero =
      std::all_of(bytes.begin() + layout::kReserved1 + used, bytes.begin() + layout::kAutoExtract,
                  [](uint8_t b) { return b == 0; }) &&
      std::all_of(bytes.begin() + layout::kReserved2, bytes.end(),
                  [](uint8_t b) { return b == 0; });
  out << "  Reserved bytes:      " << (reserved_zero ? "all zero" : "NOT all zero") << "\n";
}

// The image's digest, and what the record says of it; false when the stub
// would refuse to load the image.
bool ShowImageDigest(std::ostream& out, const PackageContents& package) {
  Digest actual;
  Sha256(reinterpret_cast<const uint8_t*>(package.image.data()), package.image.size(), actual.data());
  SettingsExtension extension;
  const ExtensionStatus status = ReadSettingsExtension(package.settings, &extension);
  std::string note = "(recorded; checked)";
  bool sound = true;
  if (status == ExtensionStatus::kAbsent) {
    note = "(not recorded: the stub loads the image unchecked)";
  } else if (status == ExtensionStatus::kDamaged) {
    note = "(DAMAGED: the record's extension block cannot be read)";
    sound = false;
  } else if (extension.image_sha256 != actual) {
    note = "(DAMAGED: the record holds another)";
    sound = false;
  }
  // The digest on a line of its own: with a label before it, it would not fit.
  out << Wrapped("Image SHA-256 ", note + ":") << "  " << HexDigest(actual) << "\n";
  if (status == ExtensionStatus::kPresent && !sound)
    out << "  recorded: " << HexDigest(extension.image_sha256) << "\n";
  return sound;
}

// A Linux package's window icon, read as its stub reads it; false when the
// record names one that cannot be read.
bool ShowWindowIcon(std::ostream& out, RandomAccessFile& source, const PackageContents& package) {
  std::string png;
  switch (ReadPackageIcon(source, package, &png)) {
    case IconStatus::kNone:
      out << "Window icon:   none (the desktop theme's)\n";
      return true;
    case IconStatus::kDamaged:
      out << Wrapped("Window icon:   ", "DAMAGED (its place or SHA-256 in the extension block does not match the file)");
      return false;
    case IconStatus::kRead:
      break;
  }
  SettingsExtension extension;
  ReadSettingsExtension(package.settings, &extension);
  std::string why;
  const auto size = ReadPngSize(png, &why);
  out << Wrapped("Window icon:   ", "PNG, " + WithThousands(png.size()) + " bytes at " +
                                       WithThousands(extension.icon_offset) + ", " +
                                       (size ? std::to_string(size->width) + "x" + std::to_string(size->height) +
                                                   " pixels"
                                             : "unreadable: " + why));
  return true;
}

}  // namespace

int ShowPackage(const std::string& path, std::ostream& out, std::ostream& err) {
  Env* env = Env::Default();
  std::string file;
  std::string why;
  if (!ReadFileToString(env, FullPath(env, path), &file, &why)) {
    err << "tavro-pack: cannot read " << path << ": " << why << "\n";
    return 1;
  }
  if (file.size() > UINT32_MAX) {
    err << "tavro-pack: " << path << " is larger than 4 GiB\n";
    return 1;
  }
  const uint64_t size = file.size();
  out << Wrapped("Package ", path + " (" + WithThousands(size) + " bytes)");

  // The stub's own reader, so that what is shown is what a stub would see.
  const std::string source_bytes = file;
  MemoryFile source(std::move(file));
  PackageContents package;
  const PackageStatus status = ReadPackage(source, &package);
  if (status == PackageStatus::kImageNotFound) {
    out << Wrapped("Plug-in image: ", "not found (no marker between offsets " + WithThousands(layout::kSearchStart) +
                                          " and " + WithThousands(layout::kSearchLastMarkerStart) + ")");
    return 1;
  }
  const uint32_t image = package.image_start;
  // Every Windows program starts with the "MZ" of its DOS header.
  const bool windows = source_bytes.compare(0, 2, "MZ") == 0;
  out << Wrapped("Package kind:  ", windows ? "Windows (32-bit stub; texts in Windows code pages)" : "Linux");
  out << "Stub length:   " << WithThousands(image) << "\n";
  if (windows) ShowWindowsResources(std::string_view(source_bytes).substr(0, image), out);
  out << "Plug-in image: " << WithThousands(image) << " to "
      << WithThousands(uint64_t(image) + layout::kPluginImageSize - 1) << " ("
      << WithThousands(layout::kPluginImageSize) << " bytes)\n";
  out << "Marker offset: " << WithThousands(uint64_t(image) + layout::kPluginMarkerOffset) << "\n";
  bool carried_sound = true;
  if (auto carried = ReadCarriedRecord(source_bytes, image)) {
    const std::string problem = CheckCarriedLibrary(source_bytes, *carried);
    carried_sound = problem.empty();
    const bool cabinet = carried->format == layout::kCarriedFormatCabinet;
    out << Wrapped("Plug-in kind:  ", std::string("carried (the image ") +
                                          (cabinet ? "unpacks with cabinet.dll and loads" : "maps") +
                                          " the 7-Zip plug-in library stored before it" +
                                          (cabinet ? ", as a cabinet)" : ", xz-compressed)"));
    out << Wrapped("Carried library: ",
                   "7-Zip " + (carried->version.empty() ? "(version not recorded)" : carried->version) + ", " +
                       WithThousands(carried->library_length) + " bytes, " +
                       WithThousands(carried->compressed_length) + " compressed at " +
                       WithThousands(carried->compressed_start) + " to " +
                       WithThousands(uint64_t(carried->compressed_start) + carried->compressed_length - 1));
    // The digest on a line of its own: with a label before it, it would not fit.
    out << Wrapped("Carried SHA-256 ", (carried_sound ? "(checked)" : "(DAMAGED: " + problem + ")") + ":")
        << "  " << HexDigest(carried->sha256) << "\n";
    out << "Carried library unpacks: " << (carried_sound ? "yes" : "no") << "\n";
  } else {
    out << Wrapped("Plug-in kind:  ", std::string("system (the image forwards to the 7-Zip plug-in installed "
                                                  "where the package runs, ") +
                                          plugin::kSystemPluginPaths[0] + " or " + plugin::kSystemPluginPaths[1] + ")");
  }
  if (package.image.empty()) {
    out << "The file ends inside the plug-in image.\n";
    return 1;
  }

  const size_t count = package.block_bodies.size();
  out << "Language blocks: " << count << "\n";
  for (size_t k = 0; k < count; ++k) {
    const std::string& body = package.block_bodies[k];
    ShowBlock(out, int(k + 1), uint32_t(layout::kBlockHeaderSize + body.size()), body, windows);
  }
  if (package.settings_offset == 0) {
    // The walk stopped at a block: the one after the last shown.
    const uint64_t at = count == 0 ? uint64_t(image) + layout::kPluginImageSize
                                   : package.block_offsets.back() + layout::kBlockHeaderSize +
                                         package.block_bodies.back().size();
    out << "  block " << count + 1 << " at " << WithThousands(at) << ": " << package.problem
        << "\n";
    return 1;
  }

  const uint64_t at = package.settings_offset;
  out << "Settings record at " << WithThousands(at) << " (" << layout::kSettingsSize << " bytes)\n";
  if (status == PackageStatus::kMalformed) {
    out << "  only " << size - at << " bytes left for the record\n";
    return 1;
  }
  std::string settings_code_page;
  if (windows) {
    std::vector<std::string> code_pages;
    for (size_t k = 0; k < package.block_bodies.size(); ++k) {
      code_pages.push_back(
          BlockCodePage(int(k + 1), std::string_view(package.block_bodies[k]).substr(0, layout::kBodyPrefixLength)));
    }
    settings_code_page = TargetEncoding::SettingsCodePage(code_pages);
  }
  // The flag decides, whatever the languages' pages.
  if (SettingsTextsAreUtf8(package.settings)) settings_code_page = "UTF-8";
  ShowSettings(out, package.settings, settings_code_page);
  const bool image_sound = ShowImageDigest(out, package);
  const bool icon_sound = windows || status != PackageStatus::kOk || ShowWindowIcon(out, source, package);
  out << "Bytes after the record: " << WithThousands(size - at - layout::kSettingsSize) << "\n";
  return status == PackageStatus::kOk && carried_sound && image_sound && icon_sound ? 0 : 1;
}

}  // namespace tavro::pack
