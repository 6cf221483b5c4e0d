/*
 * Makes, measures and frees BSTRs through com_string and converts them to and from UTF-16, where
 * wchar_t may be 32 bits wide.
 */
#include "engine/plugin_interfaces.h"

#include <cwchar>

#include "platform/com_string.h"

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
  // Zeroing drops the freed pointer, so a second clear frees nothing.
  std::memset(value, 0, sizeof(PROPVARIANT));
  value->vt = VT_EMPTY;
  return S_OK;
}

BSTR Utf16ToBstr(const std::u16string& text) {
  std::wstring wide;
  wide.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    char32_t c = text[i];
    if constexpr (sizeof(wchar_t) == 4) {
      if (c >= 0xD800 && c < 0xDC00 && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] < 0xE000) {
        // D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600; an unpaired surrogate is passed on
        // as it is.
        c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
        ++i;
      }
    }
    wide.push_back(static_cast<wchar_t>(c));
  }
  // The length is counted anew up to the first zero, so text after an embedded zero is left out.
  return SysAllocString(wide.c_str());
}

std::u16string BstrToUtf16(BSTR text) {
  std::u16string result;
  if (text == nullptr) return result;
  for (const wchar_t* p = text; *p != 0; ++p) {
    const auto c = static_cast<char32_t>(*p);
    // The way back: 0x1F600 less 0x10000 is 0xF600, whose upper bits give D83D and lower ten DE00.
    if (c >= 0x10000 && c <= 0x10FFFF) {
      result.push_back(static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10)));
      result.push_back(static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF)));
    } else {
      result.push_back(static_cast<char16_t>(c));
    }
  }
  return result;
}

}  // namespace tavro
