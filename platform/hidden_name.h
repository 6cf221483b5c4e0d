// Names for files that are not in place yet: hidden, and different for each
// call in a process and, through the process id, between processes, so that
// an exclusive create seldom meets a name that is taken.
#ifndef TAVRO_PLATFORM_HIDDEN_NAME_H_
#define TAVRO_PLATFORM_HIDDEN_NAME_H_

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <string>

namespace tavro {

inline std::string NextHiddenName(uint32_t process_id) {
  static std::atomic<uint32_t> counter{0};
  const uint32_t seed = process_id * 2654435761u;
  char text[32];
  std::snprintf(text, sizeof text, ".~tavro%08x", unsigned(seed ^ (counter++ * 40503u)));
  return text;
}

}  // namespace tavro

#endif  // TAVRO_PLATFORM_HIDDEN_NAME_H_
