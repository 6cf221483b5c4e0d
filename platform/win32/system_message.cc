/*
 * Asks the system for the text of an error code, and falls back to the number when it has none, as
 * in "error 99999".
 */
#include "platform/win32/system_message.h"

#include "platform/win32/windows_api.h"

namespace tavro::win32 {

std::string SystemMessage(uint32_t error) {
  char* text = nullptr;
  const DWORD length = FormatMessageA(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, error, 0,
      reinterpret_cast<char*>(&text), 0, nullptr);
  std::string result = length > 0 && text != nullptr ? std::string(text, length) : "error " + std::to_string(error);
  // The system allocated this buffer itself, so LocalFree has to release it, after the copy above.
  if (text != nullptr) LocalFree(text);
  while (!result.empty() && (result.back() == '\n' || result.back() == '\r' || result.back() == ' ')) result.pop_back();
  return result;
}

}  // namespace tavro::win32
