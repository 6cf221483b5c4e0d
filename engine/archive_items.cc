// The items of an open archive, for listing and for choosing what to test.
#include "plugin/interfaces.h"
#include "engine/property_values.h"
#include "engine/seven_zip.h"

namespace tavro {

namespace {

// One property of an item as a number (text into `text` when given); a
// property the plug-in leaves empty is one the item does not have.
TAVRO_CALLS_PLUGIN uint64_t ReadProperty(IInArchive* archive, uint32_t index, PROPID id, bool* present = nullptr,
                                         std::u16string* text = nullptr) {
  PROPVARIANT value = TypedVariant(VT_EMPTY);
  archive->GetProperty(index, id, &value);
  if (present != nullptr) *present = value.vt != VT_EMPTY;
  if (text != nullptr) *text = VariantText(value);
  const uint64_t number = VariantNumber(value);
  PropVariantClear(&value);
  return number;
}

}  // namespace

TAVRO_CALLS_PLUGIN bool TSevenZip::ListItems(std::vector<TArchiveItem>& Items) {
  Items.clear();
  if (!IsOpen_ || InArchive == nullptr) return false;
  uint32_t count = 0;
  if (InArchive->GetNumberOfItems(&count) != S_OK) return false;
  Items.reserve(count);
  for (uint32_t index = 0; index < count; ++index) {
    TArchiveItem item;
    item.Index = index;
    ReadProperty(InArchive, index, kpidPath, nullptr, &item.Path);
    item.IsFolder = ReadProperty(InArchive, index, kpidIsFolder) != 0;
    item.Encrypted = ReadProperty(InArchive, index, kpidEncrypted) != 0;
    item.Size = ReadProperty(InArchive, index, kpidSize);
    item.PackedSize = ReadProperty(InArchive, index, kpidPackedSize, &item.HasPackedSize);
    item.FileTime = ReadProperty(InArchive, index, kpidLastWriteTime, &item.HasTime);
    item.Attributes = static_cast<uint32_t>(ReadProperty(InArchive, index, kpidAttributes));
    Items.push_back(std::move(item));
  }
  return true;
}

}  // namespace tavro
