// Shared pieces of the window tests: the English texts as the language in
// use, settings and a work folder with the packed plug-in image, archives
// made by the 7z command, and an Env whose message boxes a test answers.
#ifndef TAVRO_TESTS_UI_UI_TEST_SUPPORT_H_
#define TAVRO_TESTS_UI_UI_TEST_SUPPORT_H_

#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/env.h"
#include "startup/sfx_run.h"
#include "tests/support/tree.h"
#include "ui/szsfx.h"

namespace tavro::testing {

namespace fs = std::filesystem;

std::u16string U16(const std::string& utf8);
std::string U8(const std::u16string& text);
void WriteFile(const fs::path& path, const std::string& bytes);
std::string ReadFile(const fs::path& path);
// Deterministic bytes that do not compress.
std::string NoiseBytes(size_t size, uint32_t seed);
// Waits (up to 20 s) until the file exists; true when it does.
bool WaitForFile(const fs::path& path);

// Fills row `index` (1..32) of `table` from the language's source texts.
void LoadLanguage(TLangTable& table, int index);

// Message boxes are recorded and answered from a list; deletions and
// replacements can be made to fail for chosen paths, as for a file the
// platform will not delete; standard-error lines are recorded.
class TestEnv : public EnvWrapper {
 public:
  struct Box {
    std::u16string caption, text;
    MessageIcon icon;
    MessageButtons buttons;
    std::thread::id thread;
  };
  TestEnv() : EnvWrapper(Env::Default()) {}

  MessageAnswer ShowMessageBox(const std::u16string& caption, const std::u16string& text, MessageIcon icon,
                               MessageButtons buttons) override;
  bool DeleteFile(const std::u16string& path) override;
  bool PlaceFileIn(FolderHandle folder, WritableFile& file, const std::u16string& temporary, const std::u16string& name,
                   bool replace) override;
  void WriteDiagnostic(const std::string& line) override;
  EntryKind EntryIn(FolderHandle folder, const std::u16string& name) override;
  std::string ThousandsSeparator() override;
  // The next of `random_values` while there are any, so that a test knows a
  // name the run draws; the system's random source after them.
  bool RandomBytes(void* buffer, size_t size) override;

  std::vector<Box> boxes;
  // The boxes are the platform's own, answered by whoever sees them.
  bool real_boxes = false;
  std::deque<MessageAnswer> answers;  // for questions; kNo when empty
  std::function<void()> while_shown;  // runs while a box is open
  std::set<std::u16string> undeletable;  // nor replaced
  std::vector<std::string> error_lines;   // standard error, UTF-8
  // Runs before the engine looks at what stands at an item's name.
  std::function<void(const std::u16string& name)> before_entry;
  std::string separator = ",";
  std::deque<uint64_t> random_values;
};

class WindowTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // An archive of the given files (relative path -> bytes; a path ending in
  // "/" is a folder), made by the 7z command; the run's ArchivePath points at it.
  fs::path UseArchive(const std::map<std::string, std::string>& files, const std::string& name = "test.7z");
  // Puts the plug-in copy (back) into the work folder; a run removes it.
  void RestorePluginCopy();
  // Creates the window on run_, as start-up does once every value is set.
  std::unique_ptr<TForm1> Create();
  // Shows it and lets it come up (and FormActivate run).
  void Show(TForm1& form);
  // The message ids shown, in order, recognised by their English texts.
  std::vector<int> MessageIds() const;
  std::u16string Text(int id) const;

  // A fresh run per test, as start-up would fill it: English, the work
  // folder below, settings that propose dest_.
  std::unique_ptr<SfxRun> run_;
  fs::path root_;
  fs::path dest_;   // the destination proposed by the settings
  fs::path work_;   // WorkDir, holding the plug-in copy
  TestEnv env_;
  std::vector<std::u16string> opened_;  // paths handed to the desktop's opener
  // The window layer's text questions: what was asked, and the answers
  // given in turn (an empty text when none is left; nothing is Cancel).
  std::vector<std::u16string> asked_;
  std::deque<std::optional<std::u16string>> typed_;
};

}  // namespace tavro::testing

#endif  // TAVRO_TESTS_UI_UI_TEST_SUPPORT_H_
