/*
 * Turns the settings record's extension block into a check that can run later, without the run at
 * hand. The check reads the copy, compares its size and then its SHA-256, and puts the reason for
 * a refusal in *problem.
 */
#include "startup/plugin_check.h"

#include <string>

#include "package/settings_extension.h"
#include "package/sha256.h"

namespace tavro {

PluginCopyCheck CheckForPluginCopy(const SfxRun& run) {
  SettingsExtension extension;
  const ExtensionStatus status = ReadSettingsExtension(run.SfxSettings, &extension);
  // An empty function means no check; calling it would throw, so callers must test it first.
  if (status == ExtensionStatus::kAbsent) return {};
  if (status == ExtensionStatus::kDamaged) {
    return [](RandomAccessFile&, std::string* problem) {
      *problem = "the package is damaged: the extension block of its settings record cannot be read";
      return false;
    };
  }
  // The digest is captured by value because extension is gone once this function returns.
  return [expected = extension.image_sha256](RandomAccessFile& copy, std::string* problem) {
    // One byte more than an image, so that a longer copy shows.
    std::string bytes(layout::kPluginImageSize + 1, '\0');
    // A failed seek counts as zero bytes and so ends in the size error below.
    bytes.resize(copy.SeekTo(0) ? copy.ReadFully(bytes.data(), bytes.size()) : 0);
    if (bytes.size() != layout::kPluginImageSize) {
      *problem = "the plug-in copy is damaged: it holds " + std::to_string(bytes.size()) + " bytes, not the " +
                 std::to_string(layout::kPluginImageSize) + " of the plug-in image";
      return false;
    }
    std::array<uint8_t, kSha256Size> digest;
    Sha256(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), digest.data());
    if (digest != expected) {
      *problem = "the plug-in image is damaged: its SHA-256 differs from the one the package records";
      return false;
    }
    return true;
  };
}

}  // namespace tavro
