// Random values that a test chooses, so that it knows the names a run draws.
#ifndef TAVRO_TESTS_SUPPORT_SCRIPTED_RANDOM_H_
#define TAVRO_TESTS_SUPPORT_SCRIPTED_RANDOM_H_

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>

namespace tavro::testing {

// For an Env's RandomBytes: takes the next of `values` into a 64-bit draw;
// false when none is left (or the draw has another size), so that the
// caller asks the system instead.
bool NextScriptedRandom(std::deque<uint64_t>& values, void* buffer, size_t size);

// The 16 hexadecimal digits a draw of `bits` names a folder or file with.
std::string HexName(uint64_t bits);

}  // namespace tavro::testing

#endif  // TAVRO_TESTS_SUPPORT_SCRIPTED_RANDOM_H_
