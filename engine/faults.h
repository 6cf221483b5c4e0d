// What went wrong in a run, item by item, so that the window can give the
// advice that fits and a script can read the cause.
#ifndef TAVRO_ENGINE_FAULTS_H_
#define TAVRO_ENGINE_FAULTS_H_

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

namespace tavro {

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

// Filled from the plug-in's threads and the calling thread alike.
class TFaultLog {
 public:
  void Add(TFaultKind kind, const std::u16string& file, const std::string& cause) {
    std::lock_guard<std::mutex> lock(Mutex);
    Items.push_back({kind, file, cause});
  }
  bool Has(TFaultKind kind) const {
    std::lock_guard<std::mutex> lock(Mutex);
    for (const auto& item : Items)
      if (item.Kind == kind) return true;
    return false;
  }
  std::vector<TExtractFault> All() const {
    std::lock_guard<std::mutex> lock(Mutex);
    return Items;
  }
  void Clear() {
    std::lock_guard<std::mutex> lock(Mutex);
    Items.clear();
  }

 private:
  mutable std::mutex Mutex;
  std::vector<TExtractFault> Items;
};

// The cause of a fault of kind kPassword.
inline constexpr char kPasswordCause[] = "encrypted archive: no password or a wrong one";

// The words for a plug-in's operation result other than success.
std::string OperationResultText(int32_t operationResult);

}  // namespace tavro

#endif  // TAVRO_ENGINE_FAULTS_H_
