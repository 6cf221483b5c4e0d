// The plug-in decodes big archives on worker threads of its own when left
// to itself. Every callback, event and file access of a run must still come
// on the thread that runs the engine: the window's handlers service the
// window from inside them.
#include <mutex>
#include <thread>

#include "tests/engine/engine_test_support.h"

namespace tavro::testing {
namespace {

class ThreadRecorder : public EnvWrapper {
 public:
  ThreadRecorder() : EnvWrapper(Env::Default()), home_(std::this_thread::get_id()) {}
  bool ReadFileHandle(FileHandle handle, void* buffer, uint32_t count, uint32_t* done) override {
    Note();
    return EnvWrapper::ReadFileHandle(handle, buffer, count, done);
  }
  bool WriteFileHandle(FileHandle handle, const void* buffer, uint32_t count, uint32_t* done) override {
    Note();
    return EnvWrapper::WriteFileHandle(handle, buffer, count, done);
  }
  void Note() {
    std::lock_guard<std::mutex> lock(mutex_);
    ++calls_;
    if (std::this_thread::get_id() != home_) ++elsewhere_;
  }
  int calls() const { return calls_; }
  int elsewhere() const { return elsewhere_; }

 private:
  const std::thread::id home_;
  std::mutex mutex_;
  int calls_ = 0;
  int elsewhere_ = 0;
};

TEST_F(EngineTest, EverythingRunsOnTheCallingThread) {
  const fs::path source = work_ / "source";
  std::string big;
  for (int i = 0; i < 48; ++i) big += NoiseBytes(30000, i) + std::string(70000, static_cast<char>('a' + i % 26));
  WriteFile(source / "big.bin", big);
  WriteFile(source / "small.bin", "small");
  // Small LZMA2 blocks, so that the plug-in has work for many threads.
  const fs::path archive = Make7z(source, "big.7z", "-m0=lzma2:d=64k:c=256k -mmt=8 -ms=off");

  const std::thread::id home = std::this_thread::get_id();
  int events = 0, eventsElsewhere = 0;
  const auto note = [&] {
    ++events;
    if (std::this_thread::get_id() != home) ++eventsElsewhere;
  };
  engine_.OnProgress = [&](TSevenZip*, uint8_t, uint8_t, bool&) { note(); };
  engine_.OnBegin = [&](TSevenZip*, uint8_t, const std::u16string&, const std::u16string&, bool&) { note(); };
  engine_.OnEnd = [&](TSevenZip*, const std::u16string&, uint8_t) { note(); };
  ThreadRecorder recorder;
  Env::SetDefault(&recorder);
  Prepare(archive, root_ / "out");
  const int32_t result = Run();
  Env::SetDefault(nullptr);

  EXPECT_EQ(result, 0);
  EXPECT_EQ(ReadFileBytes(root_ / "out" / "big.bin"), big);
  EXPECT_GT(events, 4);
  EXPECT_EQ(eventsElsewhere, 0);
  EXPECT_GT(recorder.calls(), 4);
  EXPECT_EQ(recorder.elsewhere(), 0);
}

}  // namespace
}  // namespace tavro::testing
