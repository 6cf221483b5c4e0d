// The process's one pseudo-random generator. Start-up seeds it from the
// clock once; the work folder's number and the "%temp-unique%" macro draw
// from it.
#ifndef TAVRO_STARTUP_RANDOM_H_
#define TAVRO_STARTUP_RANDOM_H_

#include <cstdint>

namespace tavro {

void SeedRandom(uint64_t seed);
void SeedRandomFromClock();
// A number from 0 to range - 1 (0 when range is 0).
uint32_t RandomBelow(uint32_t range);

}  // namespace tavro

#endif  // TAVRO_STARTUP_RANDOM_H_
