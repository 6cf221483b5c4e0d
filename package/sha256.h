// SHA-256 (FIPS 180-4), for what a package carries: the packer records the
// digests of the carried plug-in library and of the plug-in image; the image
// checks the library after decompressing, the stub the image before loading
// it. Free of the C++ runtime, so the image can hold it.
#ifndef TAVRO_PACKAGE_SHA256_H_
#define TAVRO_PACKAGE_SHA256_H_

#include <stddef.h>
#include <stdint.h>

namespace tavro {

inline constexpr size_t kSha256Size = 32;

void Sha256(const uint8_t* data, size_t size, uint8_t digest[kSha256Size]);

}  // namespace tavro

#endif  // TAVRO_PACKAGE_SHA256_H_
