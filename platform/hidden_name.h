// Names for files that are not in place yet: hidden, and different for each
// call in a process and, through the process id, between processes, so that
// an exclusive create seldom meets a name that is taken.
//
// The name says which process made it: ".~tavro", the process id as 8
// hexadecimal digits, ".", a per-process counter as 8 hexadecimal digits
// (".~tavro0000a1b2.00000003"). A file left under such a name by a process
// that was killed can so be told from one a live process is writing (see
// ParseHiddenName), and nothing but this exact form is ever taken for one.
#ifndef TAVRO_PLATFORM_HIDDEN_NAME_H_
#define TAVRO_PLATFORM_HIDDEN_NAME_H_

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

namespace tavro {

inline constexpr std::string_view kHiddenNamePrefix = ".~tavro";
inline constexpr size_t kHiddenNameLength = kHiddenNamePrefix.size() + 8 + 1 + 8;

inline std::string NextHiddenName(uint32_t process_id) {
  static std::atomic<uint32_t> counter{0};
  char text[32];
  std::snprintf(text, sizeof text, "%s%08x.%08x", kHiddenNamePrefix.data(), unsigned(process_id),
                unsigned(counter++));
  return text;
}

// True when `name` has exactly the form NextHiddenName makes (lower-case
// digits only), with the maker's process id in *process_id.
inline bool ParseHiddenName(std::string_view name, uint32_t* process_id) {
  if (name.size() != kHiddenNameLength || name.substr(0, kHiddenNamePrefix.size()) != kHiddenNamePrefix)
    return false;
  uint32_t id = 0;
  for (size_t k = 0; k < 17; ++k) {
    const char c = name[kHiddenNamePrefix.size() + k];
    if (k == 8) {
      if (c != '.') return false;
      continue;
    }
    uint32_t digit;
    if (c >= '0' && c <= '9') {
      digit = uint32_t(c - '0');
    } else if (c >= 'a' && c <= 'f') {
      digit = uint32_t(c - 'a' + 10);
    } else {
      return false;
    }
    if (k < 8) id = id << 4 | digit;
  }
  *process_id = id;
  return true;
}

}  // namespace tavro

#endif  // TAVRO_PLATFORM_HIDDEN_NAME_H_
