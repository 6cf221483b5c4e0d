// Glue between the parts of the GTK window layer.
#ifndef TAVRO_PLATFORM_GTK_WINDOW_INTERNAL_H_
#define TAVRO_PLATFORM_GTK_WINDOW_INTERNAL_H_

#include <gtk/gtk.h>

#include "platform/window.h"

namespace tavro::window::internal {

// What the message loop needs of a form's private state.
struct FormAccess {
  static gboolean HandleKey(Form* form, GdkEventKey* event);
  static void Mapped(Form* form);
  static bool WantsActivation(Form* form);
  static void Activate(Form* form);
  static void Deliver(Form* form, Message& message);
};

void RegisterForm(Form* form);
void UnregisterForm(Form* form);
// Activations of newly shown forms and the posted messages, in order.
void DispatchPending();
// Wakes a message loop that waits for the next event.
void WakeUp();
// Draws `widget` of `form` now instead of at the next frame.
void PaintNow(Form* form, void* widget);

}  // namespace tavro::window::internal

#endif  // TAVRO_PLATFORM_GTK_WINDOW_INTERNAL_H_
