// Texts from outside (item names, paths) shown to a person: a name may hold
// characters that a terminal obeys instead of showing (ESC starts a
// sequence that sets the title or clears the screen, BEL rings, a C1 CSI
// does what ESC [ does), and a name from an archive may hold a lone
// surrogate. Shown through here they read as escapes and do nothing.
#ifndef TAVRO_PLATFORM_PRINTABLE_H_
#define TAVRO_PLATFORM_PRINTABLE_H_

#include <string>
#include <string_view>

namespace tavro {

// `text` with every C0 control (U+0000-U+001F), DEL and C1 control
// (U+0080-U+009F) written as "\x1b" (two lower-case hex digits) and every
// lone surrogate as "\udc80". A byte of a Linux file name that was not
// UTF-8 reaches us from the plug-in as U+EF80-U+EFFF (U+EF00 plus the
// byte): it is shown as that byte, "\xff". With `keep_line_breaks`, "\n" and
// "\r" stay (a message's own line breaks). Everything else is left as it is.
std::u16string Printable(std::u16string_view text, bool keep_line_breaks = false);

}  // namespace tavro

#endif  // TAVRO_PLATFORM_PRINTABLE_H_
