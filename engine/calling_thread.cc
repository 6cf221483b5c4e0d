#include "engine/calling_thread.h"

#include <chrono>

namespace tavro {
namespace {

// Small files come one after another every few tens of microseconds; going
// to sleep and being woken for each would cost more than the file itself.
// Both sides therefore watch for a short while before they sleep.
constexpr auto kServeSpin = std::chrono::microseconds(200);
constexpr auto kCallerSpin = std::chrono::microseconds(100);

template <typename Ready>
bool SpinUntil(const Ready& ready, std::chrono::microseconds limit) {
  const auto end = std::chrono::steady_clock::now() + limit;
  for (;;) {
    for (int i = 0; i < 64; ++i) {
      if (ready()) return true;
#if defined(__x86_64__) || defined(__i386__)
      __builtin_ia32_pause();
#endif
    }
    if (std::chrono::steady_clock::now() >= end) return false;
  }
}

}  // namespace

CallingThread::CallingThread(std::function<void(uint64_t)> progress)
    : home_(std::this_thread::get_id()), progress_(std::move(progress)) {}

void CallingThread::Serve(const std::function<void()>& body) {
  std::thread worker([this, &body] {
    body();
    std::lock_guard<std::mutex> lock(mutex_);
    bodyDone_ = true;
    due_.store(true, std::memory_order_release);
    wake_.notify_one();
  });

  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    if (queue_.empty()) {
      if (bodyDone_) break;
      lock.unlock();
      SpinUntil([this] { return due_.load(std::memory_order_acquire); }, kServeSpin);
      lock.lock();
      wake_.wait(lock, [this] { return Due(); });
      continue;
    }
    const Entry entry = queue_.front();
    queue_.pop_front();
    due_.store(Due(), std::memory_order_release);
    lock.unlock();
    if (entry.request != nullptr) {
      entry.request->run(entry.request->work);
    } else {
      progress_(entry.progress);
    }
    lock.lock();
    Request* request = entry.request;
    if (request == nullptr) continue;
    // A caller still watching may leave, and take its request with it, as
    // soon as it sees done; one asleep cannot before this lock is released.
    const bool sleeping = request->sleeping;
    request->done.store(true, std::memory_order_release);
    if (sleeping) request->finished.notify_one();
  }
  lock.unlock();
  worker.join();
}

void CallingThread::HandOver(Request& request) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    queue_.push_back(Entry{&request, 0});
    due_.store(true, std::memory_order_release);
    wake_.notify_one();
  }
  if (SpinUntil([&request] { return request.done.load(std::memory_order_acquire); }, kCallerSpin)) return;
  std::unique_lock<std::mutex> lock(mutex_);
  request.sleeping = true;
  request.finished.wait(lock, [&request] { return request.done.load(std::memory_order_acquire); });
}

void CallingThread::PostProgress(uint64_t value) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (!queue_.empty() && queue_.back().request == nullptr) {
    queue_.back().progress = value;
    return;
  }
  queue_.push_back(Entry{nullptr, value});
  due_.store(true, std::memory_order_release);
  wake_.notify_one();
}

}  // namespace tavro
