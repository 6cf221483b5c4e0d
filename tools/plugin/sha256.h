// SHA-256 (FIPS 180-4), for the carried plug-in library: the packer records
// the digest, the plug-in image checks it after decompressing. Free of the
// C++ runtime, so the image can hold it.
#ifndef TAVRO_TOOLS_PLUGIN_SHA256_H_
#define TAVRO_TOOLS_PLUGIN_SHA256_H_

#include <stddef.h>
#include <stdint.h>

namespace tavro::plugin {

inline constexpr size_t kSha256Size = 32;

void Sha256(const uint8_t* data, size_t size, uint8_t digest[kSha256Size]);

}  // namespace tavro::plugin

#endif  // TAVRO_TOOLS_PLUGIN_SHA256_H_
