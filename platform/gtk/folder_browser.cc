// The GTK implementation's folder browser.

#include "platform/gtk/gtk_window.h"
#include "platform/gtk/window_text.h"

namespace tavro::window::internal {

std::optional<std::u16string> GtkBrowseForFolder(Form* owner, const std::u16string& title,
                                                 const std::u16string& start) {
  auto* form = dynamic_cast<GtkForm*>(owner);
  GtkWidget* dialog = gtk_file_chooser_dialog_new(
      ToUtf8(title).c_str(), form ? GTK_WINDOW(form->window()) : nullptr, GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER,
      "_Cancel", GTK_RESPONSE_CANCEL, "_Select", GTK_RESPONSE_ACCEPT, nullptr);
  gtk_file_chooser_set_local_only(GTK_FILE_CHOOSER(dialog), TRUE);
  gtk_file_chooser_set_create_folders(GTK_FILE_CHOOSER(dialog), TRUE);
  // File names are UTF-8 here, as everywhere in the Linux Env.
  const std::string start_name = ToUtf8(start);
  if (!start.empty() && g_file_test(start_name.c_str(), G_FILE_TEST_IS_DIR))
    gtk_file_chooser_set_current_folder(GTK_FILE_CHOOSER(dialog), start_name.c_str());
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
