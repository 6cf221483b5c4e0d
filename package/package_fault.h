// Why the stub cannot read its package, in one line for whoever runs it:
// whether a package is there at all, whether the file was cut short (a
// download that broke off), or which part is damaged and where.
#ifndef TAVRO_PACKAGE_PACKAGE_FAULT_H_
#define TAVRO_PACKAGE_PACKAGE_FAULT_H_

#include <string>

#include "package/package_reader.h"
#include "platform/file.h"

namespace tavro {

enum class PackageFault {
  kNoPackage,  // the program as it was linked, nothing appended
  kCutShort,   // the file ends before the package does
  kDamaged,    // a part is not what the layout says
};

struct PackageDiagnosis {
  PackageFault fault = PackageFault::kDamaged;
  std::string cause;  // one line, starting in lower case
};

// For what ReadPackage returned other than kOk, with what it had read. Runs
// only on that failure: it may read the whole file again to find where the
// parts lie.
PackageDiagnosis DiagnosePackage(RandomAccessFile& source, PackageStatus status, const PackageContents& contents);

}  // namespace tavro

#endif  // TAVRO_PACKAGE_PACKAGE_FAULT_H_
