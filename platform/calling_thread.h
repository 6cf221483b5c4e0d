// The one way work is handed from a worker thread to the thread that waits
// for it (the calling thread), to run there one at a time and in the order
// it was handed over. The engine's events must run on the thread that called
// ExtractArchive (the window services itself from inside them) while the
// plug-in decodes on workers of its own; a window's helper thread (a
// window::Thread) has its dialogs shown on the user-interface thread while
// that thread waits for it. Either way the calling thread only serves a
// CallingThread meanwhile.
//
// Only what needs an answer waits (Call); everything else is left in the
// queue (Post, PostProgress) and the worker goes on. The calling thread is
// woken for a Call, for a full batch, for a progress value its poster asks
// to be seen at once, and when the body ends; otherwise it looks at the
// queue by itself every few milliseconds. Nobody spins.
#ifndef TAVRO_PLATFORM_CALLING_THREAD_H_
#define TAVRO_PLATFORM_CALLING_THREAD_H_

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace tavro {

class CallingThread {
 public:
  // progress runs on the calling thread with each progress value handed over.
  explicit CallingThread(std::function<void(uint64_t)> progress);
  CallingThread(const CallingThread&) = delete;
  CallingThread& operator=(const CallingThread&) = delete;

  // On the calling thread: runs body on a worker and serves what is handed
  // over until body has returned and nothing is left to serve.
  void Serve(const std::function<void()>& body);

  // The same in two steps, for a worker started elsewhere: the worker calls
  // EndBody when it is done, and the calling thread serves in ServeUntilEnd
  // until then (work handed over before it gets there waits in the queue).
  void EndBody();
  void ServeUntilEnd();

  // Runs work on the calling thread and returns once it has run; on the
  // calling thread itself it runs at once.
  template <typename Work>
  void Call(Work& work) {
    if (std::this_thread::get_id() == home_) {
      work();
      return;
    }
    Request request;
    request.run = [](void* w) { (*static_cast<Work*>(w))(); };
    request.work = &work;
    HandOver(request);
  }

  // Leaves work for the calling thread without waiting for it; it runs after
  // everything handed over before it. A worker that gets too far ahead waits
  // for room, so the queue stays short and a stop request is soon seen.
  // light: the work stands for little of the run (a small file's event);
  // eight times as many of those may wait, and they wake the calling thread
  // in batches eight times as large.
  void Post(std::function<void()> work, bool light = false);

  // Leaves a progress value for the calling thread. At most one value waits
  // in the queue, and it is the latest: the progress arithmetic only adds up
  // differences, so skipping a value changes no total, only how many events
  // the window sees (and which item a few bytes are counted to: the per-file
  // figure is approximate anyway). soon: wake the calling thread for it (the
  // value shows a visible change). wait: return only once the value has
  // been served, so that a stop asked for there is seen before going on.
  void PostProgress(uint64_t value, bool soon, bool wait);

 private:
  struct Request {
    void (*run)(void*) = nullptr;
    void* work = nullptr;
    bool done = false;  // under the lock
    std::condition_variable finished;
  };
  struct Entry {
    Request* request = nullptr;    // a Call
    std::function<void()> posted;  // a Post; neither: the progress value
  };

  void HandOver(Request& request);
  // Under the lock: true when the calling thread sleeps and is to be woken
  // by the caller (it then counts as awake).
  bool TakeSleeper();

  const std::thread::id home_;
  const std::function<void(uint64_t)> progress_;
  std::mutex mutex_;
  std::condition_variable wake_;  // the calling thread sleeps here
  std::condition_variable room_;  // posters wait here while the queue is full
  std::vector<Entry> queue_;
  // All under the lock.
  bool bodyDone_ = false;
  bool serverAsleep_ = false;
  int posts_ = 0;  // the weight of the posts in queue_
  int postersWaiting_ = 0;
  bool progressQueued_ = false;
  bool progressInService_ = false;
  uint64_t progressValue_ = 0;
  uint64_t progressServed_ = 0;  // values served so far
  int progressWaiters_ = 0;
  std::condition_variable progressDone_;
};

}  // namespace tavro

#endif  // TAVRO_PLATFORM_CALLING_THREAD_H_
