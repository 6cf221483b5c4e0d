#include "tools/pack/windows_resources.h"

#include "tools/pack/pe_resources.h"
#include "tools/pack/text_wrap.h"
#include "tools/pack/version_info.h"

namespace tavro::pack {
namespace {

// Where the window and Explorer look: the group icon of the lowest id.
constexpr uint16_t kGroupIconId = 1;
constexpr uint16_t kFirstIconId = 1;
constexpr uint16_t kVersionId = 1;
constexpr uint16_t kEnglishUs = 0x0409;

std::string WithThousands(uint64_t n) {
  std::string digits = std::to_string(n);
  for (int at = int(digits.size()) - 3; at > 0; at -= 3) digits.insert(size_t(at), ",");
  return digits;
}

bool IsRoom(const Resource& r) { return r.type == ResourceKey{kTypeRawData, {}} && r.name.name == kResourceRoomName; }

Resource Numbered(uint32_t type, uint16_t id, uint16_t language, std::string data) {
  Resource r;
  r.type.id = type;
  r.name.id = id;
  r.language = language;
  r.data = std::move(data);
  return r;
}

VersionInfo IdentityVersion(const PackageIdentity& identity) {
  VersionInfo info;
  if (!identity.product_version.empty()) {
    info.file_version = info.product_version = ParseVersionNumbers(identity.product_version).value_or(VersionNumbers{});
  }
  if (!identity.company.empty()) info.strings.emplace_back("CompanyName", identity.company);
  info.strings.emplace_back("FileDescription", identity.product);
  if (!identity.product_version.empty()) info.strings.emplace_back("FileVersion", identity.product_version);
  info.strings.emplace_back("OriginalFilename", identity.file_name);
  info.strings.emplace_back("ProductName", identity.product);
  if (!identity.product_version.empty()) info.strings.emplace_back("ProductVersion", identity.product_version);
  return info;
}

std::string Quoted(const std::string& text) {
  std::string out = "\"";
  for (char c : text) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out + "\"";
}

}  // namespace

ResourceStatus WritePackageResources(std::string* stub, const PackageIdentity& identity,
                                     const std::optional<std::vector<IconImage>>& icon, std::string* error) {
  // Not a program with resources, as a stand-in stub of a test may be.
  if (ResourceRoom(*stub) == 0) return ResourceStatus::kNoSection;
  auto resources = ReadResources(*stub, error);
  if (!resources) {
    *error = "the stub's resources cannot be read: " + *error;
    return ResourceStatus::kStubUnfit;
  }
  uint16_t language = kEnglishUs;
  std::vector<Resource> kept;
  for (Resource& r : *resources) {
    if (r.type.name.empty() && r.type.id == kTypeVersion) language = r.language;
    const bool replaced = IsRoom(r) || (r.type.name.empty() && r.type.id == kTypeVersion) ||
                          (icon && r.type.name.empty() && (r.type.id == kTypeIcon || r.type.id == kTypeGroupIcon));
    if (!replaced) kept.push_back(std::move(r));
  }
  kept.push_back(Numbered(kTypeVersion, kVersionId, language, VersionResourceData(IdentityVersion(identity))));
  const size_t without_icon = kept.size();
  if (icon) {
    kept.push_back(Numbered(kTypeGroupIcon, kGroupIconId, language, GroupIconData(*icon, kFirstIconId)));
    uint16_t id = kFirstIconId;
    for (const IconImage& image : *icon) kept.push_back(Numbered(kTypeIcon, id++, language, image.data));
  }
  const size_t room = ResourceRoom(*stub);
  const size_t needed = ResourceTreeSize(kept);
  if (icon && needed > room) {
    size_t images = 0;
    std::vector<Resource> bare = kept;
    for (size_t k = without_icon + 1; k < bare.size(); ++k) {
      images += bare[k].data.size();
      bare[k].data.clear();
    }
    // Each image may start up to 7 bytes on, at the next 8-byte boundary.
    const size_t rest = ResourceTreeSize(bare) + 7 * icon->size();
    *error = "its images take " + WithThousands(images) + " bytes; the stub's resource section leaves room for " +
             WithThousands(room > rest ? room - rest : 0) + " (of " + WithThousands(room) + ")";
    return ResourceStatus::kIconTooLarge;
  }
  if (!WriteResources(stub, kept, error)) {
    *error = "the stub's resources cannot be written: " + *error;
    return ResourceStatus::kStubUnfit;
  }
  return ResourceStatus::kWritten;
}

void ShowWindowsResources(std::string_view pe, std::ostream& out) {
  std::string error;
  auto resources = ReadResources(pe, &error);
  if (!resources) {
    out << Wrapped("Resources:     ", "DAMAGED (" + error + ")");
    return;
  }
  const Resource* group = nullptr;
  const Resource* version = nullptr;
  for (const Resource& r : *resources) {
    if (!r.type.name.empty()) continue;
    if (r.type.id == kTypeGroupIcon && group == nullptr) group = &r;
    if (r.type.id == kTypeVersion && version == nullptr) version = &r;
  }
  std::string icon = "none";
  if (group != nullptr) {
    auto images = ParseGroupIcon(group->data);
    if (!images) {
      icon = "DAMAGED (a group icon that cannot be read)";
    } else {
      icon.clear();
      for (const IconImage& image : *images) {
        if (!icon.empty()) icon += ", ";
        icon += std::to_string(image.width) + "x" + std::to_string(image.height) + " " +
                std::to_string(image.bit_count) + "-bit";
      }
    }
  }
  out << Wrapped("Icon:          ", icon);
  if (version == nullptr) {
    out << "Version:       none\n";
    return;
  }
  auto info = ParseVersionResource(version->data);
  if (!info) {
    out << "Version:       DAMAGED (a version resource that cannot be read)\n";
    return;
  }
  out << Wrapped("Version:       ", "file " + VersionText(info->file_version) + ", product " +
                                        VersionText(info->product_version));
  for (const auto& [name, text] : info->strings) {
    std::string head = "  " + name + ":";
    head.resize(std::max<size_t>(head.size() + 1, 21), ' ');
    out << Wrapped(head, Quoted(text));
  }
}

}  // namespace tavro::pack
