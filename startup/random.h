// The process's one pseudo-random generator, seeded from the clock once by
// start-up, and the names that other users must not be able to guess.
#ifndef TAVRO_STARTUP_RANDOM_H_
#define TAVRO_STARTUP_RANDOM_H_

#include <cstdint>
#include <string>

namespace tavro {

void SeedRandom(uint64_t seed);
void SeedRandomFromClock();
// A number from 0 to range - 1 (0 when range is 0).
uint32_t RandomBelow(uint32_t range);

// 16 lower-case hexadecimal digits of 64 bits from the system's random
// source (the clock-seeded generator only where the system has none), for
// the names of folders and files made in shared folders: another local user
// cannot take such a name ahead of us.
std::u16string UnguessableName();

}  // namespace tavro

#endif  // TAVRO_STARTUP_RANDOM_H_
