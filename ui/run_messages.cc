#include "ui/run_messages.h"

#include "platform/env.h"
#include "platform/printable.h"

namespace tavro {

TRunMessages ChooseRunMessages(const std::vector<TExtractFault>& faults, int32_t errorCount, int32_t runResult) {
  TRunMessages messages;
  if (faults.empty()) {
    messages.WriteProblem = errorCount != 0;
    messages.ArchiveProblem = runResult != 0;
    return messages;
  }
  for (const TExtractFault& fault : faults) {
    switch (fault.Kind) {
      case TFaultKind::kWrite:
      case TFaultKind::kRefused: messages.WriteProblem = true; break;
      case TFaultKind::kDamaged:
      case TFaultKind::kPassword:
      case TFaultKind::kPlugin: messages.ArchiveProblem = true; break;
      case TFaultKind::kMissingVolume:
        if (messages.MissingVolume.empty()) messages.MissingVolume = fault.File;
        break;
    }
  }
  // The data cut off by a missing volume is no reason to download again.
  if (!messages.MissingVolume.empty()) messages.ArchiveProblem = false;
  return messages;
}

std::u16string FaultLine(const TExtractFault& fault) {
  return Printable(fault.File) + u": " + Env::Default()->AnsiToUtf16(fault.Cause);
}

std::string MissingVolumeText(const std::string& text, const std::string& productName, const std::string& volumeName) {
  const size_t at = productName.empty() ? std::string::npos : text.find(productName);
  if (at == std::string::npos) return volumeName + ": " + text;
  return text.substr(0, at) + volumeName + text.substr(at + productName.size());
}

}  // namespace tavro
