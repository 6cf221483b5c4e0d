// Opening a name inside an open folder (NtCreateFile with a root directory),
// for the Win32 Env's folder handles and its walk to a destination.
#ifndef TAVRO_PLATFORM_WIN32_RELATIVE_OPEN_H_
#define TAVRO_PLATFORM_WIN32_RELATIVE_OPEN_H_

#include "platform/win32/windows_api.h"
// (after windows.h)
#include <winternl.h>

#include <string>

namespace tavro::win32 {

// NtCreateFile for `name` inside `folder`; links are opened as themselves.
// *outcome (when given) receives FILE_CREATED, FILE_OPENED and the like.
NTSTATUS OpenIn(HANDLE folder, const std::u16string& name, ACCESS_MASK access, ULONG attributes, ULONG disposition,
                ULONG options, HANDLE* opened, ULONG_PTR* outcome = nullptr);

// The attribute bits of an open file or folder; INVALID_FILE_ATTRIBUTES
// when they cannot be read.
DWORD AttributesOf(HANDLE handle);

}  // namespace tavro::win32

#endif  // TAVRO_PLATFORM_WIN32_RELATIVE_OPEN_H_
