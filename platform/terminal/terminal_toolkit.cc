// The terminal implementation as the layer chooses it.
#include <memory>

#include "platform/terminal/conversation.h"
#include "platform/terminal/text_form.h"

namespace tavro::window::internal {

namespace {

class TerminalToolkitImpl : public Toolkit {
 public:
  explicit TerminalToolkitImpl(std::unique_ptr<TextConversation> conversation)
      : conversation_(std::move(conversation)) {}
  Surface surface() const override { return conversation_ ? Surface::kTerminal : Surface::kNone; }
  std::unique_ptr<Form> NewForm(int client_width, int client_height) override {
    return std::make_unique<TextForm>(client_width, client_height, conversation_.get());
  }
  void ProcessEvents() override {
    if (conversation_) conversation_->ServeInput();
  }
  bool EventsPending() override { return false; }
  void WakeUp() override {}
  MessageAnswer Ask(const std::u16string& caption, const std::u16string& text, MessageIcon,
                    const std::vector<Choice>& choices, size_t proposed) override {
    if (!conversation_) return proposed < choices.size() ? choices[proposed].answer : MessageAnswer::kOk;
    return conversation_->Ask(caption, text, choices, proposed);
  }
  void Report(const std::u16string& caption, const std::u16string& text) override {
    if (!conversation_ || !conversation_->Report(caption, text)) Toolkit::Report(caption, text);
  }
  std::optional<std::u16string> AskText(const std::u16string& caption, const std::u16string& prompt,
                                        const std::u16string& proposed, bool hidden) override {
    if (!conversation_) return proposed;
    return conversation_->AskText(caption, prompt, proposed, hidden);
  }
  std::optional<std::u16string> BrowseForFolder(Form*, const std::u16string&, const std::u16string&) override {
    // The destination is typed on the terminal; there is nothing to browse.
    return std::nullopt;
  }

 private:
  std::unique_ptr<TextConversation> conversation_;
};

}  // namespace

std::unique_ptr<TextConversation> NewTerminalConversation();

Toolkit* TerminalToolkit(bool interactive) {
  static Toolkit* toolkit = new TerminalToolkitImpl(interactive ? NewTerminalConversation() : nullptr);
  return toolkit;
}

}  // namespace tavro::window::internal
