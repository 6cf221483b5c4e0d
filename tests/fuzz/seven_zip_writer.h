// A small writer of 7z archives whose data is stored without compression,
// so that a harness can turn fuzzed item names into a real archive for the
// real plug-in to read.
#ifndef TAVRO_TESTS_FUZZ_SEVEN_ZIP_WRITER_H_
#define TAVRO_TESTS_FUZZ_SEVEN_ZIP_WRITER_H_

#include <cstdint>
#include <string>
#include <vector>

namespace tavro::fuzz {

struct ArchiveItem {
  std::u16string name;
  std::string data;         // a symbolic link's target for a link
  bool folder = false;
  uint32_t unix_mode = 0;   // with the file type bits; 0: no Unix attributes
};

// The whole archive: the signature header, the items' data in one stored
// ("copy") stream, and the header naming them.
std::string SevenZipArchive(const std::vector<ArchiveItem>& items);

}  // namespace tavro::fuzz

#endif  // TAVRO_TESTS_FUZZ_SEVEN_ZIP_WRITER_H_
