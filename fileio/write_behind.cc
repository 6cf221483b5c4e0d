/*
 * Gathers a caller's bytes into chunks and queues them for one thread, which passes them to sink_
 * in order. Chunks circulate from filling_ through queue_ and the thread to spare_, where they are
 * reused. mutex_ guards the queue, the spares and writing_, but Append fills filling_ without it,
 * so calls from the writing side must not overlap. A failed sink call makes Append refuse bytes
 * until Flush or Abandon clears failed_.
 */
#include "fileio/write_behind.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace tavro {

TWriteBehind::~TWriteBehind() {
  if (!thread_.joinable()) return;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Set under the lock, so the thread cannot miss it between its test and its wait; chunks still
    // queued are written before it returns.
    ending_ = true;
  }
  work_.notify_one();
  thread_.join();
}

// Under the lock. At most kWaiting + 1 chunks are ever made: the caller
// fills one while the others wait or are written.
TWriteBehind::Chunk TWriteBehind::SpareChunk() {
  Chunk chunk;
  if (!spare_.empty()) {
    chunk = std::move(spare_.back());
    spare_.pop_back();
  }
  if (chunk.bytes == nullptr) chunk.bytes.reset(new char[kChunk]);
  chunk.size = 0;
  return chunk;
}

bool TWriteBehind::Append(const void* data, size_t size) {
  if (failed_.load(std::memory_order_acquire)) return false;
  const char* bytes = static_cast<const char*>(data);
  while (size > 0) {
    if (filling_.bytes == nullptr) {
      std::lock_guard<std::mutex> lock(mutex_);
      filling_ = SpareChunk();
    }
    // With room for 10 bytes and 25 to copy, 10 go in and the full chunk is handed over before the
    // other 15.
    const size_t part = std::min(size, kChunk - filling_.size);
    std::memcpy(filling_.bytes.get() + filling_.size, bytes, part);
    filling_.size += part;
    bytes += part;
    size -= part;
    if (filling_.size == kChunk && !Hand()) return false;
  }
  return !failed_.load(std::memory_order_acquire);
}

// The chunk being filled goes to the thread, once there is room for it; a
// file that has failed drops it (false).
bool TWriteBehind::Hand() {
  std::unique_lock<std::mutex> lock(mutex_);
  if (!thread_.joinable()) thread_ = std::thread([this] { Work(); });
  while (!failed_.load(std::memory_order_relaxed) && queue_.size() + (writing_ ? 1 : 0) >= kWaiting)
    done_.wait(lock);
  const bool failed = failed_.load(std::memory_order_relaxed);
  if (failed) {
    spare_.push_back(std::move(filling_));
  } else {
    queue_.push_back(std::move(filling_));
    work_.notify_one();
  }
  filling_ = Chunk();
  return !failed;
}

bool TWriteBehind::Flush() {
  // Hand's result can be ignored, as a failure stays in failed_ for the exchange below.
  if (filling_.bytes != nullptr && filling_.size > 0) Hand();
  std::unique_lock<std::mutex> lock(mutex_);
  while (!queue_.empty() || writing_) done_.wait(lock);
  if (filling_.bytes != nullptr) spare_.push_back(std::move(filling_));
  filling_ = Chunk();
  return !failed_.exchange(false, std::memory_order_relaxed);
}

void TWriteBehind::Abandon() {
  std::unique_lock<std::mutex> lock(mutex_);
  if (filling_.bytes != nullptr) spare_.push_back(std::move(filling_));
  filling_ = Chunk();
  for (Chunk& chunk : queue_) spare_.push_back(std::move(chunk));
  // With the queue emptied, only the chunk already in the sink is left to wait for.
  queue_.clear();
  while (writing_) done_.wait(lock);
  failed_.store(false, std::memory_order_relaxed);
}

void TWriteBehind::Work() {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    if (queue_.empty()) {
      if (ending_) return;
      work_.wait(lock);
      continue;
    }
    Chunk chunk = std::move(queue_.front());
    queue_.pop_front();
    writing_ = true;
    // The sink runs unlocked so that the caller can keep queueing; writing_ tells Flush that an
    // empty queue is not yet the end.
    lock.unlock();
    const bool written = sink_(chunk.bytes.get(), chunk.size);
    lock.lock();
    writing_ = false;
    spare_.push_back(std::move(chunk));
    if (!written) {
      // The rest of the file has nowhere to go.
      for (Chunk& waiting : queue_) spare_.push_back(std::move(waiting));
      queue_.clear();
      failed_.store(true, std::memory_order_release);
    }
    done_.notify_all();
  }
}

}  // namespace tavro
