#include "engine/file_writers.h"

#include <algorithm>
#include <chrono>
#include <utility>

#include "platform/path.h"

namespace tavro {
namespace {

// Writers are woken once this many files wait, not for each one: a wake
// costs the decoding thread more than a small file's write, and the files
// wait only a few items longer. Whoever waits for the writers wakes them,
// and one idle writer looks by itself this often, so that no file waits
// long for a batch that does not come (the last few, or a calling thread
// held up by a handler).
constexpr size_t kWakeBatch = 8;
constexpr auto kLookInterval = std::chrono::milliseconds(2);

}  // namespace

// Its buffer holds kSmallestBuffer << class bytes, of which a string can
// use all but one.
int TFileWriters::BufferClass(uint64_t size) {
  int bufferClass = 0;
  while ((kSmallestBuffer << bufferClass) <= size) ++bufferClass;
  return bufferClass;
}

TFileWriters::TFileWriters(int threads, FailureSink failed)
    : threadCount_(threads < 1 ? 1 : threads), failed_(std::move(failed)) {}

// Under the lock. Collectors only sleep while a writer has something to
// finish, so a wake is owed only when one sleeps.
void TFileWriters::WaitState(std::unique_lock<std::mutex>& lock) {
  WakeWriters(false);
  ++stateWaiters_;
  state_.wait(lock);
  --stateWaiters_;
}

// Under the lock: an idle writer is woken for what waits in the queue, or
// with batchOnly only once a batch waits.
void TFileWriters::WakeWriters(bool batchOnly) {
  if (idleWriters_ == 0 || queue_.empty() || (batchOnly && queue_.size() < kWakeBatch)) return;
  if (queue_.size() >= kWakeBatch)
    work_.notify_all();
  else
    work_.notify_one();
}

void TFileWriters::NotifyState() {
  if (stateWaiters_ > 0) state_.notify_all();
  if (roomWaiters_ > 0 && bytes_ <= kRoomAgain) room_.notify_all();
}

std::unique_ptr<TWriteJob> TFileWriters::Start(uint64_t size) {
  const int bufferClass = BufferClass(size);
  const size_t bytes = kSmallestBuffer << bufferClass;
  std::unique_ptr<TWriteJob> job;
  std::string buffer;
  std::unique_lock<std::mutex> lock(mutex_);
  if (started_ > 0 && bytes_ + bytes > kBytesInFlight) {
    // Once the budget is spent, the collector sleeps until half of it is
    // free again and then collects many files in one go: woken for each file
    // written, it would sleep and wake for nearly every file it decodes.
    ++roomWaiters_;
    while (started_ > 0 && bytes_ > kRoomAgain) {
      WakeWriters(false);
      room_.wait(lock);
    }
    --roomWaiters_;
  }
  bytes_ += bytes;
  ++started_;
  if (!doneJobs_.empty()) {
    job = std::move(doneJobs_.back());
    doneJobs_.pop_back();
  }
  std::vector<std::string>& spares = spare_[bufferClass];
  if (!spares.empty()) {
    buffer.swap(spares.back());
    spares.pop_back();
    spareBytes_ -= bytes;
  }
  lock.unlock();
  if (job == nullptr) job = std::make_unique<TWriteJob>();
  job->Data.swap(buffer);
  job->Reserved = bytes;
  job->Data.reserve(bytes - 1);
  return job;
}

void TFileWriters::Drop(std::unique_ptr<TWriteJob> job) {
  if (job == nullptr) return;
  job->Folder.reset();
  std::lock_guard<std::mutex> lock(mutex_);
  bytes_ -= job->Reserved;
  --started_;
  if (doneJobs_.size() < kKeptJobs) doneJobs_.push_back(std::move(job));
  NotifyState();
}

uint64_t TFileWriters::Submit(std::unique_ptr<TWriteJob> job) {
  std::unique_lock<std::mutex> lock(mutex_);
  if (threads_.empty())
    for (int i = 0; i < threadCount_; ++i) threads_.emplace_back([this] { Work(); });
  job->Ticket = ++lastTicket_;
  if (inFlight_.empty()) doneBelow_.store(job->Ticket, std::memory_order_release);
  inFlight_.push_back({job->Ticket, job->Key});
  keySlots_[SlotOf(job->Key)].fetch_add(1, std::memory_order_relaxed);
  queue_.push_back(std::move(job));
  WakeWriters(true);
  return lastTicket_;
}

void TFileWriters::Wait(uint64_t ticket) {
  if (ticket < doneBelow_.load(std::memory_order_acquire)) return;
  std::unique_lock<std::mutex> lock(mutex_);
  const auto handed = [&] {
    for (const Handed& job : inFlight_)
      if (job.Ticket == ticket) return true;
    return false;
  };
  while (handed()) WaitState(lock);
}

void TFileWriters::Settle(const std::u16string& relative) {
  const std::u16string_view name(relative);
  std::vector<uint64_t>& keys = settleKeys_;
  keys.clear();
  for (size_t end = 0; end != std::u16string_view::npos;) {
    end = name.find(path::kDelimiter, end + 1);
    const uint64_t key = KeyOf(name.substr(0, end));
    if (keySlots_[SlotOf(key)].load(std::memory_order_acquire) != 0) keys.push_back(key);
  }
  if (keys.empty()) return;
  std::unique_lock<std::mutex> lock(mutex_);
  bool taken = false;
  for (const Handed& job : inFlight_)
    for (uint64_t key : keys) taken = taken || job.Key == key;
  if (!taken) return;
  while (!inFlight_.empty()) WaitState(lock);
}

// Under the lock. Files are mostly done in the order they came, so the
// jobs are found near the front.
void TFileWriters::MarkDone(const std::vector<std::unique_ptr<TWriteJob>>& jobs) {
  const auto done = [&jobs](const Handed& handed) {
    for (const std::unique_ptr<TWriteJob>& job : jobs)
      if (job->Ticket == handed.Ticket) return true;
    return false;
  };
  size_t found = 0;
  auto kept = inFlight_.begin();
  for (auto job = inFlight_.begin(); job != inFlight_.end(); ++job) {
    if (found < jobs.size() && done(*job)) {
      keySlots_[SlotOf(job->Key)].fetch_sub(1, std::memory_order_release);
      ++found;
      continue;
    }
    if (kept != job) *kept = *job;
    ++kept;
  }
  inFlight_.erase(kept, inFlight_.end());
  doneBelow_.store(inFlight_.empty() ? lastTicket_ + 1 : inFlight_.front().Ticket, std::memory_order_release);
}

void TFileWriters::Finish() {
  std::unique_lock<std::mutex> lock(mutex_);
  ending_ = true;
  lock.unlock();
  work_.notify_all();
  for (std::thread& thread : threads_) thread.join();
  threads_.clear();
}

void TFileWriters::Work() {
  auto* stream = new TOutFileStream();
  stream->AddRef();
  std::vector<std::unique_ptr<TWriteJob>> taken;
  std::vector<std::string> unkept;  // buffers the spares have no room for
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    if (queue_.empty()) {
      if (ending_) break;
      ++idleWriters_;
      if (!watching_) {
        watching_ = true;
        work_.wait_for(lock, kLookInterval);
        watching_ = false;
      } else {
        work_.wait(lock);
      }
      --idleWriters_;
      continue;
    }
    // A writer's share of what waits, taken and given back under one lock
    // each: the lock passing between the writers and the collector costs
    // more than a little file's write.
    const size_t share = std::min(kMostTaken, (queue_.size() + threadCount_ - 1) / threadCount_);
    for (size_t i = 0; i < share; ++i) {
      taken.push_back(std::move(queue_.front()));
      queue_.pop_front();
    }
    lock.unlock();

    for (std::unique_ptr<TWriteJob>& job : taken) {
      bool placed = stream->OpenIn(job->Place);
      if (placed && !job->Data.empty()) {
        uint32_t written = 0;
        stream->Write(job->Data.data(), static_cast<uint32_t>(job->Data.size()), &written);
        placed = !stream->WriteFailed;
        if (!placed) stream->Discard();
      }
      placed = placed && stream->Commit(job->Dated ? &job->Time : nullptr, job->Attributes);
      if (!placed) failed_(*job, stream->Error);
      job->Data.clear();
      job->Folder.reset();
    }

    // The bytes go back to the spares, the jobs to the collector.
    lock.lock();
    MarkDone(taken);
    for (std::unique_ptr<TWriteJob>& job : taken) {
      if (job->Data.capacity() + 1 == job->Reserved && spareBytes_ + job->Reserved <= kSpareBytes) {
        spareBytes_ += job->Reserved;
        spare_[BufferClass(job->Reserved - 1)].emplace_back().swap(job->Data);
      } else if (job->Data.capacity() > std::string().capacity()) {
        unkept.emplace_back().swap(job->Data);
      }
      bytes_ -= job->Reserved;
      --started_;
      if (doneJobs_.size() < kKeptJobs) doneJobs_.push_back(std::move(job));
    }
    taken.clear();
    NotifyState();
    if (!unkept.empty()) {
      lock.unlock();
      unkept.clear();
      lock.lock();
    }
  }
  lock.unlock();
  stream->Release();
}

}  // namespace tavro
