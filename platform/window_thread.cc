// Thread with wait-for-end. A GTK dialog may only be shown on the
// user-interface thread, so a Thread hands such a call over and WaitFor,
// where that thread waits anyway, runs it. Nothing else is serviced while
// WaitFor waits: posted messages and the form's own input stay queued.
#include <condition_variable>
#include <mutex>

#include "platform/window.h"

namespace tavro::window {

struct Thread::Shared {
  std::mutex mutex;
  std::condition_variable changed;
  bool ended = false;
  int32_t result = 0;
  const std::function<int32_t()>* call = nullptr;  // waiting for the user-interface thread
  bool call_done = false;
  int32_t call_result = 0;
};

namespace {
thread_local Thread::Shared* t_current = nullptr;
}

void Thread::Start() {
  shared_ = std::make_shared<Shared>();
  thread_ = std::thread([this, shared = shared_] {
    t_current = shared.get();
    int32_t result = Execute();
    std::lock_guard<std::mutex> lock(shared->mutex);
    shared->result = result;
    shared->ended = true;
    shared->changed.notify_all();
  });
}

Thread::~Thread() {
  if (thread_.joinable()) WaitFor();
}

int32_t Thread::WaitFor() {
  if (!shared_) return 0;
  Shared& s = *shared_;
  std::unique_lock<std::mutex> lock(s.mutex);
  for (;;) {
    s.changed.wait(lock, [&] { return s.ended || (s.call && !s.call_done); });
    if (s.call && !s.call_done) {
      const std::function<int32_t()>* call = s.call;
      lock.unlock();
      int32_t answer = (*call)();
      lock.lock();
      s.call_result = answer;
      s.call_done = true;
      s.changed.notify_all();
      continue;
    }
    break;
  }
  lock.unlock();
  if (thread_.joinable()) thread_.join();
  return s.result;
}

int32_t Thread::CallOnUserInterfaceThread(const std::function<int32_t()>& call) {
  Shared* s = t_current;
  if (!s) return call();
  std::unique_lock<std::mutex> lock(s->mutex);
  s->call = &call;
  s->call_done = false;
  s->changed.notify_all();
  s->changed.wait(lock, [&] { return s->call_done; });
  s->call = nullptr;
  return s->call_result;
}

}  // namespace tavro::window
