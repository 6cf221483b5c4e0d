#include "tests/support/slow_archive.h"

#include <cstdint>
#include <cstdlib>
#include <stdexcept>
#include <string>

#include "tests/support/process.h"

namespace tavro::testing {

namespace fs = std::filesystem;

const fs::path& SlowArchive() {
  static TempFolder* folder = nullptr;
  static fs::path archive;
  if (folder) return archive;
  folder = new TempFolder();  // lives as long as the test program
  std::string digits(32u << 20, '0');
  uint32_t seed = 12345;
  for (char& c : digits) {
    seed = seed * 1664525u + 1013904223u;
    c = "0123456789abcdef"[seed >> 28];
  }
  WriteFileBytes(*folder / "big.txt", digits);
  const std::string command =
      "cd " + ShellQuoted(folder->path()) + " && 7z a -bso0 -bsp0 -m0=LZMA -mx1 big.7z big.txt >/dev/null";
  if (std::system(command.c_str()) != 0) throw std::runtime_error(command);
  fs::remove(*folder / "big.txt");
  archive = *folder / "big.7z";
  return archive;
}

}  // namespace tavro::testing
