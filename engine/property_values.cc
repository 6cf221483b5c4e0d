/*
 * Turns the plug-in's tagged property values into plain numbers and text; ReadProperty fetches
 * one, runs it through both converters and frees it, so its callers have nothing to release.
 */
#include "engine/property_values.h"

namespace tavro {

uint64_t VariantNumber(const PROPVARIANT& value) {
  switch (value.vt) {
    case VT_BOOL: return value.boolVal != 0 ? 1 : 0;
    case VT_I1: return static_cast<uint64_t>(value.cVal);
    case VT_UI1: return value.bVal;
    // Signed values are sign-extended: a VT_I2 of -1 becomes 0xFFFFFFFFFFFFFFFF, not 0xFFFF.
    case VT_I2: return static_cast<uint64_t>(value.iVal);
    case VT_UI2: return value.uiVal;
    case VT_I4:
    case VT_INT: return static_cast<uint64_t>(value.lVal);
    case VT_UI4:
    case VT_UINT: return value.ulVal;
    case VT_I8: return static_cast<uint64_t>(value.hVal);
    case VT_UI8: return value.uhVal;
    case VT_FILETIME:
      return (static_cast<uint64_t>(value.filetime.dwHighDateTime) << 32) | value.filetime.dwLowDateTime;
    default: return 0;
  }
}

std::u16string VariantText(const PROPVARIANT& value) {
  return value.vt == VT_BSTR ? BstrToUtf16(value.bstrVal) : std::u16string();
}

PROPVARIANT TypedVariant(VARTYPE vt) {
  PROPVARIANT value{};
  value.vt = vt;
  return value;
}

TAVRO_CALLS_PLUGIN uint64_t ReadProperty(IInArchive* archive, uint32_t index, PROPID id, bool* present,
                                         std::u16string* text) {
  PROPVARIANT value = TypedVariant(VT_EMPTY);
  // A call that fails without touching value reads as not present, with empty text and 0.
  archive->GetProperty(index, id, &value);
  if (present != nullptr) *present = value.vt != VT_EMPTY;
  if (text != nullptr) *text = VariantText(value);
  const uint64_t number = VariantNumber(value);
  // Frees a string the value owns, so text and number are taken first.
  PropVariantClear(&value);
  return number;
}

}  // namespace tavro
