// The window's part of the Win32 Env.
#include "platform/win32/env_win32.h"
#include "platform/window.h"

namespace tavro {

// As every message of the program: in a window, on the console, or on
// standard error when nobody can answer.
MessageAnswer Win32Env::ShowMessageBox(const std::u16string& caption, const std::u16string& text, MessageIcon icon,
                                       MessageButtons buttons) {
  return window::ShowMessageBox(caption, text, icon, buttons);
}

}  // namespace tavro
