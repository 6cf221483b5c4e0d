// The table of GTK functions, filled with dlopen and dlsym. A handle's
// symbols include those of the libraries it depends on, so GLib's, GDK's
// and Pango's functions come through the one handle as well.
#define TAVRO_GTK_LOADER
#include <dlfcn.h>

#include <thread>

#include "platform/gtk/gtk_api.h"

namespace tavro::window::internal {

GtkFunctions gtk_functions;

namespace {

constexpr char kGtkLibrary[] = "libgtk-3.so.0";

// Never destroyed: a run that ends before it needs GTK leaves the thread
// to the process's end.
std::thread* g_preload = nullptr;

bool Fill() {
  if (g_preload != nullptr && g_preload->joinable()) g_preload->join();
  void* library = ::dlopen(kGtkLibrary, RTLD_NOW | RTLD_LOCAL);
  if (library == nullptr) return false;
  GtkFunctions loaded{};
  bool complete = true;
#define TAVRO_GTK_LOAD(name)                                                        \
  loaded.name = reinterpret_cast<decltype(loaded.name)>(::dlsym(library, #name)); \
  complete = complete && loaded.name != nullptr;
  TAVRO_GTK_FUNCTIONS(TAVRO_GTK_LOAD)
#undef TAVRO_GTK_LOAD
  if (!complete) {
    // The library stays loaded: GTK cannot be unloaded safely once its
    // types are registered, and a half-found table is never used.
    return false;
  }
  gtk_functions = loaded;
  return true;
}

}  // namespace

bool LoadGtk() {
  static const bool loaded = Fill();
  return loaded;
}

void PreloadGtk() {
  if (g_preload != nullptr) return;
  // The library stays loaded either way; Fill's own dlopen finds it there.
  g_preload = new std::thread([] { ::dlopen(kGtkLibrary, RTLD_NOW | RTLD_LOCAL); });
}

}  // namespace tavro::window::internal
