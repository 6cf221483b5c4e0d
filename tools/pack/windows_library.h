// What the packer can know of a Windows 7-Zip plug-in library without
// loading it (it cannot be loaded here): that it is a 32-bit x86 DLL that
// exports CreateObject, and the version its resources name.
#ifndef TAVRO_TOOLS_PACK_WINDOWS_LIBRARY_H_
#define TAVRO_TOOLS_PACK_WINDOWS_LIBRARY_H_

#include <string>

namespace tavro::pack {

// Empty when `library` (read from `path`) is such a DLL, else why it is not.
// `version` gets "26.03" from the file version, empty when there is none.
std::string CheckWindowsPlugin(const std::string& library, const std::string& path, std::string* version);

}  // namespace tavro::pack

#endif  // TAVRO_TOOLS_PACK_WINDOWS_LIBRARY_H_
