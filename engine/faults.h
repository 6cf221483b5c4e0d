// What went wrong in a run, item by item, so that the window can give the
// advice that fits and a script can read the cause.
#ifndef TAVRO_ENGINE_FAULTS_H_
#define TAVRO_ENGINE_FAULTS_H_

#include <algorithm>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

namespace tavro {

struct FileError;

enum class TFaultKind {
  kWrite,          // the file system refused: space, quota, read-only, permission
  kRefused,        // a link in the way, a path or link target leaving the destination
  kDamaged,        // the archive's data: CRC, data error, cut short, unknown method
  kPassword,       // encrypted, and no password or a wrong one
  kMissingVolume,  // File is the volume that is not there
  kPlugin,         // the plug-in could not be loaded or gave no 7z handler
};

struct TExtractFault {
  TFaultKind Kind;
  std::u16string File;  // the file written, the archive or the volume
  std::string Cause;    // the platform's or the plug-in's words, 8-bit
};

// Filled from the plug-in's threads, the writers and the calling thread
// alike. Faults are kept in the order of the items they belong to: a writer
// may report a small file's fault after the plug-in has reported a later
// item's.
class TFaultLog {
 public:
  // The item that faults added without an item of their own belong to.
  void Mark(uint64_t item) {
    std::lock_guard<std::mutex> lock(Mutex);
    Current = item;
  }
  void Add(TFaultKind kind, const std::u16string& file, const std::string& cause) {
    std::lock_guard<std::mutex> lock(Mutex);
    Items.push_back({kind, file, cause});
    Order.push_back(Current);
  }
  void AddFor(uint64_t item, TFaultKind kind, const std::u16string& file, const std::string& cause) {
    std::lock_guard<std::mutex> lock(Mutex);
    Items.push_back({kind, file, cause});
    Order.push_back(item);
  }
  bool Has(TFaultKind kind) const {
    std::lock_guard<std::mutex> lock(Mutex);
    for (const auto& item : Items)
      if (item.Kind == kind) return true;
    return false;
  }
  std::vector<TExtractFault> All() const {
    std::lock_guard<std::mutex> lock(Mutex);
    std::vector<size_t> ranks(Items.size());
    for (size_t i = 0; i < ranks.size(); ++i) ranks[i] = i;
    std::stable_sort(ranks.begin(), ranks.end(), [this](size_t a, size_t b) { return Order[a] < Order[b]; });
    std::vector<TExtractFault> sorted;
    sorted.reserve(Items.size());
    for (size_t i : ranks) sorted.push_back(Items[i]);
    return sorted;
  }
  void Clear() {
    std::lock_guard<std::mutex> lock(Mutex);
    Items.clear();
    Order.clear();
    Current = 0;
  }

 private:
  mutable std::mutex Mutex;
  std::vector<TExtractFault> Items;
  std::vector<uint64_t> Order;  // the item of each fault
  uint64_t Current = 0;
};

// The cause of a fault of kind kPassword.
inline constexpr char kPasswordCause[] = "encrypted archive: no password or a wrong one";

// The kind of fault a failed placement is: a link in the way is refused,
// anything else the file system's refusal.
TFaultKind FaultKindOf(const FileError& error);

// The words for a plug-in's operation result other than success.
std::string OperationResultText(int32_t operationResult);

}  // namespace tavro

#endif  // TAVRO_ENGINE_FAULTS_H_
