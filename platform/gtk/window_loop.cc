// Message processing of the window layer. GTK's own events go through GLib's
// main context; posted messages wait in a queue of the layer's own, so that
// only this layer's processing (never a dialog's nested loop) delivers them.
#include <gtk/gtk.h>

#include <algorithm>
#include <deque>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "platform/gtk/window_internal.h"
#include "platform/window.h"

namespace tavro::window {

namespace {

struct Posted {
  Form* form;
  Message message;
};

std::thread::id g_ui_thread;  // the thread that initialised the toolkit
std::mutex g_queue_mutex;
std::deque<Posted> g_queue;    // guarded by g_queue_mutex
std::vector<Form*> g_forms;    // user-interface thread only

bool IsLive(Form* form) { return std::find(g_forms.begin(), g_forms.end(), form) != g_forms.end(); }

bool QueueEmpty() {
  std::lock_guard<std::mutex> lock(g_queue_mutex);
  return g_queue.empty();
}

}  // namespace

bool Initialize() {
  static bool ok = [] {
    // The window draws nothing with OpenGL. Without this GDK probes GL at
    // start, which on a software renderer maps a whole compiler (some 50 MiB).
    // GDK reads the setting once, at start; the programs the stub starts
    // later must not inherit it.
    const bool ours = g_getenv("GDK_GL") == nullptr;
    if (ours) g_setenv("GDK_GL", "disable", TRUE);
    g_ui_thread = std::this_thread::get_id();
    const bool ok = gtk_init_check(nullptr, nullptr);
    if (ours) g_unsetenv("GDK_GL");
    return ok;
  }();
  return ok;
}

void ProcessMessages() {
  for (;;) {
    while (gtk_events_pending()) gtk_main_iteration_do(FALSE);
    internal::DispatchPending();
    if (!gtk_events_pending() && QueueEmpty()) break;
  }
}

void Form::PostMessage(Message message) {
  {
    std::lock_guard<std::mutex> lock(g_queue_mutex);
    g_queue.push_back(Posted{this, std::move(message)});
  }
  // The user-interface thread reaches its message processing by itself; only
  // a post from elsewhere has to wake a loop that may be waiting.
  if (std::this_thread::get_id() != g_ui_thread) internal::WakeUp();
}

bool Form::MessageWaiting(uint32_t number) const {
  std::lock_guard<std::mutex> lock(g_queue_mutex);
  for (const Posted& posted : g_queue)
    if (posted.form == this && posted.message.number == number) return true;
  return false;
}

namespace internal {

void RegisterForm(Form* form) { g_forms.push_back(form); }

void UnregisterForm(Form* form) {
  g_forms.erase(std::remove(g_forms.begin(), g_forms.end(), form), g_forms.end());
  // Messages still waiting for this form are dropped; their payloads go with them.
  std::deque<Posted> dropped;
  std::lock_guard<std::mutex> lock(g_queue_mutex);
  for (auto it = g_queue.begin(); it != g_queue.end();) {
    if (it->form == form) {
      dropped.push_back(std::move(*it));
      it = g_queue.erase(it);
    } else {
      ++it;
    }
  }
}

void WakeUp() { g_main_context_wakeup(nullptr); }

void DispatchPending() {
  if (std::any_of(g_forms.begin(), g_forms.end(), FormAccess::WantsActivation)) {
    std::vector<Form*> forms = g_forms;  // an activation may create or destroy forms
    for (Form* form : forms)
      if (IsLive(form)) FormAccess::Activate(form);
  }
  for (;;) {
    Posted posted{nullptr, {}};
    {
      std::lock_guard<std::mutex> lock(g_queue_mutex);
      if (g_queue.empty()) break;
      posted = std::move(g_queue.front());
      g_queue.pop_front();
    }
    if (IsLive(posted.form)) FormAccess::Deliver(posted.form, posted.message);
  }
}

void PaintNow(Form* form, void* widget) {
  GtkWidget* window = GTK_WIDGET(form->native());
  if (!gtk_widget_get_mapped(window)) return;
  gtk_widget_queue_draw(GTK_WIDGET(widget));
  GdkFrameClock* clock = gtk_widget_get_frame_clock(window);
  if (!clock) return;
  bool painted = false, timed_out = false;
  gulong handler = g_signal_connect_swapped(clock, "after-paint", G_CALLBACK(+[](bool* flag) { *flag = true; }),
                                            &painted);
  guint timer = g_timeout_add(100, +[](gpointer flag) -> gboolean {
    *static_cast<bool*>(flag) = true;
    return G_SOURCE_REMOVE;
  }, &timed_out);
  gdk_frame_clock_request_phase(clock, GDK_FRAME_CLOCK_PHASE_PAINT);
  while (!painted && !timed_out) g_main_context_iteration(nullptr, TRUE);
  g_signal_handler_disconnect(clock, handler);
  if (!timed_out) g_source_remove(timer);
}

// ---- Keys, activation, delivery ----------------------------------------------

gboolean FormAccess::HandleKey(Form* form, GdkEventKey* event) {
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
  if (c && !modified && form->on_key_press_ && form->on_key_press_(c)) return TRUE;

  if (c == 9 && !modified && !form->tab_order_.empty()) {
    const bool forward = keyval != GDK_KEY_ISO_Left_Tab && !(event->state & GDK_SHIFT_MASK);
    std::vector<Control*>& order = form->tab_order_;
    const int n = int(order.size());
    int at = -1;
    for (int i = 0; i < n; ++i)
      if (order[i]->Focused()) at = i;
    for (int step = 1; step <= n; ++step) {
      int i = at < 0 ? (forward ? step - 1 : n - step) : ((at + (forward ? step : -step)) % n + n) % n;
      GtkWidget* w = GTK_WIDGET(order[i]->native());
      if (gtk_widget_is_visible(w) && gtk_widget_is_sensitive(w)) {
        order[i]->SetFocus();
        break;
      }
    }
    return TRUE;
  }
  if (c == 13 && !modified) {
    // A focused push button presses itself; anywhere else Enter presses the
    // default button, as in a dialog.
    GtkWidget* focus = gtk_window_get_focus(GTK_WINDOW(form->window_));
    if (focus && GTK_IS_BUTTON(focus) && !GTK_IS_TOGGLE_BUTTON(focus)) return FALSE;
    if (Button* b = form->default_button_) {
      b->Click();
      return TRUE;
    }
  }
  return FALSE;
}

void FormAccess::Mapped(Form* form) {
  form->mapped_ = true;
  WakeUp();
}

bool FormAccess::WantsActivation(Form* form) {
  return form->mapped_ && !form->activated_ && !form->closed_;
}

void FormAccess::Activate(Form* form) {
  if (!form->mapped_ || form->activated_ || form->closed_) return;
  form->activated_ = true;
  if (form->on_activate_) form->on_activate_();
}

void FormAccess::Deliver(Form* form, Message& message) {
  if (form->on_message_) form->on_message_(message);
}

}  // namespace internal

}  // namespace tavro::window
