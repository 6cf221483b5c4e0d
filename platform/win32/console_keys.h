// A key as the console reports it, in the terminal implementation's terms.
#ifndef TAVRO_PLATFORM_WIN32_CONSOLE_KEYS_H_
#define TAVRO_PLATFORM_WIN32_CONSOLE_KEYS_H_

#include <cstdint>

#include "platform/terminal/terminal_io.h"

namespace tavro::window::internal {

// One key-down event: its virtual key code, its UTF-16 character (0 for
// none) and the state of the shift keys. A character outside the basic
// plane comes as two events: the first one's high surrogate waits in
// `pending_high`, and the key is kNone until the second one. kNone also for
// keys that are only a modifier.
Key KeyFromConsole(uint16_t virtual_key, char16_t character, uint32_t control_state, char16_t* pending_high);

}  // namespace tavro::window::internal

#endif  // TAVRO_PLATFORM_WIN32_CONSOLE_KEYS_H_
