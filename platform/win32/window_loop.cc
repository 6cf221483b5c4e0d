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
