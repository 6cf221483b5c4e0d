// The packed stub started from a console as a person starts it there: no
// standard handles of its own, so it takes the console of the program that
// started it (this test) and asks its questions there. The test types into
// its console's input buffer and reads its screen.
#include <gtest/gtest.h>

#include <windows.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "tests/app/stub_win32_support.h"
#include "tests/support/process.h"

namespace tavro {
namespace {

namespace fs = std::filesystem;
using testing::TempFolder;

// A console of our own, fresh for each test, with room for everything the
// stub writes.
class ConsoleSession {
 public:
  ConsoleSession() {
    FreeConsole();
    AllocConsole();
    input_ = CreateFileW(L"CONIN$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                         OPEN_EXISTING, 0, nullptr);
    screen_ = CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                          OPEN_EXISTING, 0, nullptr);
    SetConsoleScreenBufferSize(screen_, COORD{kColumns, kRows});
  }
  ~ConsoleSession() {
    if (process_ != nullptr) {
      TerminateProcess(process_, 99);
      CloseHandle(process_);
    }
    CloseHandle(input_);
    CloseHandle(screen_);
    FreeConsole();
  }

  // Started as a console's shell starts a window program: detached from the
  // console, without standard handles, its temp folder `temp`.
  bool Start(const fs::path& program, const std::wstring& arguments, const fs::path& temp) {
    std::wstring line = L"\"" + program.wstring() + L"\" " + arguments;
    SetEnvironmentVariableW(L"TMP", temp.c_str());
    SetEnvironmentVariableW(L"TEMP", temp.c_str());
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, DETACHED_PROCESS, nullptr, nullptr, &startup,
                        &process))
      return false;
    CloseHandle(process.hThread);
    process_ = process.hProcess;
    return true;
  }

  // Everything on the screen, its lines without their trailing blanks.
  std::string Screen() {
    std::string text;
    std::wstring row(kColumns, L' ');
    for (SHORT y = 0; y < kRows; ++y) {
      DWORD got = 0;
      ReadConsoleOutputCharacterW(screen_, row.data(), kColumns, COORD{0, y}, &got);
      std::wstring line = row.substr(0, got);
      line.erase(line.find_last_not_of(L' ') + 1);
      text += testing::Utf8(line) + "\n";
    }
    return text;
  }

  bool WaitFor(const std::string& text) {
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (std::chrono::steady_clock::now() < give_up) {
      if (Screen().find(text) != std::string::npos) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ADD_FAILURE() << "not on the screen: " << text << "\n" << Screen();
    return false;
  }

  // A key pressed and let go: a virtual key with the character it gives.
  void Press(WORD virtual_key, wchar_t character, DWORD control_state = 0) {
    INPUT_RECORD records[2]{};
    for (int i = 0; i < 2; ++i) {
      records[i].EventType = KEY_EVENT;
      KEY_EVENT_RECORD& key = records[i].Event.KeyEvent;
      key.bKeyDown = i == 0;
      key.wRepeatCount = 1;
      key.wVirtualKeyCode = virtual_key;
      key.uChar.UnicodeChar = character;
      key.dwControlKeyState = control_state;
    }
    DWORD written = 0;
    WriteConsoleInputW(input_, records, 2, &written);
  }
  void Type(const std::wstring& text) {
    for (wchar_t c : text) Press(WORD(LOBYTE(VkKeyScanW(c))), c);
  }

  DWORD Wait() {
    WaitForSingleObject(process_, 30000);
    DWORD status = 0;
    GetExitCodeProcess(process_, &status);
    return status;
  }

 private:
  static constexpr SHORT kColumns = 100, kRows = 200;
  HANDLE input_ = nullptr, screen_ = nullptr, process_ = nullptr;
};

class ConsoleWin32Test : public ::testing::Test {
 protected:
  void SetUp() override {
    setup_ = fs::path(app_.path()) / "Setup.exe";
    testing::WritePackedStub(testing::TestPackage::Standard(), setup_);
    // Only its name is checked before the window; the run stops at the
    // plug-in, which this package does not really carry.
    testing::WriteFileBytes(fs::path(app_.path()) / "Test.7z", "archive");
  }

  TempFolder app_, temp_;
  fs::path setup_;
};

// (Ctrl-C typed there is the console's own event, which Wine does not make
// of a key written into the input buffer: see the stop request tests.)
TEST_F(ConsoleWin32Test, EscapeAtTheFolderCancels) {
  ConsoleSession console;
  ASSERT_TRUE(console.Start(setup_, L"", temp_.path()));
  ASSERT_TRUE(console.WaitFor("== Test Product =="));
  ASSERT_TRUE(console.WaitFor("> /tmp/tavro-dest"));
  console.Press(VK_ESCAPE, 0x1b);
  EXPECT_EQ(console.Wait(), 2u) << console.Screen();
  EXPECT_EQ(temp_.Entries(), std::vector<std::string>()) << "the work folder is left";
}

TEST_F(ConsoleWin32Test, MessagesOfARunNobodyAnswersReachTheConsole) {
  fs::remove(fs::path(app_.path()) / "Test.7z");
  ConsoleSession console;
  ASSERT_TRUE(console.Start(setup_, L"/s", temp_.path()));
  EXPECT_EQ(console.Wait(), 1u);
  EXPECT_TRUE(console.WaitFor("Tavro: The file archive part of Test Product is missing."));
}

TEST_F(ConsoleWin32Test, TypedFolderIsTheDestination) {
  const fs::path folder = fs::path(app_.path()) / "typed here";
  ConsoleSession console;
  ASSERT_TRUE(console.Start(setup_, L"/t", temp_.path()));
  ASSERT_TRUE(console.WaitFor("> /tmp/tavro-dest"));
  // The line emptied, a wrong letter typed and taken back, then the folder.
  console.Press('U', 0x15, LEFT_CTRL_PRESSED);
  console.Type(L"x");
  console.Press(VK_BACK, 0x08);
  console.Type(folder.wstring());
  console.Press(VK_RETURN, L'\r');
  // The line as it stands after its redrawing: the control sequences were
  // carried out, not shown.
  ASSERT_TRUE(console.WaitFor("\n> " + folder.string() + "\n"));
  EXPECT_EQ(console.Screen().find("\x1b"), std::string::npos) << console.Screen();
  // The overwrite mode and the buttons (this package's texts are mostly
  // placeholders): Enter takes the proposed answer, then Next.
  ASSERT_TRUE(console.WaitFor("(1) {undefined} / (2) {undefined} / (3) {undefined}"));
  console.Press(VK_RETURN, L'\r');
  ASSERT_TRUE(console.WaitFor("[N]ext >"));
  console.Press(VK_RETURN, L'\r');
  // The run checks and makes the folder, then fails at the plug-in.
  EXPECT_EQ(console.Wait(), 1u) << console.Screen();
  EXPECT_TRUE(fs::is_directory(folder)) << console.Screen();
}

}  // namespace
}  // namespace tavro
