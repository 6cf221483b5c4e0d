#include "tests/support/scripted_random.h"

#include <cstdio>
#include <cstring>

namespace tavro::testing {

bool NextScriptedRandom(std::deque<uint64_t>& values, void* buffer, size_t size) {
  if (values.empty() || size != sizeof(uint64_t)) return false;
  std::memcpy(buffer, &values.front(), size);
  values.pop_front();
  return true;
}

std::string HexName(uint64_t bits) {
  char hex[17];
  std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(bits));
  return hex;
}

}  // namespace tavro::testing
