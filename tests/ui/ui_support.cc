/*
 * Builds the world a window test runs in and takes it down again. For each test the fixture makes
 * a temporary folder tree, fills a run with settings and language texts, then puts its own Env and
 * window hooks in place of the process-wide ones. Calls from the code under test then land in
 * TestEnv, which records or scripts some of them and forwards the rest to the Env it wraps.
 * Archives come from the 7z command run through a shell. The replaced globals point into the
 * fixture, so TearDown has to clear them before it is destroyed.
 */
#if defined(_WIN32)
#include "platform/win32/windows_api.h"
#else
#include <unistd.h>
#endif

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>

#include "platform/window.h"
#include "tests/support/private_display.h"
#include "tests/support/process.h"
#include "tests/support/scripted_random.h"
#include "tests/ui/ui_test_support.h"
#if defined(_WIN32)
// Under Wine: UTF-8 texts, and the host's 7z through /bin/sh.
#include "tests/engine/engine_test_support.h"
#endif

namespace tavro::testing {

#if defined(_WIN32)
// Only the variable's presence counts: a value of "0" requires a display too.
bool DisplayRequired() { return std::getenv("TAVRO_REQUIRE_DISPLAY") != nullptr; }
#else
std::u16string U16(const std::string& utf8) { return Env::Default()->AnsiToUtf16(utf8); }
std::string U8(const std::u16string& text) { return Env::Default()->Utf16ToAnsi(text); }
#endif

namespace {

// A fresh folder of the test's own.
fs::path NewTestFolder() {
#if defined(_WIN32)
  static int counter = 0;
  const fs::path folder = fs::temp_directory_path() / ("tavro-ui-" + std::to_string(GetCurrentProcessId()) + "-" +
                                                       std::to_string(++counter));
  // The counter separates tests within a process, the process id separates processes; an id used
  // again may find an old folder, so it is emptied first.
  fs::remove_all(folder);
  fs::create_directories(folder);
  return folder;
#else
  char pattern[] = "/tmp/tavro-ui-XXXXXX";
  // mkdtemp writes the final name over the X's, hence a writable array. The empty path on failure
  // is what SetUp and TearDown test for.
  if (mkdtemp(pattern) == nullptr) return {};
  return pattern;
#endif
}

// The folder names' delimiter of the platform's paths.
const char* Delimiter() { return fs::path::preferred_separator == '/' ? "/" : "\\"; }

}  // namespace

void WriteFile(const fs::path& path, const std::string& bytes) {
  fs::create_directories(path.parent_path());
  WriteFileBytes(path.string(), bytes);
}

std::string ReadFile(const fs::path& path) { return ReadFileBytes(path.string()); }

std::string NoiseBytes(size_t size, uint32_t seed) {
  std::string bytes(size, '\0');
  for (char& c : bytes) {
    // A linear congruential step, wrapping modulo 2^32. The top byte is used because the low bits
    // of such a generator repeat after short periods. Seed 0 gives the state 1013904223, whose top
    // byte is 60, so the first byte is '<'.
    seed = seed * 1664525u + 1013904223u;
    c = char(seed >> 24);
  }
  return bytes;
}

bool WaitForFile(const fs::path& path) {
  for (int i = 0; i < 400; ++i) {
    // An empty file counts as not there yet, so a file that stays empty runs into the timeout of
    // 400 waits of 50 ms.
    if (fs::exists(path) && fs::file_size(path) > 0) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return false;
}

MessageAnswer TestEnv::ShowMessageBox(const std::u16string& caption, const std::u16string& text, MessageIcon icon,
                                      MessageButtons buttons) {
  // Recorded before anything else, so while_shown finds its own box last in the list.
  boxes.push_back({caption, text, icon, buttons, std::this_thread::get_id()});
  if (real_boxes) return target()->ShowMessageBox(caption, text, icon, buttons);
  // Runs before the answers are looked at, so the hook can still queue the answer to this very
  // box. Boxes with only OK take nothing from the queue.
  if (while_shown) while_shown();
  if (buttons == MessageButtons::kOk) return MessageAnswer::kOk;
  if (answers.empty()) return MessageAnswer::kNo;
  MessageAnswer answer = answers.front();
  answers.pop_front();
  return answer;
}

bool TestEnv::DeleteFile(const std::u16string& path) {
  if (undeletable.count(path)) return false;
  return target()->DeleteFile(path);
}

// Only a folder handle and a name arrive here, so an undeletable path is matched by its last part.
// For "/tmp/x/a.txt" and "a.txt", the character at 12 - 5 - 1 = 6 is the slash, so it matches; a
// path ending in "ba.txt" does not. The same name in another folder is refused too.
bool TestEnv::PlaceFileIn(FolderHandle folder, WritableFile& file, const std::u16string& temporary,
                          const std::u16string& name, bool replace) {
  // Replacing a file removes it as deleting does.
  for (const auto& path : undeletable)
    if (replace && path.size() > name.size() && path.compare(path.size() - name.size(), name.size(), name) == 0 &&
        (path[path.size() - name.size() - 1] == u'/' || path[path.size() - name.size() - 1] == u'\\'))
      return false;
  return target()->PlaceFileIn(folder, file, temporary, name, replace);
}

EntryKind TestEnv::EntryIn(FolderHandle folder, const std::u16string& name) {
  // Comes before the lookup, so a file the hook creates or removes is already seen by it.
  if (before_entry) before_entry(name);
  return target()->EntryIn(folder, name);
}

void TestEnv::WriteDiagnostic(const std::string& line) { error_lines.push_back(line); }

std::string TestEnv::ThousandsSeparator() { return separator; }

bool TestEnv::RandomBytes(void* buffer, size_t size) {
  return NextScriptedRandom(random_values, buffer, size) || target()->RandomBytes(buffer, size);
}

// The source texts: "id = text" with \r \n \\ \xHH escapes.
void LoadLanguage(TLangTable& table, int index) {
  const std::string prefix = (index < 10 ? "0" : "") + std::to_string(index) + "-";
  std::string file;
  for (const auto& entry : fs::directory_iterator(std::string(TAVRO_SOURCE_DIR) + "/tools/languages"))
    if (entry.path().filename().string().starts_with(prefix)) file = entry.path().string();
  std::ifstream in(file);
  // Without a matching file the name stays empty and opening fails. The assertion leaves only this
  // function; the caller goes on.
  ASSERT_TRUE(in) << "texts of language " << index << " not found";
  TLangRow row;
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#' || !isdigit(static_cast<unsigned char>(line[0]))) continue;
    size_t eq = line.find(" =");
    int id = std::stoi(line.substr(0, eq));
    // Skips " = ": in "12 = Next" eq is 2 and the text starts at 5. A line ending right after "="
    // gives an empty text.
    std::string raw = eq + 3 <= line.size() ? line.substr(eq + 3) : "";
    std::string text;
    for (size_t i = 0; i < raw.size(); ++i) {
      if (raw[i] != '\\' || i + 1 == raw.size()) {
        text += raw[i];
        continue;
      }
      char c = raw[++i];
      if (c == 'r') text += '\r';
      else if (c == 'n') text += '\n';
      else if (c == 'x') { text += char(std::stoi(raw.substr(i + 1, 2), nullptr, 16)); i += 2; }
      else text += c;
    }
#if defined(_WIN32)
    // The texts are 8-bit in the system's code page, as the packer writes them.
    text = Env::Default()->Utf16ToAnsi(U16(text));
#endif
    if (id >= 1 && id <= layout::kMaxStringIds) row[id - 1] = text;
  }
  table[index - 1] = row;
}

void WindowTest::SetUp() {
  if (!window::Initialize()) TAVRO_SKIP_WITHOUT_DISPLAY("no display");
  root_ = NewTestFolder();
  ASSERT_FALSE(root_.empty());
  // Only named here, not created: a test that needs the folder beforehand makes it itself.
  dest_ = root_ / "dest";
  work_ = root_ / "_KVSFX1";
  RestorePluginCopy();

  run_ = std::make_unique<SfxRun>();
  LoadLanguage(run_->LangStrings, 1);
  run_->TempPath = U16(root_.string() + Delimiter());
  run_->WorkDir = U16(work_.string() + Delimiter());
  TSfxSettings& settings = run_->SfxSettings;
  settings.SetValidMagic();
  settings.SetText(layout::kProductName, "Tavro Test");
  settings.SetText(layout::kDestinationFolder, dest_.string());
  settings.SetByte(layout::kOverwriteMode, layout::kOverwriteAll);
  settings.SetInt32(layout::kShowFinishView, 1);
  settings.SetByte(layout::kDestinationMode, layout::kDefaultDestinationMode);

  // env_ took its target when the fixture was constructed, before this call, so forwarding does
  // not come back to env_ itself.
  Env::SetDefault(&env_);
  window::SetOpenerForTesting([this](const std::u16string& path) { opened_.push_back(path); });
  window::SetFolderBrowserForTesting(nullptr);
  window::SetTextQuestionForTesting([this](const std::u16string& prompt, bool) -> std::optional<std::u16string> {
    asked_.push_back(prompt);
    if (typed_.empty()) return std::u16string();
    std::optional<std::u16string> answer = typed_.front();
    typed_.pop_front();
    return answer;
  });
}

void WindowTest::TearDown() {
  Env::SetDefault(nullptr);
  window::SetOpenerForTesting(nullptr);
  window::SetFolderBrowserForTesting(nullptr);
  window::SetTextQuestionForTesting(nullptr);
  if (!root_.empty()) {
    std::error_code ec;
    // A test may have taken rights away from the root, which would stop the removal. The
    // error_code forms keep a failed clean-up from throwing.
    fs::permissions(root_, fs::perms::all, ec);
    fs::remove_all(root_, ec);
  }
}

fs::path WindowTest::UseArchive(const std::map<std::string, std::string>& files, const std::string& name) {
  // Named after the archive, so archives of different names do not mix their files. A second call
  // with the same name adds to the earlier folder and archive.
  const fs::path source = root_ / ("src-" + name);
  fs::create_directories(source);
  for (const auto& [path, bytes] : files) {
    if (!path.empty() && path.back() == '/')
      fs::create_directories(source / path);
    else
      WriteFile(source / path, bytes);
  }
  if (fs::exists(source / "run.sh")) fs::permissions(source / "run.sh", fs::perms::owner_all, fs::perm_options::add);
  const fs::path archive = root_ / name;
#if defined(_WIN32)
  EXPECT_EQ(Shell("cd " + Quote(source) + " && 7z a -bso0 -bsp0 " + Quote(archive) + " . >/dev/null"), 0);
#else
  // Packing "." from inside the folder keeps the stored names relative to it. The paths stand in
  // single quotes, so `name` must not contain one.
  const std::string command = "cd '" + source.string() + "' && 7z a -bso0 -bsp0 '" + archive.string() + "' . >/dev/null";
  // EXPECT rather than ASSERT, as a fatal assertion cannot return from a function with a result.
  EXPECT_EQ(std::system(command.c_str()), 0);
#endif
  run_->ArchivePath = U16(archive.string());
  return archive;
}

void WindowTest::RestorePluginCopy() {
  fs::create_directories(work_);
#if defined(_WIN32)
  const char* image = "7z.dll";  // the plug-in itself: Windows loads it as it is
#else
  const char* image = "plugin-image.so";
#endif
  fs::copy_file(fs::path(TAVRO_SHARE_DIR) / image, work_ / "7Z.DLL", fs::copy_options::overwrite_existing);
}

std::unique_ptr<TForm1> WindowTest::Create() { return std::make_unique<TForm1>(*run_); }

void WindowTest::Show(TForm1& form) {
  form.Form.Show();
  // The window is mapped through events, so they must be pumped while waiting, for about 5 s at
  // most.
  for (int i = 0; i < 500 && !form.Form.Mapped(); ++i) {
    window::ProcessMessages();
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ASSERT_TRUE(form.Form.Mapped());
  window::ProcessMessages();
}

std::u16string WindowTest::Text(int id) const { return U16(run_->LangString(id)); }

std::vector<int> WindowTest::MessageIds() const {
  std::vector<int> ids;
  for (const TestEnv::Box& box : env_.boxes) {
    // Stays 0 for a box whose text equals no table entry, so the result keeps one number per box.
    // Of ids sharing a text the lowest wins.
    int found = 0;
    for (int id = 1; id <= layout::kMaxStringIds && !found; ++id)
      if (!run_->LangString(id).empty() && box.text == Text(id)) found = id;
    ids.push_back(found);
  }
  return ids;
}

}  // namespace tavro::testing
