#include "platform/com_string.h"

#include <cstdlib>
#include <cstring>

namespace tavro::com_string {

// The pointer handed out lies just behind the byte count (terminator not
// counted); the block itself starts at the count.
wchar_t* Allocate(const wchar_t* text, uint32_t length) {
  void* block = std::malloc(sizeof(uint32_t) + (size_t(length) + 1) * sizeof(wchar_t));
  if (block == nullptr) return nullptr;
  *static_cast<uint32_t*>(block) = static_cast<uint32_t>(length * sizeof(wchar_t));
  auto* result = reinterpret_cast<wchar_t*>(static_cast<uint32_t*>(block) + 1);
  if (length > 0) std::memcpy(result, text, length * sizeof(wchar_t));
  result[length] = 0;
  return result;
}

void Free(wchar_t* text) {
  if (text != nullptr) std::free(reinterpret_cast<uint32_t*>(text) - 1);
}

uint32_t Length(const wchar_t* text) {
  if (text == nullptr) return 0;
  return reinterpret_cast<const uint32_t*>(text)[-1] / sizeof(wchar_t);
}

}  // namespace tavro::com_string
