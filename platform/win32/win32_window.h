// The native Win32 implementation of the window layer: its form and what
// its files share. Controls are the system's own window classes on a
// top-level window of the layer's class; the message loop is the layer's
// own, so that key preview, Tab and Enter are handled before a control sees
// the key, as a dialog's message processing would.
#ifndef TAVRO_PLATFORM_WIN32_WIN32_WINDOW_H_
#define TAVRO_PLATFORM_WIN32_WIN32_WINDOW_H_

#include "platform/win32/windows_api.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/window_core.h"

namespace tavro::window::internal {

class Win32Form;

// The face and size every control of a form is drawn in.
inline constexpr wchar_t kDialogFontFace[] = L"MS Shell Dlg 2";
inline constexpr int kDialogFontPoints = 8;

// The layout counts pixels at 96 dots per inch, as the window's pixel
// layout is made; the screen counts its own.
inline constexpr int kLayoutDpi = 96;
inline int ScreenPixels(int units, int dpi) { return MulDiv(units, dpi, kLayoutDpi); }
// A measure taken on the screen in layout units, rounded up, so that a
// place of that many units holds what was measured.
inline int MeasuredUnits(int pixels, int dpi) { return (pixels * kLayoutDpi + dpi - 1) / dpi; }
// The dots per inch `hwnd` is drawn at where the system tells it per
// window, else the screen's (also for no window).
int WindowDpi(HWND hwnd);

// What every Win32 control is besides its interface: child windows of a
// form (a radio group is its frame and one window per item).
class Win32Part {
 public:
  Win32Part(Win32Form* form, HWND hwnd, Rect placed) : form_(form), hwnd_(hwnd), placed_(placed) {}
  virtual ~Win32Part() = default;
  HWND hwnd() const { return hwnd_; }
  // The window that takes the focus (the checked item of a radio group).
  virtual HWND FocusTarget() const { return hwnd_; }
  // True when `hwnd` is this control or one of its parts.
  virtual bool Owns(HWND hwnd) const { return hwnd == hwnd_; }
  // A button press or an item's click reported to the form.
  virtual void OnCommand(HWND from, WORD code) {}
  // The Alt+key that this control answers; false when the key is not its own.
  virtual bool OnMnemonic(char16_t key) { return false; }
  // Takes its place and font again at the form's new resolution.
  virtual void Rescale();

 protected:
  Win32Form* form_;
  HWND hwnd_;
  Rect placed_;
};

// The Win32 part of a control of this implementation.
Win32Part* PartOf(Control* control);

class Win32Form : public FormCore {
 public:
  Win32Form(int client_width, int client_height);
  ~Win32Form() override;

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

  // An edit whose text is shown as bullets.
  Edit* AddPasswordEdit(Rect place);
  HWND hwnd() const { return hwnd_; }
  int client_width() const { return client_width_; }
  // How a control's text reads in a mirrored form.
  enum class Reading { kLayout, kLeftToRight };
  // A child window of the layer's: the form's font, the next control id.
  HWND NewChild(const wchar_t* window_class, DWORD style, DWORD ex_style, Rect place,
                Reading reading = Reading::kLayout);
  HFONT font(bool bold) const;
  // Between the layout's units and the form's screen pixels: a place by its
  // edges, so that places that meet in the layout meet on the screen.
  int dpi() const { return dpi_; }
  Rect ToScreen(Rect place) const;
  Rect ToLayout(const RECT& pixels) const;
  int MeasuredUnits(int pixels) const { return internal::MeasuredUnits(pixels, dpi_); }
  // Focus for a form not yet on the screen is kept until it is shown.
  void FocusChild(HWND child);
  HWND FocusedChild() const;
  // Puts the focus back where it was, or where PassFocusFrom would, when
  // that control can no longer take it.
  void RestoreFocus();
  // A key on its way to the form or one of its controls; true when the
  // form's dialog handling took it.
  bool PreTranslate(const MSG& msg);
  LRESULT WindowProc(UINT message, WPARAM wparam, LPARAM lparam);

 private:
  template <typename T, typename... Args>
  T* Adopt(Args&&... args);
  void CreateWindowWithStyle(DWORD ex_style);
  void FitClientArea();
  void OnDpiChanged(int dpi, const RECT& suggested);
  bool HandleKey(UINT vk);
  bool HandleMnemonic(char16_t key);
  void MoveFocus(bool forward);
  Win32Part* PartOwning(HWND hwnd) const;

  HWND hwnd_ = nullptr;
  int client_width_, client_height_;  // in layout units
  int dpi_ = kLayoutDpi;
  bool rtl_ = false;
  std::u16string caption_;
  HWND pending_focus_ = nullptr;  // focus asked for while hidden, or kept while inactive
  int next_id_ = 100;
  std::vector<std::unique_ptr<Control>> controls_;
};

// Every form of the process, for the message loop's dialog handling.
Win32Form* FormOf(HWND hwnd);

// Runs the layer's message processing until nothing is waiting; true when a
// WM_QUIT came.
void PumpWaiting();
// Waits for the next message and handles it as the layer's loop does.
void PumpOne();
// Wakes a loop that waits for the next message; safe from any thread.
void Win32WakeUp();

// The direction of the layer's own dialogs: the last form's.
void SetDialogDirection(bool rtl);

// The system's own message box where its words are the window's language's,
// else a question of the layer's own with the given words.
MessageAnswer Win32Ask(const std::u16string& caption, const std::u16string& text, MessageIcon icon,
                       const std::vector<Choice>& choices, size_t proposed);
std::optional<std::u16string> Win32AskText(const std::u16string& caption, const std::u16string& prompt,
                                           const std::u16string& proposed, bool hidden);
std::optional<std::u16string> Win32BrowseForFolder(Form* owner, const std::u16string& title,
                                                   const std::u16string& start);

// `text` as the system draws it: the directional isolates of newer Unicode
// (which Windows 7 and Wine draw as boxes) become the embeddings that
// every version knows, left-to-right for the first-strong one.
std::wstring ForDisplay(const std::u16string& text);

// The width in pixels of `text` drawn in `font`.
int TextExtent(HFONT font, const std::u16string& text);
// The size `text` takes in `font`, wrapped at `width` (no wrap when 0);
// "&" marks count as the control shows them when `marks`.
SIZE TextBox(HFONT font, const std::u16string& text, int width, bool marks);
// A label, push button, check box, radio item or frame drawn by the layer,
// its text read from the right with the reading flags of DrawText, which
// the system's own classes do not pass on every system (Wine draws their
// text in left-to-right order whatever the control's style says); false for
// a control that draws no text of its own.
bool DrawFromTheRight(HWND control);
// The dialog font of the layer, normal or bold, for a screen of `dpi`.
HFONT DialogFont(bool bold, int dpi);

}  // namespace tavro::window::internal

#endif  // TAVRO_PLATFORM_WIN32_WIN32_WINDOW_H_
