// BSTRs from OLEAUT32, the allocator the plug-in itself frees with.
#include "platform/com_string.h"

#include <windows.h>
#include <oleauto.h>

namespace tavro::com_string {

wchar_t* Allocate(const wchar_t* text, uint32_t length) { return ::SysAllocStringLen(text, length); }

void Free(wchar_t* text) { ::SysFreeString(text); }

uint32_t Length(const wchar_t* text) { return ::SysStringLen(const_cast<BSTR>(text)); }

}  // namespace tavro::com_string
