// The Win32 implementation's start and message processing. The system's
// own messages go through the thread's queue; posted messages of the layer
// wait in the layer's own queue, so that only the layer's processing (never
// a message box's nested loop) delivers them. A message-only window takes
// the wake-ups, which a nested loop also dispatches, unlike thread messages.
#include "platform/win32/win32_window.h"

#include <commctrl.h>

#include <algorithm>

#include "platform/win32/long_path.h"

namespace tavro::window::internal {

namespace {

constexpr wchar_t kWakeClass[] = L"TavroWake";
HWND g_wake = nullptr;

// Windows can be shown only where the process's window station is the
// user's interactive one (not a service's).
bool InteractiveStation() {
  USEROBJECTFLAGS flags{};
  DWORD needed = 0;
  if (!GetUserObjectInformationW(GetProcessWindowStation(), UOI_FLAGS, &flags, sizeof flags, &needed)) return true;
  return (flags.dwFlags & WSF_VISIBLE) != 0;
}

bool StartWin32() {
  if (!InteractiveStation()) return false;
  INITCOMMONCONTROLSEX controls{sizeof controls, ICC_STANDARD_CLASSES | ICC_PROGRESS_CLASS};
  InitCommonControlsEx(&controls);
  WNDCLASSEXW wake{};
  wake.cbSize = sizeof wake;
  wake.lpfnWndProc = DefWindowProcW;
  wake.hInstance = GetModuleHandleW(nullptr);
  wake.lpszClassName = kWakeClass;
  RegisterClassExW(&wake);
  g_wake = CreateWindowExW(0, kWakeClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, wake.hInstance, nullptr);
  if (g_wake == nullptr) return false;
  // Without a display driver (Wine with no X server) no top-level window
  // can be made: the layer falls back to the terminal.
  HWND probe = CreateWindowExW(0, kWakeClass, L"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, wake.hInstance, nullptr);
  if (probe == nullptr) return false;
  DestroyWindow(probe);
  return true;
}

void Handle(MSG& msg) {
  HWND root = msg.hwnd ? GetAncestor(msg.hwnd, GA_ROOT) : nullptr;
  if (Win32Form* form = root ? FormOf(root) : nullptr)
    if (form->PreTranslate(msg)) return;
  TranslateMessage(&msg);
  DispatchMessageW(&msg);
}

class Win32Toolkit : public Toolkit {
 public:
  Surface surface() const override { return Surface::kDisplay; }
  std::unique_ptr<Form> NewForm(int client_width, int client_height) override {
    return std::make_unique<Win32Form>(client_width, client_height);
  }
  void ProcessEvents() override { PumpWaiting(); }
  bool EventsPending() override {
    MSG msg;
    return PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE) != 0;
  }
  void WakeUp() override { Win32WakeUp(); }
  MessageAnswer Ask(const std::u16string& caption, const std::u16string& text, MessageIcon icon,
                    const std::vector<Choice>& choices, size_t proposed) override {
    return Win32Ask(caption, text, icon, choices, proposed);
  }
  std::optional<std::u16string> AskText(const std::u16string& caption, const std::u16string& prompt,
                                        const std::u16string& proposed, bool hidden) override {
    return Win32AskText(caption, prompt, proposed, hidden);
  }
  std::optional<std::u16string> BrowseForFolder(Form* owner, const std::u16string& title,
                                                const std::u16string& start) override {
    return Win32BrowseForFolder(owner, title, start);
  }
};

}  // namespace

Toolkit* GraphicalToolkit() {
  static Toolkit* toolkit = StartWin32() ? new Win32Toolkit() : nullptr;
  return toolkit;
}

// The window's libraries are the system's own, loaded with the program.
void PrepareGraphicalToolkit() {}

void PumpWaiting() {
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    if (msg.message == WM_QUIT) {
      // Left for the loop that owns the program's end.
      PostQuitMessage(int(msg.wParam));
      return;
    }
    Handle(msg);
  }
}

void PumpOne() {
  MSG msg;
  const BOOL got = GetMessageW(&msg, nullptr, 0, 0);
  if (got == 0) {
    PostQuitMessage(int(msg.wParam));
    return;
  }
  if (got > 0) Handle(msg);
}

void Win32WakeUp() {
  if (g_wake) PostMessageW(g_wake, WM_NULL, 0, 0);
}

int WindowDpi(HWND hwnd) {
  // Windows 10 tells each window its monitor's resolution; Windows 7 and 8
  // have one for the whole screen.
  using DpiForWindow = UINT(WINAPI*)(HWND);
  static const auto dpi_for_window = reinterpret_cast<DpiForWindow>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"user32.dll"), "GetDpiForWindow")));
  if (hwnd != nullptr && dpi_for_window != nullptr)
    if (const UINT dpi = dpi_for_window(hwnd); dpi > 0) return int(dpi);
  HDC screen = GetDC(nullptr);
  const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
  ReleaseDC(nullptr, screen);
  return dpi > 0 ? dpi : kLayoutDpi;
}

HFONT DialogFont(bool bold, int dpi) {
  // Kept for the process's life, as the controls of every form use them:
  // one pair per resolution met.
  struct Made {
    int dpi;
    HFONT fonts[2];
  };
  static std::vector<Made> made;
  auto at = std::find_if(made.begin(), made.end(), [&](const Made& m) { return m.dpi == dpi; });
  if (at == made.end()) at = made.insert(made.end(), Made{dpi, {}});
  HFONT& font = at->fonts[bold ? 1 : 0];
  if (font == nullptr) {
    // Points at the screen's resolution: at 96 dots per inch, 8 points are
    // 11 pixels, the size the window's pixel layout is made for.
    const int height = -MulDiv(kDialogFontPoints, dpi, 72);
    font = CreateFontW(height, 0, 0, 0, bold ? FW_BOLD : FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                       OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE,
                       kDialogFontFace);
  }
  return font;
}

std::wstring ForDisplay(const std::u16string& text) {
  std::wstring shown = win32::Wide(text);
  for (wchar_t& c : shown) {
    if (c == 0x2066 || c == 0x2068) c = 0x202A;  // LRI, FSI: LRE
    else if (c == 0x2067) c = 0x202B;            // RLI: RLE
    else if (c == 0x2069) c = 0x202C;            // PDI: PDF
  }
  return shown;
}

SIZE TextBox(HFONT font, const std::u16string& text, int width, bool marks) {
  HDC dc = GetDC(nullptr);
  HGDIOBJ old = SelectObject(dc, font);
  const std::wstring wide = ForDisplay(text.empty() ? u" " : text);
  RECT box{0, 0, width > 0 ? width : 0, 0};
  UINT format = DT_CALCRECT | DT_LEFT | DT_EXPANDTABS | (width > 0 ? DT_WORDBREAK : 0) | (marks ? 0 : DT_NOPREFIX);
  DrawTextW(dc, wide.c_str(), int(wide.size()), &box, format);
  SelectObject(dc, old);
  ReleaseDC(nullptr, dc);
  return SIZE{text.empty() ? 0 : box.right - box.left, box.bottom - box.top};
}

namespace {

// The controls whose text the system draws itself: a label, a push button,
// a check box, a radio item and a frame's caption. Pictures and lines draw
// no text.
enum class Drawn { kNone, kLabel, kPush, kMark, kFrame };

Drawn DrawnKind(HWND hwnd) {
  wchar_t name[16] = {};
  GetClassNameW(hwnd, name, 16);
  const LONG style = GetWindowLongW(hwnd, GWL_STYLE);
  if (lstrcmpiW(name, L"Static") == 0) {
    const LONG type = style & SS_TYPEMASK;
    const bool text = type == SS_LEFT || type == SS_CENTER || type == SS_RIGHT || type == SS_LEFTNOWORDWRAP;
    return text ? Drawn::kLabel : Drawn::kNone;
  }
  if (lstrcmpiW(name, L"Button") != 0) return Drawn::kNone;
  switch (style & BS_TYPEMASK) {
    case BS_CHECKBOX: case BS_AUTOCHECKBOX: case BS_RADIOBUTTON: case BS_AUTORADIOBUTTON: return Drawn::kMark;
    case BS_PUSHBUTTON: case BS_DEFPUSHBUTTON: return Drawn::kPush;
    case BS_GROUPBOX: return Drawn::kFrame;
    default: return Drawn::kNone;
  }
}

// The label's lines as the system's own label lays them out.
UINT LabelFormat(LONG style) {
  const LONG type = style & SS_TYPEMASK;
  UINT format = DT_EXPANDTABS | (type == SS_RIGHT ? DT_RIGHT : type == SS_CENTER ? DT_CENTER : DT_LEFT);
  if (type != SS_LEFTNOWORDWRAP) format |= DT_WORDBREAK;
  if (style & SS_EDITCONTROL) format |= DT_EDITCONTROL;
  if (style & SS_ENDELLIPSIS) format |= DT_SINGLELINE | DT_END_ELLIPSIS;
  if (style & SS_NOPREFIX) format |= DT_NOPREFIX;
  return format;
}

// The user's choice of whether focus rectangles and the keys' underlines
// show yet (the system hides them until the keyboard is used).
bool Shows(HWND hwnd, UINT hidden) { return (SendMessageW(hwnd, WM_QUERYUISTATE, 0, 0) & hidden) == 0; }

// Draws the control as the system's class would, its text read from the
// right: a mirrored control's device context runs from the right, so that
// the leading edge is the context's left.
void PaintFromTheRight(HWND hwnd, HDC dc, Drawn kind) {
  RECT client;
  GetClientRect(hwnd, &client);
  HBRUSH brush = HBRUSH(SendMessageW(GetParent(hwnd), WM_CTLCOLORSTATIC, WPARAM(dc), LPARAM(hwnd)));
  FillRect(dc, &client, brush ? brush : GetSysColorBrush(COLOR_BTNFACE));
  std::wstring text(size_t(GetWindowTextLengthW(hwnd)) + 1, L'\0');
  text.resize(size_t(GetWindowTextW(hwnd, text.data(), int(text.size()))));
  HGDIOBJ old = SelectObject(dc, HFONT(SendMessageW(hwnd, WM_GETFONT, 0, 0)));
  SetBkMode(dc, TRANSPARENT);
  const bool enabled = IsWindowEnabled(hwnd) != 0;
  if (!enabled) SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
  const LONG style = GetWindowLongW(hwnd, GWL_STYLE);
  UINT format = DT_RTLREADING | (Shows(hwnd, UISF_HIDEACCEL) ? 0 : DT_HIDEPREFIX);
  RECT box = client;
  if (kind == Drawn::kLabel) {
    format |= LabelFormat(style);
  } else if (kind == Drawn::kPush) {
    // The default button's dark outline, the raised face, pressed in while
    // it is held down.
    if ((style & BS_TYPEMASK) == BS_DEFPUSHBUTTON) {
      FrameRect(dc, &box, GetSysColorBrush(COLOR_WINDOWFRAME));
      InflateRect(&box, -1, -1);
    }
    const bool pushed = (SendMessageW(hwnd, BM_GETSTATE, 0, 0) & BST_PUSHED) != 0;
    DrawFrameControl(dc, &box, DFC_BUTTON, DFCS_BUTTONPUSH | (pushed ? DFCS_PUSHED : 0));
    InflateRect(&box, -3, -3);
    if (pushed) OffsetRect(&box, 1, 1);
    format |= DT_CENTER | DT_VCENTER | DT_SINGLELINE;
  } else if (kind == Drawn::kFrame) {
    // The etched frame runs through the middle of the caption's line, which
    // stands in a gap of the frame's top edge.
    TEXTMETRICW metrics{};
    GetTextMetricsW(dc, &metrics);
    RECT frame = client;
    frame.top += metrics.tmHeight / 2;
    DrawEdge(dc, &frame, EDGE_ETCHED, BF_RECT);
    box = {client.left + 8, client.top, client.right - 8, client.top + metrics.tmHeight};
    format |= DT_LEFT | DT_SINGLELINE;
    if (!text.empty()) {
      RECT need = box;
      DrawTextW(dc, text.c_str(), int(text.size()), &need, format | DT_CALCRECT);
      RECT gap{need.left - 2, need.top, std::min(need.right, box.right) + 2, need.bottom};
      FillRect(dc, &gap, brush ? brush : GetSysColorBrush(COLOR_BTNFACE));
    }
  } else {
    // The check mark's box on the leading edge, the text after a gap.
    constexpr int kMark = 13, kGap = 4;
    const LONG type = style & BS_TYPEMASK;
    const bool radio = type == BS_RADIOBUTTON || type == BS_AUTORADIOBUTTON;
    const LRESULT state = SendMessageW(hwnd, BM_GETSTATE, 0, 0);
    RECT mark{client.left, (client.top + client.bottom - kMark) / 2, client.left + kMark, 0};
    mark.bottom = mark.top + kMark;
    UINT look = radio ? DFCS_BUTTONRADIO : DFCS_BUTTONCHECK;
    if (state & BST_CHECKED) look |= DFCS_CHECKED;
    if (state & BST_PUSHED) look |= DFCS_PUSHED;
    if (!enabled) look |= DFCS_INACTIVE;
    DrawFrameControl(dc, &mark, DFC_BUTTON, look);
    box.left += kMark + kGap;
    format |= DT_LEFT | ((style & BS_MULTILINE) ? DT_WORDBREAK : DT_SINGLELINE | DT_VCENTER);
    if (style & BS_MULTILINE) {
      RECT need = box;
      DrawTextW(dc, text.c_str(), int(text.size()), &need, format | DT_CALCRECT);
      const int height = int(need.bottom - need.top);
      box.top += std::max(0, int(box.bottom - box.top) - height) / 2;
    }
  }
  if (!text.empty()) DrawTextW(dc, text.c_str(), int(text.size()), &box, format);
  const bool focused = GetFocus() == hwnd && Shows(hwnd, UISF_HIDEFOCUS);
  if (focused && kind == Drawn::kPush) {
    DrawFocusRect(dc, &box);
  } else if (focused && kind == Drawn::kMark) {
    RECT focus = box;
    DrawTextW(dc, text.empty() ? L" " : text.c_str(), text.empty() ? 1 : int(text.size()), &focus,
              format | DT_CALCRECT);
    InflateRect(&focus, 1, 1);
    IntersectRect(&focus, &focus, &client);
    DrawFocusRect(dc, &focus);
  }
  SelectObject(dc, old);
}

// The messages after which the system's class may have drawn the control
// itself, straight on the screen, with its own reading order.
bool DrawsItself(HWND hwnd, UINT message) {
  switch (message) {
    case WM_SETTEXT: case WM_SETFONT: case WM_ENABLE: case WM_SETFOCUS: case WM_KILLFOCUS:
    case WM_UPDATEUISTATE: case WM_CHANGEUISTATE: case BM_SETCHECK: case BM_SETSTATE: case BM_SETSTYLE:
    case BM_CLICK: case WM_LBUTTONDOWN: case WM_LBUTTONUP: case WM_LBUTTONDBLCLK: case WM_CAPTURECHANGED:
    case WM_KEYDOWN: case WM_KEYUP: case WM_STYLECHANGED:
      return true;
    case WM_MOUSEMOVE:  // a held button comes up and goes down as the mouse leaves and comes back
      return GetCapture() == hwnd;
    default:
      return false;
  }
}

LRESULT CALLBACK FromTheRightProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam, UINT_PTR id,
                                  DWORD_PTR kind) {
  if (message == WM_NCDESTROY) RemoveWindowSubclass(hwnd, FromTheRightProc, id);
  // A button that shows a picture draws no text.
  const bool picture = Drawn(kind) == Drawn::kPush && (GetWindowLongW(hwnd, GWL_STYLE) & BS_ICON);
  switch (picture ? WM_NULL : message) {
    case WM_PAINT: {
      PAINTSTRUCT paint;
      HDC dc = BeginPaint(hwnd, &paint);
      PaintFromTheRight(hwnd, dc, Drawn(kind));
      EndPaint(hwnd, &paint);
      return 0;
    }
    case WM_PRINTCLIENT:
      PaintFromTheRight(hwnd, HDC(wparam), Drawn(kind));
      return 0;
    case WM_ERASEBKGND:
      return 1;
    default:
      break;
  }
  const LRESULT result = DefSubclassProc(hwnd, message, wparam, lparam);
  if (DrawsItself(hwnd, message)) InvalidateRect(hwnd, nullptr, FALSE);
  return result;
}

}  // namespace

bool DrawFromTheRight(HWND control) {
  const Drawn kind = DrawnKind(control);
  if (kind == Drawn::kNone) return false;
  return SetWindowSubclass(control, FromTheRightProc, 1, DWORD_PTR(kind)) != 0;
}

int TextExtent(HFONT font, const std::u16string& text) {
  HDC dc = GetDC(nullptr);
  HGDIOBJ old = SelectObject(dc, font);
  SIZE size{};
  const std::wstring wide = ForDisplay(text);
  GetTextExtentPoint32W(dc, wide.c_str(), int(wide.size()), &size);
  SelectObject(dc, old);
  ReleaseDC(nullptr, dc);
  return size.cx;
}

}  // namespace tavro::window::internal
