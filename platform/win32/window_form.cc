// The form and its controls over the system's own window classes. A
// right-to-left form is mirrored by the system (WS_EX_LAYOUTRTL): controls
// keep their left-to-right places and the system draws them mirrored.
#include "platform/win32/win32_window.h"

#include <commctrl.h>
#include <shellapi.h>

#include <algorithm>

#include "platform/win32/long_path.h"

namespace tavro::window::internal {

namespace {

constexpr wchar_t kFormClass[] = L"TavroForm";
// A fixed single border with the system menu and the minimize button.
constexpr DWORD kFormStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
constexpr DWORD kRightToLeftStyle = WS_EX_LAYOUTRTL | WS_EX_LEFTSCROLLBAR | WS_EX_RTLREADING;

LRESULT CALLBACK FormProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_NCCREATE) {
    auto* create = reinterpret_cast<CREATESTRUCTW*>(lparam);
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, LONG_PTR(create->lpCreateParams));
  }
  if (auto* form = reinterpret_cast<Win32Form*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA)); form && form->hwnd() == hwnd)
    return form->WindowProc(message, wparam, lparam);
  return DefWindowProcW(hwnd, message, wparam, lparam);
}

void RegisterFormClass() {
  static bool registered = false;
  if (registered) return;
  registered = true;
  WNDCLASSEXW form{};
  form.cbSize = sizeof form;
  form.lpfnWndProc = FormProc;
  form.hInstance = GetModuleHandleW(nullptr);
  form.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  form.hbrBackground = HBRUSH(COLOR_BTNFACE + 1);
  form.hIcon = LoadIconW(form.hInstance, MAKEINTRESOURCEW(1));
  if (form.hIcon == nullptr) form.hIcon = LoadIconW(nullptr, IDI_APPLICATION);
  form.lpszClassName = kFormClass;
  RegisterClassExW(&form);
}

std::u16string WindowText(HWND hwnd) {
  std::wstring text(size_t(GetWindowTextLengthW(hwnd)) + 1, L'\0');
  text.resize(size_t(GetWindowTextW(hwnd, text.data(), int(text.size()))));
  return win32::FromWide(text);
}

void SetText(HWND hwnd, const std::u16string& text) { SetWindowTextW(hwnd, ForDisplay(text).c_str()); }

bool IsPushButton(HWND hwnd) {
  wchar_t name[16] = {};
  GetClassNameW(hwnd, name, 16);
  if (lstrcmpiW(name, L"Button") != 0) return false;
  const LONG type = GetWindowLongW(hwnd, GWL_STYLE) & BS_TYPEMASK;
  return type == BS_PUSHBUTTON || type == BS_DEFPUSHBUTTON;
}

bool Modified() { return GetKeyState(VK_CONTROL) < 0 || GetKeyState(VK_MENU) < 0; }

}  // namespace

Win32Part* PartOf(Control* control) { return control ? dynamic_cast<Win32Part*>(control) : nullptr; }

Win32Form* FormOf(HWND hwnd) {
  wchar_t name[16] = {};
  if (GetClassNameW(hwnd, name, 16) == 0 || lstrcmpW(name, kFormClass) != 0) return nullptr;
  return reinterpret_cast<Win32Form*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
}

// ---- Controls -------------------------------------------------------------------

namespace {

// Where `hwnd` stands in the form's client area, as the eye sees it.
Rect Standing(Win32Form* form, HWND hwnd) {
  RECT r;
  GetWindowRect(hwnd, &r);
  MapWindowPoints(HWND_DESKTOP, form->hwnd(), reinterpret_cast<POINT*>(&r), 2);
  // A mirrored form counts its client area from the right.
  if (form->RightToLeft()) {
    RECT client;
    GetClientRect(form->hwnd(), &client);
    r = RECT{client.right - r.right, r.top, client.right - r.left, r.bottom};
  }
  return form->ToLayout(r);
}

template <class Interface>
class Win32Control : public Interface, public Win32Part {
 public:
  using Win32Part::Win32Part;
  // The system hands the focus of a hidden control to the form; it goes on
  // to a control that can answer a key.
  void SetVisible(bool visible) override {
    const bool leaving = !visible && Focused();
    ShowWindow(hwnd_, visible ? SW_SHOWNA : SW_HIDE);
    if (leaving) form_->PassFocusFrom(this);
  }
  bool Visible() const override { return (GetWindowLongW(hwnd_, GWL_STYLE) & WS_VISIBLE) != 0; }
  void SetEnabled(bool enabled) override {
    const bool leaving = !enabled && Focused();
    EnableWindow(hwnd_, enabled);
    if (leaving) form_->PassFocusFrom(this);
  }
  bool Enabled() const override { return IsWindowEnabled(hwnd_) != 0; }
  void SetFocus() override { form_->FocusChild(FocusTarget()); }
  bool Focused() const override {
    HWND focus = form_->FocusedChild();
    return focus != nullptr && Owns(focus);
  }
  Rect Placed() const override { return placed_; }
  Rect Allocated() const override { return Standing(form_, hwnd_); }

 protected:
  // A hidden or disabled control does not answer, as a real press could
  // not reach it either.
  bool Reachable() const { return IsWindowVisible(hwnd_) && IsWindowEnabled(hwnd_); }

  std::u16string text_;  // caption as given, "&" marks included
};

class Win32LabelControl : public Win32Control<Label> {
 public:
  Win32LabelControl(Win32Form* form, HWND hwnd, Rect placed, LabelStyle style)
      : Win32Control(form, hwnd, placed), style_(style) {}
  void SetCaption(const std::u16string& text, bool mnemonic) override {
    text_ = text;
    mnemonic_ = mnemonic;
    LONG style = GetWindowLongW(hwnd_, GWL_STYLE);
    style = mnemonic ? style & ~SS_NOPREFIX : style | SS_NOPREFIX;
    SetWindowLongW(hwnd_, GWL_STYLE, style);
    SetText(hwnd_, text);
    FitText();
  }
  std::u16string Caption() const override { return text_; }
  void SetBold(bool bold) override {
    bold_ = bold;
    SendMessageW(hwnd_, WM_SETFONT, WPARAM(form_->font(bold)), TRUE);
    FitText();
  }
  int TextWidth(const std::u16string& text) const override {
    return form_->MeasuredUnits(TextExtent(form_->font(bold_), text));
  }
  void SetFocusControl(Control* control) override { focus_control_ = control; }
  Control* FocusControl() const override { return focus_control_; }
  bool OnMnemonic(char16_t key) override {
    if (!mnemonic_ || !focus_control_ || MarkedKey(text_) != key || !IsWindowVisible(hwnd_)) return false;
    focus_control_->SetFocus();
    return true;
  }
  void Rescale() override {
    Win32Part::Rescale();
    SendMessageW(hwnd_, WM_SETFONT, WPARAM(form_->font(bold_)), FALSE);
    FitText();
  }

 private:
  // A self-sizing label takes the size of its text; in a mirrored form its
  // right edge stays where it stood.
  void FitText() {
    if (!style_.autosize) return;
    const SIZE size = TextBox(form_->font(bold_), text_, 0, mnemonic_);
    SetWindowPos(hwnd_, nullptr, 0, 0, size.cx, size.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  }

  LabelStyle style_;
  bool bold_ = false;
  bool mnemonic_ = false;
  Control* focus_control_ = nullptr;
};

class Win32EditControl : public Win32Control<Edit> {
 public:
  using Win32Control::Win32Control;
  // Typed text stays as it is: the user edits what the field holds.
  void SetText(const std::u16string& text) override { SetWindowTextW(hwnd_, win32::Wide(text).c_str()); }
  std::u16string Text() const override { return WindowText(hwnd_); }
};

class Win32ButtonControl : public Win32Control<Button> {
  // The push button's frame and focus rectangle on each side of its text.
  static constexpr int kCaptionPadding = 12;

 public:
  using Win32Control::Win32Control;
  ~Win32ButtonControl() override {
    if (icon_) DestroyIcon(icon_);
  }
  void SetCaption(const std::u16string& text) override {
    text_ = text;
    internal::SetText(hwnd_, text);
    FitCaption();
  }
  std::u16string Caption() const override { return text_; }
  void SetIcon(const char* icon_name) override {
    // The shell's own folder picture; any other name has none here.
    if (std::string(icon_name) != "folder") return;
    SHSTOCKICONINFO info{};
    info.cbSize = sizeof info;
    if (SHGetStockIconInfo(SIID_FOLDER, SHGSI_ICON | SHGSI_SMALLICON, &info) == S_OK) icon_ = info.hIcon;
    // Where the shell keeps no stock icons, its own folder picture (resource 4).
    if (icon_ == nullptr)
      if (HMODULE shell = GetModuleHandleW(L"shell32.dll"))
        icon_ = HICON(LoadImageW(shell, MAKEINTRESOURCEW(4), IMAGE_ICON, GetSystemMetrics(SM_CXSMICON),
                                 GetSystemMetrics(SM_CYSMICON), 0));
    if (icon_ == nullptr) return;
    SetWindowLongW(hwnd_, GWL_STYLE, GetWindowLongW(hwnd_, GWL_STYLE) | BS_ICON);
    SendMessageW(hwnd_, BM_SETIMAGE, IMAGE_ICON, LPARAM(icon_));
  }
  void SetOnClick(std::function<void()> handler) override { on_click_ = std::move(handler); }
  void Click() override {
    if (Reachable() && on_click_) on_click_();
  }
  void OnCommand(HWND, WORD code) override {
    if (code == BN_CLICKED) Click();
  }
  bool OnMnemonic(char16_t key) override {
    if (MarkedKey(text_) != key || !Reachable()) return false;
    Click();
    return true;
  }
  // A caption wider than the layout's place widens the button from its
  // leading edge (the mirrored form counts from the right), as buttons of
  // the GTK layer grow to their text; it never shrinks below the place.
  void FitCaption() {
    const Rect place = form_->ToScreen(placed_);
    const int need =
        int(TextBox(form_->font(false), text_, 0, /*marks=*/true).cx) + ScreenPixels(kCaptionPadding, form_->dpi());
    const int width = std::max(place.width, need);
    SetWindowPos(hwnd_, nullptr, 0, 0, width, place.height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
  void Rescale() override {
    Win32Part::Rescale();
    FitCaption();
  }
  void SetDefault(bool on) {
    const LONG style = (GetWindowLongW(hwnd_, GWL_STYLE) & ~BS_TYPEMASK) | (on ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON);
    SendMessageW(hwnd_, BM_SETSTYLE, WPARAM(style), TRUE);
  }

 private:
  HICON icon_ = nullptr;
  std::function<void()> on_click_;
};

class Win32CheckBoxControl : public Win32Control<CheckBox> {
 public:
  using Win32Control::Win32Control;
  void SetCaption(const std::u16string& text) override {
    text_ = text;
    internal::SetText(hwnd_, text);
  }
  std::u16string Caption() const override { return text_; }
  void SetChecked(bool checked) override { SendMessageW(hwnd_, BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED, 0); }
  bool Checked() const override { return SendMessageW(hwnd_, BM_GETCHECK, 0, 0) == BST_CHECKED; }
  bool OnMnemonic(char16_t key) override {
    if (MarkedKey(text_) != key || !Reachable()) return false;
    SetFocus();
    SetChecked(!Checked());
    return true;
  }
};

// A frame with the items as radio buttons on the form itself, the form's
// children above the frame; the group keeps the one check itself.
class Win32RadioGroupControl : public Win32Control<RadioGroup> {
 public:
  Win32RadioGroupControl(Win32Form* form, HWND hwnd, Rect placed, int columns)
      : Win32Control(form, hwnd, placed), columns_(std::max(columns, 1)) {}
  void SetCaption(const std::u16string& text) override {
    text_ = text;
    internal::SetText(hwnd_, text);
  }
  std::u16string Caption() const override { return text_; }
  void SetItems(const std::vector<std::u16string>& items) override {
    for (HWND b : buttons_) DestroyWindow(b);
    buttons_.clear();
    items_ = items;
    const int n = int(items.size());
    if (n == 0) return;
    const int rows = (n + columns_ - 1) / columns_;
    // Columns share the width evenly while every item fits its share; a
    // longer item makes each column as wide as its own items instead, and
    // the frame takes the width that needs. An item takes its text, the
    // indicator with its gap, and room for the measures of its text to
    // differ by a pixel or two between the system's calls.
    constexpr int kMargin = 8, kGlyph = 26, kRow = 17;
    std::vector<int> widths(size_t(columns_), 0);
    for (int i = 0; i < n; ++i)
      widths[size_t(i % columns_)] =
          std::max(widths[size_t(i % columns_)],
                   form_->MeasuredUnits(int(TextBox(form_->font(false), items[size_t(i)], 0, true).cx)) + kGlyph);
    const int share = (placed_.width - 2 * kMargin) / columns_;
    const bool even = std::all_of(widths.begin(), widths.end(), [&](int w) { return w <= share; });
    std::vector<int> lefts(size_t(columns_), 0);
    int x = placed_.left + kMargin;
    for (int c = 0; c < columns_; ++c) {
      lefts[size_t(c)] = x;
      if (even) widths[size_t(c)] = share;
      x += widths[size_t(c)] + (even ? 0 : kMargin);
    }
    if (!even) {
      const Rect frame = form_->ToScreen({placed_.left, placed_.top, x - placed_.left, placed_.height});
      SetWindowPos(hwnd_, nullptr, 0, 0, frame.width, frame.height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    // Below the caption's line, the rows stand in the middle of the frame.
    const int caption = 6;
    const int top = placed_.top + caption + std::max(0, (placed_.height - caption - rows * kRow) / 2);
    const bool shown = Visible();
    for (int i = 0; i < n; ++i) {
      const Rect place{lefts[size_t(i % columns_)], top + (i / columns_) * kRow, widths[size_t(i % columns_)], kRow};
      const DWORD style = BS_RADIOBUTTON | WS_TABSTOP | (i == 0 ? WS_GROUP : 0) | (shown ? WS_VISIBLE : 0);
      HWND b = form_->NewChild(L"BUTTON", style, 0, place);
      if (!IsWindowEnabled(hwnd_)) EnableWindow(b, FALSE);
      internal::SetText(b, items[size_t(i)]);
      buttons_.push_back(b);
    }
  }
  std::vector<std::u16string> Items() const override { return items_; }
  void SetItemIndex(int index) override {
    for (size_t i = 0; i < buttons_.size(); ++i)
      SendMessageW(buttons_[i], BM_SETCHECK, int(i) == index ? BST_CHECKED : BST_UNCHECKED, 0);
  }
  int ItemIndex() const override {
    for (size_t i = 0; i < buttons_.size(); ++i)
      if (SendMessageW(buttons_[i], BM_GETCHECK, 0, 0) == BST_CHECKED) return int(i);
    return -1;
  }
  void SetVisible(bool visible) override {
    Win32Control::SetVisible(visible);
    for (HWND b : buttons_) ShowWindow(b, visible ? SW_SHOWNA : SW_HIDE);
  }
  void SetEnabled(bool enabled) override {
    Win32Control::SetEnabled(enabled);
    for (HWND b : buttons_) EnableWindow(b, enabled);
  }
  HWND FocusTarget() const override {
    const int index = ItemIndex();
    if (index >= 0) return buttons_[size_t(index)];
    return buttons_.empty() ? hwnd_ : buttons_.front();
  }
  bool Owns(HWND hwnd) const override {
    return hwnd == hwnd_ || std::find(buttons_.begin(), buttons_.end(), hwnd) != buttons_.end();
  }
  void OnCommand(HWND from, WORD code) override {
    if (code != BN_CLICKED) return;
    for (size_t i = 0; i < buttons_.size(); ++i)
      if (buttons_[i] == from) SetItemIndex(int(i));
  }
  bool OnMnemonic(char16_t key) override {
    if (!IsWindowVisible(hwnd_) || !IsWindowEnabled(hwnd_)) return false;
    for (size_t i = 0; i < items_.size(); ++i)
      if (MarkedKey(items_[i]) == key) {
        SetItemIndex(int(i));
        SetFocus();
        return true;
      }
    if (MarkedKey(text_) != key) return false;
    SetFocus();
    return true;
  }
  // The items are made anew at the new scale, the check and focus kept.
  void Rescale() override {
    Win32Part::Rescale();
    const int index = ItemIndex();
    const bool focused = Focused();
    SetItems(std::vector<std::u16string>(items_));
    SetItemIndex(index);
    if (focused) SetFocus();
  }
  // The arrow keys move the check within the group, as in a dialog.
  bool Arrow(UINT vk) {
    if (buttons_.empty()) return false;
    const int n = int(buttons_.size());
    const bool forward = vk == VK_DOWN || vk == VK_RIGHT;
    const int at = ItemIndex();
    const int next = at < 0 ? 0 : ((at + (forward ? 1 : -1)) % n + n) % n;
    SetItemIndex(next);
    SetFocus();
    return true;
  }

 private:
  int columns_;
  std::vector<std::u16string> items_;
  std::vector<HWND> buttons_;
};

class Win32ProgressBarControl : public Win32Control<ProgressBar> {
 public:
  Win32ProgressBarControl(Win32Form* form, HWND hwnd, Rect placed) : Win32Control(form, hwnd, placed) {
    SendMessageW(hwnd_, PBM_SETRANGE32, 0, 100);
  }
  void SetPosition(int position) override { SendMessageW(hwnd_, PBM_SETPOS, WPARAM(std::clamp(position, 0, 100)), 0); }
  int Position() const override { return int(SendMessageW(hwnd_, PBM_GETPOS, 0, 0)); }
};

class Win32BevelControl : public Win32Control<Bevel> {
 public:
  using Win32Control::Win32Control;
};

}  // namespace

// ---- Form ------------------------------------------------------------------------------

Win32Form::Win32Form(int client_width, int client_height)
    : client_width_(client_width), client_height_(client_height) {
  RegisterFormClass();
  CreateWindowWithStyle(0);
}

Win32Form::~Win32Form() {
  controls_.clear();
  DestroyWindow(hwnd_);
}

void Win32Form::CreateWindowWithStyle(DWORD ex_style) {
  if (hwnd_) {
    // No child exists yet: the window is made anew with its new style.
    SetWindowLongPtrW(hwnd_, GWLP_USERDATA, 0);
    DestroyWindow(hwnd_);
  }
  dpi_ = WindowDpi(nullptr);
  RECT frame{0, 0, ScreenPixels(client_width_, dpi_), ScreenPixels(client_height_, dpi_)};
  AdjustWindowRectEx(&frame, kFormStyle, FALSE, ex_style);
  hwnd_ = CreateWindowExW(ex_style, kFormClass, ForDisplay(caption_).c_str(), kFormStyle, CW_USEDEFAULT,
                          CW_USEDEFAULT, frame.right - frame.left, frame.bottom - frame.top, nullptr, nullptr,
                          GetModuleHandleW(nullptr), this);
  // The window's own monitor may differ from the screen's resolution.
  dpi_ = WindowDpi(hwnd_);
  FitClientArea();
  SendMessageW(hwnd_, WM_SETFONT, WPARAM(font(false)), FALSE);
}

// The client area takes the layout's size at the monitor's scale; the
// frame's own edges are measured as the system draws them there.
void Win32Form::FitClientArea() {
  RECT frame, client;
  GetWindowRect(hwnd_, &frame);
  GetClientRect(hwnd_, &client);
  const int width = int(frame.right - frame.left - client.right) + ScreenPixels(client_width_, dpi_);
  const int height = int(frame.bottom - frame.top - client.bottom) + ScreenPixels(client_height_, dpi_);
  if (width != frame.right - frame.left || height != frame.bottom - frame.top)
    SetWindowPos(hwnd_, nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void Win32Form::OnDpiChanged(int dpi, const RECT& suggested) {
  dpi_ = dpi;
  SetWindowPos(hwnd_, nullptr, suggested.left, suggested.top, suggested.right - suggested.left,
               suggested.bottom - suggested.top, SWP_NOZORDER | SWP_NOACTIVATE);
  FitClientArea();
  SendMessageW(hwnd_, WM_SETFONT, WPARAM(font(false)), FALSE);
  for (const auto& control : controls_)
    if (Win32Part* part = PartOf(control.get())) part->Rescale();
  RedrawWindow(hwnd_, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
}

Rect Win32Form::ToScreen(Rect place) const {
  const int left = ScreenPixels(place.left, dpi_), top = ScreenPixels(place.top, dpi_);
  return Rect{left, top, ScreenPixels(place.left + place.width, dpi_) - left,
              ScreenPixels(place.top + place.height, dpi_) - top};
}

Rect Win32Form::ToLayout(const RECT& pixels) const {
  const auto units = [&](LONG v) { return MulDiv(int(v), kLayoutDpi, dpi_); };
  const int left = units(pixels.left), top = units(pixels.top);
  return Rect{left, top, units(pixels.right) - left, units(pixels.bottom) - top};
}

void Win32Part::Rescale() {
  const Rect place = form_->ToScreen(placed_);
  SetWindowPos(hwnd_, nullptr, place.left, place.top, place.width, place.height, SWP_NOZORDER | SWP_NOACTIVATE);
  SendMessageW(hwnd_, WM_SETFONT, WPARAM(form_->font(false)), FALSE);
}

HWND Win32Form::NewChild(const wchar_t* window_class, DWORD style, DWORD ex_style, Rect place, Reading reading) {
  // In a mirrored form every control reads its text from the right, as the
  // layout runs; a field that holds a path reads it from the left, and so
  // is not mirrored either: it stands where the mirrored layout puts it.
  const bool ltr_field = rtl_ && reading == Reading::kLeftToRight;
  if (rtl_ && !ltr_field) ex_style |= WS_EX_RTLREADING;
  const LONG form_style = GetWindowLongW(hwnd_, GWL_EXSTYLE);
  if (ltr_field) SetWindowLongW(hwnd_, GWL_EXSTYLE, form_style | WS_EX_NOINHERITLAYOUT);
  const Rect pixels = ToScreen(place);
  HWND child = CreateWindowExW(ex_style, window_class, L"", WS_CHILD | style, pixels.left, pixels.top,
                               pixels.width, pixels.height, hwnd_, reinterpret_cast<HMENU>(INT_PTR(next_id_++)),
                               GetModuleHandleW(nullptr), nullptr);
  if (ltr_field) SetWindowLongW(hwnd_, GWL_EXSTYLE, form_style);
  SendMessageW(child, WM_SETFONT, WPARAM(font(false)), FALSE);
  if (rtl_ && !ltr_field) DrawFromTheRight(child);
  return child;
}

HFONT Win32Form::font(bool bold) const { return DialogFont(bold, dpi_); }

template <typename T, typename... Args>
T* Win32Form::Adopt(Args&&... args) {
  T* control = new T(this, std::forward<Args>(args)...);
  controls_.emplace_back(control);
  return control;
}

Label* Win32Form::AddLabel(Rect place, LabelStyle style) {
  // A fixed label cuts its one line short with an ellipsis; a wrapping one
  // shows only the lines that fit whole.
  DWORD kind = SS_LEFT | SS_EDITCONTROL;
  if (!style.word_wrap) kind = SS_LEFTNOWORDWRAP | (style.autosize ? 0 : SS_ENDELLIPSIS);
  if (style.autosize) place.width = place.height = 0;
  HWND hwnd = NewChild(L"STATIC", WS_VISIBLE | SS_NOPREFIX | kind, 0, place);
  return Adopt<Win32LabelControl>(hwnd, place, style);
}

Edit* Win32Form::AddEdit(Rect place) {
  HWND hwnd = NewChild(L"EDIT", WS_VISIBLE | WS_TABSTOP | WS_GROUP | ES_AUTOHSCROLL, WS_EX_CLIENTEDGE, place,
                       Reading::kLeftToRight);
  return Adopt<Win32EditControl>(hwnd, place);
}

Edit* Win32Form::AddPasswordEdit(Rect place) {
  HWND hwnd =
      NewChild(L"EDIT", WS_VISIBLE | WS_TABSTOP | WS_GROUP | ES_AUTOHSCROLL | ES_PASSWORD, WS_EX_CLIENTEDGE, place,
               Reading::kLeftToRight);
  return Adopt<Win32EditControl>(hwnd, place);
}

Button* Win32Form::AddButton(Rect place) {
  HWND hwnd = NewChild(L"BUTTON", WS_VISIBLE | WS_TABSTOP | WS_GROUP | BS_PUSHBUTTON, 0, place);
  return Adopt<Win32ButtonControl>(hwnd, place);
}

CheckBox* Win32Form::AddCheckBox(Rect place, bool word_wrap) {
  HWND hwnd = NewChild(L"BUTTON", WS_VISIBLE | WS_TABSTOP | WS_GROUP | BS_AUTOCHECKBOX | (word_wrap ? BS_MULTILINE : 0),
                       0, place);
  return Adopt<Win32CheckBoxControl>(hwnd, place);
}

RadioGroup* Win32Form::AddRadioGroup(Rect place, int columns) {
  HWND hwnd = NewChild(L"BUTTON", WS_VISIBLE | WS_GROUP | BS_GROUPBOX, 0, place);
  return Adopt<Win32RadioGroupControl>(hwnd, place, columns);
}

ProgressBar* Win32Form::AddProgressBar(Rect place) {
  HWND hwnd = NewChild(PROGRESS_CLASSW, WS_VISIBLE | PBS_SMOOTH, 0, place);
  return Adopt<Win32ProgressBarControl>(hwnd, place);
}

Bevel* Win32Form::AddBevel(Rect place) {
  place.height = std::max(place.height, 2);
  HWND hwnd = NewChild(L"STATIC", WS_VISIBLE | SS_ETCHEDHORZ, 0, place);
  // The etched line takes a size of its own at creation; it keeps the place's.
  const Rect pixels = ToScreen(place);
  SetWindowPos(hwnd, nullptr, pixels.left, pixels.top, pixels.width, pixels.height, SWP_NOZORDER | SWP_NOACTIVATE);
  return Adopt<Win32BevelControl>(hwnd, place);
}

void Win32Form::SetRightToLeft(bool rtl) {
  if (rtl == rtl_) return;
  rtl_ = rtl;
  SetDialogDirection(rtl);
  const DWORD ex_style = rtl ? kRightToLeftStyle : 0;
  if (controls_.empty())
    CreateWindowWithStyle(ex_style);
  else
    SetWindowLongW(hwnd_, GWL_EXSTYLE, LONG(ex_style));
}

void Win32Form::SetCaption(const std::u16string& caption) {
  caption_ = caption;
  SetText(hwnd_, caption);
}

void Win32Form::SetDefaultButton(Button* button) {
  if (auto* old = dynamic_cast<Win32ButtonControl*>(default_button_)) old->SetDefault(false);
  FormCore::SetDefaultButton(button);
  if (auto* now = dynamic_cast<Win32ButtonControl*>(button)) now->SetDefault(true);
}

void Win32Form::FocusChild(HWND child) {
  pending_focus_ = child;
  if (IsWindowVisible(hwnd_) && GetActiveWindow() == hwnd_) ::SetFocus(child);
}

void Win32Form::RestoreFocus() {
  // The control that had the focus may have been hidden or disabled since.
  if (pending_focus_ && IsWindow(pending_focus_) && IsWindowVisible(pending_focus_) &&
      IsWindowEnabled(pending_focus_)) {
    ::SetFocus(pending_focus_);
    return;
  }
  if (Control* next = FocusFallback(nullptr)) next->SetFocus();
}

HWND Win32Form::FocusedChild() const {
  if (!IsWindowVisible(hwnd_) || GetActiveWindow() != hwnd_) return pending_focus_;
  HWND focus = GetFocus();
  return focus && IsChild(hwnd_, focus) ? focus : nullptr;
}

void Win32Form::Show() {
  if (closed_) return;
  if (!IsWindowVisible(hwnd_)) {
    // Centred on the screen's work area.
    RECT frame, work;
    GetWindowRect(hwnd_, &frame);
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    const int width = frame.right - frame.left, height = frame.bottom - frame.top;
    const int x = work.left + std::max(0, int(work.right - work.left - width) / 2);
    const int y = work.top + std::max(0, int(work.bottom - work.top - height) / 2);
    SetWindowPos(hwnd_, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
  ShowWindow(hwnd_, SW_SHOW);
  SetForegroundWindow(hwnd_);
  RestoreFocus();
  UpdateWindow(hwnd_);
  if (!Mapped()) MarkMapped();
}

void Win32Form::Close() {
  if (closed_) return;
  closed_ = true;
  ShowWindow(hwnd_, SW_HIDE);
  Win32WakeUp();
}

void Win32Form::Repaint() { RedrawWindow(hwnd_, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW); }

void Win32Form::Repaint(Control* control) {
  if (Win32Part* part = PartOf(control))
    RedrawWindow(part->hwnd(), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
}

void Win32Form::RunUntilClosed() {
  Show();
  while (!closed_) {
    DispatchPending();
    if (closed_) break;
    PumpOne();
  }
}

void Win32Form::RequestClose() { SendMessageW(hwnd_, WM_SYSCOMMAND, SC_CLOSE, 0); }

void Win32Form::SendKey(const char* key_name) {
  const std::string name = key_name;
  HWND target = FocusedChild();
  if (target == nullptr) target = hwnd_;
  if (name == "space") {
    // As the message loop has it: the key goes down, its character follows
    // through the preview, and a push button clicks when the key comes up.
    MSG down{target, WM_KEYDOWN, VK_SPACE, 0, 0, {}};
    if (PreTranslate(down)) return;
    SendMessageW(target, WM_KEYDOWN, VK_SPACE, 0);
    MSG typed{target, WM_CHAR, WPARAM(u' '), 0, 0, {}};
    if (!PreTranslate(typed)) SendMessageW(target, WM_CHAR, WPARAM(u' '), 0);
    SendMessageW(target, WM_KEYUP, VK_SPACE, LPARAM(0xC0000001));
    return;
  }
  const UINT vk = name == "Escape" ? VK_ESCAPE : name == "Return" ? VK_RETURN : name == "Tab" ? VK_TAB : 0;
  MSG msg{target, vk ? UINT(WM_KEYDOWN) : UINT(WM_CHAR), vk ? WPARAM(vk) : WPARAM(uint8_t(name.empty() ? 0 : name[0])),
          0, 0, {}};
  if (!PreTranslate(msg) && !vk) SendMessageW(target, WM_CHAR, msg.wParam, 0);
}

Win32Part* Win32Form::PartOwning(HWND hwnd) const {
  for (const auto& control : controls_)
    if (Win32Part* part = PartOf(control.get()); part && part->Owns(hwnd)) return part;
  return nullptr;
}

bool Win32Form::PreTranslate(const MSG& msg) {
  switch (msg.message) {
    case WM_KEYDOWN:
      return HandleKey(UINT(msg.wParam));
    case WM_CHAR: {
      // Escape, Enter and Tab were seen as keys already.
      const char32_t c = char32_t(msg.wParam);
      if (c == 27 || c == 13 || c == 9 || (c >= 0xD800 && c < 0xE000)) return false;
      return !Modified() && PreviewKey(c);
    }
    case WM_SYSCHAR: {
      char16_t key = char16_t(msg.wParam);
      if (key >= u'A' && key <= u'Z') key = char16_t(key - u'A' + u'a');
      return HandleMnemonic(key);
    }
    default:
      return false;
  }
}

bool Win32Form::HandleKey(UINT vk) {
  const char32_t c = vk == VK_ESCAPE ? 27 : vk == VK_RETURN ? 13 : vk == VK_TAB ? 9 : 0;
  const bool modified = Modified();
  // Key preview: the form sees the character before the focused control.
  if (c && !modified && PreviewKey(c)) return true;
  if (c == 9 && !modified) {
    MoveFocus(GetKeyState(VK_SHIFT) >= 0);
    return true;
  }
  if (c == 13 && !modified) {
    // A focused push button presses itself; anywhere else Enter presses the
    // default button, as in a dialog.
    HWND focus = FocusedChild();
    if (focus && IsPushButton(focus)) {
      if (Win32Part* part = PartOwning(focus)) part->OnCommand(focus, BN_CLICKED);
      return true;
    }
    if (Button* button = default_button_) {
      button->Click();
      return true;
    }
    return false;
  }
  if (vk == VK_UP || vk == VK_DOWN || vk == VK_LEFT || vk == VK_RIGHT) {
    HWND focus = FocusedChild();
    if (auto* group = dynamic_cast<Win32RadioGroupControl*>(focus ? PartOwning(focus) : nullptr)) {
      // Mirrored, left and right swap on the screen; the items follow the eye.
      UINT key = vk;
      if (rtl_ && (vk == VK_LEFT || vk == VK_RIGHT)) key = vk == VK_LEFT ? VK_RIGHT : VK_LEFT;
      return group->Arrow(key);
    }
  }
  return false;
}

bool Win32Form::HandleMnemonic(char16_t key) {
  if (key == 0) return false;
  for (const auto& control : controls_)
    if (Win32Part* part = PartOf(control.get()); part && part->OnMnemonic(key)) return true;
  return false;
}

void Win32Form::MoveFocus(bool forward) {
  const int n = int(tab_order_.size());
  if (n == 0) return;
  int at = -1;
  for (int i = 0; i < n; ++i)
    if (tab_order_[i]->Focused()) at = i;
  for (int step = 1; step <= n; ++step) {
    const int i = at < 0 ? (forward ? step - 1 : n - step) : ((at + (forward ? step : -step)) % n + n) % n;
    Control* control = tab_order_[size_t(i)];
    if (control->Visible() && control->Enabled()) {
      control->SetFocus();
      return;
    }
  }
}

LRESULT Win32Form::WindowProc(UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_COMMAND:
      if (lparam != 0)
        if (Win32Part* part = PartOwning(reinterpret_cast<HWND>(lparam)))
          part->OnCommand(reinterpret_cast<HWND>(lparam), HIWORD(wparam));
      return 0;
    case WM_CLOSE:
      // The form's handler decides; the window stays until the form closes it.
      DeliverCloseRequest();
      return 0;
    case WM_ACTIVATE:
      // The focus leaves with the window and comes back to where it was.
      if (LOWORD(wparam) == WA_INACTIVE) {
        HWND focus = GetFocus();
        if (focus && IsChild(hwnd_, focus)) pending_focus_ = focus;
      } else if (pending_focus_ && IsWindow(pending_focus_)) {
        RestoreFocus();
        return 0;
      }
      break;
    case WM_SETFOCUS:
      RestoreFocus();
      return 0;
    case WM_DPICHANGED:
      // Moved to a monitor of another resolution: the suggested frame, and
      // every control at the new scale.
      OnDpiChanged(LOWORD(wparam), *reinterpret_cast<const RECT*>(lparam));
      return 0;
    default:
      break;
  }
  return DefWindowProcW(hwnd_, message, wparam, lparam);
}

}  // namespace tavro::window::internal
