#include "tools/pack/settings_builder.h"

namespace tavro::pack {
namespace {

// Stores one text field; TSfxSettings::SetText would cut a long text short,
// which would make a different package than the one asked for.
bool SetTextField(TSfxSettings& settings, layout::ShortStringField field, const char* option,
                  const std::string& utf8, const TargetEncoding& target, std::string* error) {
  auto encoded = target.EncodeSettingsText(utf8);
  if (!encoded) {
    *error =
        std::string(option) + ": \"" + utf8 + "\" cannot be encoded in " + target.CodePageName("");
    return false;
  }
  if (encoded->size() > field.capacity) {
    *error = std::string(option) + " is " + std::to_string(encoded->size()) +
             " bytes long; the field holds at most " + std::to_string(field.capacity);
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
  if (!SetTextField(settings, layout::kArchiveName, "--archive", archive_name, target, error) ||
      !SetTextField(settings, layout::kDestinationFolder, "--destination", options.destination,
                    target, error) ||
      !SetTextField(settings, layout::kProductName, "--product", options.product, target, error) ||
      !SetTextField(settings, layout::kRunCommand, "--run", options.run, target, error)) {
    return std::nullopt;
  }
  settings.SetByte(layout::kDestinationMode, options.destination_mode);
  settings.SetByte(layout::kOverwriteMode, options.overwrite_mode);
  settings.SetByte(layout::kHideOverwriteChoice, options.hide_overwrite_choice ? 1 : 0);
  settings.SetByte(layout::kAutoExtract, options.auto_extract ? 1 : 0);
  settings.SetInt32(layout::kShowFinishView, options.show_finish_view ? 1 : 0);
  return settings;
}

}  // namespace tavro::pack
