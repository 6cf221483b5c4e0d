// The terminal implementation's controls and form.
#include "platform/terminal/text_form.h"

#include <algorithm>

#include "platform/terminal/conversation.h"
#include "platform/terminal/text_cells.h"

namespace tavro::window::internal {

// ---- Controls -------------------------------------------------------------------

template <class Interface>
void TextControl<Interface>::SetVisible(bool visible) {
  visible_ = visible;
  form_->Changed(nullptr);
}

template <class Interface>
void TextControl<Interface>::SetFocus() {
  form_->set_focused(this);
}

template <class Interface>
bool TextControl<Interface>::Focused() const {
  return form_->focused() == this;
}

template <class Interface>
Rect TextControl<Interface>::Allocated() const {
  Rect r = placed_;
  if (form_->RightToLeft()) r.left = form_->client_width() - r.left - r.width;
  return r;
}

void TextLabel::SetCaption(const std::u16string& text, bool mnemonic) {
  text_ = text;
  mnemonic_ = mnemonic;
  form_->Changed(this);
}

int TextLabel::TextWidth(const std::u16string& text) const {
  // The label's width in pixels spans the cells it may fill: a text fits
  // the label exactly when it fits those cells.
  const int cells = std::max(1, form_->CellsFor(this));
  const int width = std::max(1, placed_.width);
  return (CellWidth(text) * width + cells - 1) / cells;
}

void TextProgressBar::SetPosition(int position) {
  position_ = std::clamp(position, 0, 100);
  form_->Changed(this);
}

// ---- Form -------------------------------------------------------------------------

// The lines follow one another down the terminal, so only the width counts.
TextForm::TextForm(int client_width, int client_height, TextConversation* conversation)
    : client_width_(client_width), conversation_(conversation) {}

TextForm::~TextForm() = default;

template <typename T>
T* TextForm::Adopt(Rect place) {
  T* control = new T(this, place);
  controls_.emplace_back(control);
  return control;
}

Label* TextForm::AddLabel(Rect place, LabelStyle) { return Adopt<TextLabel>(place); }
Edit* TextForm::AddEdit(Rect place) { return Adopt<TextEdit>(place); }
Button* TextForm::AddButton(Rect place) { return Adopt<TextButton>(place); }
CheckBox* TextForm::AddCheckBox(Rect place, bool) { return Adopt<TextCheckBox>(place); }
RadioGroup* TextForm::AddRadioGroup(Rect place, int) { return Adopt<TextRadioGroup>(place); }
ProgressBar* TextForm::AddProgressBar(Rect place) { return Adopt<TextProgressBar>(place); }
Bevel* TextForm::AddBevel(Rect place) { return Adopt<TextBevel>(place); }

void TextForm::Show() {
  if (!closed_ && !mapped_) MarkMapped();
}

void TextForm::Close() {
  if (closed_) return;
  closed_ = true;
  if (conversation_) conversation_->Closed(*this);
}

void TextForm::Changed(Control* source) {
  if (conversation_ && mapped_ && !closed_) conversation_->Changed(*this, source, /*now=*/false);
}

void TextForm::Repaint() {
  if (conversation_ && mapped_ && !closed_) conversation_->Changed(*this, nullptr, /*now=*/true);
}

int TextForm::CellsFor(const TextLabel* label) const {
  return conversation_ ? conversation_->CellsFor(*this, label) : 79;
}

void TextForm::RunUntilClosed() {
  Show();
  while (!closed_) {
    ProcessMessages();
    if (closed_) break;
    // Where nobody may be asked (/s), a terminal does not change that.
    if (conversation_ && !Unattended())
      conversation_->RunView(*this);
    else
      TakeProposedAnswers();
  }
}

void TextForm::TakeProposedAnswers() {
  // Each press leads to the next view or ends the form; a view that stays
  // as it is would be pressed forever.
  const size_t before = controls_.size();
  Button* button = default_button_;
  if (!button || !button->Visible() || !button->Enabled()) {
    Close();
    return;
  }
  const std::u16string caption = button->Caption();
  button->Click();
  if (!closed_ && default_button_ == button && button->Caption() == caption && controls_.size() == before &&
      button->Visible())
    Close();
}

void TextForm::SendKey(const char* key_name) {
  const std::string key = key_name;
  char32_t c = 0;
  if (key == "Escape") c = 27;
  else if (key == "Return") c = 13;
  else if (key == "Tab") c = 9;
  else if (key.size() == 1) c = char32_t(key[0]);
  if (c == 0 || PreviewKey(c)) return;
  if (c == 13 && default_button_) default_button_->Click();
}

}  // namespace tavro::window::internal
