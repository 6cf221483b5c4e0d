// The system's own message box, without owner window.
#ifndef TAVRO_PLATFORM_WIN32_SYSTEM_MESSAGE_BOX_H_
#define TAVRO_PLATFORM_WIN32_SYSTEM_MESSAGE_BOX_H_

#include <string>

#include "platform/env.h"

namespace tavro::win32 {

// MessageBoxW with the buttons and icon asked for; the button pressed.
MessageAnswer SystemMessageBox(const std::u16string& caption, const std::u16string& text, MessageIcon icon,
                               MessageButtons buttons);

}  // namespace tavro::win32

#endif  // TAVRO_PLATFORM_WIN32_SYSTEM_MESSAGE_BOX_H_
