#include "startup/random.h"

#include <chrono>
#include <random>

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

}  // namespace tavro
