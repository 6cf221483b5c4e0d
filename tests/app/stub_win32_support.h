// The built Windows stub and packages around it, for the stub's tests.
#ifndef TAVRO_TESTS_APP_STUB_WIN32_SUPPORT_H_
#define TAVRO_TESTS_APP_STUB_WIN32_SUPPORT_H_

#include <filesystem>

#include "tests/startup/package_fixture.h"

namespace tavro::testing {

// build/win32/bin/tavro-sfx.exe.
std::filesystem::path WindowsStub();

// Writes `package` to `path` with the built stub in front, padded as the
// packer pads it.
void WritePackedStub(TestPackage package, const std::filesystem::path& path);

}  // namespace tavro::testing

#endif  // TAVRO_TESTS_APP_STUB_WIN32_SUPPORT_H_
