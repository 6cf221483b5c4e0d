// The terminal implementation of the window layer. Its controls only keep
// their state; the form reads that state out as lines of text, asks for
// what the view lets the user change, and presses the button chosen.
// Without a terminal nobody answers: each view takes its proposed answers.
#ifndef TAVRO_PLATFORM_TERMINAL_TEXT_FORM_H_
#define TAVRO_PLATFORM_TERMINAL_TEXT_FORM_H_

#include <memory>
#include <string>
#include <vector>

#include "platform/window_core.h"

namespace tavro::window::internal {

class TextForm;

// What every control of this implementation keeps.
template <class Interface>
class TextControl : public Interface {
 public:
  TextControl(TextForm* form, Rect placed) : form_(form), placed_(placed) {}
  void SetVisible(bool visible) override;
  bool Visible() const override { return visible_; }
  void SetEnabled(bool enabled) override { enabled_ = enabled; }
  bool Enabled() const override { return enabled_; }
  void SetFocus() override;
  bool Focused() const override;
  Rect Placed() const override { return placed_; }
  Rect Allocated() const override;

 protected:
  TextForm* form_;
  Rect placed_;
  bool visible_ = true;
  bool enabled_ = true;
};

class TextLabel : public TextControl<Label> {
 public:
  using TextControl::TextControl;
  void SetCaption(const std::u16string& text, bool mnemonic) override;
  std::u16string Caption() const override { return text_; }
  void SetBold(bool bold) override { bold_ = bold; }
  int TextWidth(const std::u16string& text) const override;
  void SetFocusControl(Control* control) override { focus_control_ = control; }
  Control* FocusControl() const override { return focus_control_; }
  bool mnemonic() const { return mnemonic_; }
  bool bold() const { return bold_; }

 private:
  std::u16string text_;
  bool bold_ = false;
  bool mnemonic_ = false;
  Control* focus_control_ = nullptr;
};

class TextEdit : public TextControl<Edit> {
 public:
  using TextControl::TextControl;
  void SetText(const std::u16string& text) override { text_ = text; }
  std::u16string Text() const override { return text_; }

 private:
  std::u16string text_;
};

class TextButton : public TextControl<Button> {
 public:
  using TextControl::TextControl;
  void SetCaption(const std::u16string& text) override { text_ = text; }
  std::u16string Caption() const override { return text_; }
  void SetIcon(const char*) override {}
  void SetOnClick(std::function<void()> handler) override { on_click_ = std::move(handler); }
  void Click() override {
    if (visible_ && enabled_ && on_click_) on_click_();
  }

 private:
  std::u16string text_;
  std::function<void()> on_click_;
};

class TextCheckBox : public TextControl<CheckBox> {
 public:
  using TextControl::TextControl;
  void SetCaption(const std::u16string& text) override { text_ = text; }
  std::u16string Caption() const override { return text_; }
  void SetChecked(bool checked) override { checked_ = checked; }
  bool Checked() const override { return checked_; }

 private:
  std::u16string text_;
  bool checked_ = false;
};

class TextRadioGroup : public TextControl<RadioGroup> {
 public:
  using TextControl::TextControl;
  void SetCaption(const std::u16string& text) override { text_ = text; }
  std::u16string Caption() const override { return text_; }
  void SetItems(const std::vector<std::u16string>& items) override {
    items_ = items;
    index_ = -1;
  }
  std::vector<std::u16string> Items() const override { return items_; }
  void SetItemIndex(int index) override { index_ = (index >= 0 && index < int(items_.size())) ? index : -1; }
  int ItemIndex() const override { return index_; }

 private:
  std::u16string text_;
  std::vector<std::u16string> items_;
  int index_ = -1;
};

class TextProgressBar : public TextControl<ProgressBar> {
 public:
  using TextControl::TextControl;
  void SetPosition(int position) override;
  int Position() const override { return position_; }
  void SetAmount(uint64_t done, uint64_t total, uint64_t files) override {
    done_ = done;
    total_ = total;
    files_ = files;
  }
  uint64_t done() const { return done_; }
  uint64_t total() const { return total_; }
  uint64_t files() const { return files_; }

 private:
  int position_ = 0;
  uint64_t done_ = 0, total_ = 0, files_ = 0;
};

class TextBevel : public TextControl<Bevel> {
 public:
  using TextControl::TextControl;
};

// How the form talks to the user; nullptr: nobody to ask.
class TextConversation;

class TextForm : public FormCore {
 public:
  TextForm(int client_width, int client_height, TextConversation* conversation);
  ~TextForm() override;

  Label* AddLabel(Rect place, LabelStyle style) override;
  Edit* AddEdit(Rect place) override;
  Button* AddButton(Rect place) override;
  CheckBox* AddCheckBox(Rect place, bool word_wrap) override;
  RadioGroup* AddRadioGroup(Rect place, int columns) override;
  ProgressBar* AddProgressBar(Rect place) override;
  Bevel* AddBevel(Rect place) override;

  void SetRightToLeft(bool rtl) override { rtl_ = rtl; }
  bool RightToLeft() const override { return rtl_; }
  void SetCaption(const std::u16string& caption) override { caption_ = caption; }
  std::u16string Caption() const override { return caption_; }

  void Show() override;
  void Close() override;
  void Repaint() override;
  void Repaint(Control*) override { Repaint(); }
  void RunUntilClosed() override;
  void SendKey(const char* key_name) override;
  void RequestClose() override { DeliverCloseRequest(); }

  int client_width() const { return client_width_; }
  Control* focused() const { return focused_; }
  void set_focused(Control* control) { focused_ = control; }
  // A control's state changed: the progress line may want a redraw.
  void Changed(Control* source);
  // Character cells that a label of this form may fill.
  int CellsFor(const TextLabel* label) const;

  const std::vector<std::unique_ptr<Control>>& controls() const { return controls_; }
  const std::vector<Control*>& tab_order() const { return tab_order_; }

 private:
  template <typename T>
  T* Adopt(Rect place);
  // Presses the default button, as nobody is there to choose another.
  void TakeProposedAnswers();

  int client_width_;
  bool rtl_ = false;
  std::u16string caption_;
  Control* focused_ = nullptr;
  TextConversation* conversation_;
  std::vector<std::unique_ptr<Control>> controls_;
};

}  // namespace tavro::window::internal

#endif  // TAVRO_PLATFORM_TERMINAL_TEXT_FORM_H_
