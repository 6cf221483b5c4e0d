// Small output files are collected in memory while the plug-in decodes and
// put on disk by a few writer threads, so that creating, writing, dating and
// naming thousands of little files overlaps with decoding instead of
// following it. Each file is still placed whole or not at all
// (TOutFileStream on the writer's side).
//
// The bytes in flight are bounded: a collector waits for room before it
// starts a file. The writers start with the first file and end with Finish,
// which returns once every file handed over is on disk or has failed.
#ifndef TAVRO_ENGINE_FILE_WRITERS_H_
#define TAVRO_ENGINE_FILE_WRITERS_H_

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "fileio/destination.h"
#include "fileio/file_streams.h"

namespace tavro {

// One small file: where it goes, what it gets and its bytes.
struct TWriteJob {
  TOutFileStream::Place Place;
  // Keeps Place.Folder open until the file is placed.
  std::shared_ptr<const TFolderRef> Folder;
  // The name relative to the destination as the names in flight know it
  // (TFileWriters::KeyOf).
  uint64_t Key = 0;
  std::string Data;
  bool Dated = false;
  LocalDateTime Time;
  uint32_t Attributes = 0;
  // The item's place in the run, for the fault log's order.
  uint64_t Item = 0;
  // Bytes counted against the budget for it: its buffer's size.
  size_t Reserved = 0;
  // Given by Submit; Wait knows the job by it.
  uint64_t Ticket = 0;
};

class TFileWriters {
 public:
  // Where a file that could not be put on disk is reported; called on a
  // writer thread, with the error of the step that failed.
  using FailureSink = std::function<void(const TWriteJob& job, const FileError& error)>;

  // The largest file that is collected, and how many bytes may wait in all.
  static constexpr uint64_t kLargestFile = 64 * 1024;
  static constexpr size_t kBytesInFlight = 256 * 1024;
  // What spare buffers may hold besides.
  static constexpr size_t kSpareBytes = 256 * 1024;

  TFileWriters(int threads, FailureSink failed);
  ~TFileWriters() { Finish(); }
  TFileWriters(const TFileWriters&) = delete;
  TFileWriters& operator=(const TFileWriters&) = delete;

  static bool Takes(uint64_t size) { return size <= kLargestFile; }
  // A name below the destination as a number: two names that share one only
  // make Settle wait where it need not.
  static uint64_t KeyOf(std::u16string_view relative) { return std::hash<std::u16string_view>()(relative); }

  // A new job for a file of size bytes, once they fit in the budget (a job
  // always fits when nothing else waits). Its fields may hold what an
  // earlier file left: the caller sets every one.
  std::unique_ptr<TWriteJob> Start(uint64_t size);
  // Hands a collected job to the writers; the ticket tells Wait about it.
  uint64_t Submit(std::unique_ptr<TWriteJob> job);
  // A started job that will not be submitted.
  void Drop(std::unique_ptr<TWriteJob> job);
  // Returns once the job with this ticket is on disk or has failed.
  void Wait(uint64_t ticket);
  // Before anything is looked at or made at relative (a file's or folder's
  // name below the destination): when a file handed over and not yet placed
  // has that name or the name of one of its folders, waits until every file
  // handed over is placed, so that the look finds what the run has made.
  void Settle(const std::u16string& relative);
  // Every job handed over is done; the writers have ended.
  void Finish();

 private:
  void Work();
  void WaitState(std::unique_lock<std::mutex>& lock);
  void WakeWriters(bool batchOnly);
  void NotifyState();

  const int threadCount_;
  const FailureSink failed_;
  std::vector<std::thread> threads_;
  std::mutex mutex_;
  std::condition_variable work_;   // writers wait here for jobs
  std::condition_variable state_;  // collectors wait here for a job or idleness
  std::condition_variable room_;   // and here for room in the budget
  // All under the lock.
  std::deque<std::unique_ptr<TWriteJob>> queue_;
  // Jobs handed over and not yet done, oldest first. Few (the budget bounds
  // them), so a look goes through all of them.
  struct Handed {
    uint64_t Ticket;
    uint64_t Key;  // the name's, as KeyOf gives it
  };
  std::vector<Handed> inFlight_;
  // How many names in flight fall on each slot (by key): a slot at 0 tells
  // Settle that no name of that slot is in flight without taking the lock.
  // Only the collector adds, so it never misses a name it handed over.
  static constexpr size_t kKeySlots = 4096;
  std::atomic<uint16_t> keySlots_[kKeySlots] = {};
  static size_t SlotOf(uint64_t key) { return key % kKeySlots; }
  uint64_t lastTicket_ = 0;
  std::vector<uint64_t> settleKeys_;  // Settle's, on the collector's thread
  // Every job with a smaller ticket is done: Wait mostly needs no lock.
  // Written under the lock.
  std::atomic<uint64_t> doneBelow_{1};
  void MarkDone(const std::vector<std::unique_ptr<TWriteJob>>& jobs);
  // The most jobs a writer takes at once.
  static constexpr size_t kMostTaken = 8;
  // Buffers of written files, kept for the next ones: thousands of little
  // allocations and frees across threads cost more than the copies they
  // hold. A buffer's size is a power of two (kSmallestBuffer up to twice
  // kLargestFile), so that a spare one fits any file of its size class.
  static constexpr size_t kSmallestBuffer = 4 * 1024;
  static constexpr int kBufferClasses = 6;
  static_assert((kSmallestBuffer << (kBufferClasses - 1)) > kLargestFile, "the largest file has a class");
  // The size class of a file of size bytes.
  static int BufferClass(uint64_t size);
  std::vector<std::string> spare_[kBufferClasses];
  size_t spareBytes_ = 0;
  // Done jobs, for the next files: the collector makes and frees their
  // names then, on its own thread, where the allocator is quick; a job
  // made on one thread and freed on another costs that allocator a lock.
  std::vector<std::unique_ptr<TWriteJob>> doneJobs_;
  // As many as may be started at once, and a few.
  static constexpr size_t kKeptJobs = kBytesInFlight / kSmallestBuffer + 8;
  size_t bytes_ = 0;      // reserved by started jobs not yet done
  int started_ = 0;       // started jobs not yet done or dropped
  int idleWriters_ = 0;
  bool watching_ = false;  // an idle writer looks at the queue by itself
  int stateWaiters_ = 0;
  int roomWaiters_ = 0;
  // A collector that found the budget spent goes on once no more than this
  // is reserved; any file's buffer fits beside it.
  static constexpr size_t kRoomAgain = kBytesInFlight / 2;
  static_assert((kSmallestBuffer << (kBufferClasses - 1)) <= kBytesInFlight - kRoomAgain,
                "the largest buffer fits once the budget is half free");
  bool ending_ = false;
};

}  // namespace tavro

#endif  // TAVRO_ENGINE_FILE_WRITERS_H_
