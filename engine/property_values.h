// Reading the plug-in's property values.
#ifndef TAVRO_ENGINE_PROPERTY_VALUES_H_
#define TAVRO_ENGINE_PROPERTY_VALUES_H_

#include <cstdint>
#include <string>

#include "plugin/interfaces.h"

namespace tavro {

// A number, a Boolean (1 or 0) or a FILETIME as one 64-bit value; 0 for
// anything else.
uint64_t VariantNumber(const PROPVARIANT& value);
// The text of a string value; empty for anything else.
std::u16string VariantText(const PROPVARIANT& value);
// A zero value of the given type.
PROPVARIANT TypedVariant(VARTYPE vt);
// One property of an item as a number (text into `text` when given); a
// property the plug-in leaves empty is one the item does not have.
uint64_t ReadProperty(IInArchive* archive, uint32_t index, PROPID id, bool* present = nullptr,
                      std::u16string* text = nullptr);

}  // namespace tavro

#endif  // TAVRO_ENGINE_PROPERTY_VALUES_H_
