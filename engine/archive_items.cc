// The items of an open archive, for listing and for choosing what to test.
#include "engine/plugin_interfaces.h"
#include "engine/property_values.h"
#include "engine/seven_zip.h"

namespace tavro {

TAVRO_CALLS_PLUGIN bool TSevenZip::ListItems(std::vector<TArchiveItem>& Items) {
  Items.clear();
  if (!IsOpen_ || InArchive == nullptr) return false;
  uint32_t count = 0;
  if (InArchive->GetNumberOfItems(&count) != S_OK) return false;
  Items.reserve(count);
  for (uint32_t index = 0; index < count; ++index) {
    TArchiveItem item;
    item.Index = index;
    // A property the plug-in leaves empty is one the item does not have.
    auto read = [&](PROPID id, bool* present) {
      PROPVARIANT value = TypedVariant(VT_EMPTY);
      InArchive->GetProperty(index, id, &value);
      if (present != nullptr) *present = value.vt != VT_EMPTY;
      const uint64_t number = VariantNumber(value);
      if (id == kpidPath) item.Path = VariantText(value);
      PropVariantClear(&value);
      return number;
    };
    read(kpidPath, nullptr);
    item.IsFolder = read(kpidIsFolder, nullptr) != 0;
    item.Encrypted = read(kpidEncrypted, nullptr) != 0;
    item.Size = read(kpidSize, nullptr);
    item.PackedSize = read(kpidPackedSize, &item.HasPackedSize);
    item.FileTime = read(kpidLastWriteTime, &item.HasTime);
    item.Attributes = static_cast<uint32_t>(read(kpidAttributes, nullptr));
    Items.push_back(std::move(item));
  }
  return true;
}

}  // namespace tavro
