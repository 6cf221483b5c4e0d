// The system's own wording for an error code.
#ifndef TAVRO_PLATFORM_WIN32_SYSTEM_MESSAGE_H_
#define TAVRO_PLATFORM_WIN32_SYSTEM_MESSAGE_H_

#include <cstdint>
#include <string>

namespace tavro::win32 {

// 8-bit, without the line end the system puts after it.
std::string SystemMessage(uint32_t error);

}  // namespace tavro::win32

#endif  // TAVRO_PLATFORM_WIN32_SYSTEM_MESSAGE_H_
