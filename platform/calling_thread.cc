#include "platform/calling_thread.h"

#include <chrono>
#include <utility>

namespace tavro {
namespace {

// Posts are counted by weight: a light one counts 1, any other kHeavy.
constexpr int kHeavy = 8;
// A small file's events come every few tens of microseconds; waking the
// calling thread for each would cost more than serving them. It is woken
// once posts of this weight wait (4 items, or 32 small ones), and looks by
// itself at least this often, which is also how often the window is
// serviced while nothing else happens.
constexpr int kBatch = 4 * kHeavy;
constexpr auto kLookInterval = std::chrono::milliseconds(15);
// How much the worker may leave unserved before it waits: a Cancel stops
// the run within about 8 items (or 64 small ones), and the status line is
// never further behind.
constexpr int kRoom = 8 * kHeavy;

}  // namespace

CallingThread::CallingThread(std::function<void(uint64_t)> progress)
    : home_(std::this_thread::get_id()), progress_(std::move(progress)) {}

void CallingThread::Serve(const std::function<void()>& body) {
  std::thread worker([this, &body] {
    body();
    EndBody();
  });
  ServeUntilEnd();
  worker.join();
}

void CallingThread::EndBody() {
  std::unique_lock<std::mutex> lock(mutex_);
  bodyDone_ = true;
  const bool wake = TakeSleeper();
  lock.unlock();
  // The object outlives this call: its owner joins the worker first.
  if (wake) wake_.notify_one();
}

void CallingThread::ServeUntilEnd() {
  std::vector<Entry> batch;
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    if (queue_.empty()) {
      if (bodyDone_) break;
      serverAsleep_ = true;
      wake_.wait_for(lock, kLookInterval);
      serverAsleep_ = false;
      continue;
    }
    batch.swap(queue_);
    posts_ = 0;
    const bool room = postersWaiting_ > 0;
    lock.unlock();
    if (room) room_.notify_all();
    for (Entry& entry : batch) {
      if (entry.request != nullptr) {
        entry.request->run(entry.request->work);
        // The caller leaves, taking its request with it, once it sees done
        // under the lock; notify before letting go of it.
        std::lock_guard<std::mutex> done(mutex_);
        entry.request->done = true;
        entry.request->finished.notify_one();
      } else if (entry.posted) {
        entry.posted();
      } else {
        uint64_t value;
        {
          // The latest value, also one left after this entry was queued.
          std::lock_guard<std::mutex> latest(mutex_);
          value = progressValue_;
          progressQueued_ = false;
          progressInService_ = true;
        }
        progress_(value);
        std::lock_guard<std::mutex> served(mutex_);
        progressInService_ = false;
        ++progressServed_;
        if (progressWaiters_ > 0) progressDone_.notify_all();
      }
    }
    batch.clear();
    lock.lock();
  }
}

// The wakes below notify after letting go of the lock, so that the woken
// thread does not at once wait for the lock its waker still holds.
bool CallingThread::TakeSleeper() {
  if (!serverAsleep_) return false;
  serverAsleep_ = false;  // one wake is enough until it sleeps again
  return true;
}

void CallingThread::HandOver(Request& request) {
  std::unique_lock<std::mutex> lock(mutex_);
  Entry entry;
  entry.request = &request;
  queue_.push_back(std::move(entry));
  if (TakeSleeper()) {
    lock.unlock();
    wake_.notify_one();
    lock.lock();
  }
  request.finished.wait(lock, [&request] { return request.done; });
}

void CallingThread::Post(std::function<void()> work, bool light) {
  if (std::this_thread::get_id() == home_) {
    work();
    return;
  }
  std::unique_lock<std::mutex> lock(mutex_);
  while (posts_ >= kRoom) {
    if (TakeSleeper()) wake_.notify_one();
    ++postersWaiting_;
    room_.wait(lock);
    --postersWaiting_;
  }
  Entry entry;
  entry.posted = std::move(work);
  queue_.push_back(std::move(entry));
  posts_ += light ? 1 : kHeavy;
  const bool wake = posts_ >= kBatch && TakeSleeper();
  lock.unlock();
  if (wake) wake_.notify_one();
}

void CallingThread::PostProgress(uint64_t value, bool soon, bool wait) {
  if (std::this_thread::get_id() == home_) {
    progress_(value);
    return;
  }
  std::unique_lock<std::mutex> lock(mutex_);
  progressValue_ = value;
  if (!progressQueued_) {
    progressQueued_ = true;
    queue_.push_back(Entry{});
  }
  const bool wake = (soon || wait) && TakeSleeper();
  // The queued entry is served after the one in service, if any.
  const uint64_t target = progressServed_ + (progressInService_ ? 2 : 1);
  lock.unlock();
  if (wake) wake_.notify_one();
  if (!wait) return;
  lock.lock();
  ++progressWaiters_;
  progressDone_.wait(lock, [&] { return progressServed_ >= target; });
  --progressWaiters_;
}

}  // namespace tavro
