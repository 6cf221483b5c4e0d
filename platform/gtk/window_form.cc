// The form and its controls over GTK 3. Controls sit on a GtkLayout of the
// client size, which clips them like a dialog's client area does.

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/gtk/font_warm_up.h"
#include "platform/gtk/gtk_window.h"
#include "platform/gtk/window_text.h"

namespace tavro::window::internal {

namespace {

// Every control of a form uses the system's sans font at 8 points, and the
// theme's minimum sizes are lifted so that the pixel sizes of the layout hold.
const char kFormCss[] =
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
  const std::string css = std::string("#tavro-form, #tavro-form * { font-family: ") + kFormFontFamily +
                          "; font-size: " + std::to_string(kFormFontPoints) + "pt; }\n" + kFormCss;
  GtkCssProvider* provider = gtk_css_provider_new();
  gtk_css_provider_load_from_data(provider, css.c_str(), -1, nullptr);
  gtk_style_context_add_provider_for_screen(gdk_screen_get_default(), GTK_STYLE_PROVIDER(provider),
                                            GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
  g_object_unref(provider);
}

}  // namespace


// ---- Controls -------------------------------------------------------------------

GtkPart* PartOf(Control* control) { return control ? dynamic_cast<GtkPart*>(control) : nullptr; }

namespace {

// What every control does the same way on its widget.
template <class Interface>
class GtkControl : public Interface, public GtkPart {
 public:
  using GtkPart::GtkPart;
  // GTK leaves the window without a focus when the focused widget goes;
  // Space would then reach nothing.
  void SetVisible(bool visible) override {
    const bool leaving = !visible && Focused();
    gtk_widget_set_visible(widget_, visible);
    if (leaving) form_->PassFocusFrom(this);
  }
  bool Visible() const override { return gtk_widget_get_visible(widget_); }
  void SetEnabled(bool enabled) override {
    const bool leaving = !enabled && Focused();
    gtk_widget_set_sensitive(widget_, enabled);
    if (leaving) form_->PassFocusFrom(this);
  }
  bool Enabled() const override { return gtk_widget_get_sensitive(widget_); }
  void SetFocus() override { gtk_widget_grab_focus(FocusTarget()); }
  bool Focused() const override {
    GtkWidget* focus = gtk_window_get_focus(GTK_WINDOW(form_->window()));
    if (!focus) return false;
    return focus == widget_ || gtk_widget_is_ancestor(focus, widget_);
  }
  Rect Placed() const override { return placed_; }
  Rect Allocated() const override {
    GtkAllocation a;
    gtk_widget_get_allocation(widget_, &a);
    return Rect{a.x, a.y, a.width, a.height};
  }

 protected:
  std::u16string text_;  // caption as given, "&" marks included
};

class GtkLabelControl : public GtkControl<Label> {
 public:
  using GtkControl::GtkControl;
  void SetCaption(const std::u16string& text, bool mnemonic) override {
    text_ = text;
    if (mnemonic)
      gtk_label_set_text_with_mnemonic(GTK_LABEL(widget_), ToMnemonicUtf8(text).c_str());
    else
      gtk_label_set_text(GTK_LABEL(widget_), ToUtf8(text).c_str());
  }
  std::u16string Caption() const override { return text_; }
  void SetBold(bool bold) override {
    PangoAttrList* attrs = pango_attr_list_new();
    pango_attr_list_insert(attrs, pango_attr_weight_new(bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL));
    gtk_label_set_attributes(GTK_LABEL(widget_), attrs);
    pango_attr_list_unref(attrs);
  }
  int TextWidth(const std::u16string& text) const override {
    // The status line measures every file name of a run: keep one layout.
    if (!measure_) measure_ = gtk_widget_create_pango_layout(widget_, nullptr);
    const std::string utf8 = ToUtf8(text);
    pango_layout_set_text(measure_, utf8.data(), int(utf8.size()));
    pango_layout_set_attributes(measure_, gtk_label_get_attributes(GTK_LABEL(widget_)));
    int width = 0, height = 0;
    pango_layout_get_pixel_size(measure_, &width, &height);
    return width;
  }
  ~GtkLabelControl() override {
    if (measure_) g_object_unref(measure_);
  }
  void SetFocusControl(Control* control) override {
    focus_control_ = control;
    GtkPart* part = PartOf(control);
    gtk_label_set_mnemonic_widget(GTK_LABEL(widget_), part ? part->FocusTarget() : nullptr);
  }
  Control* FocusControl() const override { return focus_control_; }

 private:
  mutable PangoLayout* measure_ = nullptr;
  Control* focus_control_ = nullptr;
};

class GtkEditControl : public GtkControl<Edit> {
 public:
  using GtkControl::GtkControl;
  void SetText(const std::u16string& text) override {
    gtk_entry_set_text(GTK_ENTRY(widget_), ToUtf8(text).c_str());
  }
  std::u16string Text() const override { return FromUtf8(gtk_entry_get_text(GTK_ENTRY(widget_))); }
};

class GtkButtonControl : public GtkControl<Button> {
 public:
  GtkButtonControl(GtkForm* form, GtkWidget* widget, Rect placed) : GtkControl(form, widget, placed) {
    g_signal_connect(widget, "clicked", G_CALLBACK(+[](GtkButton*, gpointer self) {
                       static_cast<GtkButtonControl*>(self)->Click();
                     }),
                     this);
  }
  void SetCaption(const std::u16string& text) override {
    text_ = text;
    gtk_button_set_use_underline(GTK_BUTTON(widget_), TRUE);
    gtk_button_set_label(GTK_BUTTON(widget_), ToMnemonicUtf8(text).c_str());
  }
  std::u16string Caption() const override { return text_; }
  void SetIcon(const char* icon_name) override {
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
    gtk_button_set_image(GTK_BUTTON(widget_), image);
    gtk_button_set_always_show_image(GTK_BUTTON(widget_), TRUE);
  }
  void SetOnClick(std::function<void()> handler) override { on_click_ = std::move(handler); }
  void Click() override {
    // A hidden or disabled button does not answer, as a real press could not
    // reach it either.
    if (!gtk_widget_is_visible(widget_) || !gtk_widget_is_sensitive(widget_)) return;
    if (on_click_) on_click_();
  }

 private:
  std::function<void()> on_click_;
};

class GtkCheckBoxControl : public GtkControl<CheckBox> {
 public:
  GtkCheckBoxControl(GtkForm* form, GtkWidget* widget, Rect placed, bool word_wrap)
      : GtkControl(form, widget, placed), word_wrap_(word_wrap) {}
  void SetCaption(const std::u16string& text) override {
    text_ = text;
    gtk_button_set_use_underline(GTK_BUTTON(widget_), TRUE);
    gtk_button_set_label(GTK_BUTTON(widget_), ToMnemonicUtf8(text).c_str());
    if (GtkWidget* child = gtk_bin_get_child(GTK_BIN(widget_)); child && GTK_IS_LABEL(child)) {
      gtk_label_set_xalign(GTK_LABEL(child), 0);
      if (word_wrap_) gtk_label_set_line_wrap(GTK_LABEL(child), TRUE);
    }
  }
  std::u16string Caption() const override { return text_; }
  void SetChecked(bool checked) override { gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(widget_), checked); }
  bool Checked() const override { return gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(widget_)); }

 private:
  bool word_wrap_;
};

class GtkRadioGroupControl : public GtkControl<RadioGroup> {
 public:
  GtkRadioGroupControl(GtkForm* form, GtkWidget* widget, Rect placed, int columns)
      : GtkControl(form, widget, placed), columns_(columns) {
    grid_ = gtk_grid_new();
    gtk_grid_set_column_homogeneous(GTK_GRID(grid_), TRUE);
    gtk_widget_set_margin_start(grid_, 8);
    gtk_widget_set_margin_end(grid_, 8);
    gtk_widget_set_valign(grid_, GTK_ALIGN_CENTER);
    gtk_widget_set_vexpand(grid_, TRUE);
    gtk_container_add(GTK_CONTAINER(widget_), grid_);
    gtk_widget_show(grid_);
    // A hidden member of the group, active when nothing is selected.
    none_ = GTK_WIDGET(g_object_ref_sink(gtk_radio_button_new(nullptr)));
    g_signal_connect_swapped(widget_, "destroy", G_CALLBACK(g_object_unref), none_);
  }
  void SetCaption(const std::u16string& text) override {
    text_ = text;
    GtkWidget* label = gtk_label_new_with_mnemonic(ToMnemonicUtf8(text).c_str());
    gtk_frame_set_label_widget(GTK_FRAME(widget_), label);
    gtk_widget_show(label);
    if (!buttons_.empty()) gtk_label_set_mnemonic_widget(GTK_LABEL(label), FocusTarget());
  }
  std::u16string Caption() const override { return text_; }
  void SetItems(const std::vector<std::u16string>& items) override {
    for (GtkWidget* b : buttons_) gtk_widget_destroy(b);
    buttons_.clear();
    gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(none_), TRUE);
    int i = 0;
    for (const std::u16string& item : items) {
      GtkWidget* b = gtk_radio_button_new_with_mnemonic_from_widget(GTK_RADIO_BUTTON(none_),
                                                                     ToMnemonicUtf8(item).c_str());
      gtk_widget_set_direction(b, gtk_widget_get_direction(widget_));
      gtk_grid_attach(GTK_GRID(grid_), b, i % columns_, i / columns_, 1, 1);
      gtk_widget_show(b);
      buttons_.push_back(b);
      ++i;
    }
    gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(none_), TRUE);
    items_ = items;
    // Columns share the width evenly while every item fits its share; a
    // longer item makes each column as wide as its own items instead, and
    // the group takes the width that needs.
    gtk_grid_set_column_homogeneous(GTK_GRID(grid_), TRUE);
    gtk_grid_set_column_spacing(GTK_GRID(grid_), 0);
    int even = 0;
    gtk_widget_get_preferred_width(grid_, &even, nullptr);
    if (even + 16 > placed_.width) {
      gtk_grid_set_column_homogeneous(GTK_GRID(grid_), FALSE);
      gtk_grid_set_column_spacing(GTK_GRID(grid_), 8);
    }
  }
  std::vector<std::u16string> Items() const override { return items_; }
  void SetItemIndex(int index) override {
    if (index >= 0 && index < int(buttons_.size()))
      gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(buttons_[index]), TRUE);
    else
      gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(none_), TRUE);
  }
  int ItemIndex() const override {
    for (size_t i = 0; i < buttons_.size(); ++i)
      if (gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(buttons_[i]))) return int(i);
    return -1;
  }
  GtkWidget* FocusTarget() const override {
    int index = ItemIndex();
    if (index >= 0) return buttons_[index];
    return buttons_.empty() ? widget_ : buttons_.front();
  }

 private:
  int columns_;
  std::vector<std::u16string> items_;
  GtkWidget* grid_ = nullptr;
  GtkWidget* none_ = nullptr;
  std::vector<GtkWidget*> buttons_;
};

class GtkProgressBarControl : public GtkControl<ProgressBar> {
 public:
  using GtkControl::GtkControl;
  void SetPosition(int position) override {
    position = std::clamp(position, 0, 100);
    gtk_progress_bar_set_fraction(GTK_PROGRESS_BAR(widget_), position / 100.0);
  }
  int Position() const override {
    return int(std::lround(gtk_progress_bar_get_fraction(GTK_PROGRESS_BAR(widget_)) * 100));
  }
};

class GtkBevelControl : public GtkControl<Bevel> {
 public:
  using GtkControl::GtkControl;
};

gboolean OnKeyPress(GtkWidget*, GdkEventKey* event, gpointer data) {
  return static_cast<GtkForm*>(data)->HandleKey(event);
}

// Pango chooses fonts and glyph forms by language: Japanese and Chinese
// share their characters but not their shapes. Every widget has a context
// of its own, and a layout made earlier lays itself out again when its
// context changes.
void TellLanguageTo(GtkWidget* widget, PangoLanguage* language) {
  pango_context_set_language(gtk_widget_get_pango_context(widget), language);
  if (GTK_IS_CONTAINER(widget))
    gtk_container_forall(GTK_CONTAINER(widget), +[](GtkWidget* child, gpointer data) {
      TellLanguageTo(child, static_cast<PangoLanguage*>(data));
    }, language);
}

void TellLanguage(GtkWidget* window) {
  if (!Language().empty()) TellLanguageTo(window, pango_language_from_string(Language().c_str()));
}

// Centred on the monitor's work area by moving the window itself before it
// is mapped: GTK's own centring would ask the window manager for a place
// through a program-specified position hint, whose obsolete coordinates are
// 0, 0.
void CentreOnItsMonitor(GtkWidget* window, int width, int height) {
  GdkWindow* gdk_window = gtk_widget_get_window(window);
  GdkMonitor* monitor = gdk_window ? gdk_display_get_monitor_at_window(gdk_display_get_default(), gdk_window) : nullptr;
  if (monitor == nullptr) return;
  GdkRectangle area;
  gdk_monitor_get_workarea(monitor, &area);
  gdk_window_move(gdk_window, area.x + std::max(0, area.width - width) / 2, area.y + std::max(0, area.height - height) / 2);
}

// The picture in `png`, a reference of the caller's; nullptr for no bytes
// or bytes the image loader cannot decode.
GdkPixbuf* DecodePng(const std::string& png) {
  if (png.empty()) return nullptr;
  GdkPixbufLoader* loader = gdk_pixbuf_loader_new();
  GdkPixbuf* pixbuf = nullptr;
  const bool written =
      gdk_pixbuf_loader_write(loader, reinterpret_cast<const guchar*>(png.data()), png.size(), nullptr) != FALSE;
  // Closed either way: an open loader is not freed cleanly.
  if (gdk_pixbuf_loader_close(loader, nullptr) != FALSE && written) {
    pixbuf = gdk_pixbuf_loader_get_pixbuf(loader);
    if (pixbuf != nullptr) g_object_ref(pixbuf);
  }
  g_object_unref(loader);
  return pixbuf;
}

gboolean OnMap(GtkWidget*, GdkEvent*, gpointer data) {
  static_cast<GtkForm*>(data)->MarkMapped();
  return FALSE;
}

}  // namespace

// ---- Form ------------------------------------------------------------------------------

GtkForm::GtkForm(int client_width, int client_height)
    : client_width_(client_width), client_height_(client_height) {
  ApplyCss();
  gtk_widget_set_default_direction(GTK_TEXT_DIR_LTR);  // until SetRightToLeft
  window_ = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_widget_set_name(window_, "tavro-form");
  gtk_window_set_resizable(GTK_WINDOW(window_), FALSE);
  gtk_window_set_type_hint(GTK_WINDOW(window_), GDK_WINDOW_TYPE_HINT_NORMAL);
  // The package's own picture; else the theme's, bitmaps only, as for the
  // folder picture.
  GList* icons = nullptr;
  if (GdkPixbuf* own = DecodePng(WindowIcon())) icons = g_list_append(icons, own);
  for (int size : {16, 32, 48}) {
    if (icons != nullptr) break;
    if (GdkPixbuf* icon = gtk_icon_theme_load_icon(gtk_icon_theme_get_default(), "package-x-generic", size,
                                                   GTK_ICON_LOOKUP_NO_SVG, nullptr))
      icons = g_list_append(icons, icon);
  }
  gtk_window_set_icon_list(GTK_WINDOW(window_), icons);
  g_list_free_full(icons, g_object_unref);
  // The controls come next; the first of them lays text out.
  UseWarmedFonts();
  fixed_ = gtk_layout_new(nullptr, nullptr);
  gtk_widget_set_size_request(fixed_, client_width, client_height);
  gtk_layout_set_size(GTK_LAYOUT(fixed_), guint(client_width), guint(client_height));
  gtk_container_add(GTK_CONTAINER(window_), fixed_);
  gtk_widget_show(fixed_);
  g_signal_connect(window_, "key-press-event", G_CALLBACK(OnKeyPress), this);
  g_signal_connect(window_, "map-event", G_CALLBACK(OnMap), this);
  // A close request from the title bar goes to the form's handler, which
  // decides; the window itself stays until the form closes it.
  g_signal_connect(window_, "delete-event", G_CALLBACK(+[](GtkWidget*, GdkEvent*, gpointer data) -> gboolean {
                     static_cast<GtkForm*>(data)->DeliverCloseRequest();
                     return TRUE;
                   }),
                   this);
}

GtkForm::~GtkForm() {
  controls_.clear();
  gtk_widget_destroy(window_);
  // Let GTK finish with the destroyed window before anything else runs.
  while (gtk_events_pending()) gtk_main_iteration_do(FALSE);
}

void GtkForm::Put(GtkWidget* widget, Rect place) {
  int left = rtl_ ? client_width_ - place.left - place.width : place.left;
  if (rtl_) gtk_widget_set_direction(widget, GTK_TEXT_DIR_RTL);
  gtk_layout_put(GTK_LAYOUT(fixed_), widget, left, place.top);
  gtk_widget_show(widget);
}

template <typename T, typename... Args>
T* GtkForm::Adopt(Args&&... args) {
  T* control = new T(this, std::forward<Args>(args)...);
  controls_.emplace_back(control);
  return control;
}

Label* GtkForm::AddLabel(Rect place, LabelStyle style) {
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
  return Adopt<GtkLabelControl>(w, place);
}

Edit* GtkForm::AddEdit(Rect place) {
  GtkWidget* w = gtk_entry_new();
  gtk_widget_set_size_request(w, place.width, place.height);
  gtk_entry_set_width_chars(GTK_ENTRY(w), 1);
  gtk_entry_set_activates_default(GTK_ENTRY(w), TRUE);
  Put(w, place);
  return Adopt<GtkEditControl>(w, place);
}

Button* GtkForm::AddButton(Rect place) {
  GtkWidget* w = gtk_button_new();
  gtk_widget_set_size_request(w, place.width, place.height);
  gtk_widget_set_can_default(w, TRUE);
  Put(w, place);
  return Adopt<GtkButtonControl>(w, place);
}

CheckBox* GtkForm::AddCheckBox(Rect place, bool word_wrap) {
  GtkWidget* w = gtk_check_button_new();
  gtk_widget_set_size_request(w, place.width, place.height);
  Put(w, place);
  return Adopt<GtkCheckBoxControl>(w, place, word_wrap);
}

RadioGroup* GtkForm::AddRadioGroup(Rect place, int columns) {
  GtkWidget* w = gtk_frame_new(nullptr);
  gtk_widget_set_size_request(w, place.width, place.height);
  Put(w, place);
  return Adopt<GtkRadioGroupControl>(w, place, columns);
}

ProgressBar* GtkForm::AddProgressBar(Rect place) {
  GtkWidget* w = gtk_progress_bar_new();
  gtk_widget_set_size_request(w, place.width, place.height);
  gtk_widget_set_valign(w, GTK_ALIGN_FILL);
  Put(w, place);
  return Adopt<GtkProgressBarControl>(w, place);
}

Bevel* GtkForm::AddBevel(Rect place) {
  GtkWidget* w = gtk_separator_new(GTK_ORIENTATION_HORIZONTAL);
  gtk_widget_set_size_request(w, place.width, std::max(place.height, 1));
  Put(w, place);
  return Adopt<GtkBevelControl>(w, place);
}

void GtkForm::SetRightToLeft(bool rtl) {
  rtl_ = rtl;
  GtkTextDirection dir = rtl ? GTK_TEXT_DIR_RTL : GTK_TEXT_DIR_LTR;
  // GTK takes the direction of the parts it makes itself (a frame's grid, a
  // button's label, the dialogs) from the C library's locale; here they
  // follow the window's language.
  gtk_widget_set_default_direction(dir);
  gtk_widget_set_direction(window_, dir);
  gtk_widget_set_direction(fixed_, dir);
}

void GtkForm::SetCaption(const std::u16string& caption) {
  caption_ = caption;
  gtk_window_set_title(GTK_WINDOW(window_), ToUtf8(caption).c_str());
}

void GtkForm::SetDefaultButton(Button* button) {
  FormCore::SetDefaultButton(button);
  GtkPart* part = PartOf(button);
  gtk_window_set_default(GTK_WINDOW(window_), part ? part->widget() : nullptr);
}

void GtkForm::Show() {
  if (closed_) return;
  // A fixed border: the window can be moved, minimised and closed, but
  // neither resized nor maximised.
  gtk_widget_realize(window_);
  if (GdkWindow* gdk_window = gtk_widget_get_window(window_)) {
    gdk_window_set_functions(gdk_window, GdkWMFunction(GDK_FUNC_MOVE | GDK_FUNC_MINIMIZE | GDK_FUNC_CLOSE));
    gdk_window_set_decorations(gdk_window,
                               GdkWMDecoration(GDK_DECOR_BORDER | GDK_DECOR_TITLE | GDK_DECOR_MENU | GDK_DECOR_MINIMIZE));
  }
  if (!gtk_widget_get_visible(window_)) {
    TellLanguage(window_);
    CentreOnItsMonitor(window_, client_width_, client_height_);
  }
  gtk_widget_show(window_);
  gtk_window_present(GTK_WINDOW(window_));
}

void GtkForm::Close() {
  if (closed_) return;
  closed_ = true;
  gtk_widget_hide(window_);
  GtkWakeUp();
}

void GtkForm::Repaint() { PaintNow(this, window_); }
void GtkForm::Repaint(Control* control) {
  if (GtkPart* part = PartOf(control)) PaintNow(this, part->widget());
}

void GtkForm::RunUntilClosed() {
  Show();
  while (!closed_) {
    DispatchPending();
    if (closed_) break;
    gtk_main_iteration_do(TRUE);
  }
}

void GtkForm::RequestClose() {
  // The same event the window manager's close sends.
  GdkWindow* gdk_window = gtk_widget_get_window(window_);
  if (gdk_window == nullptr) return;
  GdkEvent* event = gdk_event_new(GDK_DELETE);
  event->any.window = GDK_WINDOW(g_object_ref(gdk_window));
  event->any.send_event = TRUE;
  gtk_widget_event(window_, event);
  gdk_event_free(event);
}

void GtkForm::SendKey(const char* key_name) {
  guint keyval = gdk_keyval_from_name(key_name);
  if (keyval == GDK_KEY_VoidSymbol && key_name[0] && !key_name[1]) keyval = gdk_unicode_to_keyval(guchar(key_name[0]));
  GdkEvent* event = gdk_event_new(GDK_KEY_PRESS);
  GdkWindow* gdk_window = gtk_widget_get_window(window_);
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
  gtk_widget_event(window_, event);
  gdk_event_free(event);
}

}  // namespace tavro::window::internal
