// The Linux Env. Its methods are defined by area in env_linux_*.cc and, for
// what needs GTK, in platform/gtk/.
#ifndef TAVRO_PLATFORM_LINUX_ENV_LINUX_H_
#define TAVRO_PLATFORM_LINUX_ENV_LINUX_H_

#include "platform/env.h"

namespace tavro {

class LinuxEnv : public Env {
 public:
  // ---- Process and system folders (env_linux_system.cc) ----
  std::u16string TempPath() override;
  std::u16string ExecutablePath() override;
  std::string CurrentFolder() override;
  std::string KnownFolder(const std::string& macro) override;

  // ---- Locale and text (env_linux_system.cc) ----
  std::string UserLanguageId() override;
  std::u16string AnsiToUtf16(const std::string& text) override;
  std::string Utf16ToAnsi(const std::u16string& text) override;

  // ---- Message boxes (platform/gtk/message_box.cc) ----
  MessageAnswer ShowMessageBox(const std::u16string& caption, const std::u16string& text,
                               MessageIcon icon, MessageButtons buttons) override;

  // ---- Files and folders (env_linux_files.cc) ----

  // ---- Libraries (env_linux_library.cc) ----

  // ---- Time and regional formats (env_linux_time.cc) ----
};

}  // namespace tavro

#endif  // TAVRO_PLATFORM_LINUX_ENV_LINUX_H_
