// Env::ShowMessageBox on GTK: a message dialog without parent window. Where
// no display can be opened, the caption and the text go to standard error,
// so the stub stays usable from a plain terminal or a script.
#include <gtk/gtk.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/linux/env_linux.h"
#include "platform/linux/utf8.h"

namespace tavro {
namespace {

bool DisplayAvailable() {
  // Without a display named there is nothing to open; asking GTK anyway
  // would only add its own warnings to the message on standard error.
  static const bool available = [] {
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    if ((x11 == nullptr || *x11 == '\0') && (wayland == nullptr || *wayland == '\0')) return false;
    return bool(gtk_init_check(nullptr, nullptr));
  }();
  return available;
}

// Icon names of the freedesktop icon theme; empty for no icon.
const char* IconName(MessageIcon icon) {
  switch (icon) {
    case MessageIcon::kInformation: return "dialog-information";
    case MessageIcon::kError: return "dialog-error";
    case MessageIcon::kQuestion: return "dialog-question";
    case MessageIcon::kNone: break;
  }
  return "";
}

GtkMessageType MessageType(MessageIcon icon) {
  switch (icon) {
    case MessageIcon::kInformation: return GTK_MESSAGE_INFO;
    case MessageIcon::kError: return GTK_MESSAGE_ERROR;
    case MessageIcon::kQuestion: return GTK_MESSAGE_QUESTION;
    case MessageIcon::kNone: break;
  }
  return GTK_MESSAGE_OTHER;
}

MessageAnswer AnswerWithoutDisplay(const std::string& caption, const std::string& text,
                                   MessageButtons buttons) {
  std::fprintf(stderr, "%s\n%s\n", caption.c_str(), text.c_str());
  std::fflush(stderr);
  return buttons == MessageButtons::kOk ? MessageAnswer::kOk : MessageAnswer::kCancel;
}

}  // namespace

MessageAnswer LinuxEnv::ShowMessageBox(const std::u16string& caption, const std::u16string& text,
                                       MessageIcon icon, MessageButtons buttons) {
  const std::string caption8 = linux_text::Utf16ToUtf8(caption);
  const std::string text8 = linux_text::Utf16ToUtf8(text);
  if (!DisplayAvailable()) return AnswerWithoutDisplay(caption8, text8, buttons);

  const bool question = buttons == MessageButtons::kYesNoCancel;
  GtkWidget* dialog = gtk_message_dialog_new(nullptr, GTK_DIALOG_MODAL, MessageType(icon),
                                             question ? GTK_BUTTONS_NONE : GTK_BUTTONS_OK, "%s",
                                             text8.c_str());
  gtk_window_set_title(GTK_WINDOW(dialog), caption8.c_str());
  // GTK 3 message dialogs show no icon of their own any more; the icon tells
  // an error from a notice at a glance, so it is put back.
  if (*IconName(icon) != '\0') {
    GtkWidget* image = gtk_image_new_from_icon_name(IconName(icon), GTK_ICON_SIZE_DIALOG);
    G_GNUC_BEGIN_IGNORE_DEPRECATIONS
    gtk_message_dialog_set_image(GTK_MESSAGE_DIALOG(dialog), image);
    G_GNUC_END_IGNORE_DEPRECATIONS
    gtk_widget_show(image);
  }
  gtk_window_set_position(GTK_WINDOW(dialog), GTK_WIN_POS_CENTER);
  gtk_window_set_keep_above(GTK_WINDOW(dialog), TRUE);
  if (question) {
    gtk_dialog_add_buttons(GTK_DIALOG(dialog), "_Yes", GTK_RESPONSE_YES, "_No", GTK_RESPONSE_NO,
                           "_Cancel", GTK_RESPONSE_CANCEL, nullptr);
    gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_YES);
  }
  const int response = gtk_dialog_run(GTK_DIALOG(dialog));
  gtk_widget_destroy(dialog);
  // Let the destroyed dialog leave the screen before the caller goes on.
  while (gtk_events_pending()) gtk_main_iteration();

  if (!question) return MessageAnswer::kOk;  // closing an OK box counts as OK
  switch (response) {
    case GTK_RESPONSE_YES: return MessageAnswer::kYes;
    case GTK_RESPONSE_NO: return MessageAnswer::kNo;
    default: return MessageAnswer::kCancel;  // Cancel, Escape, closed
  }
}

}  // namespace tavro
