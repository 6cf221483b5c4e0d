// A real Windows package run in its window: a person presses Next on the
// destination view and Finish on the finish view, and the folder holds what
// 7z extracts.
#include <gtest/gtest.h>

#include "platform/win32/windows_api.h"

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "tests/engine/engine_test_support.h"
#include "tests/support/process.h"
#include "tests/tools/win32/windows_package_support.h"

namespace tavro::testing {
namespace {

class WindowRunTest : public WindowsPackageFixture {};

// The stub's window captioned `caption`, once its button `word` can be
// pressed (up to a minute); nullptr when it never comes.
HWND WhenPressable(const wchar_t* caption, const wchar_t* word, HWND* button) {
  for (int i = 0; i < 3000; ++i) {
    if (HWND form = FindWindowW(L"TavroForm", caption); form && IsWindowVisible(form)) {
      *button = FindWindowExW(form, nullptr, L"Button", word);
      if (*button && IsWindowVisible(*button) && IsWindowEnabled(*button)) return form;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return nullptr;
}

void Press(HWND form, HWND button) {
  PostMessageW(form, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(button), BN_CLICKED), LPARAM(button));
}

TEST_F(WindowRunTest, NextAndFinishInTheWindow) {
  MakeSource();
  const fs::path package = work_ / "Setup.exe";
  const fs::path temp = work_ / "temp";
  fs::create_directories(temp);
  ASSERT_TRUE(PackWith(TAVRO_WINDOWS_STUB, package, "set.7z", "--from " + Quote(source_) + " --product Demo"));
  ProcessResult result;
  std::thread run([&] { result = RunWindows(package, {L"/d", destination_.wstring()}, temp); });
  HWND button = nullptr;
  HWND form = WhenPressable(L"Demo", L"&Next >", &button);
  EXPECT_NE(form, nullptr) << "no destination view";
  if (form) Press(form, button);
  form = WhenPressable(L"Demo", L"&Finish", &button);
  EXPECT_NE(form, nullptr) << "no finish view";
  if (form) {
    // Nobody is there to look at the opened folder.
    if (HWND open = FindWindowExW(form, nullptr, L"Button", L"O&pen the specified folder"))
      SendMessageW(open, BM_SETCHECK, BST_UNCHECKED, 0);
    Press(form, button);
  }
  run.join();
  ASSERT_TRUE(result.exited);
  EXPECT_EQ(result.exit_code, 0) << result.err;
  ExpectTree(destination_, Expected(work_ / "set.7z"));
  EXPECT_TRUE(fs::is_empty(temp));
}

}  // namespace
}  // namespace tavro::testing
