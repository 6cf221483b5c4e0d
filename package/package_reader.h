// Reads the package that the packer appends to the stub: finds the plug-in
// image by its marker (see plugin_search.h), then walks the language blocks
// that follow it and reads the settings record behind them.
//
// The reader works on any PackageSource, so the stub runs it on its own
// executable and the packer's --show on a packed file; both see the package
// the same way. It never trusts the file: a block length or a body that does
// not fit the stub's fixed tables, too many blocks, or a file cut short
// anywhere ends the read with kMalformed, and nothing is read outside a buffer.
#ifndef TAVRO_PACKAGE_PACKAGE_READER_H_
#define TAVRO_PACKAGE_PACKAGE_READER_H_

#include <cstdint>
#include <string>
#include <vector>

#include "package/package_layout.h"

namespace tavro {

// A readable file: absolute positioning, reads that may come back short.
class PackageSource {
 public:
  virtual ~PackageSource() = default;
  virtual uint64_t Size() = 0;
  virtual bool Seek(uint64_t offset) = 0;
  // Reads up to `length` bytes at the current position; returns how many.
  virtual uint32_t Read(uint8_t* out, uint32_t length) = 0;
};

// A PackageSource over bytes in memory (tests, and a packer that holds the
// whole file).
class MemoryPackageSource : public PackageSource {
 public:
  explicit MemoryPackageSource(std::string bytes) : bytes_(std::move(bytes)) {}
  uint64_t Size() override { return bytes_.size(); }
  bool Seek(uint64_t offset) override;
  uint32_t Read(uint8_t* out, uint32_t length) override;

 private:
  std::string bytes_;
  uint64_t position_ = 0;
};

enum class PackageStatus {
  kOk,
  kImageNotFound,  // no plug-in marker in the search range
  kMalformed,      // the layout is broken (see above)
  kBadMagic,       // the record's magic is not 3, "P", "S", "Z"
};

struct PackageContents {
  uint32_t image_start = 0;               // file offset of the plug-in image
  std::string image;                      // its 76,800 bytes
  std::vector<uint64_t> block_offsets;    // file offset of each language block
  std::vector<std::string> block_bodies;  // each body, without its header
  uint64_t settings_offset = 0;           // file offset of the settings record
  TSfxSettings settings;
  // For kMalformed, what broke, for tools that report it: about the block
  // after the last one read ("its ..."), or about the plug-in image or the
  // record, which then name themselves.
  const char* problem = "";
};

// Reads the whole package. `contents` holds what was read up to the point
// where a failure was found (for kBadMagic: everything, the record included).
// settings_offset is set once the walk has reached the record, even when the
// record then turns out to be cut short.
PackageStatus ReadPackage(PackageSource& source, PackageContents* contents);

// Text for a status, for tools that report it.
const char* PackageStatusText(PackageStatus status);

}  // namespace tavro

#endif  // TAVRO_PACKAGE_PACKAGE_READER_H_
