// Strings that cross the plug-in's COM-style boundary (BSTR). Both sides
// must use one allocator: what the engine allocates the plug-in frees, and
// the other way round. On Windows that is the system's (OLEAUT32); on Linux
// a malloc'd block with a 32-bit byte count in front of the characters, as
// the plug-in builds them.
#ifndef TAVRO_PLATFORM_COM_STRING_H_
#define TAVRO_PLATFORM_COM_STRING_H_

#include <cstdint>

namespace tavro::com_string {

// A new string of `length` characters copied from `text`, plus a NUL;
// nullptr when out of memory.
wchar_t* Allocate(const wchar_t* text, uint32_t length);
// Frees a string made by Allocate or by the plug-in; nullptr is ignored.
void Free(wchar_t* text);
// Characters in the string, without the NUL; 0 for nullptr.
uint32_t Length(const wchar_t* text);

}  // namespace tavro::com_string

#endif  // TAVRO_PLATFORM_COM_STRING_H_
