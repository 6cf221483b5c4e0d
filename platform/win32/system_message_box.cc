/*
 * Translates the caller's buttons and icon into MessageBoxW style bits, and the pressed button
 * back into an answer.
 */
#include "platform/win32/system_message_box.h"

#include "platform/win32/long_path.h"
#include "platform/win32/windows_api.h"

namespace tavro::win32 {

MessageAnswer SystemMessageBox(const std::u16string& caption, const std::u16string& text, MessageIcon icon,
                               MessageButtons buttons) {
  // Anything other than the yes-no-cancel set gets a single OK button.
  UINT style = buttons == MessageButtons::kYesNoCancel ? MB_YESNOCANCEL : MB_OK;
  switch (icon) {
    case MessageIcon::kNone: break;
    case MessageIcon::kInformation: style |= MB_ICONINFORMATION; break;
    case MessageIcon::kError: style |= MB_ICONERROR; break;
    case MessageIcon::kQuestion: style |= MB_ICONQUESTION; break;
  }
  // No owner window: start-up shows its errors before any window exists.
  const int answer = MessageBoxW(nullptr, Wide(text).c_str(), Wide(caption).c_str(), style);
  switch (answer) {
    case IDYES: return MessageAnswer::kYes;
    case IDNO: return MessageAnswer::kNo;
    case IDCANCEL: return MessageAnswer::kCancel;
    case IDOK: return MessageAnswer::kOk;
    // MessageBoxW returns 0 when it cannot show the box. A question then counts as cancelled, not
    // as agreed to, while a plain notice counts as read.
    default: return buttons == MessageButtons::kOk ? MessageAnswer::kOk : MessageAnswer::kCancel;
  }
}

}  // namespace tavro::win32
