// The window layer on its own: posted messages, the thread's hand-over of
// dialogs, program start, mnemonics.
#if defined(_WIN32)
#include "platform/win32/windows_api.h"
#else
#include <gtk/gtk.h>

#include "platform/gtk/window_text.h"
#include "platform/gtk/gtk_window.h"
#endif

#include <gmock/gmock.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <thread>
#include <vector>

#include "platform/terminal/text_cells.h"
#include "platform/window.h"
#include "platform/window_core.h"
#include "tests/support/private_display.h"
#include "tests/support/process.h"
#include "tests/ui/ui_test_support.h"

#if !defined(_WIN32)
// GDK's X11 header defines names (None, Bool) that clash with the test
// framework's; the one call needed is declared here.
extern "C" unsigned long gdk_x11_window_get_xid(GdkWindow* window);
#endif

namespace tavro::testing {
namespace {

window::Message TextMessage(uint32_t number, const std::u16string& text) {
  window::Message m;
  m.number = number;
  m.lparam = std::make_unique<char16_t[]>(text.size() + 1);
  std::copy(text.begin(), text.end(), m.lparam.get());
  m.lparam[text.size()] = 0;
  return m;
}

// Shows the form and lets it come up; false when it never maps.
bool ShownAndMapped(window::Form& form) {
  form.Show();
  for (int i = 0; i < 500 && !form.Mapped(); ++i) {
    window::ProcessMessages();
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  window::ProcessMessages();
  return form.Mapped();
}

class WindowLayerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!window::Initialize()) TAVRO_SKIP_WITHOUT_DISPLAY("no display");
  }
};

TEST_F(WindowLayerTest, PostedMessagesArriveInOrderOnlyInMessageProcessing) {
  std::unique_ptr<window::Form> form = window::CreateForm(100, 50);
  std::vector<std::u16string> got;
  form->SetOnMessage([&](window::Message& m) { got.emplace_back(m.lparam.get()); });
  form->PostMessage(TextMessage(0x800, u"one"));
  std::thread([&] { form->PostMessage(TextMessage(0x800, u"two")); }).join();
  EXPECT_TRUE(form->MessageWaiting(0x800));
  EXPECT_FALSE(form->MessageWaiting(0x801));

  // A nested loop of the toolkit's, as a modal dialog runs one, delivers nothing.
#if defined(_WIN32)
  for (const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(50);
       std::chrono::steady_clock::now() < until;) {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
  }
#else
  GMainLoop* loop = g_main_loop_new(nullptr, FALSE);
  g_timeout_add(50, +[](gpointer l) -> gboolean {
    g_main_loop_quit(static_cast<GMainLoop*>(l));
    return G_SOURCE_REMOVE;
  }, loop);
  g_main_loop_run(loop);
  g_main_loop_unref(loop);
#endif
  EXPECT_TRUE(got.empty());

  window::ProcessMessages();
  EXPECT_EQ(got, (std::vector<std::u16string>{u"one", u"two"}));
  EXPECT_FALSE(form->MessageWaiting(0x800));
}

TEST_F(WindowLayerTest, MessagesForAFormThatIsGoneAreDropped) {
  std::vector<std::u16string> got;
  {
    std::unique_ptr<window::Form> gone = window::CreateForm(100, 50);
    gone->SetOnMessage([&](window::Message& m) { got.emplace_back(m.lparam.get()); });
    gone->PostMessage(TextMessage(0x800, u"late"));
  }
  window::ProcessMessages();
  EXPECT_TRUE(got.empty());
}

class AskingThread : public window::Thread {
 public:
  explicit AskingThread(std::thread::id* asked_on) : asked_on_(asked_on) { Start(); }
  ~AskingThread() override { WaitFor(); }

 protected:
  int32_t Execute() override {
    return 40 + CallOnUserInterfaceThread([this] {
             *asked_on_ = std::this_thread::get_id();
             return 2;
           });
  }

 private:
  std::thread::id* asked_on_;
};

TEST_F(WindowLayerTest, ThreadHandsItsDialogToTheWaitingThread) {
  std::thread::id asked_on;
  AskingThread thread(&asked_on);
  std::this_thread::sleep_for(std::chrono::milliseconds(100));  // the question waits until WaitFor takes it
  EXPECT_EQ(asked_on, std::thread::id());
  EXPECT_EQ(thread.WaitFor(), 42);
  EXPECT_EQ(asked_on, std::this_thread::get_id());
}

// The wizard's three views as the layer sees them: Next is the default and
// has the focus; the progress view hides Next and makes Cancel the default;
// the finish view renames Cancel beside a check box. On each view Enter
// presses the view's default button and Space the focused one, and the
// focus never rests on a hidden or disabled control.
TEST_F(WindowLayerTest, EnterAndSpacePressTheViewsButton) {
  auto form = window::CreateForm(300, 200);
  form->SetCaption(u"Views");
  window::Edit* edit = form->AddEdit({10, 10, 200, 21});
  window::CheckBox* launch = form->AddCheckBox({10, 40, 150, 19});
  window::Button* next = form->AddButton({100, 160, 80, 25});
  window::Button* cancel = form->AddButton({190, 160, 80, 25});
  next->SetCaption(u"&Next >");
  cancel->SetCaption(u"&Cancel");
  launch->SetCaption(u"&Launch");
  launch->SetVisible(false);
  std::vector<std::string> pressed;
  next->SetOnClick([&] { pressed.push_back("next"); });
  cancel->SetOnClick([&] { pressed.push_back("cancel"); });
  form->SetTabOrder({edit, launch, next, cancel});
  form->SetDefaultButton(next);
  next->SetFocus();
  ASSERT_TRUE(ShownAndMapped(*form));

  const struct {
    const char* view;
    std::function<void()> enter;  // what the switch to the view does
    const char* pressed;          // by Enter, and by Space
  } views[] = {
      {"destination", [] {}, "next"},
      {"progress",
       [&] {
         next->SetVisible(false);
         form->SetDefaultButton(cancel);
         edit->SetVisible(false);
       },
       "cancel"},
      {"finish",
       [&] {
         launch->SetVisible(true);
         cancel->SetCaption(u"&Finish");
       },
       "cancel"},
  };
  const std::vector<window::Control*> controls = {edit, launch, next, cancel};
  for (const auto& v : views) {
    SCOPED_TRACE(v.view);
    v.enter();
    window::ProcessMessages();
    for (window::Control* control : controls)
      if (control->Focused()) {
        EXPECT_TRUE(control->Visible() && control->Enabled());
      }
    for (const char* key : {"Return", "space"}) {
      SCOPED_TRACE(key);
      pressed.clear();
      form->SendKey(key);
      // GTK's button, pressed by a key, clicks when the key is released or
      // a quarter of a second later.
      for (int i = 0; i < 100 && pressed.empty(); ++i) {
        window::ProcessMessages();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
      }
      window::ProcessMessages();
      EXPECT_EQ(pressed, std::vector<std::string>{v.pressed});
    }
  }
}

#if !defined(_WIN32)
// The toolkit centres the form itself and asks the window manager for no
// place: a program-specified position, whose coordinates are the obsolete
// 0, 0, would put it in the corner where a window manager honours it. Its
// texts are laid out for the window's language, which picks the fonts.
TEST_F(WindowLayerTest, FormIsCentredWithoutAPositionHintAndLaidOutInItsLanguage) {
  window::SetLanguage("ja");
  auto form = window::CreateForm(491, 304);
  form->SetCaption(u"Placed form");
  window::Label* label = form->AddLabel({10, 10, 200, 20});
  label->SetCaption(u"\u65e5\u672c\u8a9e", false);
  ASSERT_TRUE(ShownAndMapped(*form));

  // By id: a search by name would walk other tests' windows as they go.
  GtkWidget* widget = window::internal::PartOf(label)->widget();
  const std::string id = std::to_string(gdk_x11_window_get_xid(gtk_widget_get_window(gtk_widget_get_toplevel(widget))));
  const std::string hints = CommandOutput("xprop -id " + id + " WM_NORMAL_HINTS");
  EXPECT_THAT(hints, ::testing::HasSubstr("minimum size: 491 by 304"));
  EXPECT_THAT(hints, ::testing::Not(::testing::HasSubstr("location")));
  auto number = [](const std::string& text, const std::string& field) {
    const size_t at = text.find(field);
    return at == std::string::npos ? -1 : std::atoi(text.c_str() + at + field.size());
  };
  const std::string placed = CommandOutput("xwininfo -id " + id);
  const std::string root = CommandOutput("xwininfo -root");
  const int left = number(placed, "Absolute upper-left X:"), width = number(placed, "Width:");
  ASSERT_GT(width, 0);
  EXPECT_NEAR(left + width / 2, number(root, "Width:") / 2, 1);

  EXPECT_STREQ(pango_language_to_string(pango_context_get_language(gtk_widget_get_pango_context(widget))), "ja");
  form->Close();
  window::ProcessMessages();
  window::SetLanguage("");
}
#endif

// A shell script as the program: the Windows stub starts programs through
// the shell's open verb, tested with the console's program start.
#if !defined(_WIN32)
TEST_F(WindowLayerTest, StartProgramRunsDirectlyOrHandsToTheOpener) {
  char pattern[] = "/tmp/tavro-layer-XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  const fs::path dir = pattern;
  std::vector<std::u16string> opened;
  window::SetOpenerForTesting([&](const std::u16string& p) { opened.push_back(p); });

  // No shell reads the arguments: quotes, blanks and ";" arrive as they are;
  // what GTK was started with stays GTK's.
  WriteFile(dir / "tool", "#!/bin/sh\nprintf '%s|' \"$PWD\" \"$@\" \"${GDK_GL-unset}\" \"${GSETTINGS_BACKEND-unset}\" \"${XDG_DATA_HOME-unset}\" > out.txt\n");
  fs::permissions(dir / "tool", fs::perms::owner_all, fs::perm_options::add);
  EXPECT_TRUE(window::StartProgram(U16((dir / "tool").string()), {u"a b", u"; touch x", u"\"q\""}, U16(dir.string())));
  ASSERT_TRUE(WaitForFile(dir / "out.txt"));
  EXPECT_EQ(ReadFile(dir / "out.txt"), dir.string() + "|a b|; touch x|\"q\"|unset|unset|unset|");
  EXPECT_FALSE(fs::exists(dir / "x"));

  WriteFile(dir / "readme.txt", "text");
  EXPECT_TRUE(window::StartProgram(U16((dir / "readme.txt").string()), {u"ignored"}, U16(dir.string())));
  EXPECT_EQ(opened, std::vector<std::u16string>{U16((dir / "readme.txt").string())});

  EXPECT_FALSE(window::StartProgram(U16((dir / "missing").string()), {}, U16(dir.string())));
  EXPECT_FALSE(window::StartProgram(U16(dir.string()), {}, U16(dir.string())));  // a folder
  window::SetOpenerForTesting(nullptr);
  fs::remove_all(dir);
}

// GTK's own mark for mnemonics.
TEST(WindowText, AmpersandMarksBecomeMnemonics) {
  const struct {
    const char16_t* caption;
    const char* gtk;
  } cases[] = {
      {u"&Next >", "_Next >"}, {u"O&pen", "O_pen"}, {u"R&&D", "R&D"}, {u"snake_case", "snake__case"},
      {u"end&", "end&"},       {u"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(window::internal::ToMnemonicUtf8(c.caption), c.gtk);
}
#endif

// On a terminal a caption is shown without its marks, its mark names the
// key, and text is measured in character cells.
TEST(WindowText, MarksAndCellsOnATerminal) {
  const struct {
    const char16_t* caption;
    const char16_t* plain;
    char16_t key;
    int cells;
  } cases[] = {
      {u"&Next >", u"Next >", u'n', 6},
      {u"R&&D", u"R&D", 0, 3},
      {u"S&kip", u"Skip", u'k', 4},
      {u"&\u05db\u05df", u"\u05db\u05df", u'\u05db', 2},      // Hebrew: as it stands
      {u"\u5b8c\u4e86(&F)", u"\u5b8c\u4e86(F)", u'f', 7},       // wide characters fill two cells
      {u"e\u0301t\u00e9", u"e\u0301t\u00e9", 0, 3},             // a combining mark fills none
      {u"end&", u"end&", 0, 4},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(window::internal::WithoutMarks(c.caption), c.plain) << U8(c.caption);
    EXPECT_EQ(window::internal::MarkedKey(c.caption), c.key) << U8(c.caption);
    EXPECT_EQ(window::internal::CellWidth(c.plain), c.cells) << U8(c.caption);
  }
}

}  // namespace
}  // namespace tavro::testing
