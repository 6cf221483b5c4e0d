// Pieces the fuzz harnesses share.
#ifndef TAVRO_TESTS_FUZZ_FUZZ_SUPPORT_H_
#define TAVRO_TESTS_FUZZ_FUZZ_SUPPORT_H_

#include <cstddef>
#include <cstdint>
#include <string>

namespace tavro::fuzz {

// Package files around fuzzed bytes, chosen by the first byte (modulo 3):
// 0: a padded stub and a plug-in image with its marker, then the bytes,
//    which take the place of the language blocks and the settings record;
// 1: a stub that ends 64 bytes before the search window starts, then the
//    bytes, which may hold the marker themselves (and then an image, blocks
//    and a record after it);
// 2: a padded stub, then the bytes from the plug-in image on, so that the
//    image's own fields (a carried library's description) are fuzzed too.
const std::string& PackagePrefix(const uint8_t* data, size_t size);

// A fresh folder for one harness, removed when the process ends.
std::string ScratchFolder();

// Stops the run with a finding the sanitizers cannot see.
[[noreturn]] void Fail(const std::string& what);

}  // namespace tavro::fuzz

#endif  // TAVRO_TESTS_FUZZ_FUZZ_SUPPORT_H_
