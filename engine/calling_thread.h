// The plug-in decodes on worker threads of its own and calls the extract
// callback and the input stream from them. The engine's events must still
// run on the thread that called ExtractArchive (the window services itself
// from inside them), one at a time and in the order the plug-in asked for
// them. During a run that thread only serves a CallingThread: the plug-in's
// Extract runs on a worker, and the callbacks hand over what raises events.
#ifndef TAVRO_ENGINE_CALLING_THREAD_H_
#define TAVRO_ENGINE_CALLING_THREAD_H_

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

#include "engine/seven_zip.h"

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

  // Leaves a progress value for the calling thread without waiting for it.
  // A value that has not been served yet and has nothing queued behind it is
  // replaced: the progress arithmetic only adds up differences, so skipping
  // a value changes no total, only how many events the window sees.
  void PostProgress(uint64_t value);

 private:
  struct Request {
    void (*run)(void*) = nullptr;
    void* work = nullptr;
    std::atomic<bool> done{false};
    bool sleeping = false;  // under the lock: the caller waits on finished
    std::condition_variable finished;
  };
  struct Entry {
    Request* request;  // none: a progress value
    uint64_t progress;
  };

  void HandOver(Request& request);
  // Something queued, or the body has returned.
  bool Due() const { return !queue_.empty() || bodyDone_; }

  const std::thread::id home_;
  const std::function<void(uint64_t)> progress_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<Entry> queue_;
  bool bodyDone_ = false;
  // Mirrors Due() for the calling thread's short spin before it sleeps.
  std::atomic<bool> due_{false};
};

template <typename Work>
void TSevenZip::OnCallingThread(Work&& work) {
  if (Relay != nullptr) {
    Relay->Call(work);
  } else {
    work();
  }
}

}  // namespace tavro

#endif  // TAVRO_ENGINE_CALLING_THREAD_H_
