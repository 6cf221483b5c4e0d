// Destination macro expansion on fuzzed folder texts, with the temp folder
// in a scratch folder ("%temp-unique%" makes folders there).
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/utf.h"
#include "startup/path_macros.h"
#include "startup/sfx_run.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace tavro;
  const auto fresh = std::make_unique<SfxRun>();
  SfxRun& run = *fresh;
  run.TempPath = utf::Utf8ToUtf16(fuzz::ScratchFolder() + "/");
  const std::string text(reinterpret_cast<const char*>(data), size);
  const std::string expanded = ExpandPathMacros(run, text);
  if (expanded.size() > (size_t(1) << 20) + text.size()) fuzz::Fail("expansion past its bound");
  RemoveUnusedUniqueFolders(run);
  return 0;
}
