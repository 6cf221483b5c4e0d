// Shared pieces of the engine tests: a scratch folder per test with the
// packed plug-in image copied in as the plug-in file, archives made by the
// 7z command, tree comparison and an event recorder.
#ifndef TAVRO_TESTS_ENGINE_ENGINE_TEST_SUPPORT_H_
#define TAVRO_TESTS_ENGINE_ENGINE_TEST_SUPPORT_H_

#include <gtest/gtest.h>
#if !defined(_WIN32)
#include <sys/mount.h>
#endif

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "engine/seven_zip.h"
#include "tests/support/process.h"
#include "tests/support/tree.h"

namespace tavro::testing {

namespace fs = std::filesystem;

std::u16string U16(const std::string& utf8);
std::string U8(const std::u16string& text);
std::u16string U16(const fs::path& path);

// Runs a shell command; returns its exit status.
int Shell(const std::string& command);
std::string Quote(const fs::path& path);
// Writes bytes to a file, making the folders on the way.
void WriteFile(const fs::path& path, const std::string& bytes);
// Deterministic, poorly compressible bytes.
std::string NoiseBytes(size_t size, uint32_t seed);


// Counts the calls that look for files and folders and move file positions,
// from any thread.
class CallCounter : public EnvWrapper {
 public:
  CallCounter() : EnvWrapper(Env::Default()) {}
  bool FileExists(const std::u16string& path) override;
  bool FolderExists(const std::u16string& path) override;
  // The walk to a destination counts as one look for a folder.
  bool OpenDestinationFolder(const std::u16string& path, bool create, DestinationFolder* result) override;
  bool FolderNames(const std::u16string& path, std::vector<std::u16string>* names) override;
  std::unique_ptr<RandomAccessFile> OpenFileForReading(const std::u16string& path, uint32_t share_mode,
                                                       uint32_t creation_disposition,
                                                       uint32_t flags_and_attributes) override;
  EntryKind EntryIn(FolderHandle folder, const std::u16string& name) override;
  std::atomic<int> fileLooks{0}, folderLooks{0}, listings{0}, seeks{0}, entryLooks{0};
};

// What the engine reported during one run, in order.
struct Event {
  enum Kind { kProgress, kBegin, kEnd, kPassword };
  Kind kind = kProgress;
  int mode = 0;           // Begin
  std::string file;       // Begin: FileName; End: FileName
  std::string destination;
  int fileProgress = 0, totalProgress = 0;  // Progress
  int result = 0;         // End
  bool engineOpen = false;  // IsOpen while the event ran
};

class EngineTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // The 7z command on a folder's contents: 7z a <archive> <options> <folder>/*
  fs::path Make7z(const fs::path& sourceFolder, const std::string& name, const std::string& options = "");
  // The reference extraction: 7z x into a fresh folder.
  fs::path Extract7z(const fs::path& archive, const std::string& password = "");
  // Points the engine at archive and destination and records its events.
  void Prepare(const fs::path& archive, const fs::path& destination);
  int32_t Run();

  std::vector<Event> BeginEvents(int mode) const;
  std::vector<Event> ProgressEvents() const;

  TempFolder folder_;    // removed with its contents after TearDown
  fs::path root_;        // its path: everything of this test lives here
  fs::path pluginDir_;   // holds the plug-in copy
  fs::path work_;        // sources and archives
  TSevenZip engine_;
  std::vector<Event> events_;
};

#if !defined(_WIN32)
// A fixture whose destination, root_/out, may be a tmpfs of a given size
// (root only); it is unmounted before the test's folder goes.
template <class Fixture>
class TmpfsDestination : public Fixture {
 protected:
  void TearDown() override {
    if (mounted_) ::umount2((this->root_ / "out").c_str(), MNT_DETACH);
    Fixture::TearDown();
  }
  // size as mount takes it ("2m", a number of bytes); false when it failed.
  bool MountDestination(const std::string& size) {
    const fs::path out = this->root_ / "out";
    fs::create_directories(out);
    mounted_ = Shell("mount -t tmpfs -o size=" + size + " tavro-test " + Quote(out)) == 0;
    return mounted_;
  }

 private:
  bool mounted_ = false;
};
#endif

}  // namespace tavro::testing

#endif  // TAVRO_TESTS_ENGINE_ENGINE_TEST_SUPPORT_H_
