// An archive that decodes slowly, for tests that act while a file is being
// written.
#ifndef TAVRO_TESTS_SUPPORT_SLOW_ARCHIVE_H_
#define TAVRO_TESTS_SUPPORT_SLOW_ARCHIVE_H_

#include <filesystem>

namespace tavro::testing {

// An archive of one file, big.txt (32 MiB of hexadecimal digits packed with
// LZMA, which decodes on one thread and slowly enough, about a second, for
// a test to see the file grow and act meanwhile). Made once per test
// program; link it beside a stub.
const std::filesystem::path& SlowArchive();

}  // namespace tavro::testing

#endif  // TAVRO_TESTS_SUPPORT_SLOW_ARCHIVE_H_
