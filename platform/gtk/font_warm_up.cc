#include "platform/gtk/font_warm_up.h"

#include <cmath>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "platform/gtk/gtk_api.h"

namespace tavro::window::internal {

namespace {

// What a widget's text is laid out with: the screen's resolution and font
// options as GTK's settings give them, and the settings' default font (which
// a widget has until the form's style sheet reaches it).
struct TextSettings {
  cairo_font_options_t* options = nullptr;
  double resolution = 96;
  PangoFontDescription* default_font = nullptr;
};

struct FontWarmUp {
  std::thread helper;
  std::mutex mutex;
  std::condition_variable given;
  bool settings_given = false;
  bool started = false;
  TextSettings settings;
  PangoFontMap* map = nullptr;
};

FontWarmUp* g_warm_up = nullptr;

// A size in points as the absolute size GTK's style sheets give a font.
void SetPixelSize(PangoFontDescription* font, double points, double resolution) {
  pango_font_description_set_absolute_size(font, std::round(points * resolution / 72 * PANGO_SCALE));
}

// Lays a line out in each font the form uses, which makes the map find,
// load and shape them.
PangoFontMap* WarmedFontMap(const TextSettings& settings) {
  PangoFontMap* map = pango_cairo_font_map_new();
  PangoContext* context = pango_font_map_create_context(map);
  pango_cairo_context_set_resolution(context, settings.resolution);
  pango_cairo_context_set_font_options(context, settings.options);
  PangoLayout* layout = pango_layout_new(context);
  pango_layout_set_text(layout, "Tavro 0123456789 ABCDEFGHIJKLMNOPQRSTUVWXYZ abcdefghijklmnopqrstuvwxyz .,:;-%()", -1);
  const auto lay_out = [layout](const PangoFontDescription* font) {
    pango_layout_set_font_description(layout, font);
    int width = 0, height = 0;
    pango_layout_get_pixel_size(layout, &width, &height);
  };
  if (settings.default_font != nullptr) lay_out(settings.default_font);
  for (PangoWeight weight : {PANGO_WEIGHT_NORMAL, PANGO_WEIGHT_BOLD}) {
    PangoFontDescription* font = pango_font_description_new();
    pango_font_description_set_family(font, kFormFontFamily);
    SetPixelSize(font, kFormFontPoints, settings.resolution);
    pango_font_description_set_weight(font, weight);
    lay_out(font);
    pango_font_description_free(font);
  }
  g_object_unref(layout);
  g_object_unref(context);
  return map;
}

TextSettings ScreenTextSettings() {
  TextSettings settings;
  GdkScreen* screen = gdk_screen_get_default();
  const cairo_font_options_t* options = gdk_screen_get_font_options(screen);
  settings.options = options != nullptr ? cairo_font_options_copy(options) : cairo_font_options_create();
  if (const double resolution = gdk_screen_get_resolution(screen); resolution > 0) settings.resolution = resolution;
  gchar* name = nullptr;
  g_object_get(gtk_settings_get_default(), "gtk-font-name", &name, nullptr);
  if (name != nullptr) {
    settings.default_font = pango_font_description_from_string(name);
    g_free(name);
    if (!pango_font_description_get_size_is_absolute(settings.default_font))
      SetPixelSize(settings.default_font, double(pango_font_description_get_size(settings.default_font)) / PANGO_SCALE,
                   settings.resolution);
  }
  return settings;
}

void Give(FontWarmUp* warm, bool started) {
  {
    std::lock_guard<std::mutex> lock(warm->mutex);
    if (warm->settings_given) return;
    if (started) warm->settings = ScreenTextSettings();
    warm->started = started;
    warm->settings_given = true;
  }
  warm->given.notify_one();
}

}  // namespace

void BeginFontWarmUp() {
  if (g_warm_up != nullptr) return;
  auto* warm = new FontWarmUp();
  g_warm_up = warm;
  warm->helper = std::thread([warm] {
    FcInit();
    std::unique_lock<std::mutex> lock(warm->mutex);
    warm->given.wait(lock, [warm] { return warm->settings_given; });
    lock.unlock();
    // The settings stay as they are from here on, and the map is read only
    // once this thread has ended.
    if (warm->started) warm->map = WarmedFontMap(warm->settings);
  });
}

void GiveFontSettings() {
  if (g_warm_up != nullptr) Give(g_warm_up, true);
}

void UseWarmedFonts() {
  FontWarmUp* warm = g_warm_up;
  if (warm == nullptr) return;
  g_warm_up = nullptr;
  Give(warm, false);  // when GTK's settings never came, the helper waits no longer
  warm->helper.join();
  if (warm->map != nullptr) {
    pango_cairo_font_map_set_default(reinterpret_cast<PangoCairoFontMap*>(warm->map));
    g_object_unref(warm->map);
  }
  if (warm->settings.options != nullptr) cairo_font_options_destroy(warm->settings.options);
  if (warm->settings.default_font != nullptr) pango_font_description_free(warm->settings.default_font);
  delete warm;
}

}  // namespace tavro::window::internal
