// The wizard's window on the native layer under Wine: its three views in the
// language of the run's locale, photographed into the build tree, and the
// overwrite question answered in the window itself by a second thread.
#include "platform/win32/windows_api.h"

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <thread>

#include "platform/win32/win32_window.h"
#include "platform/window.h"
#include "startup/language_table.h"
#include "tests/engine/engine_test_support.h"
#include "tests/ui/ui_test_support.h"

namespace tavro::testing {
namespace {

HWND WindowOf(const TForm1& form) {
  const std::u16string caption = form.Form.Caption();
  return FindWindowW(L"TavroForm", std::wstring(caption.begin(), caption.end()).c_str());
}

// The window as the screen shows it, as a PNG file (a BMP where the host
// cannot convert it); false when nothing could be taken.
bool Photograph(HWND hwnd, const fs::path& png) {
  RECT r;
  if (!GetWindowRect(hwnd, &r)) return false;
  const int width = r.right - r.left, height = r.bottom - r.top;
  HDC screen = GetDC(nullptr);
  HDC memory = CreateCompatibleDC(screen);
  HBITMAP picture = CreateCompatibleBitmap(screen, width, height);
  HGDIOBJ old = SelectObject(memory, picture);
  BitBlt(memory, 0, 0, width, height, screen, r.left, r.top, SRCCOPY);
  SelectObject(memory, old);
  BITMAPINFOHEADER header{};
  header.biSize = sizeof header;
  header.biWidth = width;
  header.biHeight = height;
  header.biPlanes = 1;
  header.biBitCount = 24;
  header.biCompression = BI_RGB;
  const size_t stride = (size_t(width) * 3 + 3) & ~size_t(3);
  std::string pixels(stride * size_t(height), '\0');
  const int rows = GetDIBits(memory, picture, 0, UINT(height), pixels.data(), reinterpret_cast<BITMAPINFO*>(&header),
                             DIB_RGB_COLORS);
  DeleteObject(picture);
  DeleteDC(memory);
  ReleaseDC(nullptr, screen);
  if (rows != height) return false;
  BITMAPFILEHEADER file{};
  file.bfType = 0x4D42;
  file.bfOffBits = sizeof file + sizeof header;
  file.bfSize = DWORD(file.bfOffBits + pixels.size());
  fs::path bmp = png;
  bmp.replace_extension(".bmp");
  fs::create_directories(bmp.parent_path());
  std::ofstream out(bmp, std::ios::binary);
  out.write(reinterpret_cast<const char*>(&file), sizeof file);
  out.write(reinterpret_cast<const char*>(&header), sizeof header);
  out.write(pixels.data(), std::streamsize(pixels.size()));
  out.close();
  if (Shell("convert " + Quote(bmp) + " " + Quote(png) + " 2>/dev/null") == 0) fs::remove(bmp);
  return true;
}

// How many colours the picture holds: a window drawn with its texts has many.
size_t Colours(const fs::path& png) {
  const fs::path count = png.string() + ".colours";
  Shell("identify -format %k " + Quote(png) + " > " + Quote(count) + " 2>/dev/null");
  const size_t colours = size_t(std::atoi(ReadFile(count).c_str()));
  fs::remove(count);
  return colours;
}

// The language whose views are taken: TAVRO_VIEWS_LANGUAGE, its row in the
// language table and its name, set with the matching locale (LC_ALL), so
// that the system's code page is the language's.
struct ViewsLanguage {
  int index = 1;
  std::string name = "en";
};

ViewsLanguage LanguageOfTheRun() {
  ViewsLanguage language;
  if (const char* given = std::getenv("TAVRO_VIEWS_LANGUAGE")) {
    const std::string text = given;
    const size_t colon = text.find(':');
    language.index = std::atoi(text.substr(0, colon).c_str());
    language.name = text.substr(colon + 1);
  }
  return language;
}

class WindowViewsTest : public WindowTest {};

// Where `control` stands in pixels in its form's client area, in the
// form's own coordinates (those of the layout, also in a mirrored form).
RECT OnScreen(HWND form, window::Control* control) {
  RECT r;
  GetWindowRect(window::internal::PartOf(control)->hwnd(), &r);
  MapWindowPoints(HWND_DESKTOP, form, reinterpret_cast<POINT*>(&r), 2);
  return r;
}

// The window at the screen's resolution: its client area and each control
// at the layout's places times the scale (a button or a frame may grow
// from its leading edge to its text, within the client area), and every
// text within its control.
void ExpectScaled(const TForm1& form, HWND hwnd, int dpi) {
  const auto px = [&](int units) { return MulDiv(units, dpi, 96); };
  RECT client;
  GetClientRect(hwnd, &client);
  EXPECT_EQ(client.right, px(491));
  EXPECT_EQ(client.bottom, px(304));
  const struct {
    window::Control* control;
    bool grows;
  } kControls[] = {{form.Bevel1, false}, {form.Bevel2, false}, {form.Edit1, false}, {form.Button1, true},
                   {form.RadioGroup1, true}, {form.ProgressBar1, false}, {form.CheckBox1, false},
                   {form.CheckBox2, false}, {form.Button2, true}, {form.Button3, true}, {form.Button4, true}};
  for (const auto& [control, grows] : kControls) {
    if (!control->Visible()) continue;
    const window::Rect place = control->Placed();
    SCOPED_TRACE(::testing::Message() << place.left << "," << place.top << " " << place.width << "x" << place.height);
    const RECT r = OnScreen(hwnd, control);
    EXPECT_EQ(r.left, px(place.left));
    EXPECT_EQ(r.top, px(place.top));
    EXPECT_EQ(r.bottom, px(place.top + place.height));
    if (grows) {
      EXPECT_GE(r.right, px(place.left + place.width));
      EXPECT_LE(r.right, client.right);
    } else {
      EXPECT_EQ(r.right, px(place.left + place.width));
    }
  }
  // Each visible text measured in the control's own font, against the
  // room the control gives it (a button's frame, a box's indicator).
  for (HWND child = GetWindow(hwnd, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
    wchar_t name[32] = {}, text[512] = {};
    GetClassNameW(child, name, 32);
    const int length = GetWindowTextW(child, text, 512);
    if (!IsWindowVisible(child) || length == 0) continue;
    const LONG style = GetWindowLongW(child, GWL_STYLE);
    const bool button = lstrcmpiW(name, L"Button") == 0, label = lstrcmpiW(name, L"Static") == 0;
    const LONG kind = style & (button ? BS_TYPEMASK : SS_TYPEMASK);
    if (!(button && kind != BS_GROUPBOX) && !(label && kind != SS_ICON)) continue;
    RECT room;
    GetClientRect(child, &room);
    if (button) room.right -= kind == BS_PUSHBUTTON || kind == BS_DEFPUSHBUTTON ? px(8) : px(16);
    const bool wraps = button ? (style & BS_MULTILINE) != 0 : kind == SS_LEFT;
    HDC dc = GetDC(child);
    HGDIOBJ old = SelectObject(dc, HFONT(SendMessageW(child, WM_GETFONT, 0, 0)));
    RECT need{0, 0, wraps ? room.right : 0, 0};
    const UINT marks = button || !(style & SS_NOPREFIX) ? 0 : DT_NOPREFIX;
    DrawTextW(dc, text, length, &need, DT_CALCRECT | (wraps ? DT_WORDBREAK : DT_SINGLELINE) | marks);
    SelectObject(dc, old);
    ReleaseDC(child, dc);
    SCOPED_TRACE(Utf8(std::wstring(text)));
    EXPECT_LE(need.right, room.right);
    EXPECT_LE(need.bottom, room.bottom);
  }
}

// A visible window of this process captioned `caption` with a button `word`.
HWND FindQuestion(const wchar_t* caption, const wchar_t* word) {
  struct Look {
    const wchar_t* caption;
    const wchar_t* word;
    HWND found = nullptr;
    static BOOL CALLBACK At(HWND hwnd, LPARAM data) {
      auto* look = reinterpret_cast<Look*>(data);
      DWORD pid = 0;
      GetWindowThreadProcessId(hwnd, &pid);
      wchar_t text[256] = {};
      GetWindowTextW(hwnd, text, 256);
      if (pid != GetCurrentProcessId() || !IsWindowVisible(hwnd) || wcscmp(text, look->caption) != 0) return TRUE;
      if (FindWindowExW(hwnd, nullptr, nullptr, look->word) == nullptr) return TRUE;
      look->found = hwnd;
      return FALSE;
    }
  } look{caption, word};
  EnumWindows(Look::At, LPARAM(&look));
  return look.found;
}

TEST_F(WindowViewsTest, ThreeViewsArePhotographed) {
  const ViewsLanguage language = LanguageOfTheRun();
  LoadLanguage(run_->LangStrings, language.index);
  run_->LangIndex = uint8_t(language.index);
  run_->RightToLeft = language.index == 16 || language.index == 21;
  run_->JapaneseWordOrder = language.index == 6;
  std::map<std::string, std::string> files;
  for (int i = 0; i < 6; ++i) files["docs/part" + std::to_string(i) + ".txt"] = NoiseBytes(4096, uint32_t(i));
  UseArchive(files);
  const fs::path shots = fs::path(TAVRO_BINARY_DIR) / "screenshots";
  auto form = Create();
  Show(*form);
  HWND hwnd = WindowOf(*form);
  ASSERT_NE(hwnd, nullptr);
  const LONG mirrored = GetWindowLongW(hwnd, GWL_EXSTYLE) & WS_EX_LAYOUTRTL;
  EXPECT_EQ(mirrored != 0, run_->RightToLeft);
  // Photographs at another resolution than the layout's are named for it.
  const int dpi = window::internal::WindowDpi(hwnd);
  const std::string prefix = language.name + (dpi == 96 ? "" : "-" + std::to_string(dpi) + "dpi");

  std::vector<fs::path> taken;
  const std::thread::id ui_thread = std::this_thread::get_id();
  auto take = [&](const char* view) {
    // A writer thread may look at the names: the screen is read from any
    // thread, but only the window's own thread paints it.
    if (std::this_thread::get_id() == ui_thread) {
      form->Form.Repaint();
      window::ProcessMessages();
    }
    const fs::path png = shots / (prefix + "-" + view + ".png");
    if (Photograph(hwnd, png)) taken.push_back(fs::exists(png) ? png : fs::path(png).replace_extension(".bmp"));
  };
  take("destination");
  ExpectScaled(*form, hwnd, dpi);
  // The run looks for a file only in folders it did not make itself.
  fs::create_directories(dest_ / "docs");
  int entries = 0;
  env_.before_entry = [&](const std::u16string&) {
    // The status line names a file by now.
    if (++entries == 5) take("progress");
  };
  form->Button2Click();
  env_.before_entry = nullptr;
  ASSERT_TRUE(form->FinishViewShown);
  take("finish");
  ExpectScaled(*form, hwnd, dpi);
  ASSERT_EQ(taken.size(), 3u);
  for (const fs::path& picture : taken) {
    SCOPED_TRACE(picture.string());
    EXPECT_GT(fs::file_size(picture), 0u);
    if (picture.extension() == ".png") {
      EXPECT_GT(Colours(picture), 8u);
    }
  }
  form->Button3Click();
  EXPECT_TRUE(form->Form.Closed());
}

// A product and a destination beyond the system code page, in UTF-8 as the
// record's flag says: the title bar, the prompt and the field show them as
// they were given, whatever Wine's code page.
TEST_F(WindowViewsTest, Utf8SettingsTextsAreShownAsGiven) {
  UseArchive({{"a.txt", "a"}});
  const std::string product = "\xd0\xa2\xd0\xb5\xd1\x81\xd1\x82 \xe6\x97\xa5\xe6\x9c\xac";  // Тест 日本
  const std::string folder = U8(dest_.u16string()) + "\\\xd0\x9f\xd0\xb0\xd0\xbf\xd0\xba\xd0\xb0";  // Папка
  run_->SfxSettings.SetText(layout::kProductName, product);
  run_->SfxSettings.SetText(layout::kDestinationFolder, folder);
  run_->Utf8Texts = true;
  SubstituteProductName(*run_, product);
  auto form = Create();
  Show(*form);
  HWND hwnd = WindowOf(*form);
  ASSERT_NE(hwnd, nullptr);
  wchar_t title[256] = {};
  GetWindowTextW(hwnd, title, 256);
  EXPECT_EQ(std::wstring(title), L"\u0422\u0435\u0441\u0442 \u65e5\u672c");
  EXPECT_EQ(form->Edit1->Text(), dest_.u16string() + u"\\\u041f\u0430\u043f\u043a\u0430");
  EXPECT_NE(form->Label1->Caption().find(u"\u0422\u0435\u0441\u0442 \u65e5\u672c"), std::u16string::npos)
      << U8(form->Label1->Caption());
  form->Button3Click();
  EXPECT_TRUE(form->Form.Closed());
}

// The question comes up as a window of its own while the run waits; the
// person answers No for the first file and Yes for the second.
TEST_F(WindowViewsTest, OverwriteQuestionIsAnsweredInTheWindow) {
  UseArchive({{"a.txt", "new a"}, {"b.txt", "new b"}});
  WriteFile(dest_ / "a.txt", "old a");
  WriteFile(dest_ / "b.txt", "old b");
  run_->SfxSettings.SetByte(layout::kOverwriteMode, layout::kOverwriteConfirm);
  env_.real_boxes = true;
  auto form = Create();
  Show(*form);
  std::vector<std::wstring> questions;
  std::thread person([&] {
    for (const wchar_t* word : {L"&No", L"&Yes"}) {
      HWND box = nullptr;
      for (int i = 0; i < 1000 && box == nullptr; ++i)
        if ((box = FindQuestion(L"Tavro Test", word)) == nullptr) std::this_thread::sleep_for(std::chrono::milliseconds(20));
      if (box == nullptr) return;
      wchar_t text[1024] = {};
      for (HWND child = GetWindow(box, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
        if (GetWindowTextW(child, text, 1024) > 0 && wcsstr(text, L"bytes")) questions.push_back(text);
      HWND button = FindWindowExW(box, nullptr, nullptr, word);
      PostMessageW(box, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(button), BN_CLICKED), LPARAM(button));
      // The next question is another box: wait until this one has gone.
      for (int i = 0; i < 1000 && IsWindowVisible(box); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  });
  form->Button2Click();
  person.join();
  ASSERT_EQ(questions.size(), 2u);
  EXPECT_NE(questions[0].find(L"a.txt"), std::wstring::npos);
  EXPECT_NE(questions[1].find(L"b.txt"), std::wstring::npos);
  EXPECT_EQ(ReadFile(dest_ / "a.txt"), "old a");
  EXPECT_EQ(ReadFile(dest_ / "b.txt"), "new b");
  EXPECT_EQ(form->ExitStatus(), kExitSuccess);
}

}  // namespace
}  // namespace tavro::testing
