// How long a program file was when its linker wrote it, read from its own
// headers (ELF on Linux, PE on Windows). What a file holds beyond that was
// appended afterwards: a package, or what is left of one.
#ifndef TAVRO_PACKAGE_PROGRAM_LENGTH_H_
#define TAVRO_PACKAGE_PROGRAM_LENGTH_H_

#include <cstdint>

#include "platform/file.h"

namespace tavro {

// The end of the last byte that the headers of `file` account for: the
// section and program header tables and what they point to (ELF), or the
// sections' raw data and an attached signature (PE). 0 when the file starts
// with neither header or they cannot be read.
uint64_t ProgramLength(RandomAccessFile& file);

}  // namespace tavro

#endif  // TAVRO_PACKAGE_PROGRAM_LENGTH_H_
