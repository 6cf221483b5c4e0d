// Message boxes and questions of the Win32 implementation. The system's
// message box speaks the system's language; where the window speaks
// another, or the answers are not the system's standard ones, a question of
// the layer's own shows the given words. Either way the question has no
// owner and holds the thread's other windows still while it waits.
#include <algorithm>
#include <optional>

#include "platform/stop_signals.h"
#include "platform/win32/long_path.h"
#include "platform/win32/win32_window.h"

namespace tavro::window::internal {

namespace {

bool g_right_to_left = false;

// The system's language for its own words, as "en".
std::string SystemLanguage() {
  wchar_t name[16] = {};
  const LCID ui = MAKELCID(GetUserDefaultUILanguage(), SORT_DEFAULT);
  if (GetLocaleInfoW(ui, LOCALE_SISO639LANGNAME, name, 16) == 0) return "";
  std::string language;
  for (const wchar_t* c = name; *c; ++c) language += char(*c < 0x80 ? *c : '?');
  return language;
}

bool SystemSpeaksTheWindowsLanguage() {
  const std::string& window = Language();
  if (window.empty()) return true;
  const std::string primary = window.substr(0, window.find_first_of("_-"));
  return primary == SystemLanguage();
}

// The system's buttons for these answers, in this order; 0 where there are none.
UINT StandardButtons(const std::vector<Choice>& choices) {
  std::vector<MessageAnswer> answers;
  for (const Choice& choice : choices) answers.push_back(choice.answer);
  using A = MessageAnswer;
  if (answers == std::vector<A>{A::kOk}) return MB_OK;
  if (answers == std::vector<A>{A::kOk, A::kCancel}) return MB_OKCANCEL;
  if (answers == std::vector<A>{A::kYes, A::kNo}) return MB_YESNO;
  if (answers == std::vector<A>{A::kYes, A::kNo, A::kCancel}) return MB_YESNOCANCEL;
  return 0xFFFFFFFF;
}

UINT IconStyle(MessageIcon icon) {
  switch (icon) {
    case MessageIcon::kInformation: return MB_ICONINFORMATION;
    case MessageIcon::kError: return MB_ICONERROR;
    case MessageIcon::kQuestion: return MB_ICONQUESTION;
    case MessageIcon::kNone: break;
  }
  return 0;
}

const wchar_t* IconName(MessageIcon icon) {
  switch (icon) {
    case MessageIcon::kInformation: return IDI_INFORMATION;
    case MessageIcon::kError: return IDI_ERROR;
    case MessageIcon::kQuestion: return IDI_QUESTION;
    case MessageIcon::kNone: break;
  }
  return nullptr;
}

// Escape or the title bar's close: Cancel where it is a choice, else the
// only answer there is (closing an OK box counts as OK).
MessageAnswer Dismissed(const std::vector<Choice>& choices) {
  for (const Choice& choice : choices)
    if (choice.answer == MessageAnswer::kCancel) return MessageAnswer::kCancel;
  return choices.empty() ? MessageAnswer::kOk : choices.front().answer;
}

// The system's line breaks: a lone "\r" breaks a line as "\r\n" does.
std::u16string WithLineBreaks(const std::u16string& text) {
  std::u16string out;
  for (size_t i = 0; i < text.size(); ++i) {
    out += text[i];
    if (text[i] == u'\r' && (i + 1 == text.size() || text[i + 1] != u'\n')) out += u'\n';
  }
  return out;
}

// While it stands, the system's message boxes of this thread read their
// texts from the right on every system: the layer draws them, as it draws
// the controls of a mirrored form.
class BoxesReadFromTheRight {
 public:
  BoxesReadFromTheRight() { hook_ = SetWindowsHookExW(WH_CBT, Seen, nullptr, GetCurrentThreadId()); }
  ~BoxesReadFromTheRight() {
    if (hook_) UnhookWindowsHookEx(hook_);
  }

 private:
  static LRESULT CALLBACK Seen(int code, WPARAM wparam, LPARAM lparam) {
    wchar_t name[16] = {};
    if (code == HCBT_ACTIVATE && GetClassNameW(HWND(wparam), name, 16) && lstrcmpW(name, L"#32770") == 0)
      for (HWND child = GetWindow(HWND(wparam), GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        // The text stands on the right, as the box was asked (some systems
        // make its text a left-aligned label whatever the box's flags).
        const LONG style = GetWindowLongW(child, GWL_STYLE);
        if (GetClassNameW(child, name, 16) && lstrcmpiW(name, L"Static") == 0 && (style & SS_TYPEMASK) == SS_LEFT)
          SetWindowLongW(child, GWL_STYLE, style | SS_RIGHT);
        // The box may have been drawn once already.
        if (DrawFromTheRight(child)) InvalidateRect(child, nullptr, FALSE);
      }
    return CallNextHookEx(nullptr, code, wparam, lparam);
  }

  HHOOK hook_;
};

// The thread's other windows take no input while a question waits.
class HoldOthers {
 public:
  HoldOthers() {
    EnumThreadWindows(GetCurrentThreadId(), Hold, LPARAM(&held_));
  }
  ~HoldOthers() {
    for (HWND hwnd : held_) EnableWindow(hwnd, TRUE);
    if (!held_.empty()) SetActiveWindow(held_.front());
  }

 private:
  static BOOL CALLBACK Hold(HWND hwnd, LPARAM data) {
    if (IsWindowVisible(hwnd) && IsWindowEnabled(hwnd)) {
      reinterpret_cast<std::vector<HWND>*>(data)->push_back(hwnd);
      EnableWindow(hwnd, FALSE);
    }
    return TRUE;
  }

  std::vector<HWND> held_;
};

// Shows `dialog` and serves the thread's messages until `answered` or the
// dialog is closed; false when a stop request came first.
bool RunModal(Win32Form& dialog, const bool& answered) {
  HoldOthers hold;
  dialog.Show();
  // A stop request raises only a flag: the loop looks at it this often.
  SetTimer(dialog.hwnd(), 1, 50, nullptr);
  bool stopped = false;
  while (!answered && !dialog.Closed()) {
    if (stop_signals::Requested()) {
      stopped = true;
      break;
    }
    PumpOne();
  }
  KillTimer(dialog.hwnd(), 1);
  ShowWindow(dialog.hwnd(), SW_HIDE);
  return !stopped;
}

constexpr int kGap = 12, kButtonHeight = 23, kButtonGap = 6, kTextWidth = 360;

// A question is laid out in layout units, as a form is, from its texts as
// the screen it comes up on measures them.
SIZE Measured(const std::u16string& text, int width, bool marks) {
  const int dpi = WindowDpi(nullptr);
  const SIZE box = TextBox(DialogFont(false, dpi), text, width > 0 ? ScreenPixels(width, dpi) : 0, marks);
  return SIZE{MeasuredUnits(int(box.cx), dpi), MeasuredUnits(int(box.cy), dpi)};
}

int ButtonWidth(const std::u16string& word) {
  return std::max(75, int(Measured(word, 0, true).cx) + 16);
}

MessageAnswer OwnQuestion(const std::u16string& caption, const std::u16string& text, MessageIcon icon,
                          const std::vector<Choice>& choices, size_t proposed) {
  const std::u16string shown = WithLineBreaks(text);
  const SIZE box = Measured(shown, kTextWidth, false);
  const int icon_size = IconName(icon) ? MeasuredUnits(GetSystemMetrics(SM_CXICON), WindowDpi(nullptr)) : 0;
  const int text_left = kGap + (icon_size ? icon_size + kGap : 0);
  int buttons_width = 0;
  for (const Choice& choice : choices) buttons_width += ButtonWidth(choice.word) + kButtonGap;
  buttons_width -= kButtonGap;
  const int width = std::max({text_left + int(box.cx) + kGap, buttons_width + 2 * kGap, 180});
  const int text_top = kGap + std::max(0, (icon_size - int(box.cy)) / 2);
  const int buttons_top = std::max(text_top + int(box.cy), kGap + icon_size) + 2 * kGap;
  Win32Form dialog(width, buttons_top + kButtonHeight + kGap);
  dialog.SetRightToLeft(g_right_to_left);
  dialog.SetCaption(caption);
  if (const wchar_t* name = IconName(icon)) {
    HWND picture = dialog.NewChild(L"STATIC", WS_VISIBLE | SS_ICON, 0, {kGap, kGap, icon_size, icon_size});
    SendMessageW(picture, STM_SETICON, WPARAM(LoadIconW(nullptr, name)), 0);
  }
  Label* label = dialog.AddLabel({text_left, text_top, int(box.cx), int(box.cy)}, {.word_wrap = true});
  label->SetCaption(shown);
  bool answered = false;
  size_t answer = 0;
  std::vector<Control*> order;
  int left = (width - buttons_width) / 2;
  for (size_t i = 0; i < choices.size(); ++i) {
    const int w = ButtonWidth(choices[i].word);
    Button* button = dialog.AddButton({left, buttons_top, w, kButtonHeight});
    left += w + kButtonGap;
    button->SetCaption(choices[i].word);
    button->SetOnClick([&, i] {
      answer = i;
      answered = true;
    });
    order.push_back(button);
    if (i == proposed) {
      dialog.SetDefaultButton(button);
      button->SetFocus();
    }
  }
  dialog.SetTabOrder(order);
  bool dismissed = false;
  dialog.SetOnKeyPress([&](char32_t c) {
    if (c != 27) return false;
    dismissed = answered = true;
    return true;
  });
  dialog.SetOnCloseRequest([&] { dismissed = answered = true; });
  if (!RunModal(dialog, answered) || dismissed || !answered || answer >= choices.size()) return Dismissed(choices);
  return choices[answer].answer;
}

}  // namespace

void SetDialogDirection(bool rtl) { g_right_to_left = rtl; }

MessageAnswer Win32Ask(const std::u16string& caption, const std::u16string& text, MessageIcon icon,
                       const std::vector<Choice>& choices, size_t proposed) {
  const UINT buttons = StandardButtons(choices);
  if (buttons == 0xFFFFFFFF || !SystemSpeaksTheWindowsLanguage())
    return OwnQuestion(caption, text, icon, choices, proposed);
  UINT style = buttons | IconStyle(icon) | MB_TASKMODAL | MB_SETFOREGROUND;
  if (proposed == 1) style |= MB_DEFBUTTON2;
  if (proposed == 2) style |= MB_DEFBUTTON3;
  if (g_right_to_left) style |= MB_RTLREADING | MB_RIGHT;
  std::optional<BoxesReadFromTheRight> from_the_right;
  if (g_right_to_left) from_the_right.emplace();
  switch (MessageBoxW(nullptr, ForDisplay(text).c_str(), ForDisplay(caption).c_str(), style)) {
    case IDOK: return MessageAnswer::kOk;
    case IDYES: return MessageAnswer::kYes;
    case IDNO: return MessageAnswer::kNo;
    default: return Dismissed(choices);
  }
}

std::optional<std::u16string> Win32AskText(const std::u16string& caption, const std::u16string& prompt,
                                           const std::u16string& proposed, bool hidden) {
  const std::u16string shown = WithLineBreaks(prompt);
  const SIZE box = Measured(shown, kTextWidth, false);
  const AnswerWords& words = CurrentAnswerWords();
  const int ok_width = ButtonWidth(words.ok), cancel_width = ButtonWidth(words.cancel);
  const int width = std::max({int(box.cx) + 2 * kGap, ok_width + cancel_width + kButtonGap + 2 * kGap, 300});
  const int edit_top = kGap + int(box.cy) + kButtonGap;
  const int buttons_top = edit_top + 21 + kGap;
  Win32Form dialog(width, buttons_top + kButtonHeight + kGap);
  dialog.SetRightToLeft(g_right_to_left);
  dialog.SetCaption(caption);
  Label* label = dialog.AddLabel({kGap, kGap, width - 2 * kGap, int(box.cy)}, {.word_wrap = true});
  const Rect edit_place{kGap, edit_top, width - 2 * kGap, 21};
  Edit* edit = hidden ? dialog.AddPasswordEdit(edit_place) : dialog.AddEdit(edit_place);
  label->SetCaption(shown);
  label->SetFocusControl(edit);
  edit->SetText(proposed);
  SendMessageW(PartOf(edit)->hwnd(), EM_SETSEL, 0, -1);
  const int ok_left = width - kGap - cancel_width - kButtonGap - ok_width;
  Button* ok = dialog.AddButton({ok_left, buttons_top, ok_width, kButtonHeight});
  Button* cancel = dialog.AddButton({width - kGap - cancel_width, buttons_top, cancel_width, kButtonHeight});
  ok->SetCaption(words.ok);
  cancel->SetCaption(words.cancel);
  bool answered = false, confirmed = false;
  ok->SetOnClick([&] { answered = confirmed = true; });
  cancel->SetOnClick([&] { answered = true; });
  dialog.SetOnKeyPress([&](char32_t c) {
    if (c != 27) return false;
    answered = true;
    return true;
  });
  dialog.SetOnCloseRequest([&] { answered = true; });
  dialog.SetDefaultButton(ok);
  dialog.SetTabOrder({edit, ok, cancel});
  edit->SetFocus();
  // The text is read while the dialog still stands.
  std::optional<std::u16string> text;
  if (RunModal(dialog, answered) && confirmed) text = edit->Text();
  return text;
}

}  // namespace tavro::window::internal
