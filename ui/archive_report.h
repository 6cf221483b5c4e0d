// Listing and checking the archive from the command line, without the
// wizard and without writing anything.
#ifndef TAVRO_UI_ARCHIVE_REPORT_H_
#define TAVRO_UI_ARCHIVE_REPORT_H_

#include <string>

#include "engine/seven_zip.h"
#include "startup/sfx_run.h"

namespace tavro {

// One line of the list: local date and time, attributes, size, packed size
// (blank where the item has none) and path, in the columns of `7z l -ba`.
std::u16string ItemLine(const TArchiveItem& item);

// Prints every item of the archive on standard output; the exit status.
int ListArchive(const SfxRun& run);
// Decodes every item without writing and names the damaged ones on
// standard error; the exit status (failure when one is damaged).
int CheckArchive(const SfxRun& run);

}  // namespace tavro

#endif  // TAVRO_UI_ARCHIVE_REPORT_H_
