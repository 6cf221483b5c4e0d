// What other users can do to a folder, judged from its status: the one rule
// behind TrustOfFolder and the walk to a destination.
#ifndef TAVRO_PLATFORM_LINUX_FOLDER_TRUST_H_
#define TAVRO_PLATFORM_LINUX_FOLDER_TRUST_H_

#include <sys/stat.h>

#include "platform/env.h"

namespace tavro::linux_files {

// kShared, kPrivate or kForeign (never kMissing) for the folder of st; a
// status that is not a folder's is kForeign.
FolderTrust TrustOfStatus(const struct stat& st);

}  // namespace tavro::linux_files

#endif  // TAVRO_PLATFORM_LINUX_FOLDER_TRUST_H_
