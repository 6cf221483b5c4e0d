// The GTK 3 implementation of the window layer: its form and the parts that
// its files share.
#ifndef TAVRO_PLATFORM_GTK_GTK_WINDOW_H_
#define TAVRO_PLATFORM_GTK_GTK_WINDOW_H_

#include "platform/gtk/gtk_api.h"

#include <memory>
#include <vector>

#include "platform/window_core.h"

namespace tavro::window::internal {

class GtkForm;

// What every GTK control is besides its interface: a widget on a form.
class GtkPart {
 public:
  GtkPart(GtkForm* form, GtkWidget* widget, Rect placed) : form_(form), widget_(widget), placed_(placed) {}
  virtual ~GtkPart() = default;
  GtkWidget* widget() const { return widget_; }
  // The widget that takes the focus (the checked item of a radio group).
  virtual GtkWidget* FocusTarget() const { return widget_; }

 protected:
  GtkForm* form_;
  GtkWidget* widget_;
  Rect placed_;
};

// The GTK part of a control of this implementation.
GtkPart* PartOf(Control* control);

class GtkForm : public FormCore {
 public:
  GtkForm(int client_width, int client_height);
  ~GtkForm() override;

  Label* AddLabel(Rect place, LabelStyle style) override;
  Edit* AddEdit(Rect place) override;
  Button* AddButton(Rect place) override;
  CheckBox* AddCheckBox(Rect place, bool word_wrap) override;
  RadioGroup* AddRadioGroup(Rect place, int columns) override;
  ProgressBar* AddProgressBar(Rect place) override;
  Bevel* AddBevel(Rect place) override;

  void SetRightToLeft(bool rtl) override;
  bool RightToLeft() const override { return rtl_; }
  void SetCaption(const std::u16string& caption) override;
  std::u16string Caption() const override { return caption_; }
  void SetDefaultButton(Button* button) override;

  void Show() override;
  void Close() override;
  void Repaint() override;
  void Repaint(Control* control) override;
  void RunUntilClosed() override;
  void SendKey(const char* key_name) override;
  void RequestClose() override;

  GtkWidget* window() const { return window_; }
  gboolean HandleKey(GdkEventKey* event);

 private:
  template <typename T, typename... Args>
  T* Adopt(Args&&... args);
  void Put(GtkWidget* widget, Rect place);

  GtkWidget* window_ = nullptr;
  GtkWidget* fixed_ = nullptr;
  int client_width_, client_height_;
  bool rtl_ = false;
  std::u16string caption_;
  std::vector<std::unique_ptr<Control>> controls_;
};

// Wakes a message loop that waits for the next event.
void GtkWakeUp();
// Draws `widget` of `form` now instead of at the next frame.
void PaintNow(GtkForm* form, GtkWidget* widget);

MessageAnswer GtkAsk(const std::u16string& caption, const std::u16string& text, MessageIcon icon,
                     const std::vector<Choice>& choices, size_t proposed);
std::optional<std::u16string> GtkAskText(const std::u16string& caption, const std::u16string& prompt,
                                         const std::u16string& proposed, bool hidden);
std::optional<std::u16string> GtkBrowseForFolder(Form* owner, const std::u16string& title,
                                                 const std::u16string& start);

}  // namespace tavro::window::internal

#endif  // TAVRO_PLATFORM_GTK_GTK_WINDOW_H_
