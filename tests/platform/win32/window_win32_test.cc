// The native window layer under Wine: the form's frame, font and mirrored
// style as the system reports them, the system's control classes, the
// dialog keys, posted messages from other threads, and the questions and
// the folder browser answered by a second thread as a person would.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "platform/win32/windows_api.h"

#include <commctrl.h>

#include "platform/window.h"
#include "tests/support/process.h"

namespace tavro::window {
namespace {

namespace fs = std::filesystem;

std::wstring ClassOf(HWND hwnd) {
  wchar_t name[64] = {};
  GetClassNameW(hwnd, name, 64);
  return name;
}

std::wstring TextOf(HWND hwnd) {
  wchar_t text[256] = {};
  GetWindowTextW(hwnd, text, 256);
  return text;
}

// The form's top-level window, found by its class and caption.
HWND FormWindow(const Form& form) {
  const std::u16string caption = form.Caption();
  return FindWindowW(L"TavroForm", std::wstring(caption.begin(), caption.end()).c_str());
}

std::vector<HWND> Children(HWND parent) {
  std::vector<HWND> children;
  struct Look {
    static BOOL CALLBACK At(HWND hwnd, LPARAM data) {
      reinterpret_cast<std::vector<HWND>*>(data)->push_back(hwnd);
      return TRUE;
    }
  };
  EnumChildWindows(parent, Look::At, LPARAM(&children));
  return children;
}

HWND ChildTexted(HWND parent, const std::wstring& text) {
  for (HWND child : Children(parent))
    if (TextOf(child) == text) return child;
  return nullptr;
}

// A visible top-level window of this process captioned `caption`, once it
// is there (up to 20 s).
HWND WaitForWindow(const std::wstring& caption) {
  for (int i = 0; i < 1000; ++i) {
    if (HWND found = FindWindowW(nullptr, caption.c_str()); found && IsWindowVisible(found)) return found;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return nullptr;
}

// Another thread plays the person in front of a window that the test's
// thread waits in.
class Person {
 public:
  explicit Person(std::function<void()> act) : thread_(std::move(act)) {}
  ~Person() { thread_.join(); }

 private:
  std::thread thread_;
};

// The first visible dialog of this process.
BOOL CALLBACK FindBrowser(HWND hwnd, LPARAM data) {
  DWORD pid = 0;
  GetWindowThreadProcessId(hwnd, &pid);
  if (pid == GetCurrentProcessId() && IsWindowVisible(hwnd) && ClassOf(hwnd) == L"#32770") {
    *reinterpret_cast<HWND*>(data) = hwnd;
    return FALSE;
  }
  return TRUE;
}

// The text of the item selected in the dialog's folder tree.
std::wstring SelectedInTree(HWND dialog) {
  for (HWND child : Children(dialog)) {
    if (lstrcmpiW(ClassOf(child).c_str(), L"SysTreeView32") != 0) continue;
    const LPARAM item = SendMessageW(child, TVM_GETNEXTITEM, TVGN_CARET, 0);
    if (item == 0) return L"";
    wchar_t text[MAX_PATH] = {};
    TVITEMW look{};
    look.mask = TVIF_TEXT;
    look.hItem = reinterpret_cast<HTREEITEM>(item);
    look.pszText = text;
    look.cchTextMax = MAX_PATH;
    SendMessageW(child, TVM_GETITEMW, 0, LPARAM(&look));
    return text;
  }
  return L"";
}

void Press(HWND dialog, HWND button) {
  PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(button), BN_CLICKED), LPARAM(button));
}

class Win32WindowTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(Initialize()) << "no window station or display for Wine"; }
  void TearDown() override {
    SetLanguage("");
    SetAnswerWords({});
  }
};

TEST_F(Win32WindowTest, FormIsAFixedCentredWindowOfItsClientSize) {
  auto form = CreateForm(491, 304);
  form->SetCaption(u"Fixed");
  form->Show();
  ProcessMessages();
  HWND hwnd = FormWindow(*form);
  ASSERT_NE(hwnd, nullptr);
  RECT client;
  GetClientRect(hwnd, &client);
  EXPECT_EQ(client.right, 491);
  EXPECT_EQ(client.bottom, 304);
  const LONG style = GetWindowLongW(hwnd, GWL_STYLE);
  EXPECT_EQ(style & (WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX), WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX);
  EXPECT_EQ(style & (WS_THICKFRAME | WS_MAXIMIZEBOX), 0);
  RECT frame, work;
  GetWindowRect(hwnd, &frame);
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
  EXPECT_NEAR((frame.left + frame.right) / 2, (work.left + work.right) / 2, 1);
  EXPECT_NEAR((frame.top + frame.bottom) / 2, (work.top + work.bottom) / 2, 1);
  EXPECT_TRUE(form->Mapped());
}

TEST_F(Win32WindowTest, ControlsAreTheSystemsOwnInTheDialogFont) {
  auto form = CreateForm(491, 304);
  form->SetCaption(u"Classes");
  Label* bold = form->AddLabel({24, 65, 0, 0}, {.autosize = true});
  bold->SetBold(true);
  form->AddLabel({32, 135, 425, 19});
  form->AddEdit({32, 153, 393, 21});
  form->AddButton({304, 272, 83, 25});
  form->AddCheckBox({32, 130, 385, 19});
  form->AddRadioGroup({32, 191, 393, 49}, 3)->SetItems({u"C&onfirm", u"S&kip", u"O&verwrite"});
  form->AddProgressBar({32, 151, 425, 21});
  form->AddBevel({0, 58, 491, 2});
  HWND hwnd = FormWindow(*form);
  // Class and the style bits that make the kind, in the order made.
  const struct {
    const wchar_t* window_class;
    LONG mask, kind;
  } kExpected[] = {
      {L"Static", SS_TYPEMASK, SS_LEFTNOWORDWRAP},
      {L"Static", SS_TYPEMASK, SS_LEFTNOWORDWRAP},
      {L"Edit", ES_PASSWORD | ES_AUTOHSCROLL, ES_AUTOHSCROLL},
      {L"Button", BS_TYPEMASK, BS_PUSHBUTTON},
      {L"Button", BS_TYPEMASK, BS_AUTOCHECKBOX},
      {L"Button", BS_TYPEMASK, BS_GROUPBOX},
      {L"Button", BS_TYPEMASK, BS_RADIOBUTTON},
      {L"Button", BS_TYPEMASK, BS_RADIOBUTTON},
      {L"Button", BS_TYPEMASK, BS_RADIOBUTTON},
      {L"msctls_progress32", 0, 0},
      {L"Static", SS_TYPEMASK, SS_ETCHEDHORZ},
  };
  const std::vector<HWND> children = Children(hwnd);
  ASSERT_EQ(children.size(), std::size(kExpected));
  HDC screen = GetDC(nullptr);
  const int height = -MulDiv(8, GetDeviceCaps(screen, LOGPIXELSY), 72);
  ReleaseDC(nullptr, screen);
  for (size_t i = 0; i < children.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(lstrcmpiW(ClassOf(children[i]).c_str(), kExpected[i].window_class), 0) << ClassOf(children[i]).c_str();
    EXPECT_EQ(GetWindowLongW(children[i], GWL_STYLE) & kExpected[i].mask, kExpected[i].kind);
    if (i == children.size() - 1) continue;  // the etched line draws no text and keeps no font
    LOGFONTW font{};
    ASSERT_TRUE(GetObjectW(HFONT(SendMessageW(children[i], WM_GETFONT, 0, 0)), sizeof font, &font));
    EXPECT_STREQ(font.lfFaceName, L"MS Shell Dlg 2");
    EXPECT_EQ(font.lfHeight, height);
    EXPECT_EQ(font.lfWeight, i == 0 ? FW_BOLD : FW_NORMAL);
  }
}

TEST_F(Win32WindowTest, RightToLeftIsTheMirroredExtendedStyleExactly) {
  for (bool rtl : {false, true}) {
    SCOPED_TRACE(rtl);
    auto form = CreateForm(491, 304);
    form->SetRightToLeft(rtl);
    form->SetCaption(u"Mirror");
    Button* button = form->AddButton({8, 272, 89, 25});
    Label* label = form->AddLabel({24, 65, 0, 0}, {.autosize = true});
    label->SetCaption(u"\u05ea\u05d9\u05e7\u05d9\u05d9\u05d4");
    form->Show();
    ProcessMessages();
    HWND hwnd = FormWindow(*form);
    // The system adds the edge of a captioned frame itself, whatever the
    // window was made with; the rest is the form's own.
    const LONG extended = GetWindowLongW(hwnd, GWL_EXSTYLE) & ~WS_EX_WINDOWEDGE;
    EXPECT_EQ(extended, rtl ? WS_EX_LAYOUTRTL | WS_EX_LEFTSCROLLBAR | WS_EX_RTLREADING : 0) << std::hex << extended;
    EXPECT_EQ(button->Allocated(), (Rect{rtl ? 491 - 8 - 89 : 8, 272, 89, 25}));
    const Rect text = label->Allocated();
    EXPECT_EQ(rtl ? 491 - text.left - text.width : text.left, 24);
  }
}

// Inside a mirrored form every control reads its text from the right, as
// GTK lays out a right-to-left window; the destination field, which holds a
// path, reads it from the left and is not mirrored itself, though it stands
// where the mirrored layout puts it.
TEST_F(Win32WindowTest, ControlsOfAMirroredFormReadFromTheRightButTheField) {
  for (bool rtl : {false, true}) {
    SCOPED_TRACE(rtl);
    auto form = CreateForm(491, 304);
    form->SetRightToLeft(rtl);
    form->SetCaption(u"Reading");
    form->AddLabel({32, 135, 425, 19})->SetCaption(u"\u05d7\u05dc\u05e5 \u05d0\u05ea:", true);
    Edit* edit = form->AddEdit({32, 153, 393, 21});
    edit->SetText(u"C:\\Win Helper Test");
    form->AddButton({8, 272, 89, 25})->SetCaption(u"\u05d0\u05d5\u05d3\u05d5\u05ea");
    form->AddCheckBox({32, 130, 385, 19})->SetCaption(u"\u05d4\u05e4\u05e2\u05dc Test");
    RadioGroup* group = form->AddRadioGroup({32, 191, 393, 49}, 3);
    group->SetCaption(u"\u05de\u05e6\u05d1");
    group->SetItems({u"\u05d0", u"\u05d1", u"\u05d2"});
    form->Show();
    ProcessMessages();
    int checked = 0;
    for (HWND child : Children(FormWindow(*form))) {
      const LONG extended = GetWindowLongW(child, GWL_EXSTYLE);
      SCOPED_TRACE(::testing::Message() << testing::Utf8(ClassOf(child)) << " " << std::hex << extended);
      const bool field = lstrcmpiW(ClassOf(child).c_str(), L"Edit") == 0;
      EXPECT_EQ((extended & WS_EX_RTLREADING) != 0, rtl && !field);
      EXPECT_EQ((extended & WS_EX_LAYOUTRTL) != 0, rtl && !field);
      ++checked;
    }
    EXPECT_EQ(checked, 8);  // label, field, button, box, the frame and its three items
    EXPECT_EQ(edit->Allocated(), (Rect{rtl ? 491 - 32 - 393 : 32, 153, 393, 21}));
  }
}

// Where each child of `form` stands in its client area, in pixels, from
// the top and then the left (an order that scaling keeps).
std::vector<RECT> ChildPlaces(HWND form) {
  std::vector<RECT> places;
  for (HWND child : Children(form)) {
    RECT r;
    GetWindowRect(child, &r);
    MapWindowPoints(HWND_DESKTOP, form, reinterpret_cast<POINT*>(&r), 2);
    places.push_back(r);
  }
  std::sort(places.begin(), places.end(),
            [](const RECT& a, const RECT& b) { return a.top != b.top ? a.top < b.top : a.left < b.left; });
  return places;
}

// Told that its monitor now has 144 dots per inch, as the system tells a
// window moved there, the form takes 1.5 times its size, its controls 1.5
// times their places and the font for that resolution; the interface still
// speaks the layout's units, and back at 96 everything is as it was.
TEST_F(Win32WindowTest, AMonitorOfAnotherResolutionScalesTheForm) {
  auto form = CreateForm(491, 304);
  form->SetCaption(u"Scaled");
  Button* button = form->AddButton({304, 272, 83, 25});
  button->SetCaption(u"&Next >");
  Edit* edit = form->AddEdit({32, 153, 393, 21});
  Label* label = form->AddLabel({24, 65, 0, 0}, {.autosize = true});
  label->SetCaption(u"Extract to:");
  RadioGroup* group = form->AddRadioGroup({32, 191, 393, 49}, 3);
  group->SetItems({u"C&onfirm", u"S&kip", u"O&verwrite"});
  group->SetItemIndex(2);
  form->AddBevel({0, 58, 491, 2});
  form->Show();
  ProcessMessages();
  HWND hwnd = FormWindow(*form);
  const auto tell = [&](int dpi) {
    RECT frame;
    GetWindowRect(hwnd, &frame);
    SendMessageW(hwnd, WM_DPICHANGED, MAKEWPARAM(dpi, dpi), LPARAM(&frame));
    ProcessMessages();
  };
  // From 96, whatever the screen of the run has.
  tell(96);
  const std::vector<RECT> at96 = ChildPlaces(hwnd);
  const int label_width = label->TextWidth(u"Extract to:");
  for (int dpi : {144, 96}) {
    SCOPED_TRACE(dpi);
    tell(dpi);
    const auto px = [&](LONG v) { return LONG(MulDiv(int(v), dpi, 96)); };
    RECT client;
    GetClientRect(hwnd, &client);
    EXPECT_EQ(client.right, px(491));
    EXPECT_EQ(client.bottom, px(304));
    // The radio items are made anew: the same number, the check kept.
    const std::vector<RECT> now = ChildPlaces(hwnd);
    ASSERT_EQ(now.size(), at96.size());
    for (size_t i = 0; i < now.size(); ++i) {
      SCOPED_TRACE(i);
      const RECT r = now[i], was = at96[i];
      EXPECT_EQ(r.left, px(was.left));
      EXPECT_EQ(r.top, px(was.top));
      // A measured size follows the font, whose 8 points take 11 pixels at
      // 96 dpi but 16, not 16.5, at 144: a text takes a little less of the
      // scaled place, never more.
      if (dpi == 96) {
        EXPECT_EQ(r.right, was.right);
        EXPECT_EQ(r.bottom, was.bottom);
      } else {
        EXPECT_LE(r.right, px(was.right) + 1);
        EXPECT_GE(r.right - r.left, px(was.right - was.left) * 9 / 10);
        EXPECT_LE(r.bottom, px(was.bottom) + 1);
        EXPECT_GE(r.bottom - r.top, px(was.bottom - was.top) * 9 / 10);
      }
    }
    for (HWND child : Children(hwnd)) {
      LOGFONTW font{};
      if (HFONT f = HFONT(SendMessageW(child, WM_GETFONT, 0, 0)); f && GetObjectW(f, sizeof font, &font)) {
        EXPECT_EQ(font.lfHeight, -MulDiv(8, dpi, 72)) << testing::Utf8(TextOf(child));
      }
    }
    EXPECT_EQ(button->Placed(), (Rect{304, 272, 83, 25}));
    EXPECT_EQ(button->Allocated(), (Rect{304, 272, 83, 25}));
    EXPECT_EQ(edit->Allocated(), (Rect{32, 153, 393, 21}));
    EXPECT_EQ(group->ItemIndex(), 2);
    const int width = label->TextWidth(u"Extract to:");
    EXPECT_LE(width, label_width);
    EXPECT_GE(width, label_width * 9 / 10);
    // The label's place in layout units is its text's measure, to the unit
    // that rounding the two ways may take.
    EXPECT_NEAR(label->Allocated().width, width, dpi == 96 ? 0 : 1);
  }
}

// The screen's pixels under `hwnd`, row by row; `columns` of them a row.
std::vector<uint32_t> OnTheScreen(HWND hwnd, int* columns) {
  RECT r;
  GetWindowRect(hwnd, &r);
  const int width = r.right - r.left, height = r.bottom - r.top;
  *columns = width;
  HDC screen = GetDC(nullptr);
  HDC memory = CreateCompatibleDC(screen);
  HBITMAP picture = CreateCompatibleBitmap(screen, width, height);
  HGDIOBJ old = SelectObject(memory, picture);
  BitBlt(memory, 0, 0, width, height, screen, r.left, r.top, SRCCOPY);
  SelectObject(memory, old);
  BITMAPINFOHEADER header{};
  header.biSize = sizeof header;
  header.biWidth = width;
  header.biHeight = -height;
  header.biPlanes = 1;
  header.biBitCount = 32;
  header.biCompression = BI_RGB;
  std::vector<uint32_t> pixels(size_t(width) * size_t(height));
  GetDIBits(memory, picture, 0, UINT(height), pixels.data(), reinterpret_cast<BITMAPINFO*>(&header), DIB_RGB_COLORS);
  DeleteObject(picture);
  DeleteDC(memory);
  ReleaseDC(nullptr, screen);
  return pixels;
}

// The first and last of the columns in which two pictures of one control
// differ, leaving out the columns `from`..`to`; {-1, -1} when none do.
std::pair<int, int> Differing(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b, int columns,
                              int from = 0, int to = -1) {
  std::pair<int, int> span{-1, -1};
  for (size_t i = 0; i < a.size(); ++i) {
    const int x = int(i % size_t(columns));
    if (a[i] == b[i] || (x >= from && x <= to)) continue;
    span.first = span.first < 0 ? x : std::min(span.first, x);
    span.second = std::max(span.second, x);
  }
  return span;
}

// True when columns `from`..`to` of `a` stand `shift` columns on in `b`;
// each picture has as many rows as the other.
bool Moved(const std::vector<uint32_t>& a, int a_columns, const std::vector<uint32_t>& b, int b_columns, int from,
           int to, int shift) {
  if (from + shift < 0 || to + shift >= b_columns || a.size() / size_t(a_columns) != b.size() / size_t(b_columns))
    return false;
  for (size_t row = 0; row < a.size() / size_t(a_columns); ++row)
    for (int x = from; x <= to; ++x)
      if (a[row * size_t(a_columns) + size_t(x)] != b[row * size_t(b_columns) + size_t(x + shift)]) return false;
  return true;
}

// The order the eye reads a control's text in, as the screen shows it: a
// Hebrew word followed by a colon ends, read from the right, with the colon
// on the word's left; read from the left, on its right. The word's columns
// are where its picture differs from the empty control's; with the colon the
// word stands where it stood or, centred, moved aside, and the colon is what
// else differs from the empty control.
TEST_F(Win32WindowTest, TheirTextsReadFromTheRightInAMirroredForm) {
  using Caption = std::function<void(Form&, const std::u16string&)>;
  const struct {
    const char* control;
    const wchar_t* window_class;  // the window photographed, by its class and kind
    LONG mask, kind;
    Caption caption;
  } kCases[] = {
      {"label", L"Static", SS_TYPEMASK, SS_LEFTNOWORDWRAP,
       [](Form& form, const std::u16string& text) { form.AddLabel({32, 20, 300, 17})->SetCaption(text, true); }},
      {"wrapped label", L"Static", SS_TYPEMASK, SS_LEFT,
       [](Form& form, const std::u16string& text) {
         form.AddLabel({32, 20, 300, 34}, {.word_wrap = true})->SetCaption(text, true);
       }},
      {"check box", L"Button", BS_TYPEMASK, BS_AUTOCHECKBOX,
       [](Form& form, const std::u16string& text) { form.AddCheckBox({32, 20, 300, 19})->SetCaption(text); }},
      {"frame", L"Button", BS_TYPEMASK, BS_GROUPBOX,
       [](Form& form, const std::u16string& text) { form.AddRadioGroup({32, 20, 300, 49}, 1)->SetCaption(text); }},
      {"radio item", L"Button", BS_TYPEMASK, BS_RADIOBUTTON,
       [](Form& form, const std::u16string& text) { form.AddRadioGroup({32, 20, 300, 49}, 1)->SetItems({text}); }},
      // Made after the button that keeps the focus, so found after it.
      {"push button", L"Button", BS_TYPEMASK, BS_PUSHBUTTON,
       [](Form& form, const std::u16string& text) { form.AddButton({32, 20, 150, 25})->SetCaption(text); }},
  };
  const std::u16string word = u"\u05d0\u05d1\u05d2 \u05d3\u05d4";
  for (const auto& c : kCases)
    for (bool rtl : {true, false}) {
      SCOPED_TRACE(::testing::Message() << c.control << (rtl ? " mirrored" : " unmirrored"));
      std::vector<uint32_t> pictures[3];
      int columns = 0;
      const std::u16string texts[3] = {u"", word, word + u":"};
      for (int i = 0; i < 3; ++i) {
        // Each text on a form of its own: nothing of the last one's lingers.
        auto form = CreateForm(360, 90);
        form->SetRightToLeft(rtl);
        form->SetCaption(u"Order");
        Button* away = form->AddButton({250, 60, 100, 25});
        c.caption(*form, texts[i]);
        away->SetFocus();
        form->Show();
        form->Repaint();
        ProcessMessages();
        HWND shown = nullptr;
        for (HWND child : Children(FormWindow(*form)))
          if (lstrcmpiW(ClassOf(child).c_str(), c.window_class) == 0 &&
              (GetWindowLongW(child, GWL_STYLE) & c.mask) == c.kind)
            shown = child;
        ASSERT_NE(shown, nullptr);
        pictures[i] = OnTheScreen(shown, &columns);
      }
      const auto [word_from, word_to] = Differing(pictures[0], pictures[1], columns);
      ASSERT_GE(word_from, 0);
      int shift = -20;
      while (shift <= 20 && !Moved(pictures[1], columns, pictures[2], columns, word_from, word_to, shift)) ++shift;
      if (shift > 20) {
        ADD_FAILURE() << "the word is not whole beside the colon";
        continue;
      }
      const auto [colon_from, colon_to] =
          Differing(pictures[0], pictures[2], columns, word_from + shift, word_to + shift);
      ASSERT_GE(colon_from, 0);
      SCOPED_TRACE(::testing::Message() << "colon " << colon_from << ".." << colon_to << ", word " << word_from
                                        << ".." << word_to << " moved " << shift);
      if (rtl)
        EXPECT_LT(colon_to, word_from + shift);
      else
        EXPECT_GT(colon_from, word_to + shift);
    }
}

// The system's own message box, asked by a mirrored window's program, reads
// its text from the right too: its text is right-aligned, so the word keeps
// its place from the right edge and the colon after it stands on its left.
TEST_F(Win32WindowTest, SystemMessageBoxesOfAMirroredWindowReadFromTheRight) {
  SetLanguage("en_US");  // the system's language: its own box
  auto form = CreateForm(100, 100);
  form->SetRightToLeft(true);  // the direction of the questions that follow
  const std::u16string word = u"\u05d0\u05d1\u05d2 \u05d3\u05d4";
  std::vector<uint32_t> pictures[2];
  int columns[2] = {};
  for (int i = 0; i < 2; ++i) {
    {
      Person person([&] {
        HWND box = WaitForWindow(L"Reading");
        if (!box) return;
        HWND text = nullptr, ok = nullptr;
        for (HWND child : Children(box)) {
          if (lstrcmpiW(ClassOf(child).c_str(), L"Static") == 0 && !TextOf(child).empty()) text = child;
          if (lstrcmpiW(ClassOf(child).c_str(), L"Button") == 0) ok = child;
        }
        // Drawn once the box has gone through its first paint.
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        if (text) pictures[i] = OnTheScreen(text, &columns[i]);
        Press(box, ok);
      });
      ShowMessageBox(u"Reading", i == 0 ? word : word + u":", MessageIcon::kNone, MessageButtons::kOk);
    }
    ASSERT_FALSE(pictures[i].empty()) << i;
  }
  form->SetRightToLeft(false);
  // The word is what differs from the text's empty background.
  const std::vector<uint32_t> blank(pictures[0].size(), pictures[0].front());
  const auto [word_from, word_to] = Differing(blank, pictures[0], columns[0]);
  ASSERT_GE(word_from, 0);
  const int shift = columns[1] - columns[0];
  EXPECT_TRUE(Moved(pictures[0], columns[0], pictures[1], columns[1], word_from, word_to, shift));
  const std::vector<uint32_t> wider_blank(pictures[1].size(), pictures[1].front());
  const auto [colon_from, colon_to] =
      Differing(wider_blank, pictures[1], columns[1], word_from + shift, word_to + shift);
  ASSERT_GE(colon_from, 0);
  EXPECT_LT(colon_to, word_from + shift) << "colon " << colon_from << ".." << colon_to << ", word "
                                         << word_from + shift << ".." << word_to + shift;
}

TEST_F(Win32WindowTest, TheFolderButtonShowsTheShellsFolderPicture) {
  auto form = CreateForm(491, 304);
  form->SetCaption(u"Picture");
  Button* browse = form->AddButton({432, 153, 25, 21});
  browse->SetIcon("folder");
  HWND button = GetWindow(FormWindow(*form), GW_CHILD);
  EXPECT_NE(GetWindowLongW(button, GWL_STYLE) & BS_ICON, 0);
  EXPECT_NE(SendMessageW(button, BM_GETIMAGE, IMAGE_ICON, 0), 0);
}

TEST_F(Win32WindowTest, LabelsMeasureInTheirOwnFont) {
  auto form = CreateForm(491, 304);
  Label* label = form->AddLabel({24, 65, 0, 0}, {.autosize = true});
  const std::u16string text = u"Folder Location \u30d5\u30a9\u30eb\u30c0";
  label->SetCaption(text);
  const int normal = label->TextWidth(text);
  EXPECT_GT(normal, 0);
  EXPECT_EQ(label->Allocated().width, normal);
  label->SetBold(true);
  EXPECT_GT(label->TextWidth(text), normal);
  EXPECT_EQ(label->Allocated().width, label->TextWidth(text));
  EXPECT_EQ(label->TextWidth(u""), 0);
}

// Isolated paths of a right-to-left text are drawn with the embeddings that
// the system knows; the caption stays as given.
TEST_F(Win32WindowTest, IsolatesAreDrawnAsEmbeddings) {
  const struct {
    const char16_t* caption;
    const wchar_t* shown;
  } kCases[] = {
      {u"\u05d7\u05dc\u05e5 \u2068C:\\dest\\\u2069", L"\u05d7\u05dc\u05e5 \u202aC:\\dest\\\u202c"},
      {u"\u2066a\u2069 \u2067b\u2069", L"\u202aa\u202c \u202bb\u202c"},
      {u"plain", L"plain"},
  };
  auto form = CreateForm(491, 304);
  form->SetCaption(u"Isolates");
  Label* label = form->AddLabel({50, 171, 391, 17});
  for (const auto& c : kCases) {
    label->SetCaption(c.caption);
    EXPECT_EQ(TextOf(GetWindow(FormWindow(*form), GW_CHILD)), c.shown);
    EXPECT_EQ(label->Caption(), c.caption);
  }
}

TEST_F(Win32WindowTest, DialogKeysFollowTheTabOrderAndTheDefaultButton) {
  auto form = CreateForm(300, 200);
  form->SetCaption(u"Keys");
  Edit* edit = form->AddEdit({10, 10, 200, 21});
  Button* hidden = form->AddButton({10, 40, 80, 25});
  Button* next = form->AddButton({100, 40, 80, 25});
  Button* cancel = form->AddButton({190, 40, 80, 25});
  CheckBox* off = form->AddCheckBox({10, 80, 100, 19});
  hidden->SetVisible(false);
  off->SetEnabled(false);
  std::vector<std::string> pressed;
  next->SetOnClick([&] { pressed.push_back("next"); });
  cancel->SetOnClick([&] { pressed.push_back("cancel"); });
  hidden->SetOnClick([&] { pressed.push_back("hidden"); });
  std::u32string previewed;
  form->SetOnKeyPress([&](char32_t c) {
    previewed += c;
    return c == U'x' || c == 27;
  });
  form->SetTabOrder({edit, hidden, next, cancel, off});
  form->SetDefaultButton(next);
  edit->SetFocus();
  form->Show();
  ProcessMessages();
  ASSERT_TRUE(edit->Focused());

  form->SendKey("Return");  // from the edit: the default button
  form->SendKey("Tab");     // the hidden button is passed over
  EXPECT_TRUE(next->Focused());
  form->SendKey("Tab");
  EXPECT_TRUE(cancel->Focused());
  form->SendKey("Return");  // a focused push button presses itself
  form->SendKey("Tab");     // the disabled box is passed over: round to the edit
  EXPECT_TRUE(edit->Focused());
  EXPECT_EQ(pressed, (std::vector<std::string>{"next", "cancel"}));

  // The preview sees every character first; what it leaves reaches the edit.
  form->SendKey("a");
  form->SendKey("x");
  form->SendKey("Escape");
  EXPECT_EQ(previewed, U"\r\t\t\r\tax\x1b");
  EXPECT_EQ(edit->Text(), u"a");
}

TEST_F(Win32WindowTest, MnemonicsFocusPressAndSelect) {
  auto form = CreateForm(491, 304);
  form->SetCaption(u"Marks");
  Label* prompt = form->AddLabel({32, 135, 425, 19});
  Edit* edit = form->AddEdit({32, 153, 393, 21});
  prompt->SetCaption(u"&Extract to:", true);
  prompt->SetFocusControl(edit);
  RadioGroup* group = form->AddRadioGroup({32, 191, 393, 49}, 3);
  group->SetItems({u"C&onfirm", u"S&kip", u"O&verwrite"});
  Button* about = form->AddButton({8, 272, 89, 25});
  about->SetCaption(u"&About");
  int abouts = 0;
  about->SetOnClick([&] { ++abouts; });
  form->Show();
  ProcessMessages();
  HWND hwnd = FormWindow(*form);
  auto alt = [&](wchar_t key) {
    PostMessageW(hwnd, WM_SYSCHAR, key, 1 << 29);
    ProcessMessages();
  };
  alt(L'k');
  EXPECT_EQ(group->ItemIndex(), 1);
  EXPECT_TRUE(group->Focused());
  alt(L'E');
  EXPECT_TRUE(edit->Focused());
  alt(L'a');
  EXPECT_EQ(abouts, 1);
  // The label shows its mark as the system's underline, not as "&".
  EXPECT_EQ(GetWindowLongW(ChildTexted(hwnd, L"&Extract to:"), GWL_STYLE) & SS_NOPREFIX, 0);
}

TEST_F(Win32WindowTest, MessagesPostedFromAnotherThreadWakeTheLoop) {
  auto form = CreateForm(200, 100);
  form->SetCaption(u"Posted");
  std::vector<uint32_t> got;
  form->SetOnActivate([&] {
    std::thread([&] {
      form->PostMessage(Message{0x800, 1, nullptr});
      form->PostMessage(Message{0x801, 2, nullptr});
    }).detach();
  });
  form->SetOnMessage([&](Message& m) {
    got.push_back(m.number);
    if (m.number == 0x801) form->Close();
  });
  form->RunUntilClosed();
  EXPECT_EQ(got, (std::vector<uint32_t>{0x800, 0x801}));
  EXPECT_TRUE(form->Closed());
  EXPECT_FALSE(IsWindowVisible(FormWindow(*form)));
}

TEST_F(Win32WindowTest, CloseRequestsGoToTheHandler) {
  auto form = CreateForm(200, 100);
  form->SetCaption(u"Closing");
  int asked = 0;
  form->SetOnCloseRequest([&] { ++asked; });
  form->Show();
  form->RequestClose();
  // The title bar's close, from the system's side.
  PostMessageW(FormWindow(*form), WM_CLOSE, 0, 0);
  ProcessMessages();
  EXPECT_EQ(asked, 2);
  EXPECT_FALSE(form->Closed());
  form->SetOnCloseRequest(nullptr);
  form->RequestClose();
  EXPECT_TRUE(form->Closed());
}

// The system's box where the system speaks the window's language (Wine's
// is English here), else the layer's own with the language's words.
TEST_F(Win32WindowTest, QuestionsSpeakTheWindowsLanguage) {
  const struct {
    const char* language;
    AnswerWords words;
    const wchar_t* box_class;
    const wchar_t* pressed;  // the button's text
    MessageAnswer answer;
  } kCases[] = {
      {"", {}, L"#32770", L"&No", MessageAnswer::kNo},
      {"en_US", {}, L"#32770", L"&Yes", MessageAnswer::kYes},
      {"de", {u"&OK", u"&Ja", u"&Nein", u"&Abbrechen"}, L"TavroForm", L"&Nein", MessageAnswer::kNo},
      {"he", {u"\u05d0\u05d9\u05e9\u05d5\u05e8", u"&\u05db\u05df", u"&\u05dc\u05d0", u"\u05d1\u05d9\u05d8\u05d5\u05dc"},
       L"TavroForm", L"&\u05db\u05df", MessageAnswer::kYes},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.language);
    SetLanguage(c.language);
    SetAnswerWords(c.words);
    std::wstring seen_class, texts;
    MessageAnswer answer;
    {
      Person person([&] {
        HWND box = WaitForWindow(L"Question");
        if (!box) return;
        seen_class = ClassOf(box);
        for (HWND child : Children(box))
          if (lstrcmpiW(ClassOf(child).c_str(), L"Button") == 0) texts += TextOf(child) + L"|";
        Press(box, ChildTexted(box, c.pressed));
      });
      answer = ShowMessageBox(u"Question", u"Overwrite?\rReally?", MessageIcon::kQuestion, MessageButtons::kYesNoCancel);
    }
    EXPECT_EQ(seen_class, c.box_class);
    EXPECT_EQ(answer, c.answer);
    if (c.words.yes != AnswerWords{}.yes) {
      const std::u16string words = c.words.yes + u"|" + c.words.no + u"|" + c.words.cancel + u"|";
      EXPECT_EQ(texts, std::wstring(words.begin(), words.end()));
    }
  }
}

// Answers that are not a standard set always get the layer's own question;
// Escape there is Cancel where it is a choice.
TEST_F(Win32WindowTest, OwnQuestionTakesEscapeAsCancel) {
  const std::vector<Choice> choices = {{u"&Retry", MessageAnswer::kYes}, {u"&Cancel", MessageAnswer::kCancel}};
  MessageAnswer answer;
  {
    Person person([] {
      HWND box = WaitForWindow(L"Own");
      if (box) PostMessageW(GetWindow(box, GW_CHILD), WM_KEYDOWN, VK_ESCAPE, 0);
    });
    answer = Ask(u"Own", u"Try again?", MessageIcon::kError, choices, 0);
  }
  EXPECT_EQ(answer, MessageAnswer::kCancel);
}

TEST_F(Win32WindowTest, TextQuestionsHideWhatIsTypedWhenAsked) {
  for (bool hidden : {false, true}) {
    SCOPED_TRACE(hidden);
    LONG edit_style = 0;
    std::optional<std::u16string> typed;
    {
      Person person([&] {
        HWND box = WaitForWindow(L"Password");
        if (!box) return;
        for (HWND child : Children(box))
          if (lstrcmpiW(ClassOf(child).c_str(), L"Edit") == 0) {
            edit_style = GetWindowLongW(child, GWL_STYLE);
            SendMessageW(child, WM_SETTEXT, 0, LPARAM(L"s\u00e9cret"));
          }
        Press(box, ChildTexted(box, L"&OK"));
      });
      typed = AskText(u"Password", u"Enter the password:", u"proposed", hidden);
    }
    EXPECT_EQ(typed, std::optional<std::u16string>(u"s\u00e9cret"));
    EXPECT_EQ((edit_style & ES_PASSWORD) != 0, hidden);
  }
  std::optional<std::u16string> cancelled = u"x";
  {
    Person person([] {
      HWND box = WaitForWindow(L"Password");
      if (box) Press(box, ChildTexted(box, L"&Cancel"));
    });
    cancelled = AskText(u"Password", u"Enter the password:", u"", true);
  }
  EXPECT_EQ(cancelled, std::nullopt);
}

// The shell's browser, owned by the form, opens at the proposed folder or
// the nearest one above it; OK takes what it shows.
TEST_F(Win32WindowTest, FolderBrowserOpensAtTheNearestExistingFolder) {
  // Not under the temporary folder: the shell finds the proposed folder in its
  // tree by each folder's item, times included, and the tests running beside
  // this one keep changing the temporary folder's time.
  const fs::path root = fs::temp_directory_path().root_path() / ("tavro-browse-" + std::to_string(GetCurrentProcessId()));
  fs::create_directories(root / "here");
  auto form = CreateForm(491, 304);
  form->SetCaption(u"Owner");
  form->Show();
  const struct {
    fs::path start, opens_at;
  } kCases[] = {
      {root / "here", root / "here"},
      {root / "here" / "not" / "yet", root / "here"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.start.string());
    HWND owner = nullptr;
    std::wstring title;
    std::optional<std::u16string> chosen;
    bool shown = false;
    // Wine's tree, walking down to the folder it is asked for while the
    // tests beside this one load the machine, now and then stops short of
    // it. A browser that never shows the folder is cancelled and opened
    // again; one asked for a wrong folder never shows the right one.
    for (int attempt = 0; attempt < 3 && !shown; ++attempt) {
      owner = nullptr;
      title.clear();
      Person person([&] {
        for (int i = 0; i < 1000 && !owner; ++i) {
          EnumWindows(FindBrowser, LPARAM(&owner));
          if (!owner) std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        if (!owner) return;
        // The selection is set as the tree comes up: OK once it shows the folder.
        const std::wstring leaf = c.opens_at.filename().wstring();
        for (int i = 0; i < 250 && !shown; ++i) {
          shown = SelectedInTree(owner) == leaf;
          if (!shown) std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        if (ChildTexted(owner, L"Browse To:")) title = L"Browse To:";
        const int button = shown ? IDOK : IDCANCEL;
        PostMessageW(owner, WM_COMMAND, MAKEWPARAM(button, BN_CLICKED), LPARAM(GetDlgItem(owner, button)));
        owner = GetWindow(owner, GW_OWNER);
      });
      chosen = BrowseForFolder(form.get(), u"Browse To:", c.start.u16string());
    }
    EXPECT_TRUE(shown) << "the browser never showed the folder";
    EXPECT_EQ(owner, FormWindow(*form));
    EXPECT_EQ(title, L"Browse To:");
    ASSERT_TRUE(chosen.has_value());
    EXPECT_EQ(fs::path(*chosen), c.opens_at);
  }
  fs::remove_all(root);
}

}  // namespace
}  // namespace tavro::window
