#include "tools/pack/package_writer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>

#include "package/plugin_search.h"
#include "package/settings_extension.h"
#include "package/sha256.h"
#include "platform/env.h"

namespace tavro::pack {
namespace {

const uint8_t* Bytes(const std::string& s) { return reinterpret_cast<const uint8_t*>(s.data()); }

std::string WithThousands(uint64_t n) {
  std::string digits = std::to_string(n);
  for (int at = int(digits.size()) - 3; at > 0; at -= 3) digits.insert(size_t(at), ",");
  return digits;
}

}  // namespace

std::optional<std::string> AssemblePackage(const PackageParts& parts, std::string* error) {
  if (!parts.carried.empty() && parts.stub.size() + parts.carried.size() > layout::kMaxStubLength) {
    *error = "the stub (" + WithThousands(parts.stub.size()) + " bytes) and the carried plug-in (" +
             WithThousands(parts.carried.size()) + " bytes compressed, with its record) need " +
             WithThousands(parts.stub.size() + parts.carried.size()) + " bytes before the plug-in image; at most " +
             WithThousands(layout::kMaxStubLength) + " fit, or its marker would lie past the search window that ends at offset " +
             WithThousands(layout::kSearchLastMarkerStart);
    return std::nullopt;
  }
  if (parts.stub.size() > layout::kMaxStubLength) {
    *error = "the stub is " + WithThousands(parts.stub.size()) + " bytes; at most " +
             WithThousands(layout::kMaxStubLength) +
             " bytes fit before the plug-in image, or its marker would lie past the "
             "search window that ends at offset " +
             WithThousands(layout::kSearchLastMarkerStart);
    return std::nullopt;
  }
  std::vector<size_t> in_stub = FindAllMarkers(Bytes(parts.stub), parts.stub.size());
  if (!in_stub.empty()) {
    *error = "the stub holds the plug-in marker text at offset " + WithThousands(in_stub[0]) +
             "; the stub would take its own bytes for the plug-in image";
    return std::nullopt;
  }
  if (parts.plugin_image.size() != layout::kPluginImageSize ||
      !MarkerMatchesAt(Bytes(parts.plugin_image) + layout::kPluginMarkerOffset)) {
    *error = "the plug-in image must be " + WithThousands(layout::kPluginImageSize) +
             " bytes with the marker at offset " + WithThousands(layout::kPluginMarkerOffset) +
             " (this one is " + WithThousands(parts.plugin_image.size()) + " bytes)";
    return std::nullopt;
  }
  if (parts.window_icon.size() > layout::kMaxIconLength) {
    *error = "a window icon of " + WithThousands(parts.window_icon.size()) + " bytes; at most " +
             WithThousands(layout::kMaxIconLength) + " fit";
    return std::nullopt;
  }
  if (parts.block_bodies.size() > size_t(layout::kMaxLanguages)) {
    *error = "more than " + std::to_string(layout::kMaxLanguages) + " language blocks";
    return std::nullopt;
  }

  std::string package = parts.stub;
  const size_t before_image = std::max<size_t>(layout::kStandardStubLength, package.size() + parts.carried.size());
  package.resize(before_image - parts.carried.size());
  package += parts.carried;
  const uint32_t image_start = uint32_t(package.size());
  package += parts.plugin_image;
  for (const std::string& body : parts.block_bodies) {
    if (body.size() > layout::kMaxBodyLength) {
      *error = "a language block body of " + WithThousands(body.size()) + " bytes; at most " +
               WithThousands(layout::kMaxBodyLength) + " fit";
      return std::nullopt;
    }
    package += layout::LanguageBlock(body);
  }
  // The stub loads the image only when it has this digest.
  TSfxSettings settings = parts.settings;
  // What the record's block says already (how its texts are encoded) stays.
  SettingsExtension extension;
  if (ReadSettingsExtension(settings, &extension) != ExtensionStatus::kPresent) extension = SettingsExtension();
  Sha256(Bytes(parts.plugin_image), parts.plugin_image.size(), extension.image_sha256.data());
  extension.icon_offset = 0;
  extension.icon_length = 0;
  extension.icon_sha256 = {};
  if (!parts.window_icon.empty()) {
    extension.icon_offset = package.size() + layout::kSettingsSize;
    extension.icon_length = uint32_t(parts.window_icon.size());
    Sha256(Bytes(parts.window_icon), parts.window_icon.size(), extension.icon_sha256.data());
  }
  WriteSettingsExtension(settings, extension);
  package.append(reinterpret_cast<const char*>(settings.Bytes().data()), settings.Bytes().size());
  package += parts.window_icon;

  // The proof that counts: the stub's own search, run on the package.
  auto found =
      FindPluginImage(package);
  if (!found || *found != image_start) {
    *error = "the image search finds " +
             (found ? "an image at offset " + WithThousands(*found) : std::string("no image")) +
             " instead of the one at " + WithThousands(image_start);
    return std::nullopt;
  }
  return package;
}

bool WriteExecutableFile(const std::string& path, const std::string& bytes, std::string* error) {
  Env* env = Env::Default();
  return WriteStringToPlacedFile(env, FullPath(env, path), bytes, true, error);
}

}  // namespace tavro::pack
