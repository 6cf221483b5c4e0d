// The GTK implementation's start and message processing. GTK's own events
// go through GLib's main context; posted messages wait in the layer's own
// queue, so that only the layer's processing (never a dialog's nested
// loop) delivers them.
#include <ftw.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "platform/gtk/font_warm_up.h"
#include "platform/gtk/gtk_window.h"
#include "platform/linux/stop_signals_internal.h"
#include "platform/stop_signals.h"

namespace tavro::window::internal {

namespace {

bool DisplayNamed() {
  // Without a display named there is nothing to open; asking GTK anyway
  // would only add its own warnings to standard error.
  const char* x11 = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  return (x11 != nullptr && *x11 != '\0') || (wayland != nullptr && *wayland != '\0');
}

// GTK keeps its list of recently used files in the user's data folder and
// rewrites it whenever the list changes (emptied, when recent files are
// off). The stub writes nothing but the extracted files, so GTK's data
// folder is one of the process's own, removed as the process ends. GLib
// fixes the folder at its first lookup, made here.
gchar* g_private_data_folder = nullptr;
gchar* g_recent_files = nullptr;  // the one file GTK keeps there

void RemovePrivateDataFolder() {
  ::nftw(g_private_data_folder, +[](const char* path, const struct stat*, int, struct FTW*) { return ::remove(path); },
         16, FTW_DEPTH | FTW_PHYS);
}

// An immediate end by a stop request, inside the signal handler.
void RemovePrivateDataFolderNow() {
  ::unlink(g_recent_files);
  ::rmdir(g_private_data_folder);
}

void UsePrivateDataFolder() {
  g_private_data_folder = g_dir_make_tmp(".tavro-gtk-XXXXXX", nullptr);
  if (g_private_data_folder == nullptr) return;
  g_recent_files = g_build_filename(g_private_data_folder, "recently-used.xbel", nullptr);
  std::atexit(RemovePrivateDataFolder);
  stop_signals::internal::SetBeforeEnd(RemovePrivateDataFolderNow);
  gchar* given = g_strdup(std::getenv("XDG_DATA_HOME"));
  ::setenv("XDG_DATA_HOME", g_private_data_folder, 1);
  g_get_user_data_dir();
  if (given != nullptr)
    ::setenv("XDG_DATA_HOME", given, 1);
  else
    ::unsetenv("XDG_DATA_HOME");
  g_free(given);
}

bool StartGtk() {
  if (!DisplayNamed() || !LoadGtk()) return false;
  // The window draws nothing with OpenGL. Without this GDK probes GL at
  // start, which on a software renderer maps a whole compiler (some 50 MiB).
  // GDK reads the setting once, at start; the programs the stub starts
  // later must not inherit it.
  const bool ours = std::getenv("GDK_GL") == nullptr;
  if (ours) ::setenv("GDK_GL", "disable", 1);
  // The stub writes nothing but the extracted files: the settings GTK keeps
  // (the folder chooser's size and columns) stay in memory. The back end is
  // chosen once, at its first use, which is made here.
  UsePrivateDataFolder();
  const bool own_backend = std::getenv("GSETTINGS_BACKEND") == nullptr;
  if (own_backend) ::setenv("GSETTINGS_BACKEND", "memory", 1);
  // The form's fonts are found meanwhile (font_warm_up.h).
  BeginFontWarmUp();
  const bool ok = gtk_init_check(nullptr, nullptr);
  if (ok) g_object_unref(g_settings_backend_get_default());
  if (own_backend) ::unsetenv("GSETTINGS_BACKEND");
  if (ours) ::unsetenv("GDK_GL");
  if (!ok) {
    UseWarmedFonts();
    return false;
  }
  // Nor does a chosen folder go into the desktop's list of recent files.
  g_object_set(gtk_settings_get_default(), "gtk-recent-files-enabled", FALSE, nullptr);
  GiveFontSettings();
  // A stop request wakes a loop that waits for the next event.
  if (stop_signals::WakeHandle() >= 0)
    g_unix_fd_add(int(stop_signals::WakeHandle()), G_IO_IN, +[](gint fd, GIOCondition, gpointer) -> gboolean {
      char bytes[64];
      while (::read(fd, bytes, sizeof bytes) > 0) {
      }
      return G_SOURCE_CONTINUE;
    }, nullptr);
  return true;
}

class GtkToolkit : public Toolkit {
 public:
  Surface surface() const override { return Surface::kDisplay; }
  std::unique_ptr<Form> NewForm(int client_width, int client_height) override {
    return std::make_unique<GtkForm>(client_width, client_height);
  }
  void ProcessEvents() override {
    while (gtk_events_pending()) gtk_main_iteration_do(FALSE);
  }
  bool EventsPending() override { return gtk_events_pending(); }
  void WakeUp() override { GtkWakeUp(); }
  MessageAnswer Ask(const std::u16string& caption, const std::u16string& text, MessageIcon icon,
                    const std::vector<Choice>& choices, size_t proposed) override {
    return GtkAsk(caption, text, icon, choices, proposed);
  }
  std::optional<std::u16string> AskText(const std::u16string& caption, const std::u16string& prompt,
                                        const std::u16string& proposed, bool hidden) override {
    return GtkAskText(caption, prompt, proposed, hidden);
  }
  std::optional<std::u16string> BrowseForFolder(Form* owner, const std::u16string& title,
                                                const std::u16string& start) override {
    return GtkBrowseForFolder(owner, title, start);
  }
};

}  // namespace

Toolkit* GraphicalToolkit() {
  static Toolkit* toolkit = StartGtk() ? new GtkToolkit() : nullptr;
  return toolkit;
}

void PrepareGraphicalToolkit() {
  if (DisplayNamed()) PreloadGtk();
}

void GtkWakeUp() { g_main_context_wakeup(nullptr); }

void PaintNow(GtkForm* form, GtkWidget* widget) {
  GtkWidget* window = form->window();
  if (!gtk_widget_get_mapped(window)) return;
  // Laid out and drawn here, as the frame clock would do at its next frame:
  // that frame comes no sooner than a refresh interval after the last one,
  // and a second repaint in a row would wait for it.
  gtk_container_check_resize(GTK_CONTAINER(window));
  gtk_widget_queue_draw(widget);
  G_GNUC_BEGIN_IGNORE_DEPRECATIONS
  gdk_window_process_updates(gtk_widget_get_window(window), TRUE);
  G_GNUC_END_IGNORE_DEPRECATIONS
  gdk_display_flush(gdk_display_get_default());
}

gboolean GtkForm::HandleKey(GdkEventKey* event) {
  const guint keyval = event->keyval;
  const bool modified = event->state & (GDK_CONTROL_MASK | GDK_MOD1_MASK);
  char32_t c = 0;
  switch (keyval) {
    case GDK_KEY_Escape: c = 27; break;
    case GDK_KEY_Return: case GDK_KEY_KP_Enter: case GDK_KEY_ISO_Enter: c = 13; break;
    case GDK_KEY_Tab: case GDK_KEY_ISO_Left_Tab: case GDK_KEY_KP_Tab: c = 9; break;
    default: c = gdk_keyval_to_unicode(keyval); break;
  }
  // Key preview: the form sees the character before the focused control.
  if (c && !modified && PreviewKey(c)) return TRUE;

  if (c == 9 && !modified && !tab_order_.empty()) {
    const bool forward = keyval != GDK_KEY_ISO_Left_Tab && !(event->state & GDK_SHIFT_MASK);
    const int n = int(tab_order_.size());
    int at = -1;
    for (int i = 0; i < n; ++i)
      if (tab_order_[i]->Focused()) at = i;
    for (int step = 1; step <= n; ++step) {
      int i = at < 0 ? (forward ? step - 1 : n - step) : ((at + (forward ? step : -step)) % n + n) % n;
      GtkWidget* w = PartOf(tab_order_[i])->widget();
      if (gtk_widget_is_visible(w) && gtk_widget_is_sensitive(w)) {
        tab_order_[i]->SetFocus();
        break;
      }
    }
    return TRUE;
  }
  if ((c == 13 || c == U' ') && !modified) {
    // A focused push button presses itself at once (GTK's own activation
    // would click only when the key is released); anywhere else Enter
    // presses the default button, as in a dialog, and Space is the
    // focused control's.
    GtkWidget* focus = gtk_window_get_focus(GTK_WINDOW(window_));
    if (focus && GTK_IS_BUTTON(focus) && !GTK_IS_TOGGLE_BUTTON(focus)) {
      for (const auto& control : controls_)
        if (auto* button = dynamic_cast<Button*>(control.get()); button && PartOf(button)->widget() == focus) {
          button->Click();
          return TRUE;
        }
      return FALSE;
    }
    if (c != 13) return FALSE;
    if (Button* b = default_button_) {
      b->Click();
      return TRUE;
    }
  }
  return FALSE;
}

}  // namespace tavro::window::internal
