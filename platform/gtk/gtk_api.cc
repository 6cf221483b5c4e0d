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

// Fontconfig reads its configuration and font caches at the first text a
// window lays out, some tens of milliseconds; a thread of its own does it
// while GTK starts and the window is built. Fontconfig is safe to start
// from any thread: whoever finishes first sets the configuration, and a
// later start finds it.
void StartFontsEarly(void* library) {
  using FcInitFunction = int (*)();
  auto fcInit = reinterpret_cast<FcInitFunction>(::dlsym(library, "FcInit"));
  if (fcInit != nullptr) std::thread([fcInit] { fcInit(); }).detach();
}

bool Fill() {
  void* library = ::dlopen(kGtkLibrary, RTLD_NOW | RTLD_LOCAL);
  if (library == nullptr) return false;
  StartFontsEarly(library);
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

}  // namespace tavro::window::internal
