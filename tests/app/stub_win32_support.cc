/*
 * Puts the built stub in front of a package: the stub is read from the build tree, and a short one
 * is filled up with zero bytes to the standard length.
 */
#include "tests/app/stub_win32_support.h"

#include <algorithm>

#include "package/package_layout.h"
#include "tests/support/process.h"

namespace tavro::testing {

std::filesystem::path WindowsStub() { return std::filesystem::path(TAVRO_BINARY_DIR) / "bin" / "tavro-sfx.exe"; }

void WritePackedStub(TestPackage package, const std::filesystem::path& path) {
  package.stub = ReadFileBytes(WindowsStub());
  package.stub.resize(std::max<size_t>(package.stub.size(), layout::kStandardStubLength), '\0');
  WriteFileBytes(path, package.Bytes());
}

}  // namespace tavro::testing
