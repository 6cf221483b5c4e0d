// Destination macro expansion on fuzzed folder texts, with the temp folder
// in a scratch folder ("%temp-unique%" makes folders there).
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/utf.h"
#include "startup/path_macros.h"
#include "startup/sfx_globals.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace tavro;
  TempPath = utf::Utf8ToUtf16(fuzz::ScratchFolder() + "/");
  const std::string text(reinterpret_cast<const char*>(data), size);
  const std::string expanded = ExpandPathMacros(text);
  if (expanded.size() > (size_t(1) << 20) + text.size()) fuzz::Fail("expansion past its bound");
  RemoveUnusedUniqueFolders();
  return 0;
}
