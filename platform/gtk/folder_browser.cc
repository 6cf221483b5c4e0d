// The GTK implementation's folder browser.

#include <algorithm>
#include <string>

#include "platform/gtk/font_warm_up.h"
#include "platform/gtk/gtk_window.h"
#include "platform/gtk/toolkit_words.h"
#include "platform/gtk/window_text.h"

namespace tavro::window::internal {

namespace {

// The proposed folder often does not exist yet (it is made by the run):
// the chooser opens at the nearest folder above it that does.
gchar* NearestExistingFolder(const char* start) {
  gchar* folder = g_strdup(start);
  while (!g_file_test(folder, G_FILE_TEST_IS_DIR)) {
    gchar* up = g_path_get_dirname(folder);
    const bool top = g_strcmp0(up, folder) == 0;
    g_free(folder);
    folder = up;
    if (top) break;
  }
  return folder;
}

// GTK sizes the chooser for most of the screen, and again as it comes up:
// the size of an ordinary dialog is given after that, and the dialog,
// placed for the larger size, is centred again over its owner.
void OnChooserMapped(GtkWidget* widget, gpointer) {
  constexpr int kWidth = 640, kHeight = 440;
  gtk_window_resize(GTK_WINDOW(widget), kWidth, kHeight);
  if (GtkWindow* owner = gtk_window_get_transient_for(GTK_WINDOW(widget))) {
    int x = 0, y = 0, width = 0, height = 0;
    gtk_window_get_position(owner, &x, &y);
    gtk_window_get_size(owner, &width, &height);
    gtk_window_move(GTK_WINDOW(widget), std::max(0, x + (width - kWidth) / 2), std::max(0, y + (height - kHeight) / 2));
  }
}

}  // namespace

std::optional<std::u16string> GtkBrowseForFolder(Form* owner, const std::u16string& title,
                                                 const std::u16string& start) {
  UseWarmedFonts();
  auto* form = dynamic_cast<GtkForm*>(owner);
  GtkWidget* dialog = gtk_file_chooser_dialog_new(
      ToUtf8(title).c_str(), form ? GTK_WINDOW(form->window()) : nullptr, GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER,
      nullptr, nullptr);
  gtk_dialog_add_button(GTK_DIALOG(dialog), ToolkitWord("_Cancel").c_str(), GTK_RESPONSE_CANCEL);
  gtk_dialog_add_button(GTK_DIALOG(dialog), ToolkitWord("_Select").c_str(), GTK_RESPONSE_ACCEPT);
  gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_ACCEPT);
  g_signal_connect(dialog, "map", G_CALLBACK(OnChooserMapped), nullptr);
  gtk_file_chooser_set_local_only(GTK_FILE_CHOOSER(dialog), TRUE);
  gtk_file_chooser_set_create_folders(GTK_FILE_CHOOSER(dialog), TRUE);
  // File names are UTF-8 here, as everywhere in the Linux Env.
  if (!start.empty()) {
    gchar* folder = NearestExistingFolder(ToUtf8(start).c_str());
    if (g_file_test(folder, G_FILE_TEST_IS_DIR)) gtk_file_chooser_set_current_folder(GTK_FILE_CHOOSER(dialog), folder);
    g_free(folder);
  }
  std::optional<std::u16string> chosen;
  if (gtk_dialog_run(GTK_DIALOG(dialog)) == GTK_RESPONSE_ACCEPT) {
    if (gchar* name = gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(dialog))) {
      chosen = FromUtf8(name);
      g_free(name);
    }
  }
  gtk_widget_destroy(dialog);
  while (gtk_events_pending()) gtk_main_iteration_do(FALSE);
  return chosen;
}

}  // namespace tavro::window::internal
