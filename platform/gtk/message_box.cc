// Message boxes and questions of the GTK implementation: a modal dialog
// without parent window.

#include <string>

#include "platform/stop_signals.h"

#include "platform/gtk/font_warm_up.h"
#include "platform/gtk/gtk_window.h"
#include "platform/gtk/toolkit_words.h"
#include "platform/gtk/window_text.h"

namespace tavro::window::internal {

namespace {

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

// GTK's own words for the standard answers, as a system message box has
// the system's words, in the window's language.
const char* StockWord(MessageAnswer answer) {
  switch (answer) {
    case MessageAnswer::kOk: return "_OK";
    case MessageAnswer::kYes: return "_Yes";
    case MessageAnswer::kNo: return "_No";
    case MessageAnswer::kCancel: return "_Cancel";
  }
  return "_OK";
}

GtkWidget* NewDialog(const std::u16string& caption, const std::u16string& text, MessageIcon icon) {
  UseWarmedFonts();
  GtkWidget* dialog = gtk_message_dialog_new(nullptr, GTK_DIALOG_MODAL, MessageType(icon), GTK_BUTTONS_NONE, "%s",
                                             ToUtf8(text).c_str());
  gtk_window_set_title(GTK_WINDOW(dialog), ToUtf8(caption).c_str());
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
  return dialog;
}

// The response a stop request from outside gives a waiting dialog.
constexpr int kStopResponse = -1000;

int RunDialog(GtkWidget* dialog) {
  // A stop request answers the dialog as its Cancel would; the request's
  // wake-up is taken by the main loop's own watch, so the flag is polled.
  const guint watch = g_timeout_add(50, +[](gpointer data) -> gboolean {
    if (!stop_signals::Requested()) return G_SOURCE_CONTINUE;
    gtk_dialog_response(GTK_DIALOG(data), kStopResponse);
    return G_SOURCE_REMOVE;
  }, dialog);
  const int response = gtk_dialog_run(GTK_DIALOG(dialog));
  if (response != kStopResponse) g_source_remove(watch);
  gtk_widget_destroy(dialog);
  // Let the destroyed dialog leave the screen before the caller goes on.
  while (gtk_events_pending()) gtk_main_iteration();
  return response;
}

}  // namespace

MessageAnswer GtkAsk(const std::u16string& caption, const std::u16string& text, MessageIcon icon,
                     const std::vector<Choice>& choices, size_t proposed) {
  GtkWidget* dialog = NewDialog(caption, text, icon);
  for (size_t i = 0; i < choices.size(); ++i) gtk_dialog_add_button(GTK_DIALOG(dialog), ToolkitWord(StockWord(choices[i].answer)).c_str(), int(i));
  if (proposed < choices.size()) gtk_dialog_set_default_response(GTK_DIALOG(dialog), int(proposed));
  const int response = RunDialog(dialog);
  if (response >= 0 && size_t(response) < choices.size()) return choices[size_t(response)].answer;
  // Escape or the title bar's close: Cancel where it is a choice, else
  // the only answer there is (closing an OK box counts as OK).
  for (const Choice& choice : choices)
    if (choice.answer == MessageAnswer::kCancel) return MessageAnswer::kCancel;
  return choices.empty() ? MessageAnswer::kOk : choices.front().answer;
}

std::optional<std::u16string> GtkAskText(const std::u16string& caption, const std::u16string& prompt,
                                         const std::u16string& proposed, bool hidden) {
  GtkWidget* dialog = NewDialog(caption, prompt, MessageIcon::kQuestion);
  gtk_dialog_add_button(GTK_DIALOG(dialog), ToolkitWord("_Cancel").c_str(), GTK_RESPONSE_CANCEL);
  gtk_dialog_add_button(GTK_DIALOG(dialog), ToolkitWord("_OK").c_str(), GTK_RESPONSE_OK);
  gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_OK);
  GtkWidget* entry = gtk_entry_new();
  gtk_entry_set_text(GTK_ENTRY(entry), ToUtf8(proposed).c_str());
  gtk_entry_set_visibility(GTK_ENTRY(entry), !hidden);
  gtk_entry_set_activates_default(GTK_ENTRY(entry), TRUE);
  gtk_box_pack_end(GTK_BOX(gtk_message_dialog_get_message_area(GTK_MESSAGE_DIALOG(dialog))), entry, FALSE, FALSE, 0);
  gtk_widget_show(entry);
  // The answer is typed at once; the dialog's text would otherwise take the focus.
  gtk_widget_grab_focus(entry);
  // The entry goes with the dialog: its text is read as the answer comes.
  struct Answer {
    GtkWidget* entry;
    std::optional<std::u16string> text;
  } answer{entry, std::nullopt};
  g_signal_connect(dialog, "response", G_CALLBACK(+[](GtkDialog*, int response, gpointer data) {
                     auto* answer = static_cast<Answer*>(data);
                     if (response == GTK_RESPONSE_OK) answer->text = FromUtf8(gtk_entry_get_text(GTK_ENTRY(answer->entry)));
                   }),
                   &answer);
  RunDialog(dialog);
  return answer.text;
}

}  // namespace tavro::window::internal
