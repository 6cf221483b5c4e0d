// The form and its controls over GTK 3. Controls sit on a GtkLayout of the
// client size, which clips them like a dialog's client area does.
#include <gtk/gtk.h>

#include <algorithm>
#include <cmath>

#include "platform/gtk/window_internal.h"
#include "platform/gtk/window_text.h"
#include "platform/window.h"

namespace tavro::window {

using internal::FromUtf8;
using internal::ToMnemonicUtf8;
using internal::ToUtf8;

namespace {

GtkWidget* W(void* p) { return static_cast<GtkWidget*>(p); }

// Every control of a form uses the system's sans font at 8 points, and the
// theme's minimum sizes are lifted so that the pixel sizes of the layout hold.
const char kFormCss[] =
    "#tavro-form, #tavro-form * { font-family: Sans; font-size: 8pt; }\n"
    "#tavro-form entry { min-height: 0; padding-top: 0; padding-bottom: 0; }\n"
    "#tavro-form button { min-height: 0; min-width: 0; padding: 0 4px; }\n"
    "#tavro-form button.image-button { padding: 0 2px; }\n"
    "#tavro-form checkbutton, #tavro-form radiobutton { min-height: 0; padding: 0; }\n"
    "#tavro-form progressbar trough, #tavro-form progressbar progress { min-height: 17px; }\n"
    "#tavro-form frame > label { margin: 0 2px; }\n"
    // The theme draws the tick and the dot from SVG files; a bitmap icon and
    // a gradient keep the SVG renderer (and its memory) out of the process.
    "#tavro-form check:checked { -gtk-icon-source: -gtk-icontheme('object-select-symbolic'); }\n"
    "#tavro-form radio:checked { -gtk-icon-source: none;"
    " background-image: radial-gradient(circle closest-side, white 45%, transparent 55%),"
    " linear-gradient(#3584e4, #3584e4); }\n";

void ApplyCss() {
  static bool applied = false;
  if (applied) return;
  applied = true;
  GtkCssProvider* provider = gtk_css_provider_new();
  gtk_css_provider_load_from_data(provider, kFormCss, -1, nullptr);
  gtk_style_context_add_provider_for_screen(gdk_screen_get_default(), GTK_STYLE_PROVIDER(provider),
                                            GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
  g_object_unref(provider);
}

void OnButtonClicked(GtkButton*, gpointer data) {
  auto* button = static_cast<Button*>(data);
  button->Click();
}

}  // namespace

// ---- Control ------------------------------------------------------------------

void Control::SetVisible(bool visible) { gtk_widget_set_visible(W(native_), visible); }
bool Control::Visible() const { return gtk_widget_get_visible(W(native_)); }
void Control::SetEnabled(bool enabled) { gtk_widget_set_sensitive(W(native_), enabled); }
bool Control::Enabled() const { return gtk_widget_get_sensitive(W(native_)); }
void Control::SetFocus() { gtk_widget_grab_focus(W(FocusTarget())); }

bool Control::Focused() const {
  GtkWidget* focus = gtk_window_get_focus(GTK_WINDOW(form_->window_));
  if (!focus) return false;
  return focus == W(native_) || gtk_widget_is_ancestor(focus, W(native_));
}

Rect Control::Allocated() const {
  GtkAllocation a;
  gtk_widget_get_allocation(W(native_), &a);
  return Rect{a.x, a.y, a.width, a.height};
}

// ---- Label ----------------------------------------------------------------------

void Label::SetCaption(const std::u16string& text, bool mnemonic) {
  text_ = text;
  if (mnemonic)
    gtk_label_set_text_with_mnemonic(GTK_LABEL(native_), ToMnemonicUtf8(text).c_str());
  else
    gtk_label_set_text(GTK_LABEL(native_), ToUtf8(text).c_str());
}

std::u16string Label::Caption() const { return text_; }

void Label::SetBold(bool bold) {
  PangoAttrList* attrs = pango_attr_list_new();
  pango_attr_list_insert(attrs, pango_attr_weight_new(bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL));
  gtk_label_set_attributes(GTK_LABEL(native_), attrs);
  pango_attr_list_unref(attrs);
}

int Label::TextWidth(const std::u16string& text) const {
  // The status line measures every file name of a run: keep one layout.
  auto* layout = static_cast<PangoLayout*>(g_object_get_data(G_OBJECT(native_), "tavro-measure"));
  if (!layout) {
    layout = gtk_widget_create_pango_layout(W(native_), nullptr);
    g_object_set_data_full(G_OBJECT(native_), "tavro-measure", layout, g_object_unref);
  }
  const std::string utf8 = ToUtf8(text);
  pango_layout_set_text(layout, utf8.data(), int(utf8.size()));
  pango_layout_set_attributes(layout, gtk_label_get_attributes(GTK_LABEL(native_)));
  int width = 0, height = 0;
  pango_layout_get_pixel_size(layout, &width, &height);
  return width;
}

void Label::SetFocusControl(Control* control) {
  gtk_label_set_mnemonic_widget(GTK_LABEL(native_), control ? W(control->FocusTarget()) : nullptr);
}

// ---- Edit ------------------------------------------------------------------------

void Edit::SetText(const std::u16string& text) {
  gtk_entry_set_text(GTK_ENTRY(native_), ToUtf8(text).c_str());
}

std::u16string Edit::Text() const { return FromUtf8(gtk_entry_get_text(GTK_ENTRY(native_))); }

// ---- Button ----------------------------------------------------------------------

void Button::SetCaption(const std::u16string& text) {
  text_ = text;
  gtk_button_set_use_underline(GTK_BUTTON(native_), TRUE);
  gtk_button_set_label(GTK_BUTTON(native_), ToMnemonicUtf8(text).c_str());
}

std::u16string Button::Caption() const { return text_; }

void Button::SetIcon(const char* icon_name) {
  // The theme's bitmap where it has one: drawing an SVG would load an SVG
  // renderer for one small picture.
  GtkWidget* image = nullptr;
  if (GdkPixbuf* pixbuf = gtk_icon_theme_load_icon(gtk_icon_theme_get_default(), icon_name, 16,
                                                   GTK_ICON_LOOKUP_NO_SVG, nullptr)) {
    image = gtk_image_new_from_pixbuf(pixbuf);
    g_object_unref(pixbuf);
  } else {
    image = gtk_image_new_from_icon_name(icon_name, GTK_ICON_SIZE_MENU);
  }
  gtk_button_set_image(GTK_BUTTON(native_), image);
  gtk_button_set_always_show_image(GTK_BUTTON(native_), TRUE);
}

void Button::Click() {
  // A hidden or disabled button does not answer, as a real press could not
  // reach it either.
  if (!gtk_widget_is_visible(W(native_)) || !gtk_widget_is_sensitive(W(native_))) return;
  if (on_click_) on_click_();
}

// ---- CheckBox --------------------------------------------------------------------

void CheckBox::SetCaption(const std::u16string& text) {
  text_ = text;
  gtk_button_set_use_underline(GTK_BUTTON(native_), TRUE);
  gtk_button_set_label(GTK_BUTTON(native_), ToMnemonicUtf8(text).c_str());
  if (GtkWidget* child = gtk_bin_get_child(GTK_BIN(native_)); child && GTK_IS_LABEL(child)) {
    gtk_label_set_xalign(GTK_LABEL(child), 0);
    if (g_object_get_data(G_OBJECT(native_), "tavro-wrap")) gtk_label_set_line_wrap(GTK_LABEL(child), TRUE);
  }
}

std::u16string CheckBox::Caption() const { return text_; }

void CheckBox::SetChecked(bool checked) {
  gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(native_), checked);
}

bool CheckBox::Checked() const { return gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(native_)); }

// ---- RadioGroup -------------------------------------------------------------------

RadioGroup::RadioGroup(Form* form, void* native, Rect placed, int columns)
    : Control(form, native, placed), columns_(columns) {
  grid_ = gtk_grid_new();
  gtk_grid_set_column_homogeneous(GTK_GRID(grid_), TRUE);
  gtk_widget_set_margin_start(W(grid_), 8);
  gtk_widget_set_margin_end(W(grid_), 8);
  gtk_widget_set_valign(W(grid_), GTK_ALIGN_CENTER);
  gtk_widget_set_vexpand(W(grid_), TRUE);
  gtk_container_add(GTK_CONTAINER(native_), W(grid_));
  gtk_widget_show(W(grid_));
  none_ = g_object_ref_sink(gtk_radio_button_new(nullptr));
  g_signal_connect_swapped(native_, "destroy", G_CALLBACK(g_object_unref), none_);
}

void RadioGroup::SetCaption(const std::u16string& text) {
  text_ = text;
  GtkWidget* label = gtk_label_new_with_mnemonic(ToMnemonicUtf8(text).c_str());
  gtk_frame_set_label_widget(GTK_FRAME(native_), label);
  gtk_widget_show(label);
  if (!buttons_.empty()) gtk_label_set_mnemonic_widget(GTK_LABEL(label), W(FocusTarget()));
}

std::u16string RadioGroup::Caption() const { return text_; }

void RadioGroup::SetItems(const std::vector<std::u16string>& items) {
  for (void* b : buttons_) gtk_widget_destroy(W(b));
  buttons_.clear();
  gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(none_), TRUE);
  int i = 0;
  for (const std::u16string& item : items) {
    GtkWidget* b = gtk_radio_button_new_with_mnemonic_from_widget(GTK_RADIO_BUTTON(none_),
                                                                   ToMnemonicUtf8(item).c_str());
    gtk_widget_set_direction(b, gtk_widget_get_direction(W(native_)));
    gtk_grid_attach(GTK_GRID(grid_), b, i % columns_, i / columns_, 1, 1);
    gtk_widget_show(b);
    buttons_.push_back(b);
    ++i;
  }
  gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(none_), TRUE);
  items_ = items;
}

std::vector<std::u16string> RadioGroup::Items() const { return items_; }

void RadioGroup::SetItemIndex(int index) {
  if (index >= 0 && index < int(buttons_.size()))
    gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(buttons_[index]), TRUE);
  else
    gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(none_), TRUE);
}

int RadioGroup::ItemIndex() const {
  for (size_t i = 0; i < buttons_.size(); ++i)
    if (gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(buttons_[i]))) return int(i);
  return -1;
}

void* RadioGroup::FocusTarget() const {
  int index = ItemIndex();
  if (index >= 0) return buttons_[index];
  return buttons_.empty() ? native_ : buttons_.front();
}

// ---- ProgressBar ---------------------------------------------------------------------

void ProgressBar::SetPosition(int position) {
  position = std::clamp(position, 0, 100);
  gtk_progress_bar_set_fraction(GTK_PROGRESS_BAR(native_), position / 100.0);
}

int ProgressBar::Position() const {
  return int(std::lround(gtk_progress_bar_get_fraction(GTK_PROGRESS_BAR(native_)) * 100));
}

// ---- Form ------------------------------------------------------------------------------

namespace {

gboolean OnKeyPress(GtkWidget*, GdkEventKey* event, gpointer data) {
  return internal::FormAccess::HandleKey(static_cast<Form*>(data), event);
}

gboolean OnMap(GtkWidget*, GdkEvent*, gpointer data) {
  internal::FormAccess::Mapped(static_cast<Form*>(data));
  return FALSE;
}

}  // namespace

Form::Form(int client_width, int client_height)
    : client_width_(client_width), client_height_(client_height) {
  Initialize();
  ApplyCss();
  window_ = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_widget_set_name(W(window_), "tavro-form");
  gtk_window_set_resizable(GTK_WINDOW(window_), FALSE);
  gtk_window_set_position(GTK_WINDOW(window_), GTK_WIN_POS_CENTER);
  gtk_window_set_type_hint(GTK_WINDOW(window_), GDK_WINDOW_TYPE_HINT_NORMAL);
  // Bitmaps only, as for the folder picture.
  GList* icons = nullptr;
  for (int size : {16, 32, 48})
    if (GdkPixbuf* icon = gtk_icon_theme_load_icon(gtk_icon_theme_get_default(), "package-x-generic", size,
                                                   GTK_ICON_LOOKUP_NO_SVG, nullptr))
      icons = g_list_append(icons, icon);
  gtk_window_set_icon_list(GTK_WINDOW(window_), icons);
  g_list_free_full(icons, g_object_unref);
  fixed_ = gtk_layout_new(nullptr, nullptr);
  gtk_widget_set_size_request(W(fixed_), client_width, client_height);
  gtk_layout_set_size(GTK_LAYOUT(fixed_), guint(client_width), guint(client_height));
  gtk_container_add(GTK_CONTAINER(window_), W(fixed_));
  gtk_widget_show(W(fixed_));
  g_signal_connect(window_, "key-press-event", G_CALLBACK(OnKeyPress), this);
  g_signal_connect(window_, "map-event", G_CALLBACK(OnMap), this);
  // A close request from the title bar closes the form; whatever handler is
  // running goes on to its end before the loop returns.
  g_signal_connect(window_, "delete-event", G_CALLBACK(+[](GtkWidget*, GdkEvent*, gpointer data) -> gboolean {
                     static_cast<Form*>(data)->Close();
                     return TRUE;
                   }),
                   this);
  internal::RegisterForm(this);
}

Form::~Form() {
  internal::UnregisterForm(this);
  controls_.clear();
  gtk_widget_destroy(W(window_));
  // Let GTK finish with the destroyed window before anything else runs.
  while (gtk_events_pending()) gtk_main_iteration_do(FALSE);
}

void Form::Put(void* widget, Rect place) {
  int left = rtl_ ? client_width_ - place.left - place.width : place.left;
  if (rtl_) gtk_widget_set_direction(W(widget), GTK_TEXT_DIR_RTL);
  gtk_layout_put(GTK_LAYOUT(fixed_), W(widget), left, place.top);
  gtk_widget_show(W(widget));
}

template <typename T, typename... Args>
T* Form::Adopt(Rect place, void* widget, Args&&... args) {
  T* control = new T(this, widget, place, std::forward<Args>(args)...);
  controls_.emplace_back(control);
  return control;
}

Label* Form::AddLabel(Rect place, LabelStyle style) {
  GtkWidget* w = gtk_label_new("");
  gtk_label_set_xalign(GTK_LABEL(w), 0);
  gtk_label_set_yalign(GTK_LABEL(w), 0);
  if (style.autosize) {
    place.width = 0;  // it takes the size of its text
  } else {
    // Fixed size: text beyond it is cut off, with an ellipsis; a wrapping
    // label keeps to the lines that fit (13 pixels each at 8 points).
    gtk_widget_set_size_request(w, place.width, place.height);
    gtk_label_set_ellipsize(GTK_LABEL(w), PANGO_ELLIPSIZE_END);
    if (style.word_wrap) {
      gtk_label_set_line_wrap(GTK_LABEL(w), TRUE);
      gtk_label_set_lines(GTK_LABEL(w), std::max(1, place.height / 13));
    }
  }
  if (style.autosize && rtl_) {
    // GtkLayout places by the left edge. A box that ends at the mirrored
    // left edge keeps the label's right edge there as its text changes.
    GtkWidget* box = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 0);
    gtk_widget_set_size_request(box, client_width_ - place.left, -1);
    gtk_widget_set_direction(w, GTK_TEXT_DIR_RTL);
    gtk_widget_set_halign(w, GTK_ALIGN_START);
    gtk_box_pack_start(GTK_BOX(box), w, FALSE, FALSE, 0);
    gtk_widget_show(w);
    gtk_widget_set_direction(box, GTK_TEXT_DIR_RTL);
    gtk_layout_put(GTK_LAYOUT(fixed_), box, 0, place.top);
    gtk_widget_show(box);
  } else {
    Put(w, place);
  }
  return Adopt<Label>(place, w);
}

Edit* Form::AddEdit(Rect place) {
  GtkWidget* w = gtk_entry_new();
  gtk_widget_set_size_request(w, place.width, place.height);
  gtk_entry_set_width_chars(GTK_ENTRY(w), 1);
  gtk_entry_set_activates_default(GTK_ENTRY(w), TRUE);
  Put(w, place);
  return Adopt<Edit>(place, w);
}

Button* Form::AddButton(Rect place) {
  GtkWidget* w = gtk_button_new();
  gtk_widget_set_size_request(w, place.width, place.height);
  gtk_widget_set_can_default(w, TRUE);
  Put(w, place);
  Button* button = Adopt<Button>(place, w);
  g_signal_connect(w, "clicked", G_CALLBACK(OnButtonClicked), button);
  return button;
}

CheckBox* Form::AddCheckBox(Rect place, bool word_wrap) {
  GtkWidget* w = gtk_check_button_new();
  gtk_widget_set_size_request(w, place.width, place.height);
  if (word_wrap) g_object_set_data(G_OBJECT(w), "tavro-wrap", GINT_TO_POINTER(1));
  Put(w, place);
  return Adopt<CheckBox>(place, w);
}

RadioGroup* Form::AddRadioGroup(Rect place, int columns) {
  GtkWidget* w = gtk_frame_new(nullptr);
  gtk_widget_set_size_request(w, place.width, place.height);
  Put(w, place);
  return Adopt<RadioGroup>(place, w, columns);
}

ProgressBar* Form::AddProgressBar(Rect place) {
  GtkWidget* w = gtk_progress_bar_new();
  gtk_widget_set_size_request(w, place.width, place.height);
  gtk_widget_set_valign(w, GTK_ALIGN_FILL);
  Put(w, place);
  return Adopt<ProgressBar>(place, w);
}

Bevel* Form::AddBevel(Rect place) {
  GtkWidget* w = gtk_separator_new(GTK_ORIENTATION_HORIZONTAL);
  gtk_widget_set_size_request(w, place.width, std::max(place.height, 1));
  Put(w, place);
  return Adopt<Bevel>(place, w);
}

void Form::SetRightToLeft(bool rtl) {
  rtl_ = rtl;
  GtkTextDirection dir = rtl ? GTK_TEXT_DIR_RTL : GTK_TEXT_DIR_LTR;
  gtk_widget_set_direction(W(window_), dir);
  gtk_widget_set_direction(W(fixed_), dir);
}

void Form::SetCaption(const std::u16string& caption) {
  caption_ = caption;
  gtk_window_set_title(GTK_WINDOW(window_), ToUtf8(caption).c_str());
}

std::u16string Form::Caption() const { return caption_; }

void Form::SetDefaultButton(Button* button) {
  default_button_ = button;
  gtk_window_set_default(GTK_WINDOW(window_), button ? W(button->native()) : nullptr);
}

void Form::Show() {
  if (closed_) return;
  // A fixed border: the window can be moved, minimised and closed, but
  // neither resized nor maximised.
  gtk_widget_realize(W(window_));
  if (GdkWindow* gdk_window = gtk_widget_get_window(W(window_))) {
    gdk_window_set_functions(gdk_window, GdkWMFunction(GDK_FUNC_MOVE | GDK_FUNC_MINIMIZE | GDK_FUNC_CLOSE));
    gdk_window_set_decorations(gdk_window,
                               GdkWMDecoration(GDK_DECOR_BORDER | GDK_DECOR_TITLE | GDK_DECOR_MENU | GDK_DECOR_MINIMIZE));
  }
  gtk_widget_show(W(window_));
  gtk_window_present(GTK_WINDOW(window_));
}

void Form::Close() {
  if (closed_) return;
  closed_ = true;
  gtk_widget_hide(W(window_));
  internal::WakeUp();
}

void Form::Repaint() { internal::PaintNow(this, window_); }
void Form::Repaint(Control* control) { internal::PaintNow(this, control->native()); }

void Form::RunUntilClosed() {
  Show();
  while (!closed_) {
    internal::DispatchPending();
    if (closed_) break;
    gtk_main_iteration_do(TRUE);
  }
}

void Form::SendKey(const char* key_name) {
  guint keyval = gdk_keyval_from_name(key_name);
  if (keyval == GDK_KEY_VoidSymbol && key_name[0] && !key_name[1]) keyval = gdk_unicode_to_keyval(guchar(key_name[0]));
  GdkEvent* event = gdk_event_new(GDK_KEY_PRESS);
  GdkWindow* gdk_window = gtk_widget_get_window(W(window_));
  event->key.window = gdk_window ? GDK_WINDOW(g_object_ref(gdk_window)) : nullptr;
  event->key.send_event = TRUE;
  event->key.time = GDK_CURRENT_TIME;
  event->key.keyval = keyval;
  GdkSeat* seat = gdk_display_get_default_seat(gdk_display_get_default());
  if (seat) gdk_event_set_device(event, gdk_seat_get_keyboard(seat));
  GdkKeymapKey* keys = nullptr;
  gint n = 0;
  if (gdk_keymap_get_entries_for_keyval(gdk_keymap_get_for_display(gdk_display_get_default()), keyval, &keys, &n) &&
      n > 0)
    event->key.hardware_keycode = guint16(keys[0].keycode);
  g_free(keys);
  gtk_widget_event(W(window_), event);
  gdk_event_free(event);
}

}  // namespace tavro::window
