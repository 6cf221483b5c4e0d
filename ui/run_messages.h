// Which messages a finished run shows, chosen from what went wrong, and the
// standard-error line for each fault.
#ifndef TAVRO_UI_RUN_MESSAGES_H_
#define TAVRO_UI_RUN_MESSAGES_H_

#include <cstdint>
#include <string>
#include <vector>

#include "engine/faults.h"

namespace tavro {

struct TRunMessages {
  bool WriteProblem = false;     // id 33: space or write privileges; before the clean-up
  bool ArchiveProblem = false;   // id 42: download the package again; after it
  std::u16string MissingVolume;  // the missing-part text naming this volume; after it
};

// Faults decide: write failures and refused items id 33, damaged data, a
// missing password and an unusable plug-in id 42, a missing volume the
// missing-part text. A run that failed without recording any falls back to
// the counts: id 33 for failed files, id 42 for a failed run.
TRunMessages ChooseRunMessages(const std::vector<TExtractFault>& faults, int32_t errorCount, int32_t runResult);

// "<file>: <cause>" in UTF-16.
std::u16string FaultLine(const TExtractFault& fault);

// The missing-part text with the volume's name where it names the archive:
// the first place the product name stands in it (or in front when the text
// does not hold the name).
std::string MissingVolumeText(const std::string& text, const std::string& productName, const std::string& volumeName);

}  // namespace tavro

#endif  // TAVRO_UI_RUN_MESSAGES_H_
