// The window's part of the Linux Env.
#include <sys/stat.h>

#include "platform/linux/env_linux.h"
#include "platform/window.h"

namespace tavro {

MessageAnswer LinuxEnv::ShowMessageBox(const std::u16string& caption, const std::u16string& text,
                                       MessageIcon icon, MessageButtons buttons) {
  return window::ShowMessageBox(caption, text, icon, buttons);
}

bool LinuxEnv::GetFileHandleTime(FileHandle handle, uint64_t* last_write_file_time) {
  struct stat st;
  if (::fstat(static_cast<int>(handle), &st) != 0) return false;
  constexpr int64_t kSecondsFrom1601To1970 = 11644473600LL;
  const int64_t seconds = int64_t(st.st_mtim.tv_sec) + kSecondsFrom1601To1970;
  if (seconds < 0) return false;
  *last_write_file_time = uint64_t(seconds) * 10000000u + uint64_t(st.st_mtim.tv_nsec) / 100u;
  return true;
}

}  // namespace tavro
