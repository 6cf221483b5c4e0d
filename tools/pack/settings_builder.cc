#include "tools/pack/settings_builder.h"

#include "package/settings_extension.h"

namespace tavro::pack {
namespace {

// Stores one text field; TSfxSettings::SetText would cut a long text short,
// which would make a different package than the one asked for.
bool SetTextField(TSfxSettings& settings, layout::ShortStringField field, const char* option,
                  const std::string& utf8, const TargetEncoding& target, bool in_utf8, std::string* error) {
  const std::string encoding = in_utf8 ? "UTF-8" : target.CodePageName("");
  auto encoded = target.EncodeSettingsText(utf8, in_utf8);
  if (!encoded) {
    *error = std::string(option) + ": \"" + utf8 + "\" cannot be encoded in " + encoding;
    return false;
  }
  if (encoded->size() > field.capacity) {
    *error = std::string(option) + " is " + std::to_string(encoded->size()) + " bytes long; the field holds at most " +
             std::to_string(field.capacity) + " (bytes in " + encoding + ")";
    return false;
  }
  settings.SetText(field, *encoded);
  return true;
}

}  // namespace

std::optional<TSfxSettings> BuildSettings(const PackOptions& options,
                                          const std::string& archive_name,
                                          const TargetEncoding& target, std::string* error) {
  TSfxSettings settings;
  settings.SetValidMagic();
  const bool in_utf8 =
      target.SettingsTextsInUtf8({archive_name, options.destination, options.product, options.run});
  if (!SetTextField(settings, layout::kArchiveName, "--archive", archive_name, target, in_utf8, error) ||
      !SetTextField(settings, layout::kDestinationFolder, "--destination", options.destination, target, in_utf8,
                    error) ||
      !SetTextField(settings, layout::kProductName, "--product", options.product, target, in_utf8, error) ||
      !SetTextField(settings, layout::kRunCommand, "--run", options.run, target, in_utf8, error)) {
    return std::nullopt;
  }
  // The digest is the assembler's to fill in; the flag goes with the texts.
  SettingsExtension extension;
  if (in_utf8) extension.flags |= layout::kExtensionUtf8Texts;
  WriteSettingsExtension(settings, extension);
  settings.SetByte(layout::kDestinationMode, options.destination_mode);
  settings.SetByte(layout::kOverwriteMode, options.overwrite_mode);
  settings.SetByte(layout::kHideOverwriteChoice, options.hide_overwrite_choice ? 1 : 0);
  settings.SetByte(layout::kAutoExtract, options.auto_extract ? 1 : 0);
  settings.SetInt32(layout::kShowFinishView, options.show_finish_view ? 1 : 0);
  return settings;
}

}  // namespace tavro::pack
