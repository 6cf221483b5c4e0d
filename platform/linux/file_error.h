// The calling thread's last file failure, kept when a call fails so that a
// later call cannot overwrite errno before the caller asks for it.
#ifndef TAVRO_PLATFORM_LINUX_FILE_ERROR_H_
#define TAVRO_PLATFORM_LINUX_FILE_ERROR_H_

#include "platform/env.h"

namespace tavro::linux_files {

// Keeps err as the thread's last failure; returns false for the caller's return.
bool Fail(int err);
// As Fail, with FileFault::kLink whatever err says.
bool FailLink(int err);
const FileError& LastError();

}  // namespace tavro::linux_files

#endif  // TAVRO_PLATFORM_LINUX_FILE_ERROR_H_
