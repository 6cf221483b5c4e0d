/*
 * Keeps one generator for the process, which RandomBelow draws from and UnguessableName falls back
 * on when the system gives no random bytes. Until it is seeded, its sequence is the same in every
 * process.
 */
#include "startup/random.h"

#include <chrono>
#include <random>

#include "platform/env.h"

namespace tavro {
namespace {

std::mt19937_64& Generator() {
  static std::mt19937_64 generator;
  return generator;
}

}  // namespace

void SeedRandom(uint64_t seed) { Generator().seed(seed); }

void SeedRandomFromClock() {
  SeedRandom(uint64_t(std::chrono::system_clock::now().time_since_epoch().count()) ^
             uint64_t(std::chrono::steady_clock::now().time_since_epoch().count()));
}

uint32_t RandomBelow(uint32_t range) {
  if (range == 0) return 0;
  return std::uniform_int_distribution<uint32_t>(0, range - 1)(Generator());
}

std::u16string UnguessableName() {
  uint64_t bits = 0;
  if (!Env::Default()->RandomBytes(&bits, sizeof bits)) bits = Generator()();
  std::u16string name(16, u'0');
  // Filled from the right, four bits a digit: bits of 0x2f end the name in "2f" after fourteen
  // zeros.
  for (int i = 15; i >= 0; --i, bits >>= 4) name[size_t(i)] = u"0123456789abcdef"[bits & 15];
  return name;
}

}  // namespace tavro
