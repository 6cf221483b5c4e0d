// Bytes written a step behind the one who writes them: Append copies them
// into chunks, and a thread of its own hands each full chunk to the sink, in
// order, while the caller goes on. The plug-in then decodes the next part of
// a large file while the last one goes to disk. Only two chunks wait or are
// being written at a time: a caller ahead of the disk waits for it.
//
// Once a chunk fails, the rest of that file is dropped: Append and Flush
// return false until the next file, and the sink has kept the error.
#ifndef TAVRO_FILEIO_WRITE_BEHIND_H_
#define TAVRO_FILEIO_WRITE_BEHIND_H_

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace tavro {

class TWriteBehind {
 public:
  // Writes all of a chunk or fails; runs on the thread.
  using Sink = std::function<bool(const char* data, size_t size)>;

  static constexpr size_t kChunk = 512 * 1024;

  explicit TWriteBehind(Sink sink) : sink_(std::move(sink)) {}
  ~TWriteBehind();
  TWriteBehind(const TWriteBehind&) = delete;
  TWriteBehind& operator=(const TWriteBehind&) = delete;

  // False once a chunk of this file has failed; nothing is taken then.
  bool Append(const void* data, size_t size);
  // Returns once every byte appended is written (true) or a chunk has
  // failed (false). What comes next is a new file.
  bool Flush();
  // Drops what waits, returns once the chunk being written is done, and
  // forgets a failure: what comes next is a new file.
  void Abandon();

 private:
  struct Chunk {
    std::unique_ptr<char[]> bytes;
    size_t size = 0;
  };
  static constexpr size_t kWaiting = 2;

  bool Hand();
  void Work();
  Chunk SpareChunk();  // under the lock

  const Sink sink_;
  std::thread thread_;
  Chunk filling_;  // the caller's alone
  std::mutex mutex_;
  std::condition_variable work_;  // the thread waits here for chunks
  std::condition_variable done_;  // the caller waits here for room or the end
  // Under the lock.
  std::deque<Chunk> queue_;
  std::vector<Chunk> spare_;
  bool writing_ = false;
  bool ending_ = false;
  // Set under the lock; read without it by Append.
  std::atomic<bool> failed_{false};
};

}  // namespace tavro

#endif  // TAVRO_FILEIO_WRITE_BEHIND_H_
