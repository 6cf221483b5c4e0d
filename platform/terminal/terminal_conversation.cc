// The conversation on a terminal.
#include <memory>

#include "platform/terminal/conversation.h"
#include "platform/terminal/text_form.h"

namespace tavro::window::internal {

std::unique_ptr<TextConversation> NewTerminalConversation() { return nullptr; }

}  // namespace tavro::window::internal
