// GTK 3 and the libraries under it (GLib, GObject, GDK, Pango, Fontconfig), loaded at
// run time. The stub does not link them: a machine without GTK still runs
// it, on a terminal or unattended. GTK's headers give the types, macros and
// declarations; every function the implementation calls comes from this
// table, filled from libgtk-3.so.0 and its dependencies by LoadGtk.
//
// Include this header instead of <gtk/gtk.h>, and after every other
// header: from here on the function names below stand for the table's
// entries, also inside GTK's own macros (GTK_WIDGET() calls
// gtk_widget_get_type()). A function missing from the table shows at link
// time as an undefined reference.
#ifndef TAVRO_PLATFORM_GTK_GTK_API_H_
#define TAVRO_PLATFORM_GTK_GTK_API_H_

#include <fontconfig/fontconfig.h>
#include <glib-unix.h>
#include <gtk/gtk.h>
// The settings back end's own functions are declared only on request.
#define G_SETTINGS_ENABLE_BACKEND
#include <gio/gsettingsbackend.h>

namespace tavro::window::internal {

// This single list drives everything else about the table: X is applied to each name, once to give
// GtkFunctions a member and once in Fill to look up the symbol of the same spelling. Each name is
// required. A single symbol that dlsym cannot find makes Fill return false and LoadGtk report that
// there is no GTK, so adding a function that some installed GTK 3 lacks costs that machine the
// whole window. The redirecting macros at the end of this header are not generated from the list,
// because a macro cannot produce a #define: a new name needs its pair there too.
#define TAVRO_GTK_FUNCTIONS(X) \
  X(FcInit) \
  X(cairo_font_options_copy) \
  X(cairo_font_options_create) \
  X(cairo_font_options_destroy) \
  X(g_build_filename) \
  X(g_dir_make_tmp) \
  X(g_file_get_contents) \
  X(g_file_test) \
  X(g_free) \
  X(g_get_user_data_dir) \
  X(g_list_append) \
  X(g_list_free_full) \
  X(g_main_context_wakeup) \
  X(g_object_get) \
  X(g_object_ref) \
  X(g_object_ref_sink) \
  X(g_object_set) \
  X(g_object_unref) \
  X(g_path_get_dirname) \
  X(g_settings_backend_get_default) \
  X(g_signal_connect_data) \
  X(g_source_remove) \
  X(g_strcmp0) \
  X(g_strdup) \
  X(g_strdup_printf) \
  X(g_timeout_add) \
  X(g_type_check_instance_cast) \
  X(g_type_check_instance_is_a) \
  X(g_unix_fd_add) \
  X(gdk_display_get_default) \
  X(gdk_display_flush) \
  X(gdk_display_get_default_seat) \
  X(gdk_display_get_monitor_at_window) \
  X(gdk_event_free) \
  X(gdk_event_new) \
  X(gdk_event_set_device) \
  X(gdk_keymap_get_entries_for_keyval) \
  X(gdk_keymap_get_for_display) \
  X(gdk_keyval_from_name) \
  X(gdk_keyval_to_unicode) \
  X(gdk_monitor_get_workarea) \
  X(gdk_pixbuf_loader_close) \
  X(gdk_pixbuf_loader_get_pixbuf) \
  X(gdk_pixbuf_loader_new) \
  X(gdk_pixbuf_loader_write) \
  X(gdk_screen_get_default) \
  X(gdk_screen_get_font_options) \
  X(gdk_screen_get_resolution) \
  X(gdk_seat_get_keyboard) \
  X(gdk_unicode_to_keyval) \
  X(gdk_window_get_type) \
  X(gdk_window_move) \
  X(gdk_window_process_updates) \
  X(gdk_window_set_decorations) \
  X(gdk_window_set_functions) \
  X(gtk_bin_get_child) \
  X(gtk_bin_get_type) \
  X(gtk_box_get_type) \
  X(gtk_box_new) \
  X(gtk_box_pack_end) \
  X(gtk_box_pack_start) \
  X(gtk_button_get_type) \
  X(gtk_button_new) \
  X(gtk_button_set_always_show_image) \
  X(gtk_button_set_image) \
  X(gtk_button_set_label) \
  X(gtk_button_set_use_underline) \
  X(gtk_check_button_new) \
  X(gtk_container_add) \
  X(gtk_container_check_resize) \
  X(gtk_container_forall) \
  X(gtk_container_get_type) \
  X(gtk_css_provider_load_from_data) \
  X(gtk_css_provider_new) \
  X(gtk_dialog_add_button) \
  X(gtk_dialog_add_buttons) \
  X(gtk_dialog_get_type) \
  X(gtk_dialog_response) \
  X(gtk_dialog_run) \
  X(gtk_dialog_set_default_response) \
  X(gtk_entry_get_text) \
  X(gtk_entry_get_type) \
  X(gtk_entry_new) \
  X(gtk_entry_set_activates_default) \
  X(gtk_entry_set_text) \
  X(gtk_entry_set_visibility) \
  X(gtk_entry_set_width_chars) \
  X(gtk_events_pending) \
  X(gtk_file_chooser_dialog_new) \
  X(gtk_file_chooser_get_filename) \
  X(gtk_file_chooser_get_type) \
  X(gtk_file_chooser_set_create_folders) \
  X(gtk_file_chooser_set_current_folder) \
  X(gtk_file_chooser_set_local_only) \
  X(gtk_frame_get_type) \
  X(gtk_frame_new) \
  X(gtk_frame_set_label_widget) \
  X(gtk_grid_attach) \
  X(gtk_grid_get_type) \
  X(gtk_grid_new) \
  X(gtk_grid_set_column_homogeneous) \
  X(gtk_grid_set_column_spacing) \
  X(gtk_icon_theme_get_default) \
  X(gtk_icon_theme_load_icon) \
  X(gtk_image_new_from_icon_name) \
  X(gtk_image_new_from_pixbuf) \
  X(gtk_init_check) \
  X(gtk_label_get_attributes) \
  X(gtk_label_get_type) \
  X(gtk_label_new) \
  X(gtk_label_new_with_mnemonic) \
  X(gtk_label_set_attributes) \
  X(gtk_label_set_ellipsize) \
  X(gtk_label_set_line_wrap) \
  X(gtk_label_set_lines) \
  X(gtk_label_set_mnemonic_widget) \
  X(gtk_label_set_text) \
  X(gtk_label_set_text_with_mnemonic) \
  X(gtk_label_set_xalign) \
  X(gtk_label_set_yalign) \
  X(gtk_layout_get_type) \
  X(gtk_layout_new) \
  X(gtk_layout_put) \
  X(gtk_layout_set_size) \
  X(gtk_main_iteration) \
  X(gtk_main_iteration_do) \
  X(gtk_message_dialog_get_message_area) \
  X(gtk_message_dialog_get_type) \
  X(gtk_message_dialog_new) \
  X(gtk_message_dialog_set_image) \
  X(gtk_progress_bar_get_fraction) \
  X(gtk_progress_bar_get_type) \
  X(gtk_progress_bar_new) \
  X(gtk_progress_bar_set_fraction) \
  X(gtk_radio_button_get_type) \
  X(gtk_radio_button_new) \
  X(gtk_radio_button_new_with_mnemonic_from_widget) \
  X(gtk_separator_new) \
  X(gtk_settings_get_default) \
  X(gtk_style_context_add_provider_for_screen) \
  X(gtk_style_provider_get_type) \
  X(gtk_toggle_button_get_active) \
  X(gtk_toggle_button_get_type) \
  X(gtk_toggle_button_set_active) \
  X(gtk_widget_create_pango_layout) \
  X(gtk_widget_destroy) \
  X(gtk_widget_event) \
  X(gtk_widget_get_allocation) \
  X(gtk_widget_get_direction) \
  X(gtk_widget_get_mapped) \
  X(gtk_widget_get_pango_context) \
  X(gtk_widget_get_preferred_width) \
  X(gtk_widget_get_sensitive) \
  X(gtk_widget_get_type) \
  X(gtk_widget_get_visible) \
  X(gtk_widget_get_window) \
  X(gtk_widget_grab_focus) \
  X(gtk_widget_hide) \
  X(gtk_widget_is_ancestor) \
  X(gtk_widget_is_sensitive) \
  X(gtk_widget_is_visible) \
  X(gtk_widget_queue_draw) \
  X(gtk_widget_realize) \
  X(gtk_widget_set_can_default) \
  X(gtk_widget_set_default_direction) \
  X(gtk_widget_set_direction) \
  X(gtk_widget_set_halign) \
  X(gtk_widget_set_margin_end) \
  X(gtk_widget_set_margin_start) \
  X(gtk_widget_set_name) \
  X(gtk_widget_set_sensitive) \
  X(gtk_widget_set_size_request) \
  X(gtk_widget_set_valign) \
  X(gtk_widget_set_vexpand) \
  X(gtk_widget_set_visible) \
  X(gtk_widget_show) \
  X(gtk_window_get_focus) \
  X(gtk_window_get_position) \
  X(gtk_window_get_size) \
  X(gtk_window_get_transient_for) \
  X(gtk_window_get_type) \
  X(gtk_window_move) \
  X(gtk_window_new) \
  X(gtk_window_present) \
  X(gtk_window_resize) \
  X(gtk_window_set_default) \
  X(gtk_window_set_default_size) \
  X(gtk_window_set_icon_list) \
  X(gtk_window_set_keep_above) \
  X(gtk_window_set_position) \
  X(gtk_window_set_resizable) \
  X(gtk_window_set_title) \
  X(gtk_window_set_type_hint) \
  X(pango_attr_list_insert) \
  X(pango_attr_list_new) \
  X(pango_attr_list_unref) \
  X(pango_attr_weight_new) \
  X(pango_cairo_context_set_font_options) \
  X(pango_cairo_context_set_resolution) \
  X(pango_cairo_font_map_new) \
  X(pango_cairo_font_map_set_default) \
  X(pango_context_set_language) \
  X(pango_font_description_free) \
  X(pango_font_description_from_string) \
  X(pango_font_description_get_size) \
  X(pango_font_description_get_size_is_absolute) \
  X(pango_font_description_new) \
  X(pango_font_description_set_absolute_size) \
  X(pango_font_description_set_family) \
  X(pango_font_description_set_weight) \
  X(pango_font_map_create_context) \
  X(pango_language_from_string) \
  X(pango_layout_get_pixel_size) \
  X(pango_layout_new) \
  X(pango_layout_set_attributes) \
  X(pango_layout_set_font_description) \
  X(pango_layout_set_text)

// The table keeps a deprecated function or two that the implementation
// still calls; using them is where the warning belongs.
G_GNUC_BEGIN_IGNORE_DEPRECATIONS
struct GtkFunctions {
// The member's type is taken from the library header's own declaration, so a call through the
// table is checked like a direct one and a variadic function stays variadic. The operand of
// decltype is not evaluated, so it leaves no reference for the linker. GLib wraps some of its
// functions in function-like macros; they do not interfere, since the name is followed here by a
// bracket that closes or by a semicolon, never by one that opens.
#define TAVRO_GTK_ENTRY(name) decltype(&::name) name;
  // This expansion must come before the redirecting macros below: with those in force, each
  // member's name would itself be replaced by an expression. The members have no initializers, but
  // gtk_functions has static storage and so starts as all null pointers. Fill assigns it from a
  // local table only when that one is complete, so it is either wholly null or wholly set, and a
  // call made before LoadGtk has returned true goes through a null pointer.
  TAVRO_GTK_FUNCTIONS(TAVRO_GTK_ENTRY)
#undef TAVRO_GTK_ENTRY
};
// Restores the compiler's warning state saved by the matching BEGIN. Without it the suppression
// would leak into whatever source includes this header.
G_GNUC_END_IGNORE_DEPRECATIONS

extern GtkFunctions gtk_functions;

// Loads the library and fills the table, once; false when the library or
// any of the functions is missing (the table is then not used).
bool LoadGtk();
// Begins loading the library on a thread of its own, so that the loader's
// work (mapping and relocating GTK and the libraries under it) overlaps
// with the program's start; LoadGtk then waits for it. Once only.
void PreloadGtk();

}  // namespace tavro::window::internal

// The loader itself names the table's entries by their own names.
#ifndef TAVRO_GTK_LOADER
#undef FcInit
// The pairs from here on share one form. The #undef removes a macro the library's header may
// already have under that name. The new macro takes no parameters, so it also replaces a name that
// is merely passed on, as a callback for instance. The member name after the dot is not replaced
// again, because a macro is not expanded within its own expansion, and the leading :: makes it
// work from any namespace. FcInit itself runs on the warm-up thread before gtk_init, so LoadGtk
// must have succeeded before BeginFontWarmUp is called.
#define FcInit ::tavro::window::internal::gtk_functions.FcInit
#undef cairo_font_options_copy
// ScreenTextSettings copies the screen's options because the screen keeps ownership of them, while
// the helper thread reads its set later and without a lock.
#define cairo_font_options_copy ::tavro::window::internal::gtk_functions.cairo_font_options_copy
#undef cairo_font_options_create
// The fallback when the screen has no font options set. With it, settings.options is non-null
// whenever settings were given at all, so WarmedFontMap needs no check.
#define cairo_font_options_create ::tavro::window::internal::gtk_functions.cairo_font_options_create
#undef cairo_font_options_destroy
// UseWarmedFonts releases the options, copied or created, after it has joined the helper: until
// then WarmedFontMap may still be reading them.
#define cairo_font_options_destroy ::tavro::window::internal::gtk_functions.cairo_font_options_destroy
#undef g_build_filename
#define g_build_filename ::tavro::window::internal::gtk_functions.g_build_filename
#undef g_dir_make_tmp
#define g_dir_make_tmp ::tavro::window::internal::gtk_functions.g_dir_make_tmp
#undef g_file_get_contents
#define g_file_get_contents ::tavro::window::internal::gtk_functions.g_file_get_contents
#undef g_file_test
// NearestExistingFolder asks this of each folder on the way up. With /home/a/new/run, where only
// /home/a exists, the first two tests fail and the third ends the loop. GtkBrowseForFolder tests
// the result once more, because the loop also ends at the top of the path, whether or not that is
// a folder.
#define g_file_test ::tavro::window::internal::gtk_functions.g_file_test
#undef g_free
// Frees the strings GLib and GTK hand over: each folder name passed on the way up, the font name
// from the settings and the chooser's file name. Each is parsed, converted or compared before it
// is freed, since nothing keeps the characters afterwards.
#define g_free ::tavro::window::internal::gtk_functions.g_free
#undef g_get_user_data_dir
#define g_get_user_data_dir ::tavro::window::internal::gtk_functions.g_get_user_data_dir
#undef g_list_append
#define g_list_append ::tavro::window::internal::gtk_functions.g_list_append
#undef g_list_free_full
#define g_list_free_full ::tavro::window::internal::gtk_functions.g_list_free_full
#undef g_main_context_wakeup
#define g_main_context_wakeup ::tavro::window::internal::gtk_functions.g_main_context_wakeup
#undef g_object_get
// Variadic, so the compiler cannot check the property list: it must end in nullptr, and each
// address must fit the type of its property. ScreenTextSettings starts name at null, so if no font
// name comes back, default_font stays null and WarmedFontMap skips that font.
#define g_object_get ::tavro::window::internal::gtk_functions.g_object_get
#undef g_object_ref
// GLib can wrap this function in a macro that gives the result the argument's type. With that
// macro removed, a call yields the function's plain gpointer, which C++ does not convert to
// another pointer type without a cast.
#define g_object_ref ::tavro::window::internal::gtk_functions.g_object_ref
#undef g_object_ref_sink
// As with g_object_ref, the result is an untyped gpointer here and needs a cast in C++.
#define g_object_ref_sink ::tavro::window::internal::gtk_functions.g_object_ref_sink
#undef g_object_set
#define g_object_set ::tavro::window::internal::gtk_functions.g_object_set
#undef g_object_unref
// WarmedFontMap drops its layout and context but returns the map with the reference it was created
// with. That reference travels through warm->map to UseWarmedFonts, which drops it only after the
// map has been made the default and is held there.
#define g_object_unref ::tavro::window::internal::gtk_functions.g_object_unref
#undef g_path_get_dirname
// Returns a new string each time, which is why NearestExistingFolder can free the old folder and
// put the parent in its place. For "/" it gives "/" again, and that repetition is how the loop
// knows it has reached the top.
#define g_path_get_dirname ::tavro::window::internal::gtk_functions.g_path_get_dirname
#undef g_settings_backend_get_default
// Declared only because G_SETTINGS_ENABLE_BACKEND is defined before its header is included.
// Without that definition the decltype in GtkFunctions would have nothing to name and would not
// compile.
#define g_settings_backend_get_default ::tavro::window::internal::gtk_functions.g_settings_backend_get_default
#undef g_signal_connect_data
// No source needs to call this by name: g_signal_connect is a GLib macro that expands to it.
// GtkBrowseForFolder connects OnChooserMapped before gtk_dialog_run shows the dialog, since a
// handler connected later would miss the first map.
#define g_signal_connect_data ::tavro::window::internal::gtk_functions.g_signal_connect_data
#undef g_source_remove
#define g_source_remove ::tavro::window::internal::gtk_functions.g_source_remove
#undef g_strcmp0
// NearestExistingFolder compares the parent with the folder and keeps the answer in top before
// freeing the folder, as the comparison needs both strings alive.
#define g_strcmp0 ::tavro::window::internal::gtk_functions.g_strcmp0
#undef g_strdup
// NearestExistingFolder begins with a copy so that each value its loop holds is one it may free.
// The copy also lets the result outlive the temporary string from ToUtf8(start), which is gone
// once the call's statement ends.
#define g_strdup ::tavro::window::internal::gtk_functions.g_strdup
#undef g_strdup_printf
#define g_strdup_printf ::tavro::window::internal::gtk_functions.g_strdup_printf
#undef g_timeout_add
#define g_timeout_add ::tavro::window::internal::gtk_functions.g_timeout_add
#undef g_type_check_instance_cast
// Called by GTK's cast macros, so GTK_WINDOW(dialog) needs this entry and gtk_window_get_type
// although neither appears in the source line. When a new cast macro comes into use, its type's
// _get_type function has to be in the table as well.
#define g_type_check_instance_cast ::tavro::window::internal::gtk_functions.g_type_check_instance_cast
#undef g_type_check_instance_is_a
// The counterpart for the type tests: the GTK_IS_ macros expand to this where their quick
// comparison of the exact type does not settle the matter.
#define g_type_check_instance_is_a ::tavro::window::internal::gtk_functions.g_type_check_instance_is_a
#undef g_unix_fd_add
// Declared in glib-unix.h, which gtk.h does not bring in; hence the separate include at the top.
#define g_unix_fd_add ::tavro::window::internal::gtk_functions.g_unix_fd_add
#undef gdk_display_get_default
#define gdk_display_get_default ::tavro::window::internal::gtk_functions.gdk_display_get_default
#undef gdk_display_flush
#define gdk_display_flush ::tavro::window::internal::gtk_functions.gdk_display_flush
#undef gdk_display_get_default_seat
#define gdk_display_get_default_seat ::tavro::window::internal::gtk_functions.gdk_display_get_default_seat
#undef gdk_display_get_monitor_at_window
#define gdk_display_get_monitor_at_window ::tavro::window::internal::gtk_functions.gdk_display_get_monitor_at_window
#undef gdk_event_free
#define gdk_event_free ::tavro::window::internal::gtk_functions.gdk_event_free
#undef gdk_event_new
#define gdk_event_new ::tavro::window::internal::gtk_functions.gdk_event_new
#undef gdk_event_set_device
#define gdk_event_set_device ::tavro::window::internal::gtk_functions.gdk_event_set_device
#undef gdk_keymap_get_entries_for_keyval
#define gdk_keymap_get_entries_for_keyval ::tavro::window::internal::gtk_functions.gdk_keymap_get_entries_for_keyval
#undef gdk_keymap_get_for_display
#define gdk_keymap_get_for_display ::tavro::window::internal::gtk_functions.gdk_keymap_get_for_display
#undef gdk_keyval_from_name
#define gdk_keyval_from_name ::tavro::window::internal::gtk_functions.gdk_keyval_from_name
#undef gdk_keyval_to_unicode
#define gdk_keyval_to_unicode ::tavro::window::internal::gtk_functions.gdk_keyval_to_unicode
#undef gdk_monitor_get_workarea
#define gdk_monitor_get_workarea ::tavro::window::internal::gtk_functions.gdk_monitor_get_workarea
#undef gdk_pixbuf_loader_close
#define gdk_pixbuf_loader_close ::tavro::window::internal::gtk_functions.gdk_pixbuf_loader_close
#undef gdk_pixbuf_loader_get_pixbuf
#define gdk_pixbuf_loader_get_pixbuf ::tavro::window::internal::gtk_functions.gdk_pixbuf_loader_get_pixbuf
#undef gdk_pixbuf_loader_new
#define gdk_pixbuf_loader_new ::tavro::window::internal::gtk_functions.gdk_pixbuf_loader_new
#undef gdk_pixbuf_loader_write
#define gdk_pixbuf_loader_write ::tavro::window::internal::gtk_functions.gdk_pixbuf_loader_write
#undef gdk_screen_get_default
// There is a default screen only once GTK has opened a display, which is why GiveFontSettings
// belongs after a successful start. Give calls ScreenTextSettings on its caller's thread and
// passes the helper plain values, so the helper never asks GDK for anything itself.
#define gdk_screen_get_default ::tavro::window::internal::gtk_functions.gdk_screen_get_default
#undef gdk_screen_get_font_options
// The result still belongs to the screen and may be null, so ScreenTextSettings either copies it
// or creates a default set, and in both cases owns what it stores.
#define gdk_screen_get_font_options ::tavro::window::internal::gtk_functions.gdk_screen_get_font_options
#undef gdk_screen_get_resolution
// Gives a negative value when no resolution has been set. The test for more than 0 then leaves
// TextSettings at its initial 96, and SetPixelSize never works with a negative or zero scale.
#define gdk_screen_get_resolution ::tavro::window::internal::gtk_functions.gdk_screen_get_resolution
#undef gdk_seat_get_keyboard
#define gdk_seat_get_keyboard ::tavro::window::internal::gtk_functions.gdk_seat_get_keyboard
#undef gdk_unicode_to_keyval
#define gdk_unicode_to_keyval ::tavro::window::internal::gtk_functions.gdk_unicode_to_keyval
#undef gdk_window_get_type
#define gdk_window_get_type ::tavro::window::internal::gtk_functions.gdk_window_get_type
#undef gdk_window_move
#define gdk_window_move ::tavro::window::internal::gtk_functions.gdk_window_move
#undef gdk_window_process_updates
// GTK 3 marks this function as deprecated. Naming it in GtkFunctions would draw a warning in each
// source that includes this header, were the struct not wrapped in the ignore macros.
#define gdk_window_process_updates ::tavro::window::internal::gtk_functions.gdk_window_process_updates
#undef gdk_window_set_decorations
#define gdk_window_set_decorations ::tavro::window::internal::gtk_functions.gdk_window_set_decorations
#undef gdk_window_set_functions
#define gdk_window_set_functions ::tavro::window::internal::gtk_functions.gdk_window_set_functions
#undef gtk_bin_get_child
#define gtk_bin_get_child ::tavro::window::internal::gtk_functions.gtk_bin_get_child
#undef gtk_bin_get_type
// Entries ending in _get_type mostly serve macros: GTK_BIN() calls this one to learn which type to
// check against.
#define gtk_bin_get_type ::tavro::window::internal::gtk_functions.gtk_bin_get_type
#undef gtk_box_get_type
#define gtk_box_get_type ::tavro::window::internal::gtk_functions.gtk_box_get_type
#undef gtk_box_new
#define gtk_box_new ::tavro::window::internal::gtk_functions.gtk_box_new
#undef gtk_box_pack_end
#define gtk_box_pack_end ::tavro::window::internal::gtk_functions.gtk_box_pack_end
#undef gtk_box_pack_start
#define gtk_box_pack_start ::tavro::window::internal::gtk_functions.gtk_box_pack_start
#undef gtk_button_get_type
#define gtk_button_get_type ::tavro::window::internal::gtk_functions.gtk_button_get_type
#undef gtk_button_new
#define gtk_button_new ::tavro::window::internal::gtk_functions.gtk_button_new
#undef gtk_button_set_always_show_image
#define gtk_button_set_always_show_image ::tavro::window::internal::gtk_functions.gtk_button_set_always_show_image
#undef gtk_button_set_image
#define gtk_button_set_image ::tavro::window::internal::gtk_functions.gtk_button_set_image
#undef gtk_button_set_label
#define gtk_button_set_label ::tavro::window::internal::gtk_functions.gtk_button_set_label
#undef gtk_button_set_use_underline
#define gtk_button_set_use_underline ::tavro::window::internal::gtk_functions.gtk_button_set_use_underline
#undef gtk_check_button_new
#define gtk_check_button_new ::tavro::window::internal::gtk_functions.gtk_check_button_new
#undef gtk_container_add
#define gtk_container_add ::tavro::window::internal::gtk_functions.gtk_container_add
#undef gtk_container_check_resize
#define gtk_container_check_resize ::tavro::window::internal::gtk_functions.gtk_container_check_resize
#undef gtk_container_forall
#define gtk_container_forall ::tavro::window::internal::gtk_functions.gtk_container_forall
#undef gtk_container_get_type
#define gtk_container_get_type ::tavro::window::internal::gtk_functions.gtk_container_get_type
#undef gtk_css_provider_load_from_data
#define gtk_css_provider_load_from_data ::tavro::window::internal::gtk_functions.gtk_css_provider_load_from_data
#undef gtk_css_provider_new
#define gtk_css_provider_new ::tavro::window::internal::gtk_functions.gtk_css_provider_new
#undef gtk_dialog_add_button
// GtkBrowseForFolder adds its buttons one at a time, so the temporary string from each ToolkitWord
// lasts as long as the call that reads it. The underscore in the word marks the letter that works
// as the button's mnemonic.
#define gtk_dialog_add_button ::tavro::window::internal::gtk_functions.gtk_dialog_add_button
#undef gtk_dialog_add_buttons
#define gtk_dialog_add_buttons ::tavro::window::internal::gtk_functions.gtk_dialog_add_buttons
#undef gtk_dialog_get_type
#define gtk_dialog_get_type ::tavro::window::internal::gtk_functions.gtk_dialog_get_type
#undef gtk_dialog_response
#define gtk_dialog_response ::tavro::window::internal::gtk_functions.gtk_dialog_response
#undef gtk_dialog_run
// Runs a main loop of its own until the dialog is answered, so signals and timers of the rest of
// the program are still served meanwhile. Closing the window gives a response other than ACCEPT,
// and GtkBrowseForFolder then returns an empty optional, just as for Cancel. The dialog still
// exists afterwards, which is what allows the file name to be read from it.
#define gtk_dialog_run ::tavro::window::internal::gtk_functions.gtk_dialog_run
#undef gtk_dialog_set_default_response
// Must follow the adding of the button with the same response: it looks among the buttons already
// there and does nothing for a response it does not find.
#define gtk_dialog_set_default_response ::tavro::window::internal::gtk_functions.gtk_dialog_set_default_response
#undef gtk_entry_get_text
#define gtk_entry_get_text ::tavro::window::internal::gtk_functions.gtk_entry_get_text
#undef gtk_entry_get_type
#define gtk_entry_get_type ::tavro::window::internal::gtk_functions.gtk_entry_get_type
#undef gtk_entry_new
#define gtk_entry_new ::tavro::window::internal::gtk_functions.gtk_entry_new
#undef gtk_entry_set_activates_default
#define gtk_entry_set_activates_default ::tavro::window::internal::gtk_functions.gtk_entry_set_activates_default
#undef gtk_entry_set_text
#define gtk_entry_set_text ::tavro::window::internal::gtk_functions.gtk_entry_set_text
#undef gtk_entry_set_visibility
#define gtk_entry_set_visibility ::tavro::window::internal::gtk_functions.gtk_entry_set_visibility
#undef gtk_entry_set_width_chars
#define gtk_entry_set_width_chars ::tavro::window::internal::gtk_functions.gtk_entry_set_width_chars
#undef gtk_events_pending
// After destroying the chooser, GtkBrowseForFolder loops on this until the queue is empty, so that
// the window's disappearance is dealt with before the caller goes on to work that may not return
// to the main loop for a while.
#define gtk_events_pending ::tavro::window::internal::gtk_functions.gtk_events_pending
#undef gtk_file_chooser_dialog_new
// The buttons form a variadic list that ends in nullptr. GtkBrowseForFolder passes none: its first
// nullptr stands where a first button's text would be, and the second closes the list. The parent
// is null when the owner is null or is not a GtkForm, as dynamic_cast gives null for both; the
// dialog then has no owner to be centred over.
#define gtk_file_chooser_dialog_new ::tavro::window::internal::gtk_functions.gtk_file_chooser_dialog_new
#undef gtk_file_chooser_get_filename
// Returns a string the caller frees, or null when the selection has no local path. In the null
// case GtkBrowseForFolder returns an empty optional even though the dialog was accepted, so its
// caller cannot tell this from Cancel.
#define gtk_file_chooser_get_filename ::tavro::window::internal::gtk_functions.gtk_file_chooser_get_filename
#undef gtk_file_chooser_get_type
#define gtk_file_chooser_get_type ::tavro::window::internal::gtk_functions.gtk_file_chooser_get_type
#undef gtk_file_chooser_set_create_folders
#define gtk_file_chooser_set_create_folders ::tavro::window::internal::gtk_functions.gtk_file_chooser_set_create_folders
#undef gtk_file_chooser_set_current_folder
// Called only with a folder that has just been found to exist. With an empty start, or when
// nothing on the path exists, the call is left out and the chooser opens wherever GTK would have
// it.
#define gtk_file_chooser_set_current_folder ::tavro::window::internal::gtk_functions.gtk_file_chooser_set_current_folder
#undef gtk_file_chooser_set_local_only
// Set to TRUE so that what can be selected has a path in the file system, which is what
// gtk_file_chooser_get_filename needs to give a result.
#define gtk_file_chooser_set_local_only ::tavro::window::internal::gtk_functions.gtk_file_chooser_set_local_only
#undef gtk_frame_get_type
#define gtk_frame_get_type ::tavro::window::internal::gtk_functions.gtk_frame_get_type
#undef gtk_frame_new
#define gtk_frame_new ::tavro::window::internal::gtk_functions.gtk_frame_new
#undef gtk_frame_set_label_widget
#define gtk_frame_set_label_widget ::tavro::window::internal::gtk_functions.gtk_frame_set_label_widget
#undef gtk_grid_attach
#define gtk_grid_attach ::tavro::window::internal::gtk_functions.gtk_grid_attach
#undef gtk_grid_get_type
#define gtk_grid_get_type ::tavro::window::internal::gtk_functions.gtk_grid_get_type
#undef gtk_grid_new
#define gtk_grid_new ::tavro::window::internal::gtk_functions.gtk_grid_new
#undef gtk_grid_set_column_homogeneous
#define gtk_grid_set_column_homogeneous ::tavro::window::internal::gtk_functions.gtk_grid_set_column_homogeneous
#undef gtk_grid_set_column_spacing
#define gtk_grid_set_column_spacing ::tavro::window::internal::gtk_functions.gtk_grid_set_column_spacing
#undef gtk_icon_theme_get_default
#define gtk_icon_theme_get_default ::tavro::window::internal::gtk_functions.gtk_icon_theme_get_default
#undef gtk_icon_theme_load_icon
#define gtk_icon_theme_load_icon ::tavro::window::internal::gtk_functions.gtk_icon_theme_load_icon
#undef gtk_image_new_from_icon_name
#define gtk_image_new_from_icon_name ::tavro::window::internal::gtk_functions.gtk_image_new_from_icon_name
#undef gtk_image_new_from_pixbuf
#define gtk_image_new_from_pixbuf ::tavro::window::internal::gtk_functions.gtk_image_new_from_pixbuf
#undef gtk_init_check
// Unlike gtk_init, this returns false when no display can be opened instead of ending the process.
// The font warm-up is built around it: BeginFontWarmUp before, GiveFontSettings after success.
// UseWarmedFonts is due after failure too, for it releases the helper from its wait and joins it.
#define gtk_init_check ::tavro::window::internal::gtk_functions.gtk_init_check
#undef gtk_label_get_attributes
#define gtk_label_get_attributes ::tavro::window::internal::gtk_functions.gtk_label_get_attributes
#undef gtk_label_get_type
#define gtk_label_get_type ::tavro::window::internal::gtk_functions.gtk_label_get_type
#undef gtk_label_new
#define gtk_label_new ::tavro::window::internal::gtk_functions.gtk_label_new
#undef gtk_label_new_with_mnemonic
#define gtk_label_new_with_mnemonic ::tavro::window::internal::gtk_functions.gtk_label_new_with_mnemonic
#undef gtk_label_set_attributes
#define gtk_label_set_attributes ::tavro::window::internal::gtk_functions.gtk_label_set_attributes
#undef gtk_label_set_ellipsize
#define gtk_label_set_ellipsize ::tavro::window::internal::gtk_functions.gtk_label_set_ellipsize
#undef gtk_label_set_line_wrap
#define gtk_label_set_line_wrap ::tavro::window::internal::gtk_functions.gtk_label_set_line_wrap
#undef gtk_label_set_lines
#define gtk_label_set_lines ::tavro::window::internal::gtk_functions.gtk_label_set_lines
#undef gtk_label_set_mnemonic_widget
#define gtk_label_set_mnemonic_widget ::tavro::window::internal::gtk_functions.gtk_label_set_mnemonic_widget
#undef gtk_label_set_text
#define gtk_label_set_text ::tavro::window::internal::gtk_functions.gtk_label_set_text
#undef gtk_label_set_text_with_mnemonic
#define gtk_label_set_text_with_mnemonic ::tavro::window::internal::gtk_functions.gtk_label_set_text_with_mnemonic
#undef gtk_label_set_xalign
#define gtk_label_set_xalign ::tavro::window::internal::gtk_functions.gtk_label_set_xalign
#undef gtk_label_set_yalign
#define gtk_label_set_yalign ::tavro::window::internal::gtk_functions.gtk_label_set_yalign
#undef gtk_layout_get_type
#define gtk_layout_get_type ::tavro::window::internal::gtk_functions.gtk_layout_get_type
#undef gtk_layout_new
#define gtk_layout_new ::tavro::window::internal::gtk_functions.gtk_layout_new
#undef gtk_layout_put
#define gtk_layout_put ::tavro::window::internal::gtk_functions.gtk_layout_put
#undef gtk_layout_set_size
#define gtk_layout_set_size ::tavro::window::internal::gtk_functions.gtk_layout_set_size
#undef gtk_main_iteration
#define gtk_main_iteration ::tavro::window::internal::gtk_functions.gtk_main_iteration
#undef gtk_main_iteration_do
// With FALSE it returns at once when there is nothing to do, so draining the queue cannot hang if
// an event counted by gtk_events_pending is already gone.
#define gtk_main_iteration_do ::tavro::window::internal::gtk_functions.gtk_main_iteration_do
#undef gtk_message_dialog_get_message_area
#define gtk_message_dialog_get_message_area ::tavro::window::internal::gtk_functions.gtk_message_dialog_get_message_area
#undef gtk_message_dialog_get_type
#define gtk_message_dialog_get_type ::tavro::window::internal::gtk_functions.gtk_message_dialog_get_type
#undef gtk_message_dialog_new
#define gtk_message_dialog_new ::tavro::window::internal::gtk_functions.gtk_message_dialog_new
#undef gtk_message_dialog_set_image
#define gtk_message_dialog_set_image ::tavro::window::internal::gtk_functions.gtk_message_dialog_set_image
#undef gtk_progress_bar_get_fraction
#define gtk_progress_bar_get_fraction ::tavro::window::internal::gtk_functions.gtk_progress_bar_get_fraction
#undef gtk_progress_bar_get_type
#define gtk_progress_bar_get_type ::tavro::window::internal::gtk_functions.gtk_progress_bar_get_type
#undef gtk_progress_bar_new
#define gtk_progress_bar_new ::tavro::window::internal::gtk_functions.gtk_progress_bar_new
#undef gtk_progress_bar_set_fraction
#define gtk_progress_bar_set_fraction ::tavro::window::internal::gtk_functions.gtk_progress_bar_set_fraction
#undef gtk_radio_button_get_type
#define gtk_radio_button_get_type ::tavro::window::internal::gtk_functions.gtk_radio_button_get_type
#undef gtk_radio_button_new
#define gtk_radio_button_new ::tavro::window::internal::gtk_functions.gtk_radio_button_new
#undef gtk_radio_button_new_with_mnemonic_from_widget
#define gtk_radio_button_new_with_mnemonic_from_widget ::tavro::window::internal::gtk_functions.gtk_radio_button_new_with_mnemonic_from_widget
#undef gtk_separator_new
#define gtk_separator_new ::tavro::window::internal::gtk_functions.gtk_separator_new
#undef gtk_settings_get_default
// The settings belong to the default screen and the result is borrowed, so ScreenTextSettings
// reads the font name from it and does not unref it.
#define gtk_settings_get_default ::tavro::window::internal::gtk_functions.gtk_settings_get_default
#undef gtk_style_context_add_provider_for_screen
#define gtk_style_context_add_provider_for_screen ::tavro::window::internal::gtk_functions.gtk_style_context_add_provider_for_screen
#undef gtk_style_provider_get_type
// The type behind GTK_STYLE_PROVIDER(), which is an interface: a GtkCssProvider has to be cast to
// it before it can be added to a screen.
#define gtk_style_provider_get_type ::tavro::window::internal::gtk_functions.gtk_style_provider_get_type
#undef gtk_toggle_button_get_active
#define gtk_toggle_button_get_active ::tavro::window::internal::gtk_functions.gtk_toggle_button_get_active
#undef gtk_toggle_button_get_type
#define gtk_toggle_button_get_type ::tavro::window::internal::gtk_functions.gtk_toggle_button_get_type
#undef gtk_toggle_button_set_active
#define gtk_toggle_button_set_active ::tavro::window::internal::gtk_functions.gtk_toggle_button_set_active
#undef gtk_widget_create_pango_layout
#define gtk_widget_create_pango_layout ::tavro::window::internal::gtk_functions.gtk_widget_create_pango_layout
#undef gtk_widget_destroy
// GtkBrowseForFolder reaches this on every outcome of the dialog, and only after the file name has
// been taken, since the chooser's selection goes with the widget.
#define gtk_widget_destroy ::tavro::window::internal::gtk_functions.gtk_widget_destroy
#undef gtk_widget_event
#define gtk_widget_event ::tavro::window::internal::gtk_functions.gtk_widget_event
#undef gtk_widget_get_allocation
#define gtk_widget_get_allocation ::tavro::window::internal::gtk_functions.gtk_widget_get_allocation
#undef gtk_widget_get_direction
#define gtk_widget_get_direction ::tavro::window::internal::gtk_functions.gtk_widget_get_direction
#undef gtk_widget_get_mapped
#define gtk_widget_get_mapped ::tavro::window::internal::gtk_functions.gtk_widget_get_mapped
#undef gtk_widget_get_pango_context
#define gtk_widget_get_pango_context ::tavro::window::internal::gtk_functions.gtk_widget_get_pango_context
#undef gtk_widget_get_preferred_width
#define gtk_widget_get_preferred_width ::tavro::window::internal::gtk_functions.gtk_widget_get_preferred_width
#undef gtk_widget_get_sensitive
#define gtk_widget_get_sensitive ::tavro::window::internal::gtk_functions.gtk_widget_get_sensitive
#undef gtk_widget_get_type
// Needed by GTK_WIDGET(), which is among the commonest casts, and so needed even by sources that
// never write the function's name.
#define gtk_widget_get_type ::tavro::window::internal::gtk_functions.gtk_widget_get_type
#undef gtk_widget_get_visible
#define gtk_widget_get_visible ::tavro::window::internal::gtk_functions.gtk_widget_get_visible
#undef gtk_widget_get_window
#define gtk_widget_get_window ::tavro::window::internal::gtk_functions.gtk_widget_get_window
#undef gtk_widget_grab_focus
#define gtk_widget_grab_focus ::tavro::window::internal::gtk_functions.gtk_widget_grab_focus
#undef gtk_widget_hide
#define gtk_widget_hide ::tavro::window::internal::gtk_functions.gtk_widget_hide
#undef gtk_widget_is_ancestor
#define gtk_widget_is_ancestor ::tavro::window::internal::gtk_functions.gtk_widget_is_ancestor
#undef gtk_widget_is_sensitive
#define gtk_widget_is_sensitive ::tavro::window::internal::gtk_functions.gtk_widget_is_sensitive
#undef gtk_widget_is_visible
#define gtk_widget_is_visible ::tavro::window::internal::gtk_functions.gtk_widget_is_visible
#undef gtk_widget_queue_draw
#define gtk_widget_queue_draw ::tavro::window::internal::gtk_functions.gtk_widget_queue_draw
#undef gtk_widget_realize
#define gtk_widget_realize ::tavro::window::internal::gtk_functions.gtk_widget_realize
#undef gtk_widget_set_can_default
#define gtk_widget_set_can_default ::tavro::window::internal::gtk_functions.gtk_widget_set_can_default
#undef gtk_widget_set_default_direction
#define gtk_widget_set_default_direction ::tavro::window::internal::gtk_functions.gtk_widget_set_default_direction
#undef gtk_widget_set_direction
#define gtk_widget_set_direction ::tavro::window::internal::gtk_functions.gtk_widget_set_direction
#undef gtk_widget_set_halign
#define gtk_widget_set_halign ::tavro::window::internal::gtk_functions.gtk_widget_set_halign
#undef gtk_widget_set_margin_end
#define gtk_widget_set_margin_end ::tavro::window::internal::gtk_functions.gtk_widget_set_margin_end
#undef gtk_widget_set_margin_start
#define gtk_widget_set_margin_start ::tavro::window::internal::gtk_functions.gtk_widget_set_margin_start
#undef gtk_widget_set_name
#define gtk_widget_set_name ::tavro::window::internal::gtk_functions.gtk_widget_set_name
#undef gtk_widget_set_sensitive
#define gtk_widget_set_sensitive ::tavro::window::internal::gtk_functions.gtk_widget_set_sensitive
#undef gtk_widget_set_size_request
#define gtk_widget_set_size_request ::tavro::window::internal::gtk_functions.gtk_widget_set_size_request
#undef gtk_widget_set_valign
#define gtk_widget_set_valign ::tavro::window::internal::gtk_functions.gtk_widget_set_valign
#undef gtk_widget_set_vexpand
#define gtk_widget_set_vexpand ::tavro::window::internal::gtk_functions.gtk_widget_set_vexpand
#undef gtk_widget_set_visible
#define gtk_widget_set_visible ::tavro::window::internal::gtk_functions.gtk_widget_set_visible
#undef gtk_widget_show
#define gtk_widget_show ::tavro::window::internal::gtk_functions.gtk_widget_show
#undef gtk_window_get_focus
#define gtk_window_get_focus ::tavro::window::internal::gtk_functions.gtk_window_get_focus
#undef gtk_window_get_position
// OnChooserMapped combines this with the owner's size. For an owner at (100, 80) of 500 by 400,
// the chooser goes to x = 100 + (500 - 640) / 2 = 30 and y = 80 + (400 - 440) / 2 = 60. A negative
// difference is expected: it means the chooser is larger than its owner and overhangs it on both
// sides.
#define gtk_window_get_position ::tavro::window::internal::gtk_functions.gtk_window_get_position
#undef gtk_window_get_size
#define gtk_window_get_size ::tavro::window::internal::gtk_functions.gtk_window_get_size
#undef gtk_window_get_transient_for
// Gives null when the chooser was made without a parent. OnChooserMapped then changes the size
// only and leaves the position alone.
#define gtk_window_get_transient_for ::tavro::window::internal::gtk_functions.gtk_window_get_transient_for
#undef gtk_window_get_type
#define gtk_window_get_type ::tavro::window::internal::gtk_functions.gtk_window_get_type
#undef gtk_window_move
// OnChooserMapped clamps both coordinates at 0. An owner at x = 20 and 500 wide would give 20 - 70
// = -50, which puts the chooser's left edge off the screen; std::max turns that into 0. There is
// no such limit on the right or at the bottom.
#define gtk_window_move ::tavro::window::internal::gtk_functions.gtk_window_move
#undef gtk_window_new
#define gtk_window_new ::tavro::window::internal::gtk_functions.gtk_window_new
#undef gtk_window_present
#define gtk_window_present ::tavro::window::internal::gtk_functions.gtk_window_present
#undef gtk_window_resize
// A request that the window manager may carry out later, so OnChooserMapped centres by its own
// kWidth and kHeight. Asking the chooser for its size straight after this call could still give
// the old, larger one.
#define gtk_window_resize ::tavro::window::internal::gtk_functions.gtk_window_resize
#undef gtk_window_set_default
#define gtk_window_set_default ::tavro::window::internal::gtk_functions.gtk_window_set_default
#undef gtk_window_set_default_size
#define gtk_window_set_default_size ::tavro::window::internal::gtk_functions.gtk_window_set_default_size
#undef gtk_window_set_icon_list
#define gtk_window_set_icon_list ::tavro::window::internal::gtk_functions.gtk_window_set_icon_list
#undef gtk_window_set_keep_above
#define gtk_window_set_keep_above ::tavro::window::internal::gtk_functions.gtk_window_set_keep_above
#undef gtk_window_set_position
#define gtk_window_set_position ::tavro::window::internal::gtk_functions.gtk_window_set_position
#undef gtk_window_set_resizable
#define gtk_window_set_resizable ::tavro::window::internal::gtk_functions.gtk_window_set_resizable
#undef gtk_window_set_title
#define gtk_window_set_title ::tavro::window::internal::gtk_functions.gtk_window_set_title
#undef gtk_window_set_type_hint
#define gtk_window_set_type_hint ::tavro::window::internal::gtk_functions.gtk_window_set_type_hint
#undef pango_attr_list_insert
#define pango_attr_list_insert ::tavro::window::internal::gtk_functions.pango_attr_list_insert
#undef pango_attr_list_new
#define pango_attr_list_new ::tavro::window::internal::gtk_functions.pango_attr_list_new
#undef pango_attr_list_unref
#define pango_attr_list_unref ::tavro::window::internal::gtk_functions.pango_attr_list_unref
#undef pango_attr_weight_new
#define pango_attr_weight_new ::tavro::window::internal::gtk_functions.pango_attr_weight_new
#undef pango_cairo_context_set_font_options
// Pango tells loaded fonts apart by the context's options as well as by description. Were the
// helper to use other options than the screen's, its map would hold fonts the widgets never ask
// for, and the loading would happen again on the user-interface thread.
#define pango_cairo_context_set_font_options ::tavro::window::internal::gtk_functions.pango_cairo_context_set_font_options
#undef pango_cairo_context_set_resolution
// Has to match the screen for the same reason as the font options. It does not scale the text a
// second time, because SetPixelSize has already turned the sizes into absolute ones.
#define pango_cairo_context_set_resolution ::tavro::window::internal::gtk_functions.pango_cairo_context_set_resolution
#undef pango_cairo_font_map_new
// Makes a fresh map instead of returning the thread's default, so the helper is the only one to
// touch it while it fills. UseWarmedFonts reads warm->map without the mutex; joining the thread
// first is what makes that sound, and moving the read above the join would be a data race.
#define pango_cairo_font_map_new ::tavro::window::internal::gtk_functions.pango_cairo_font_map_new
#undef pango_cairo_font_map_set_default
// Acts on the calling thread only, so UseWarmedFonts must run on the user-interface thread. It
// must also come before widgets create their Pango contexts, as a context keeps the map it was
// created with. GtkBrowseForFolder therefore calls UseWarmedFonts first of all.
#define pango_cairo_font_map_set_default ::tavro::window::internal::gtk_functions.pango_cairo_font_map_set_default
#undef pango_context_set_language
#define pango_context_set_language ::tavro::window::internal::gtk_functions.pango_context_set_language
#undef pango_font_description_free
// The layout copies a description it is given, so WarmedFontMap can free each one at the end of
// its turn. The default font lives in TextSettings instead and is freed by UseWarmedFonts after
// the join.
#define pango_font_description_free ::tavro::window::internal::gtk_functions.pango_font_description_free
#undef pango_font_description_from_string
// Parses a name such as "Sans 11" into a family and a size in points. The result is separate from
// the string, so ScreenTextSettings frees the name straight afterwards.
#define pango_font_description_from_string ::tavro::window::internal::gtk_functions.pango_font_description_from_string
#undef pango_font_description_get_size
// The size comes in units of 1/PANGO_SCALE, that is 1/1024. "Sans 11" gives 11264, and the
// division as double brings it back to 11 without losing a fraction such as 10.5.
#define pango_font_description_get_size ::tavro::window::internal::gtk_functions.pango_font_description_get_size
#undef pango_font_description_get_size_is_absolute
// Guards against converting twice. A name like "Sans 14px" is absolute already; put through
// SetPixelSize at 96 it would grow by 96/72, from 14 to about 18.7 pixels.
#define pango_font_description_get_size_is_absolute ::tavro::window::internal::gtk_functions.pango_font_description_get_size_is_absolute
#undef pango_font_description_new
#define pango_font_description_new ::tavro::window::internal::gtk_functions.pango_font_description_new
#undef pango_font_description_set_absolute_size
// SetPixelSize gives it pixels times PANGO_SCALE, rounded to a whole unit. For the form's 8 points
// at 96, 8 * 96 / 72 is 10.667 pixels, times 1024 is 10922.67, rounded to 10923. The rounding
// matters because a size one unit off counts as a different font, and the warmed one would go
// unused.
#define pango_font_description_set_absolute_size ::tavro::window::internal::gtk_functions.pango_font_description_set_absolute_size
#undef pango_font_description_set_family
// Given kFormFontFamily, which has to stay in step with the form's style sheet. If they drift
// apart the text still appears, but the helper has loaded the wrong family and the time is lost.
#define pango_font_description_set_family ::tavro::window::internal::gtk_functions.pango_font_description_set_family
#undef pango_font_description_set_weight
// Normal and bold are separate fonts to Pango, with their own matching and loading, so
// WarmedFontMap lays the line out once in each.
#define pango_font_description_set_weight ::tavro::window::internal::gtk_functions.pango_font_description_set_weight
#undef pango_font_map_create_context
// Ties the context to the helper's own map. A context taken from a widget would belong to the
// user-interface thread and fill that thread's map instead.
#define pango_font_map_create_context ::tavro::window::internal::gtk_functions.pango_font_map_create_context
#undef pango_language_from_string
#define pango_language_from_string ::tavro::window::internal::gtk_functions.pango_language_from_string
#undef pango_layout_get_pixel_size
// The call that does the work: a layout computes nothing until it is asked for a result.
// WarmedFontMap throws the width and height away, but without this request no font would be
// loaded.
#define pango_layout_get_pixel_size ::tavro::window::internal::gtk_functions.pango_layout_get_pixel_size
#undef pango_layout_new
#define pango_layout_new ::tavro::window::internal::gtk_functions.pango_layout_new
#undef pango_layout_set_attributes
#define pango_layout_set_attributes ::tavro::window::internal::gtk_functions.pango_layout_set_attributes
#undef pango_layout_set_font_description
// Makes the layout discard what it has computed, so the next size request lays the same text out
// afresh in the new font. That is how one layout serves the default font and both weights.
#define pango_layout_set_font_description ::tavro::window::internal::gtk_functions.pango_layout_set_font_description
#undef pango_layout_set_text
// The length -1 means that the text runs to its terminating zero. WarmedFontMap sets it once,
// before the first font. Characters outside that line, accented letters for example, may still
// need another font found when a widget first shows them.
#define pango_layout_set_text ::tavro::window::internal::gtk_functions.pango_layout_set_text
#endif  // TAVRO_GTK_LOADER

#endif  // TAVRO_PLATFORM_GTK_GTK_API_H_
