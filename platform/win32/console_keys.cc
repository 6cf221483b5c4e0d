#include "platform/win32/console_keys.h"

#include "platform/win32/windows_api.h"

namespace tavro::window::internal {

Key KeyFromConsole(uint16_t virtual_key, char16_t character, uint32_t control_state, char16_t* pending_high) {
  switch (virtual_key) {
    case VK_RETURN: return {Key::kEnter};
    case VK_ESCAPE: return {Key::kEscape};
    case VK_BACK: return {Key::kBackspace};
    case VK_DELETE: return {Key::kDelete};
    case VK_LEFT: return {Key::kLeft};
    case VK_RIGHT: return {Key::kRight};
    case VK_HOME: return {Key::kHome};
    case VK_END: return {Key::kEnd};
    case VK_SHIFT: case VK_CONTROL: case VK_MENU: case VK_CAPITAL: case VK_NUMLOCK: case VK_SCROLL:
    case VK_LWIN: case VK_RWIN:
      return {Key::kNone};
    default: break;
  }
  if (character >= 0xD800 && character <= 0xDBFF) {
    *pending_high = character;
    return {Key::kNone};
  }
  if (character >= 0xDC00 && character <= 0xDFFF) {
    const char16_t high = *pending_high;
    *pending_high = 0;
    if (high == 0) return {Key::kOther};
    return {Key::kChar, 0x10000 + ((char32_t(high) - 0xD800) << 10) + (char32_t(character) - 0xDC00)};
  }
  *pending_high = 0;
  // As a terminal sends them: Ctrl-D ends the input, the other control
  // characters are Ctrl and their letter.
  if (character == u'\r' || character == u'\n') return {Key::kEnter};
  if (character == 0x08) return {Key::kBackspace};
  if (character == 0x1b) return {Key::kEscape};
  if (character == 0x04) return {Key::kEnd_Input};
  if (character >= 0x01 && character < 0x20) return {Key::kControl, char32_t(u'a' + character - 1)};
  if (character >= 0x20 && character != 0x7f) return {Key::kChar, character};
  // A letter with Ctrl where the console gives no character for it.
  if ((control_state & (LEFT_CTRL_PRESSED | RIGHT_CTRL_PRESSED)) != 0 && virtual_key >= 'A' && virtual_key <= 'Z')
    return virtual_key == 'D' ? Key{Key::kEnd_Input} : Key{Key::kControl, char32_t(u'a' + virtual_key - 'A')};
  return {Key::kOther};
}

}  // namespace tavro::window::internal
