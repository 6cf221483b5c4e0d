// The language block parser on fuzzed bodies; the first byte picks the
// language number.
#include <cstddef>
#include <cstdint>
#include <algorithm>
#include <memory>
#include <vector>

#include "startup/language_table.h"
#include "package/package_layout.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace tavro;
  if (size == 0) return 0;
  const int language = 1 + data[0] % layout::kMaxLanguages;
  // The reader's buffer: the body, then zero bytes up to its fixed size.
  const size_t length = std::min<size_t>(size - 1, layout::kMaxBodyLength);
  std::vector<uint8_t> buffer(layout::kBodyBufferSize, 0);
  std::copy(data + 1, data + 1 + length, buffer.begin());
  // On the heap, as the stub keeps it: the table is some 100 KB.
  const auto table = std::make_unique<TLangTable>();
  ParseLanguageBlock(*table, buffer.data(), uint32_t(length), language);
  return 0;
}
