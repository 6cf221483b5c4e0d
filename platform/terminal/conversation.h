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
class TextLabel;

class TextConversation {
 public:
  virtual ~TextConversation() = default;
  // Prints the view now showing, asks what it lets the user change, and
  // presses the button chosen.
  virtual void RunView(TextForm& form) = 0;
  // The form changed (`source`: a control whose value moved, not only its
  // look): during a run the
  // progress line is redrawn, not more often than a terminal can show
  // unless `now`.
  virtual void Changed(TextForm& form, Control* source, bool now) = 0;
  virtual void Closed(TextForm& form) = 0;
  // Character cells a label may fill on its line.
  virtual int CellsFor(const TextForm& form, const TextLabel* label) = 0;
  virtual MessageAnswer Ask(const std::u16string& caption, const std::u16string& text,
                            const std::vector<Choice>& choices, size_t proposed) = 0;
  // Writes a message nobody answers; false when standard error is not the
  // terminal (the message then belongs on standard error as it is).
  virtual bool Report(const std::u16string& caption, const std::u16string& text) = 0;
  virtual std::optional<std::u16string> AskText(const std::u16string& caption, const std::u16string& prompt,
                                                const std::u16string& proposed, bool hidden) = 0;
  // Reads keys typed during a run (Escape is Cancel) without waiting.
  virtual void ServeInput() = 0;
};

}  // namespace tavro::window::internal

#endif  // TAVRO_PLATFORM_TERMINAL_CONVERSATION_H_
