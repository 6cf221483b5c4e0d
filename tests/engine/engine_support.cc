/*
 * Gives the engine tests their scratch files, reference archives and event records. SetUp lays out
 * a plug-in folder and a work folder, then attaches handlers that append what the engine reports
 * to events_. A test makes an archive with the 7z command, calls Prepare and then Run, and can
 * compare the result with the folder Extract7z fills. The 7z commands go through Shell, with their
 * paths quoted by Quote. CallCounter stands apart from the fixture: it passes calls on to the
 * default environment and counts them on the way.
 */
#include <cstdlib>

#include "plugin/interfaces.h"
#include "tests/engine/engine_test_support.h"
#if !defined(_WIN32)
#include <sys/wait.h>

#include "platform/utf.h"
#endif

namespace tavro::testing {

#if !defined(_WIN32)  // the Windows forms of these are in engine_support_win32.cc
std::u16string U16(const std::string& utf8) { return utf::Utf8ToUtf16(utf8); }
std::string U8(const std::u16string& text) { return utf::Utf16ToUtf8(text); }
std::u16string U16(const fs::path& path) { return U16(path.string()); }

int Shell(const std::string& command) {
  const int status = std::system(command.c_str());
  // When the shell did not end by a normal exit, -1 is returned, which no exit status (0 to 255)
  // can equal.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string Quote(const fs::path& path) {
  std::string quoted = "'";
  // Nothing can be escaped inside single quotes, so a quote in the path closes the string, adds an
  // escaped quote and opens it again: it's becomes 'it'\''s'.
  for (char c : path.string()) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}
#endif

void WriteFile(const fs::path& path, const std::string& bytes) {
  fs::create_directories(path.parent_path());
  WriteFileBytes(path, bytes);
}

std::string NoiseBytes(size_t size, uint32_t seed) {
  std::string bytes(size, '\0');
  // A xorshift generator stuck at zero would give zeros for good; the + 1 makes seed 0 start from
  // 1. The product wraps at 32 bits, and equal seeds give equal bytes.
  uint32_t x = seed * 2654435761u + 1;
  for (char& c : bytes) {
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    c = static_cast<char>(x);
  }
  return bytes;
}

void EngineTest::SetUp() {
  root_ = folder_.path();
  pluginDir_ = root_ / "plugin";
  work_ = root_ / "work";
  fs::create_directories(pluginDir_);
  fs::create_directories(work_);
  // The packed image, as start-up writes it into its work folder. The
  // Windows build has no image of its own yet: 7-Zip's DLL itself.
#if defined(_WIN32)
  const fs::path image = fs::path(TAVRO_SHARE_DIR) / "7z.dll";
#else
  const fs::path image = fs::path(TAVRO_SHARE_DIR) / "plugin-image.so";
#endif
  ASSERT_TRUE(fs::exists(image)) << image;
  fs::copy_file(image, pluginDir_ / U8(kPluginFileName));

  engine_.UseFolderNames = true;
  // The empty last part makes the path end in a separator, the form a new engine's DLLDir has too.
  engine_.DLLDir = U16((pluginDir_ / "").string());
  // The handlers leave the unnamed bool as it came and only record, so they do not influence the
  // run.
  engine_.OnProgress = [this](TSevenZip* sender, uint8_t file, uint8_t total, bool&) {
    Event e;
    e.kind = Event::kProgress;
    e.fileProgress = file;
    e.totalProgress = total;
    e.engineOpen = sender->IsOpen();
    events_.push_back(e);
  };
  engine_.OnBegin = [this](TSevenZip* sender, uint8_t mode, const std::u16string& file,
                           const std::u16string& destination, bool&) {
    Event e;
    e.kind = Event::kBegin;
    e.mode = mode;
    e.file = U8(file);
    e.destination = U8(destination);
    e.engineOpen = sender->IsOpen();
    events_.push_back(e);
  };
  engine_.OnEnd = [this](TSevenZip*, const std::u16string& file, uint8_t result) {
    Event e;
    e.kind = Event::kEnd;
    e.file = U8(file);
    e.result = result;
    events_.push_back(e);
  };
}

void EngineTest::TearDown() {
  // The plug-in is released while its copy still exists; folder_ and its contents go only after
  // TearDown.
  engine_.ReleasePlugin();
  // Read-only folders the test made must not stop the folder's removal.
  Shell("chmod -R u+rwX " + Quote(root_) + " 2>/dev/null");
}

fs::path EngineTest::Make7z(const fs::path& sourceFolder, const std::string& name, const std::string& options) {
  const fs::path archive = work_ / name;
  // Changing into the folder first makes the stored names relative to it. ls -A adds dot files but
  // not the folder itself or its parent. The shell splits the list at white space, so names at the
  // top level must have none.
  const std::string command = "cd " + Quote(sourceFolder) + " && 7z a -bd -bso0 -bsp0 -y " + options + " " +
                              Quote(archive) + " $(ls -A) >/dev/null";
  // A failed command is recorded, but the path is returned all the same, so the test runs on with
  // an archive that may not exist.
  EXPECT_EQ(Shell(command), 0) << command;
  return archive;
}

fs::path EngineTest::Extract7z(const fs::path& archive, const std::string& password) {
  static int counter = 0;
  // The counter lasts for the whole process, so repeated calls in a test get separate folders:
  // reference1, then reference2.
  const fs::path out = root_ / ("reference" + std::to_string(++counter));
  std::string command = "7z x -bd -bso0 -bsp0 -y -o" + Quote(out);
  if (!password.empty()) command += " -p" + password;
  command += " " + Quote(archive) + " >/dev/null";
  EXPECT_EQ(Shell(command), 0) << command;
  return out;
}

void EngineTest::Prepare(const fs::path& archive, const fs::path& destination) {
  engine_.Filename = U16(archive);
  engine_.ExtractBaseDir = U16(destination);
  // Events of an earlier run are dropped here, not in Run, so a second Run without Prepare adds to
  // the first one's.
  events_.clear();
}

int32_t EngineTest::Run() { return engine_.ExtractArchive(); }

std::vector<Event> EngineTest::BeginEvents(int mode) const {
  std::vector<Event> result;
  for (const Event& e : events_)
    if (e.kind == Event::kBegin && e.mode == mode) result.push_back(e);
  return result;
}

std::vector<Event> EngineTest::ProgressEvents() const {
  std::vector<Event> result;
  for (const Event& e : events_)
    if (e.kind == Event::kProgress) result.push_back(e);
  return result;
}

bool CallCounter::FileExists(const std::u16string& path) {
  ++fileLooks;
  return EnvWrapper::FileExists(path);
}
bool CallCounter::FolderExists(const std::u16string& path) {
  ++folderLooks;
  return EnvWrapper::FolderExists(path);
}
bool CallCounter::OpenDestinationFolder(const std::u16string& path, bool create, DestinationFolder* result) {
  ++folderLooks;
  return EnvWrapper::OpenDestinationFolder(path, create, result);
}
bool CallCounter::FolderNames(const std::u16string& path, std::vector<std::u16string>* names) {
  ++listings;
  return EnvWrapper::FolderNames(path, names);
}
EntryKind CallCounter::EntryIn(FolderHandle folder, const std::u16string& name) {
  ++entryLooks;
  return EnvWrapper::EntryIn(folder, name);
}
std::unique_ptr<RandomAccessFile> CallCounter::OpenFileForReading(const std::u16string& path, uint32_t share_mode,
                                                                  uint32_t creation_disposition,
                                                                  uint32_t flags_and_attributes) {
  // Counts the seeks on every file the run reads.
  class Counted : public RandomAccessFileWrapper {
   public:
    Counted(std::unique_ptr<RandomAccessFile> file, std::atomic<int>* seeks)
        : RandomAccessFileWrapper(std::move(file)), seeks_(seeks) {}
    bool Seek(int64_t distance, uint32_t origin, uint64_t* position) override {
      ++*seeks_;
      return RandomAccessFileWrapper::Seek(distance, origin, position);
    }

   private:
    std::atomic<int>* seeks_;
  };
  auto file = EnvWrapper::OpenFileForReading(path, share_mode, creation_disposition, flags_and_attributes);
  // A failed open has to stay null; wrapped, it would look like an open file to the caller.
  if (!file) return nullptr;
  // The file keeps a pointer to this counter's seeks, so the CallCounter must outlive the files it
  // opened. The count is atomic because files may be read from several threads.
  return std::make_unique<Counted>(std::move(file), &seeks);
}

}  // namespace tavro::testing
