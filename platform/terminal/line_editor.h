// One line of text typed on the terminal, with the editing keys a terminal
// user expects: the arrows, Home and End, Backspace and Delete, and Ctrl-A,
// Ctrl-E, Ctrl-B, Ctrl-F, Ctrl-K, Ctrl-U, Ctrl-W as in a shell.
#ifndef TAVRO_PLATFORM_TERMINAL_LINE_EDITOR_H_
#define TAVRO_PLATFORM_TERMINAL_LINE_EDITOR_H_

#include <optional>
#include <string>

#include "platform/terminal/terminal_io.h"

namespace tavro::window::internal {

// What ended the editing when no line came back.
enum class EditEnd { kEscape, kEndOfInput, kStop };

struct EditResult {
  std::optional<std::u16string> line;  // Enter was pressed
  EditEnd end = EditEnd::kEscape;      // otherwise
};

// Edits `proposed` on one line after `marker`; Enter takes the line as it
// stands. With `hidden` nothing typed is shown.
EditResult EditLine(TerminalIo& io, const std::u16string& marker, const std::u16string& proposed, bool hidden);

}  // namespace tavro::window::internal

#endif  // TAVRO_PLATFORM_TERMINAL_LINE_EDITOR_H_
