// The form's fonts, found and loaded on a thread of their own while GTK
// starts. Text on the user-interface thread would otherwise begin with
// fontconfig's matching, font files opened and shaping tables read, all on
// the way to the first window. Pango keeps one default font map per thread:
// the helper fills one of its own and the user-interface thread takes it
// over whole, once the helper has ended.
#ifndef TAVRO_PLATFORM_GTK_FONT_WARM_UP_H_
#define TAVRO_PLATFORM_GTK_FONT_WARM_UP_H_

namespace tavro::window::internal {

// The family and size of every control's text (the form's style sheet).
inline constexpr char kFormFontFamily[] = "Sans";
inline constexpr int kFormFontPoints = 8;

// Before gtk_init: starts the helper, which reads fontconfig's configuration
// and then waits for GTK's font settings.
void BeginFontWarmUp();
// Once GTK's settings exist: hands the helper the font settings they give
// the screen.
void GiveFontSettings();
// Before the first widget that shows text, or once GTK failed to start:
// waits for the helper (which, never given the settings, loads nothing) and
// makes its font map this thread's default. Later calls do nothing.
void UseWarmedFonts();

}  // namespace tavro::window::internal

#endif  // TAVRO_PLATFORM_GTK_FONT_WARM_UP_H_
