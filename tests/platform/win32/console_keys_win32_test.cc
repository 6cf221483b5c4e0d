// Key events of the console as the terminal conversation reads them: the
// same keys a terminal sends on Linux.
#include <gtest/gtest.h>

#include <windows.h>

#include "platform/win32/console_keys.h"

namespace tavro::window::internal {
namespace {

struct Event {
  WORD virtual_key;
  char16_t character;
  DWORD control_state;
};

TEST(ConsoleKeys, EventsBecomeTheTerminalsKeys) {
  // Control characters map to letters by adding 0x60: 0x01 gives 'a', and Tab, 0x09, gives 'i'.
  // Ctrl-D and Ctrl-M have kinds of their own. Windows reports AltGr as right Alt with left Ctrl,
  // so Ctrl alone must not decide, or '@' would be lost as a control key. Ctrl-U shows the letter
  // taken from the virtual key when no character comes.
  const struct {
    const char* name;
    Event event;
    Key::Kind kind;
    char32_t c;
  } cases[] = {
      {"letter", {'A', u'a', 0}, Key::kChar, U'a'},
      {"shifted letter", {'A', u'A', SHIFT_PRESSED}, Key::kChar, U'A'},
      {"AltGr character", {'Q', u'@', RIGHT_ALT_PRESSED | LEFT_CTRL_PRESSED}, Key::kChar, U'@'},
      {"Hebrew letter", {'A', u'\u05e9', 0}, Key::kChar, U'\u05e9'},
      {"Enter", {VK_RETURN, u'\r', 0}, Key::kEnter, 0},
      {"Escape", {VK_ESCAPE, 0x1b, 0}, Key::kEscape, 0},
      {"Backspace", {VK_BACK, 0x08, 0}, Key::kBackspace, 0},
      {"Delete", {VK_DELETE, 0, 0}, Key::kDelete, 0},
      {"Left", {VK_LEFT, 0, 0}, Key::kLeft, 0},
      {"Right", {VK_RIGHT, 0, 0}, Key::kRight, 0},
      {"Home", {VK_HOME, 0, 0}, Key::kHome, 0},
      {"End", {VK_END, 0, 0}, Key::kEnd, 0},
      {"Ctrl-A", {'A', 0x01, LEFT_CTRL_PRESSED}, Key::kControl, U'a'},
      {"Ctrl-W", {'W', 0x17, RIGHT_CTRL_PRESSED}, Key::kControl, U'w'},
      {"Ctrl-U without character", {'U', 0, LEFT_CTRL_PRESSED}, Key::kControl, U'u'},
      {"Ctrl-D", {'D', 0x04, LEFT_CTRL_PRESSED}, Key::kEnd_Input, 0},
      {"Ctrl-M", {'M', 0x0d, LEFT_CTRL_PRESSED}, Key::kEnter, 0},
      {"Tab", {VK_TAB, u'\t', 0}, Key::kControl, U'i'},
      {"Shift alone", {VK_SHIFT, 0, SHIFT_PRESSED}, Key::kNone, 0},
      {"Ctrl alone", {VK_CONTROL, 0, LEFT_CTRL_PRESSED}, Key::kNone, 0},
      {"function key", {VK_F5, 0, 0}, Key::kOther, 0},
  };
  for (const auto& c : cases) {
    // Starts at 0 for each case, so that no half character carries over from the one before.
    char16_t pending = 0;
    const Key key = KeyFromConsole(c.event.virtual_key, c.event.character, c.event.control_state, &pending);
    EXPECT_EQ(key.kind, c.kind) << c.name;
    // Only these two kinds carry a character that is checked; for the others c in the table is a
    // filler.
    if (c.kind == Key::kChar || c.kind == Key::kControl) {
      EXPECT_EQ(key.c, c.c) << c.name;
    }
  }
}

TEST(ConsoleKeys, ACharacterBeyondTheBasicPlaneComesInTwoEvents) {
  char16_t pending = 0;
  // The high half is kept in pending and yields no key yet. The low half completes it: 0x10000 +
  // (0x3d << 10) + 0x200 = 0x1f600.
  EXPECT_EQ(KeyFromConsole(0, u'\xd83d', 0, &pending).kind, Key::kNone);
  const Key key = KeyFromConsole(0, u'\xde00', 0, &pending);
  EXPECT_EQ(key.kind, Key::kChar);
  EXPECT_EQ(key.c, U'\U0001F600');
  // Must be cleared once used, or the lone low half below would pair with the old high half.
  EXPECT_EQ(pending, 0);
  // A low half without its high half is no character.
  EXPECT_EQ(KeyFromConsole(0, u'\xde00', 0, &pending).kind, Key::kOther);
}

}  // namespace
}  // namespace tavro::window::internal
