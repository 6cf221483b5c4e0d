// The system's message boxes under Wine: each answer comes back as the
// button that was pressed. A second thread finds the box by its caption and
// presses the button. (Wine takes about two seconds to let a box go.)
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include "platform/win32/system_message_box.h"
#include "platform/win32/windows_api.h"

namespace tavro {
namespace {

// Presses the button `id` of the top-level window captioned `caption` once
// it is there; gives up when `done` is set.
void PressWhenShown(const std::wstring& caption, int id, const std::atomic<bool>& done) {
  while (!done) {
    if (HWND box = FindWindowW(nullptr, caption.c_str())) {
      if (HWND button = GetDlgItem(box, id)) {
        PostMessageW(box, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(button));
        return;
      }
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

TEST(Win32MessageBoxTest, AnswersAreTheButtonsPressed) {
  const struct {
    MessageButtons buttons;
    MessageIcon icon;
    int pressed;
    MessageAnswer answer;
  } kCases[] = {
      {MessageButtons::kOk, MessageIcon::kError, IDOK, MessageAnswer::kOk},
      {MessageButtons::kYesNoCancel, MessageIcon::kQuestion, IDYES, MessageAnswer::kYes},
      {MessageButtons::kYesNoCancel, MessageIcon::kQuestion, IDNO, MessageAnswer::kNo},
      {MessageButtons::kYesNoCancel, MessageIcon::kNone, IDCANCEL, MessageAnswer::kCancel},
  };
  int n = 0;
  for (const auto& c : kCases) {
    const std::u16string caption = u"Tavro box " + std::u16string(1, char16_t(u'0' + ++n));
    std::atomic<bool> done = false;
    std::thread presser(PressWhenShown, std::wstring(caption.begin(), caption.end()), c.pressed, std::cref(done));
    const MessageAnswer answer =
        win32::SystemMessageBox(caption, u"Text \u05e9\u05dc\u05d5\u05dd", c.icon, c.buttons);
    done = true;
    presser.join();
    EXPECT_EQ(answer, c.answer) << n;
  }
}

}  // namespace
}  // namespace tavro
