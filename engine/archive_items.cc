// The items of an open archive, for listing and for choosing what to test.
#include "plugin/interfaces.h"
#include "engine/property_values.h"
#include "engine/seven_zip.h"

namespace tavro {

namespace {

TAVRO_CALLS_PLUGIN TArchiveItem ReadItem(IInArchive* archive, uint32_t index) {
  TArchiveItem item;
  item.Index = index;
  ReadProperty(archive, index, kpidPath, nullptr, &item.Path);
  item.IsFolder = ReadProperty(archive, index, kpidIsFolder) != 0;
  item.Encrypted = ReadProperty(archive, index, kpidEncrypted) != 0;
  item.Size = ReadProperty(archive, index, kpidSize);
  item.PackedSize = ReadProperty(archive, index, kpidPackedSize, &item.HasPackedSize);
  item.FileTime = ReadProperty(archive, index, kpidLastWriteTime, &item.HasTime);
  item.Attributes = static_cast<uint32_t>(ReadProperty(archive, index, kpidAttributes));
  return item;
}

}  // namespace

TAVRO_CALLS_PLUGIN bool TSevenZip::ListItems(std::vector<TArchiveItem>& Items) {
  Items.clear();
  if (!IsOpen_ || InArchive == nullptr) return false;
  uint32_t count = 0;
  if (InArchive->GetNumberOfItems(&count) != S_OK) return false;
  Items.reserve(count);
  for (uint32_t index = 0; index < count; ++index) Items.push_back(ReadItem(InArchive, index));
  return true;
}

// An archive of many small files is looked through before every run: one
// property per item, and no list of them all kept (tens of thousands of
// paths stay in the heap's peak for the rest of the run).
TAVRO_CALLS_PLUGIN bool TSevenZip::FirstEncryptedFile(TArchiveItem& Item) {
  if (!IsOpen_ || InArchive == nullptr) return false;
  uint32_t count = 0;
  if (InArchive->GetNumberOfItems(&count) != S_OK) return false;
  for (uint32_t index = 0; index < count; ++index) {
    if (ReadProperty(InArchive, index, kpidEncrypted) == 0) continue;
    TArchiveItem item = ReadItem(InArchive, index);
    if (item.IsFolder || item.Size == 0) continue;
    Item = std::move(item);
    return true;
  }
  return false;
}

}  // namespace tavro
