// The toolkit's own dialogs: their buttons speak the window's language, and
// the folder chooser opens where the proposed folder would be.
#include <gtk/gtk.h>

#include <functional>
#include <map>

#include "platform/gtk/toolkit_words.h"
#include "platform/window.h"
#include "tests/support/private_display.h"
#include "tests/support/process.h"
#include "tests/ui/ui_test_support.h"

namespace tavro::testing {
namespace {

// Runs `look` on the first dialog that comes up, from the dialog's own loop,
// once the dialog has settled on the screen, and answers the dialog with
// `response`.
void WhenADialogShows(std::function<void(GtkDialog*)> look, int response) {
  struct Watch {
    std::function<void(GtkDialog*)> look;
    int response;
    int seen = 0;  // ticks it has been on the screen
  };
  g_timeout_add(20, +[](gpointer data) -> gboolean {
    auto* watch = static_cast<Watch*>(data);
    GList* windows = gtk_window_list_toplevels();
    GtkDialog* dialog = nullptr;
    for (GList* w = windows; w; w = w->next)
      if (GTK_IS_DIALOG(w->data) && gtk_widget_get_mapped(GTK_WIDGET(w->data))) dialog = GTK_DIALOG(w->data);
    g_list_free(windows);
    if (!dialog || ++watch->seen < 10) return G_SOURCE_CONTINUE;
    watch->look(dialog);
    gtk_dialog_response(dialog, watch->response);
    delete watch;
    return G_SOURCE_REMOVE;
  }, new Watch{std::move(look), response, 0});
}

std::string Label(GtkDialog* dialog, int response) {
  GtkWidget* button = gtk_dialog_get_widget_for_response(dialog, response);
  return button ? gtk_button_get_label(GTK_BUTTON(button)) : "(none)";
}

class ToolkitDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!window::Initialize()) TAVRO_SKIP_WITHOUT_DISPLAY("no display");
  }
  void TearDown() override { window::SetLanguage(""); }
};

// The process runs in the C locale: the words come from GTK's catalogue
// for the window's language, not from the C library.
TEST_F(ToolkitDialogTest, ButtonsTakeTheToolkitsWordsForTheWindowsLanguage) {
  const struct {
    const char* locale;
    std::vector<std::string> question, chooser;  // yes no cancel; cancel select
  } cases[] = {
      {"de", {"_Ja", "_Nein", "_Abbrechen"}, {"_Abbrechen", "Aus_wählen"}},
      {"uk", {"_Так", "Н_і", "_Скасувати"}, {"_Скасувати", "_Вибрати"}},
      {"ja", {"はい(_Y)", "いいえ(_N)", "キャンセル(_C)"}, {"キャンセル(_C)", "選択(_S)"}},
      {"pt_BR", {"_Sim", "_Não", "_Cancelar"}, {"_Cancelar", "_Selecionar"}},
      {"en", {"_Yes", "_No", "_Cancel"}, {"_Cancel", "_Select"}},
      {"xx", {"_Yes", "_No", "_Cancel"}, {"_Cancel", "_Select"}},  // no catalogue: English
  };
  // A folder of its own: GTK's chooser aborts when entries of the folder it is
  // listing vanish under it, as they do in a /tmp shared with parallel tests.
  TempFolder quiet;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.locale);
    window::SetLanguage(c.locale);
    std::vector<std::string> question, chooser;
    WhenADialogShows([&](GtkDialog* d) { question = {Label(d, 0), Label(d, 1), Label(d, 2)}; }, 2);
    EXPECT_EQ(window::ShowMessageBox(u"Caption", u"Overwrite?", MessageIcon::kQuestion, MessageButtons::kYesNoCancel),
              MessageAnswer::kCancel);
    EXPECT_EQ(question, c.question);
    WhenADialogShows(
        [&](GtkDialog* d) { chooser = {Label(d, GTK_RESPONSE_CANCEL), Label(d, GTK_RESPONSE_ACCEPT)}; },
        GTK_RESPONSE_CANCEL);
    EXPECT_EQ(window::BrowseForFolder(nullptr, u"Browse To:", U16(quiet.path())), std::nullopt);
    EXPECT_EQ(chooser, c.chooser);
  }
}

TEST_F(ToolkitDialogTest, ChooserOpensAtTheNearestFolderThatExistsAndIsDialogSized) {
  TempFolder root;
  fs::create_directories(root / "here");
  const struct {
    std::string start, opens_at;
  } cases[] = {
      {(root / "here"), (root / "here")},
      {(root / "here/not/yet"), (root / "here")},
      {(root / "here/not/yet/"), (root / "here")},
      {"/nonexistent-top/deeper", "/"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.start);
    int width = 0, height = 0;
    WhenADialogShows([&](GtkDialog* d) { gtk_window_get_size(GTK_WINDOW(d), &width, &height); },
                     GTK_RESPONSE_ACCEPT);
    // Select with nothing chosen takes the folder the chooser shows.
    EXPECT_EQ(window::BrowseForFolder(nullptr, u"Browse To:", U16(c.start)), U16(c.opens_at));
    EXPECT_LE(width, 800);
    EXPECT_LE(height, 600);
  }
}

// The radio items of a right-to-left window run from the right, whatever
// direction GTK took from the C library's locale (here C: left to right).
TEST(ToolkitParts, RadioItemsFollowTheWindowsDirection) {
  if (!window::Initialize()) TAVRO_SKIP_WITHOUT_DISPLAY("no display");
  for (bool rtl : {false, true}) {
    SCOPED_TRACE(rtl ? "right to left" : "left to right");
    auto form = window::CreateForm(491, 304);
    form->SetRightToLeft(rtl);
    window::RadioGroup* group = form->AddRadioGroup({32, 191, 393, 49}, 3);
    group->SetItems({u"&One", u"&Two", u"T&hree"});
    form->Show();
    form->Repaint();
    window::ProcessMessages();
    // Where each item stands, by its label.
    std::map<std::string, int> left;
    GList* windows = gtk_window_list_toplevels();
    for (GList* w = windows; w; w = w->next) {
      std::function<void(GtkWidget*)> walk = [&](GtkWidget* widget) {
        if (GTK_IS_RADIO_BUTTON(widget) && gtk_widget_get_visible(widget) && gtk_button_get_label(GTK_BUTTON(widget))) {
          GtkAllocation a;
          gtk_widget_get_allocation(widget, &a);
          left[gtk_button_get_label(GTK_BUTTON(widget))] = a.x;
        }
        if (GTK_IS_CONTAINER(widget))
          gtk_container_forall(GTK_CONTAINER(widget), +[](GtkWidget* child, gpointer data) {
            (*static_cast<std::function<void(GtkWidget*)>*>(data))(child);
          }, &walk);
      };
      if (gtk_widget_get_visible(GTK_WIDGET(w->data))) walk(GTK_WIDGET(w->data));
    }
    g_list_free(windows);
    ASSERT_EQ(left.size(), 3u);
    if (rtl) {
      EXPECT_GT(left["_One"], left["_Two"]);
      EXPECT_GT(left["_Two"], left["T_hree"]);
    } else {
      EXPECT_LT(left["_One"], left["_Two"]);
      EXPECT_LT(left["_Two"], left["T_hree"]);
    }
  }
}

// A catalogue that is cut short or is no catalogue gives no words, and the
// toolkit's English ones are used.
TEST(ToolkitWords, DamagedCataloguesGiveNothing) {
  const std::string good = ReadFile("/usr/share/locale/de/LC_MESSAGES/gtk30.mo");
  if (good.empty()) GTEST_SKIP() << "GTK's German catalogue is not installed";
  EXPECT_EQ(window::internal::CatalogueLookup(good, "_Cancel"), "_Abbrechen");
  for (const std::string& bad : {std::string(), std::string("\xde\x12\x04"), std::string(64, '\xff'),
                                 good.substr(0, 28), good.substr(0, good.size() / 2)})
    EXPECT_EQ(window::internal::CatalogueLookup(bad, "_Cancel"), "") << bad.size();
}

}  // namespace
}  // namespace tavro::testing
