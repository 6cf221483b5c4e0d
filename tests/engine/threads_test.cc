// The plug-in decodes big archives on worker threads of its own and calls
// the extract callback and the input stream from them. Every event of a run
// must still come on the thread that runs the engine, one at a time: the
// window's handlers service the window from inside them.
#include <atomic>
#include <chrono>
#include <mutex>
#include <set>
#include <thread>

#include "tests/engine/engine_test_support.h"

namespace tavro::testing {
namespace {

// Notes the threads that write the output files.
class WriteThreads : public EnvWrapper {
 public:
  WriteThreads() : EnvWrapper(Env::Default()) {}
  bool CreateTemporaryFileIn(FolderHandle folder, uint32_t attributes, std::u16string* name,
                             std::unique_ptr<WritableFile>* file) override {
    class Noted : public WritableFileWrapper {
     public:
      Noted(std::unique_ptr<WritableFile> file, WriteThreads* owner)
          : WritableFileWrapper(std::move(file)), owner_(owner) {}
      bool Write(const void* data, uint32_t count, uint32_t* done) override {
        owner_->Note();
        return WritableFileWrapper::Write(data, count, done);
      }

     private:
      WriteThreads* owner_;
    };
    if (!EnvWrapper::CreateTemporaryFileIn(folder, attributes, name, file)) return false;
    *file = std::make_unique<Noted>(std::move(*file), this);
    return true;
  }
  void Note() {
    std::lock_guard<std::mutex> lock(mutex_);
    threads_.insert(std::this_thread::get_id());
  }
  std::set<std::thread::id> threads() {
    std::lock_guard<std::mutex> lock(mutex_);
    return threads_;
  }

 private:
  std::mutex mutex_;
  std::set<std::thread::id> threads_;
};

struct ThreadCase {
  const char* name;
  const char* options;     // for 7z a
  const char* firstVolume;  // the archive's file name as the engine opens it
};
void PrintTo(const ThreadCase& c, std::ostream* os) { *os << c.name; }

class ThreadsTest : public EngineTest, public ::testing::WithParamInterface<ThreadCase> {};

TEST_P(ThreadsTest, EveryEventRunsOnTheCallingThreadWhileThePluginDecodesOnSeveral) {
  const fs::path source = work_ / "source";
  std::string big;
  for (int i = 0; i < 48; ++i) big += NoiseBytes(30000, i) + std::string(70000, static_cast<char>('a' + i % 26));
  WriteFile(source / "big.bin", big);
  for (int i = 0; i < 20; ++i) WriteFile(source / "small" / ("f" + std::to_string(i)), std::string(i, 'x'));
  Make7z(source, "big.7z", GetParam().options);

  const std::thread::id home = std::this_thread::get_id();
  std::map<Event::Kind, int> events;
  int volumeEvents = 0, eventsElsewhere = 0, overlapping = 0;
  std::atomic<int> inside{0};
  const auto note = [&](Event::Kind kind) {
    if (++inside > 1) ++overlapping;
    ++events[kind];
    if (std::this_thread::get_id() != home) ++eventsElsewhere;
    --inside;
  };
  engine_.OnProgress = [&](TSevenZip*, uint8_t, uint8_t, bool&) { note(Event::kProgress); };
  // Begin and end of each file, in the order the handlers saw them.
  std::vector<std::string> order;
  const std::string out = (root_ / "out").string() + "/";
  engine_.OnBegin = [&](TSevenZip*, uint8_t mode, const std::u16string&, const std::u16string& path, bool&) {
    if (mode == 10) ++volumeEvents;
    if (mode == 0) order.push_back("begin " + U8(path).substr(out.size()));
    note(Event::kBegin);
  };
  engine_.OnEnd = [&](TSevenZip*, const std::u16string& name, uint8_t) {
    order.push_back("end " + U8(name));
    note(Event::kEnd);
  };
  engine_.OnPassword = [&](TSevenZip*, const std::u16string&, std::u16string& password) {
    password = u"SECRET";
    note(Event::kPassword);
  };
  WriteThreads writers;
  Env::SetDefault(&writers);
  Prepare(work_ / GetParam().firstVolume, root_ / "out");
  const int32_t result = Run();
  Env::SetDefault(nullptr);

  EXPECT_EQ(result, 0);
  EXPECT_EQ(engine_.ErrorCount, 0);
  EXPECT_EQ(Tree(root_ / "out"), Tree(source));
  EXPECT_EQ(eventsElsewhere, 0);
  EXPECT_EQ(overlapping, 0);
  EXPECT_EQ(events[Event::kBegin] - volumeEvents, 21);  // one per file
  EXPECT_EQ(events[Event::kEnd], 22);  // the folder too
  EXPECT_GT(events[Event::kProgress], 1);
  // Every file's end comes right after its begin: nothing overtook.
  for (size_t i = 0; i < order.size(); ++i) {
    if (order[i].rfind("begin ", 0) != 0) continue;
    ASSERT_LT(i + 1, order.size());
    EXPECT_EQ(order[i + 1], "end " + order[i].substr(6));
  }
  if (std::string(GetParam().options).find("-p") != std::string::npos) {
    EXPECT_GE(events[Event::kPassword], 2);  // the open's and the extraction's
  }
  if (std::string(GetParam().firstVolume).ends_with(".001")) {
    EXPECT_GT(volumeEvents, 0);
  }
  // Otherwise this test would not show that the events were handed over.
  EXPECT_GE(writers.threads().size(), 2u) << "the plug-in decoded on one thread";
}

// Small LZMA2 blocks, so that the plug-in has work for many threads.
INSTANTIATE_TEST_SUITE_P(
    Archives, ThreadsTest,
    ::testing::Values(ThreadCase{"Plain", "-m0=lzma2:d=64k:c=256k -mmt=8 -ms=on", "big.7z"},
                      ThreadCase{"EncryptedVolumes", "-m0=lzma2:d=64k:c=256k -mmt=8 -ms=on -mhe=on -pSECRET -v700k",
                                 "big.7z.001"}),
    [](const auto& info) { return std::string(info.param.name); });


// The engine looks at each destination once and tells the begin handler
// what it found; only for a file in the way does the plug-in wait for the
// handler's answer.
struct LookCase {
  const char* name;
  const char* planted;  // what lies at hello.txt before the run: "", "file", "folder"
  bool handlerDeletes;
  bool expectExists;
  const char* expectBytes;  // hello.txt afterwards; "" for a folder
  int expectErrors;
};
void PrintTo(const LookCase& c, std::ostream* os) { *os << c.name; }

class BeginLookTest : public EngineTest, public ::testing::WithParamInterface<LookCase> {};

TEST_P(BeginLookTest, HandlerIsToldWhetherAFileIsInTheWay) {
  const LookCase& c = GetParam();
  WriteFile(work_ / "source" / "hello.txt", "new");
  const fs::path archive = Make7z(work_ / "source", "one.7z");
  const fs::path out = root_ / "out";
  if (std::string(c.planted) == "file") WriteFile(out / "hello.txt", "old");
  if (std::string(c.planted) == "folder") fs::create_directories(out / "hello.txt");
  Prepare(archive, out);
  std::vector<bool> seen;
  engine_.OnBegin = [&](TSevenZip* sender, uint8_t mode, const std::u16string&, const std::u16string& path, bool&) {
    if (mode != 0) return;
    seen.push_back(sender->BeginFileExists);
    if (c.handlerDeletes && sender->BeginFileExists) fs::remove(fs::path(U8(path)));
  };
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(seen, std::vector<bool>{c.expectExists});
  EXPECT_FALSE(engine_.BeginFileExists);  // only during the event
  EXPECT_EQ(engine_.ErrorCount, c.expectErrors);
  if (*c.expectBytes != '\0') {
    EXPECT_EQ(ReadFileBytes(out / "hello.txt"), c.expectBytes);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Destinations, BeginLookTest,
    ::testing::Values(LookCase{"Nothing", "", false, false, "new", 0},
                      LookCase{"FileKept", "file", false, true, "old", 0},
                      LookCase{"FileDeleted", "file", true, true, "new", 0},
                      LookCase{"FolderInTheWay", "folder", false, false, "", 1}),
    [](const auto& info) { return std::string(info.param.name); });

// New files are created, written and finished where the plug-in calls, not
// on the engine's thread: a begin handler that holds that thread up finds
// every file of the archive on disk meanwhile.
TEST_F(EngineTest, FilesAreWrittenWhileTheBeginHandlerHoldsTheCallingThread) {
  std::map<std::string, std::string> files;
  for (int i = 0; i < 5; ++i) files["f" + std::to_string(i) + ".txt"] = std::string(100 + i, 'a' + i);
  for (const auto& [name, bytes] : files) WriteFile(work_ / "source" / name, bytes);
  const fs::path archive = Make7z(work_ / "source", "five.7z");
  const fs::path out = root_ / "out";
  Prepare(archive, out);
  bool first = true, allThere = false;
  const auto complete = [&] {
    for (const auto& [name, bytes] : files) {
      std::error_code error;
      if (fs::file_size(out / name, error) != bytes.size()) return false;
    }
    return true;
  };
  engine_.OnBegin = [&](TSevenZip*, uint8_t, const std::u16string&, const std::u16string&, bool&) {
    if (!first) return;
    first = false;
    // Bounded, so that a regression fails instead of hanging.
    for (int i = 0; i < 2000 && !(allThere = complete()); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  };
  EXPECT_EQ(Run(), 0);
  EXPECT_TRUE(allThere);
  EXPECT_EQ(Tree(out), Tree(work_ / "source"));
}

// A folder the run made holds only what the run put there: its files are
// not looked for at all.
TEST_F(EngineTest, EachNewFileIsLookedForOnceOutsideTheFoldersTheRunMade) {
  for (int i = 0; i < 12; ++i) WriteFile(work_ / "source" / ("d" + std::to_string(i % 3)) / ("f" + std::to_string(i)), "x");
  for (int i = 0; i < 3; ++i) WriteFile(work_ / "source" / ("top" + std::to_string(i)), "y");
  const fs::path archive = Make7z(work_ / "source", "twelve.7z");
  const fs::path out = root_ / "out";
  fs::create_directories(out);
  Prepare(archive, out);
  CallCounter counter;
  Env::SetDefault(&counter);
  EXPECT_EQ(Run(), 0);
  Env::SetDefault(nullptr);
  EXPECT_EQ(Tree(out), Tree(work_ / "source"));
  EXPECT_EQ(counter.entryLooks, 3);  // the files in the destination, which was there
  EXPECT_EQ(counter.fileLooks, 1);    // the archive, when it is opened
  EXPECT_EQ(counter.folderLooks, 1);  // the destination, once: the walk below goes by handle
}

}  // namespace
}  // namespace tavro::testing
