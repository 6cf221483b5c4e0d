// A window with nothing in it that quits as soon as it is mapped: what any
// GTK program pays to start, connect to the display and show itself. It
// starts GTK the way the stub's window layer does (no OpenGL probe), so the
// difference between the two is the stub's own.
#include <gtk/gtk.h>

#include <cstdlib>

namespace {

gboolean Quit(GtkWidget*, GdkEvent*, gpointer) {
  gtk_main_quit();
  return FALSE;
}

}  // namespace

int main(int argc, char** argv) {
  g_setenv("GDK_GL", "disable", TRUE);
  if (!gtk_init_check(&argc, &argv)) return EXIT_FAILURE;
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_default_size(GTK_WINDOW(window), 491, 304);
  g_signal_connect(window, "map-event", G_CALLBACK(Quit), nullptr);
  gtk_widget_show_all(window);
  gtk_main();
  return EXIT_SUCCESS;
}
