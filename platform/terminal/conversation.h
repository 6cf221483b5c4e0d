// The terminal side of the terminal implementation: reading a view out,
// asking its questions, drawing the progress line.
#ifndef TAVRO_PLATFORM_TERMINAL_CONVERSATION_H_
#define TAVRO_PLATFORM_TERMINAL_CONVERSATION_H_

#include <optional>
#include <string>
#include <vector>

#include "platform/window.h"

namespace tavro::window::internal {

class TextForm;

class TextConversation {
 public:
  virtual ~TextConversation() = default;
  // Prints the view now showing, asks what it lets the user change, and
  // presses the button chosen.
  virtual void RunView(TextForm& form) = 0;
  // The form changed during a run: redraw the progress line (not more
  // often than a terminal can show).
  virtual void Changed(TextForm& form) = 0;
  // Width of the terminal in character cells.
  virtual int Columns() = 0;
  virtual MessageAnswer Ask(const std::u16string& caption, const std::u16string& text,
                            const std::vector<Choice>& choices, size_t proposed) = 0;
  virtual std::optional<std::u16string> AskText(const std::u16string& caption, const std::u16string& prompt,
                                                const std::u16string& proposed, bool hidden) = 0;
  // Reads keys typed meanwhile (Escape) without waiting.
  virtual void ServeInput(TextForm* form) = 0;
};

}  // namespace tavro::window::internal

#endif  // TAVRO_PLATFORM_TERMINAL_CONVERSATION_H_
