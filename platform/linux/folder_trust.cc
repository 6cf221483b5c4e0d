#include "platform/linux/folder_trust.h"

#include <unistd.h>

namespace tavro::linux_files {

FolderTrust TrustOfStatus(const struct stat& st) {
  if (!S_ISDIR(st.st_mode)) return FolderTrust::kForeign;
  const bool owned = st.st_uid == ::geteuid();
  if (st.st_mode & S_IWOTH) {
    const bool sticky = (st.st_mode & S_ISVTX) != 0;
    return sticky && (owned || st.st_uid == 0) ? FolderTrust::kShared : FolderTrust::kForeign;
  }
  // Write access through the group counts as someone else's unless the
  // group is the user's own. The system's own folders are trusted as the
  // user's: whoever owns them could do anything anyway.
  const bool group_writes = (st.st_mode & S_IWGRP) != 0 && st.st_gid != ::getegid() && st.st_gid != 0;
  return (owned || st.st_uid == 0) && !group_writes ? FolderTrust::kPrivate : FolderTrust::kForeign;
}

}  // namespace tavro::linux_files
