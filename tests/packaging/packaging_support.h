// What the tests of the installed tree and of the Debian package share.
#ifndef TAVRO_TESTS_PACKAGING_PACKAGING_SUPPORT_H_
#define TAVRO_TESTS_PACKAGING_PACKAGING_SUPPORT_H_

#include <set>
#include <string>
#include <vector>

#include "tests/support/process.h"

namespace tavro::testing {

inline const std::string kBinaryDir = TAVRO_BINARY_DIR;
inline const std::string kSourceDir = TAVRO_SOURCE_DIR;

// Runs `script` with /bin/sh -c.
ProcessResult Shell(const std::string& script);

// The Windows build beside this one, whose stub, plug-in image and 7z.dll
// an installation carries.
inline const std::string kWindowsBuildDir = kBinaryDir + "/win32";

// Those three files of the Windows build, and whether it has made them all.
std::vector<std::string> WindowsBuildFiles();
bool WindowsBuildIsThere();

// Every file an installation holds, relative to its prefix; the Windows
// files when the Windows build is there.
std::vector<std::string> InstalledFiles();

// The options tavro-pack --help lists, as "-o", "--output", ...
std::set<std::string> HelpOptions(const std::string& help);

// A small folder tree to pack: nested folders, an empty file, a UTF-8 name.
void MakeSourceTree(const std::string& folder);

}  // namespace tavro::testing

#endif  // TAVRO_TESTS_PACKAGING_PACKAGING_SUPPORT_H_
