#include "plugin/interfaces.h"

#include <cwchar>
#include <string_view>

#include "platform/com_string.h"
#include "platform/utf.h"

namespace tavro {

BSTR SysAllocString(const wchar_t* text) {
  if (text == nullptr) return nullptr;
  return com_string::Allocate(text, static_cast<uint32_t>(std::wcslen(text)));
}

void SysFreeString(BSTR text) { com_string::Free(text); }

uint32_t SysStringLen(BSTR text) { return com_string::Length(text); }

HRESULT PropVariantClear(PROPVARIANT* value) {
  if (value == nullptr) return S_OK;
  if (value->vt == VT_BSTR) SysFreeString(value->bstrVal);
  std::memset(value, 0, sizeof(PROPVARIANT));
  value->vt = VT_EMPTY;
  return S_OK;
}

// Where wchar_t has 16 bits the units pass as they are, so a name the file
// system holds keeps even a lone surrogate; elsewhere wchar_t is UTF-32.
BSTR Utf16ToBstr(const std::u16string& text) {
  if constexpr (sizeof(wchar_t) == sizeof(char16_t)) {
    return SysAllocString(std::wstring(text.begin(), text.end()).c_str());
  } else {
    const std::u32string wide = utf::Utf16ToUtf32(text);
    return SysAllocString(std::wstring(wide.begin(), wide.end()).c_str());
  }
}

std::u16string BstrToUtf16(BSTR text) {
  if (text == nullptr) return {};
  const std::wstring_view wide(text);
  // A preprocessor test rather than "if constexpr": the branch for the wider
  // wchar_t would still be compiled where it has 16 bits, and warned of.
#if WCHAR_MAX <= 0xFFFF
  return std::u16string(wide.begin(), wide.end());
#else
  // The plug-in's names may hold UTF-16 units in the wider wchar_t (a pair
  // as two values) as well as whole code points: units pass as they are.
  std::u16string result;
  result.reserve(wide.size());
  for (const wchar_t c : wide) {
    if (uint32_t(c) < 0x10000) {
      result += char16_t(c);
    } else {
      result += utf::Utf32ToUtf16(std::u32string(1, char32_t(c)));
    }
  }
  return result;
#endif
}

}  // namespace tavro
