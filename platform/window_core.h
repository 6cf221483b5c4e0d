// What every implementation of the window layer shares, and what each one
// supplies. Only the implementations include this header.
#ifndef TAVRO_PLATFORM_WINDOW_CORE_H_
#define TAVRO_PLATFORM_WINDOW_CORE_H_

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/window.h"

namespace tavro::window::internal {

// One implementation: how forms are made, how its own events are served,
// how it asks.
class Toolkit {
 public:
  virtual ~Toolkit() = default;
  virtual Surface surface() const = 0;
  virtual std::unique_ptr<Form> NewForm(int client_width, int client_height) = 0;
  // Dispatches every pending event of the implementation's own.
  virtual void ProcessEvents() = 0;
  virtual bool EventsPending() = 0;
  // Safe from any thread: a loop waiting for the next event looks again.
  virtual void WakeUp() = 0;
  virtual MessageAnswer Ask(const std::u16string& caption, const std::u16string& text, MessageIcon icon,
                            const std::vector<Choice>& choices, size_t proposed) = 0;
  // A message that nobody answers (an unattended run): standard error gets
  // the caption and the text as one line per line of text.
  virtual void Report(const std::u16string& caption, const std::u16string& text);
  virtual std::optional<std::u16string> AskText(const std::u16string& caption, const std::u16string& prompt,
                                                const std::u16string& proposed, bool hidden) = 0;
  virtual std::optional<std::u16string> BrowseForFolder(Form* owner, const std::u16string& title,
                                                        const std::u16string& start) = 0;
};

// The implementations. The graphical one is nullptr where it cannot run
// (no toolkit library, no display).
Toolkit* GraphicalToolkit();
// Told as soon as a run may want the graphical one: it may begin what its
// start needs meanwhile (loading the toolkit's libraries).
void PrepareGraphicalToolkit();
Toolkit* TerminalToolkit(bool interactive);

// The implementation Start chose.
Toolkit* Current();

// Base of every implementation's form: the handlers, the tab order, the
// default button, the posted messages and the once-only activation.
class FormCore : public Form {
 public:
  FormCore();
  ~FormCore() override;

  void SetTabOrder(std::vector<Control*> order) override { tab_order_ = std::move(order); }
  void SetDefaultButton(Button* button) override { default_button_ = button; }
  Button* DefaultButton() const override { return default_button_; }
  void SetOnKeyPress(std::function<bool(char32_t)> handler) override { on_key_press_ = std::move(handler); }
  void SetOnActivate(std::function<void()> handler) override { on_activate_ = std::move(handler); }
  void SetOnMessage(std::function<void(Message&)> handler) override { on_message_ = std::move(handler); }
  void SetOnStopRequest(std::function<void()> handler) override { on_stop_ = std::move(handler); }
  void SetOnCloseRequest(std::function<void()> handler) override { on_close_ = std::move(handler); }
  void PostMessage(Message message) override;
  bool MessageWaiting(uint32_t number) const override;
  bool Closed() const override { return closed_; }
  bool Mapped() const override { return mapped_; }

  // Gives the focus on when `leaving`, which holds it, is hidden or
  // disabled: to the default button, else to the first control of the tab
  // order that can take it. A key pressed then reaches a control the user
  // sees, never one that cannot answer.
  void PassFocusFrom(const Control* leaving);
  // The control PassFocusFrom would choose, or nullptr when none can take it.
  Control* FocusFallback(const Control* leaving) const;

  // The key preview; true when the handler took the character.
  bool PreviewKey(char32_t c) { return on_key_press_ && on_key_press_(c); }
  // The form is on the screen (or its surface): activation follows.
  void MarkMapped();
  bool WantsActivation() const { return mapped_ && !activated_ && !closed_; }
  void Activate();
  void Deliver(Message& message) {
    if (on_message_) on_message_(message);
  }
  // The user asked to close the form.
  void DeliverCloseRequest() {
    if (on_close_)
      on_close_();
    else
      Close();
  }
  void DeliverStopRequest() {
    if (on_stop_) on_stop_();
  }

 protected:
  std::vector<Control*> tab_order_;
  Button* default_button_ = nullptr;
  bool closed_ = false;
  bool mapped_ = false;

 private:
  bool activated_ = false;
  std::function<bool(char32_t)> on_key_press_;
  std::function<void()> on_activate_;
  std::function<void(Message&)> on_message_;
  std::function<void()> on_stop_;
  std::function<void()> on_close_;
};

// Activations of newly shown forms, a stop request, and the posted
// messages, in that order.
void DispatchPending();
bool PostedQueueEmpty();

// The language set with SetLanguage; empty until then.
const std::string& Language();

// The PNG set with SetWindowIcon; empty until then.
const std::string& WindowIcon();

// "caption: text", the text's "\r" and "\r\n" as line breaks, a line break.
std::u16string ReportLines(const std::u16string& caption, const std::u16string& text);

// A control's caption without its "&" marks ("&&" stays one "&").
std::u16string WithoutMarks(const std::u16string& text);
// The character an "&" mark names, lower-cased for ASCII; 0 without one.
char16_t MarkedKey(const std::u16string& text);

}  // namespace tavro::window::internal

#endif  // TAVRO_PLATFORM_WINDOW_CORE_H_
