// The folder browser, the desktop's opener and program start. Programs are
// started directly with an argument vector: no shell ever reads a command
// text, so blanks, quotes or ";" in a name or parameter stay plain text.
#include <gtk/gtk.h>

#include <vector>

#include "platform/gtk/window_text.h"
#include "platform/window.h"

namespace tavro::window {

using internal::FromUtf8;
using internal::ToUtf8;

namespace {

std::function<std::optional<std::u16string>(const std::u16string&)> g_browser_for_testing;
std::function<void(const std::u16string&)> g_opener_for_testing;

std::string ToFilename(const std::u16string& path) {
  std::string utf8 = ToUtf8(path);
  gchar* name = g_filename_from_utf8(utf8.c_str(), -1, nullptr, nullptr, nullptr);
  if (!name) return utf8;
  std::string result(name);
  g_free(name);
  return result;
}

bool Spawn(const std::vector<std::string>& args, const std::string& folder, bool search_path) {
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  GSpawnFlags flags = search_path ? G_SPAWN_SEARCH_PATH : GSpawnFlags(0);
  GError* error = nullptr;
  // Without G_SPAWN_DO_NOT_REAP_CHILD the program is detached: it outlives
  // the stub and leaves no zombie behind.
  gboolean ok = g_spawn_async(folder.empty() ? nullptr : folder.c_str(), argv.data(), nullptr, flags, nullptr,
                              nullptr, nullptr, &error);
  if (error) g_error_free(error);
  return ok;
}

}  // namespace

std::optional<std::u16string> BrowseForFolder(Form* owner, const std::u16string& title,
                                              const std::u16string& start) {
  if (g_browser_for_testing) return g_browser_for_testing(title);
  GtkWidget* dialog = gtk_file_chooser_dialog_new(
      ToUtf8(title).c_str(), owner ? GTK_WINDOW(owner->native()) : nullptr, GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER,
      "_Cancel", GTK_RESPONSE_CANCEL, "_Select", GTK_RESPONSE_ACCEPT, nullptr);
  gtk_file_chooser_set_local_only(GTK_FILE_CHOOSER(dialog), TRUE);
  gtk_file_chooser_set_create_folders(GTK_FILE_CHOOSER(dialog), TRUE);
  std::string start_name = ToFilename(start);
  if (!start.empty() && g_file_test(start_name.c_str(), G_FILE_TEST_IS_DIR))
    gtk_file_chooser_set_current_folder(GTK_FILE_CHOOSER(dialog), start_name.c_str());
  std::optional<std::u16string> chosen;
  if (gtk_dialog_run(GTK_DIALOG(dialog)) == GTK_RESPONSE_ACCEPT) {
    if (gchar* name = gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(dialog))) {
      if (gchar* utf8 = g_filename_to_utf8(name, -1, nullptr, nullptr, nullptr)) {
        chosen = FromUtf8(utf8);
        g_free(utf8);
      }
      g_free(name);
    }
  }
  gtk_widget_destroy(dialog);
  while (gtk_events_pending()) gtk_main_iteration_do(FALSE);
  return chosen;
}

void OpenWithDesktop(const std::u16string& path) {
  if (g_opener_for_testing) {
    g_opener_for_testing(path);
    return;
  }
  Spawn({"xdg-open", ToFilename(path)}, {}, true);
}

bool StartProgram(const std::u16string& program, const std::vector<std::u16string>& arguments,
                  const std::u16string& folder) {
  std::string name = ToFilename(program);
  if (!g_file_test(name.c_str(), G_FILE_TEST_IS_REGULAR)) return false;
  if (!g_file_test(name.c_str(), G_FILE_TEST_IS_EXECUTABLE)) {
    // A document, or a script without its run bit: the desktop knows what
    // opens it. The opener takes one file, so the parameters stay behind.
    OpenWithDesktop(program);
    return true;
  }
  std::vector<std::string> args{name};
  for (const std::u16string& a : arguments) args.push_back(ToUtf8(a));
  return Spawn(args, ToFilename(folder), false);
}

void SetFolderBrowserForTesting(
    std::function<std::optional<std::u16string>(const std::u16string& title)> browser) {
  g_browser_for_testing = std::move(browser);
}

void SetOpenerForTesting(std::function<void(const std::u16string& path)> opener) {
  g_opener_for_testing = std::move(opener);
}

}  // namespace tavro::window
