// The window's part of the Linux Env.
#include "platform/linux/env_linux.h"
#include "platform/window.h"

namespace tavro {

MessageAnswer LinuxEnv::ShowMessageBox(const std::u16string& caption, const std::u16string& text,
                                       MessageIcon icon, MessageButtons buttons) {
  return window::ShowMessageBox(caption, text, icon, buttons);
}

}  // namespace tavro
