// Makes the archive of a package from a folder with the 7z command.
#ifndef TAVRO_TOOLS_PACK_ARCHIVE_CREATION_H_
#define TAVRO_TOOLS_PACK_ARCHIVE_CREATION_H_

#include <optional>
#include <string>

namespace tavro::pack {

// The name the settings record stores for an archive asked for as `name`:
// `name` itself, or with `volume_size` the first volume's "NAME.001".
std::string StoredArchiveName(const std::string& name, const std::string& volume_size);

// Archives the contents of `from` (not the folder itself) into `folder` as
// `name`, or as volumes NAME.001, NAME.002, ... of `volume_size` when that is
// not empty. The archive is made in a temporary folder first and moved into
// place only when 7z succeeded; volumes left over from an earlier, longer set
// are removed, so they cannot join the new set. With `progress` 7z draws its
// progress line (percent, file being added) on our stderr. Returns false,
// with `error` set, on any failure; nothing is left behind then.
bool CreateArchive(const std::string& from, const std::string& folder, const std::string& name,
                   const std::string& volume_size, bool progress, std::string* error);

}  // namespace tavro::pack

#endif  // TAVRO_TOOLS_PACK_ARCHIVE_CREATION_H_
