// Thread with wait-for-end. A GTK dialog may only be shown on the
// user-interface thread, so a Thread hands such a call over, through the
// CallingThread that WaitFor serves while that thread waits anyway. Nothing
// else is serviced while WaitFor waits: posted messages and the form's own
// input stay queued.
#include "platform/calling_thread.h"
#include "platform/window.h"

namespace tavro::window {

struct Thread::Shared {
  // Its calling thread is the one that starts the Thread.
  CallingThread relay{[](uint64_t) {}};
  int32_t result = 0;  // set before EndBody, read after ServeUntilEnd
};

namespace {
thread_local Thread::Shared* t_current = nullptr;
}

void Thread::Start() {
  shared_ = std::make_shared<Shared>();
  thread_ = std::thread([this, shared = shared_] {
    t_current = shared.get();
    shared->result = Execute();
    shared->relay.EndBody();
  });
}

Thread::~Thread() {
  if (thread_.joinable()) WaitFor();
}

int32_t Thread::WaitFor() {
  if (!shared_) return 0;
  shared_->relay.ServeUntilEnd();
  if (thread_.joinable()) thread_.join();
  return shared_->result;
}

int32_t Thread::CallOnUserInterfaceThread(const std::function<int32_t()>& call) {
  Shared* s = t_current;
  if (!s) return call();
  int32_t answer = 0;
  auto work = [&] { answer = call(); };
  s->relay.Call(work);
  return answer;
}

}  // namespace tavro::window
