// tavro-pack --show on package files around fuzzed bytes.
#include <fcntl.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "tests/fuzz/fuzz_support.h"
#include "tools/pack/package_show.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace tavro;
  // One file per prefix, written once; each input replaces what follows it.
  const std::string& prefix = fuzz::PackagePrefix(data, size);
  // Named by the prefix's length, so that a prefix finds its own file again on later inputs.
  const std::string path = fuzz::ScratchFolder() + "/package" + std::to_string(prefix.size());
  static std::map<std::string, bool> written;
  if (!written[path]) {
    // The temporary stream closes at the end of this statement, so the prefix is written out
    // before the file is opened again below.
    std::ofstream(path, std::ios::binary) << prefix;
    written[path] = true;
  }
  const int fd = ::open(path.c_str(), O_WRONLY);
  // Cutting back to the prefix drops the tail of the previous input, which may have been longer.
  if (fd < 0 || ::ftruncate(fd, off_t(prefix.size())) != 0) fuzz::Fail("cannot prepare the package file");
  // Byte 0 only chose the prefix: a 5-byte input writes 4 bytes, starting where the prefix ends.
  if (size > 1 && ::pwrite(fd, data + 1, size - 1, off_t(prefix.size())) != ssize_t(size - 1))
    fuzz::Fail("cannot write the package file");
  ::close(fd);
  std::ostringstream out, err;
  const int status = pack::ShowPackage(path, out, err);
  if (status != 0 && status != 1) fuzz::Fail("an exit status other than 0 and 1");
  return 0;
}
