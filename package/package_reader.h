// Reads the package that the packer appends to the stub: finds the plug-in
// image by its marker (see plugin_search.h), then walks the language blocks
// that follow it and reads the settings record behind them.
//
// The reader works on any RandomAccessFile, so the stub runs it on its own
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
#include "platform/file.h"

namespace tavro {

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
PackageStatus ReadPackage(RandomAccessFile& source, PackageContents* contents);

enum class IconStatus {
  kNone,     // the package carries no window icon
  kRead,     // `png` holds its bytes, their digest checked
  kDamaged,  // the record names one that cannot be read or does not match
};

// Reads the window icon that the record's extension block places behind the
// record, from a package ReadPackage has read with kOk. Takes nothing longer
// than layout::kMaxIconLength, nothing that overlaps the record or runs past
// the file's end, and nothing whose SHA-256 differs from the recorded one.
IconStatus ReadPackageIcon(RandomAccessFile& source, const PackageContents& contents, std::string* png);

// Text for a status, for tools that report it.
const char* PackageStatusText(PackageStatus status);

}  // namespace tavro

#endif  // TAVRO_PACKAGE_PACKAGE_READER_H_
