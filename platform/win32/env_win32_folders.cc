// The Win32 Env's folder handles: every item of an extraction is opened
// relative to its folder's handle (NtCreateFile with a root directory), one
// level at a time and never through a link, written under a hidden name and
// renamed onto its name through the open handle.
#include "platform/win32/relative_open.h"

#include <vector>

#include "platform/hidden_name.h"
#include "platform/win32/env_win32.h"
#include "platform/win32/file_error.h"
#include "platform/win32/long_path.h"
#include "platform/win32/win32_file.h"

namespace tavro {
namespace {

using win32::AttributesOf;
using win32::OpenIn;

HANDLE Native(intptr_t handle) { return reinterpret_cast<HANDLE>(handle); }

// One name inside a folder: no delimiter, no stream (":"), not "." or "..".
bool IsSingleName(const std::u16string& name) {
  return !name.empty() && name != u"." && name != u".." && name.find_first_of(u"\\/:") == std::u16string::npos;
}

bool FailStatus(NTSTATUS status) { return win32::Fail(RtlNtStatusToDosError(status)); }

constexpr ACCESS_MASK kFolderAccess = FILE_LIST_DIRECTORY | FILE_TRAVERSE | FILE_ADD_FILE | FILE_ADD_SUBDIRECTORY |
                                      FILE_READ_ATTRIBUTES | FILE_WRITE_ATTRIBUTES;

// Attribute bits a file or folder may be given; the rest (the folder bit,
// the Unix extension and its permission bits) mean nothing here.
constexpr DWORD kSettableAttributes = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM |
                                      FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_TEMPORARY | FILE_ATTRIBUTE_OFFLINE |
                                      FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;

// Renames the open file or link to `name` in `folder`.
bool RenameIn(HANDLE handle, HANDLE folder, const std::u16string& name, bool replace) {
  const std::wstring text = win32::Wide(name);
  std::vector<char> buffer(sizeof(FILE_RENAME_INFORMATION) + text.size() * sizeof(wchar_t));
  auto* info = reinterpret_cast<FILE_RENAME_INFORMATION*>(buffer.data());
  info->ReplaceIfExists = replace;
  info->RootDirectory = folder;
  info->FileNameLength = ULONG(text.size() * sizeof(wchar_t));
  std::copy(text.begin(), text.end(), info->FileName);
  IO_STATUS_BLOCK io;
  const NTSTATUS status = NtSetInformationFile(handle, &io, info, ULONG(buffer.size()), FileRenameInformation);
  return NT_SUCCESS(status) || FailStatus(status);
}

// Deletes the open file or link; GetLastError() tells why it could not.
bool DeleteOpen(HANDLE handle) {
  // FILE_DISPOSITION_INFO is this one flag (its member's name is taken by
  // the API's DeleteFile macro).
  BOOLEAN delete_file = TRUE;
  return SetFileInformationByHandle(handle, FileDispositionInfo, &delete_file, sizeof delete_file) != 0;
}

// Makes something under a fresh hidden name with make (which returns a
// system error code, 0 for success), trying other names while one is taken.
template <typename Make>
bool CreateHidden(std::u16string* name, Make make) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::string hidden = NextHiddenName(uint32_t(GetCurrentProcessId()));
    const std::u16string candidate(hidden.begin(), hidden.end());
    const DWORD error = make(candidate);
    if (error == ERROR_SUCCESS) {
      *name = candidate;
      return true;
    }
    if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS) return win32::Fail(error);
  }
  return win32::Fail(ERROR_FILE_EXISTS);
}

}  // namespace

namespace win32 {

NTSTATUS OpenIn(HANDLE folder, const std::u16string& name, ACCESS_MASK access, ULONG attributes, ULONG disposition,
                ULONG options, HANDLE* opened, ULONG_PTR* outcome) {
  std::wstring text = Wide(name);
  UNICODE_STRING object_name;
  object_name.Buffer = text.data();
  object_name.Length = USHORT(text.size() * sizeof(wchar_t));
  object_name.MaximumLength = object_name.Length;
  OBJECT_ATTRIBUTES object;
  InitializeObjectAttributes(&object, &object_name, OBJ_CASE_INSENSITIVE, folder, nullptr);
  IO_STATUS_BLOCK io{};
  const NTSTATUS status = NtCreateFile(opened, access | SYNCHRONIZE, &object, &io, nullptr, attributes,
                                       FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, disposition,
                                       options | FILE_SYNCHRONOUS_IO_NONALERT | FILE_OPEN_REPARSE_POINT, nullptr, 0);
  // FILE_CREATED, FILE_OPENED and the like.
  if (outcome != nullptr) *outcome = io.Information;
  return status;
}

DWORD AttributesOf(HANDLE handle) {
  BY_HANDLE_FILE_INFORMATION info;
  return GetFileInformationByHandle(handle, &info) ? info.dwFileAttributes : INVALID_FILE_ATTRIBUTES;
}

bool SetHandleAttributes(HANDLE handle, uint32_t attributes) {
  FILE_BASIC_INFO info{};  // zero times: left as they are
  info.FileAttributes = attributes & kSettableAttributes;
  if (info.FileAttributes == 0) info.FileAttributes = FILE_ATTRIBUTE_NORMAL;
  return SetFileInformationByHandle(handle, FileBasicInfo, &info, sizeof info) || FailLast();
}

}  // namespace win32

FileError Win32Env::LastFileError() { return win32::LastError(); }

bool Win32Env::OpenFolderHandle(const std::u16string& path, FolderHandle* folder) {
  *folder = kNoFolderHandle;
  const std::wstring native = win32::LongPath(path);
  if (native.empty()) return win32::Fail(ERROR_INVALID_NAME);
  HANDLE opened = CreateFileW(native.c_str(), kFolderAccess, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (opened == INVALID_HANDLE_VALUE) return win32::FailLast();
  if ((AttributesOf(opened) & FILE_ATTRIBUTE_DIRECTORY) == 0) {
    CloseHandle(opened);
    return win32::Fail(ERROR_DIRECTORY);
  }
  *folder = reinterpret_cast<FolderHandle>(opened);
  return true;
}

bool Win32Env::OpenFolderIn(FolderHandle parent, const std::u16string& name, bool create, FolderHandle* folder,
                            bool* made) {
  *folder = kNoFolderHandle;
  if (made != nullptr) *made = false;
  if (!IsSingleName(name)) return win32::Fail(ERROR_INVALID_NAME);
  HANDLE opened;
  ULONG_PTR outcome = 0;
  const NTSTATUS status = OpenIn(Native(parent), name, kFolderAccess, FILE_ATTRIBUTE_NORMAL,
                                 create ? FILE_OPEN_IF : FILE_OPEN, FILE_DIRECTORY_FILE, &opened, &outcome);
  if (!NT_SUCCESS(status)) {
    if (EntryIn(parent, name) == EntryKind::kLink) return win32::FailLink(RtlNtStatusToDosError(status));
    return FailStatus(status);
  }
  // Opened as itself, a link to a folder (or a junction) is a folder too.
  if (AttributesOf(opened) & FILE_ATTRIBUTE_REPARSE_POINT) {
    CloseHandle(opened);
    return win32::FailLink(ERROR_CANT_ACCESS_FILE);
  }
  *folder = reinterpret_cast<FolderHandle>(opened);
  if (made != nullptr) *made = outcome == FILE_CREATED;
  return true;
}

void Win32Env::CloseFolderHandle(FolderHandle folder) {
  if (folder != kNoFolderHandle) CloseHandle(Native(folder));
}

EntryKind Win32Env::EntryIn(FolderHandle folder, const std::u16string& name) {
  if (!IsSingleName(name)) return EntryKind::kNone;
  HANDLE opened;
  if (!NT_SUCCESS(OpenIn(Native(folder), name, FILE_READ_ATTRIBUTES, 0, FILE_OPEN, FILE_OPEN_FOR_BACKUP_INTENT,
                         &opened)))
    return EntryKind::kNone;
  const DWORD attributes = AttributesOf(opened);
  CloseHandle(opened);
  if (attributes == INVALID_FILE_ATTRIBUTES) return EntryKind::kOther;
  if (attributes & FILE_ATTRIBUTE_REPARSE_POINT) return EntryKind::kLink;
  if (attributes & FILE_ATTRIBUTE_DIRECTORY) return EntryKind::kFolder;
  return EntryKind::kFile;
}

bool Win32Env::ReadOnlyIn(FolderHandle folder, const std::u16string& name) {
  if (!IsSingleName(name)) return false;
  HANDLE opened;
  if (!NT_SUCCESS(OpenIn(Native(folder), name, FILE_READ_ATTRIBUTES, 0, FILE_OPEN, FILE_OPEN_FOR_BACKUP_INTENT,
                         &opened)))
    return false;
  const DWORD attributes = AttributesOf(opened);
  CloseHandle(opened);
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) != 0;
}

bool Win32Env::CreateTemporaryFileIn(FolderHandle folder, uint32_t /*attributes*/, std::u16string* name,
                                     std::unique_ptr<WritableFile>* file) {
  file->reset();
  name->clear();
  // Windows has no unnamed files: a hidden name, which the rename replaces.
  // The archive's attributes come later (WritableFile::SetAttributes): a
  // read-only file could not be written.
  HANDLE opened = INVALID_HANDLE_VALUE;
  if (!CreateHidden(name, [&](const std::u16string& candidate) {
        return RtlNtStatusToDosError(OpenIn(Native(folder), candidate, GENERIC_READ | GENERIC_WRITE | DELETE,
                                            FILE_ATTRIBUTE_HIDDEN, FILE_CREATE, FILE_NON_DIRECTORY_FILE, &opened));
      }))
    return false;
  *file = std::make_unique<win32::Win32File>(opened);
  return true;
}

bool Win32Env::PlaceFileIn(FolderHandle folder, WritableFile& file, const std::u16string& temporary,
                           const std::u16string& name, bool replace) {
  if (!IsSingleName(name) || !IsSingleName(temporary)) return win32::Fail(ERROR_INVALID_NAME);
  // The hidden mark was only for the time without a name.
  FILE_BASIC_INFO basic;
  if (GetFileInformationByHandleEx(Native(file.Handle()), FileBasicInfo, &basic, sizeof basic) &&
      (basic.FileAttributes & FILE_ATTRIBUTE_HIDDEN)) {
    FILE_BASIC_INFO change{};
    change.FileAttributes = (basic.FileAttributes & ~FILE_ATTRIBUTE_HIDDEN) & kSettableAttributes;
    if (change.FileAttributes == 0) change.FileAttributes = FILE_ATTRIBUTE_NORMAL;
    SetFileInformationByHandle(Native(file.Handle()), FileBasicInfo, &change, sizeof change);
  }
  if (RenameIn(Native(file.Handle()), Native(folder), name, replace)) return true;
  DeleteOpen(Native(file.Handle()));  // a hidden file that cannot take the name goes
  return false;
}

bool Win32Env::DeleteIn(FolderHandle folder, const std::u16string& name) {
  if (!IsSingleName(name)) return win32::Fail(ERROR_INVALID_NAME);
  HANDLE opened;
  const NTSTATUS status = OpenIn(Native(folder), name, DELETE | FILE_READ_ATTRIBUTES, 0, FILE_OPEN,
                                 FILE_OPEN_FOR_BACKUP_INTENT, &opened);
  if (!NT_SUCCESS(status)) return FailStatus(status);
  const DWORD attributes = AttributesOf(opened);
  // A folder stays; a link to one is only a link.
  const bool ok = ((attributes & FILE_ATTRIBUTE_DIRECTORY) == 0 || (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0)
                      ? DeleteOpen(opened) || win32::FailLast()
                      : win32::Fail(ERROR_ACCESS_DENIED);
  CloseHandle(opened);
  return ok;
}

bool Win32Env::CreateLinkIn(FolderHandle folder, const std::u16string& name, const std::u16string& target,
                            bool replace) {
  if (!IsSingleName(name) || target.empty()) return win32::Fail(ERROR_INVALID_NAME);
  // CreateSymbolicLinkW takes a path: the folder's own, as the handle names it.
  wchar_t folder_path[32768];
  const DWORD length = GetFinalPathNameByHandleW(Native(folder), folder_path, 32768, FILE_NAME_NORMALIZED);
  if (length == 0 || length >= 32768) return win32::FailLast();
  const std::wstring base = std::wstring(folder_path, length) + L"\\";
  const std::wstring text = win32::Wide(target);
  // 0 or the system's error code.
  auto make = [&](const std::u16string& candidate) -> DWORD {
    const DWORD flags = SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE;
    return CreateSymbolicLinkW((base + win32::Wide(candidate)).c_str(), text.c_str(), flags) ? ERROR_SUCCESS
                                                                                              : GetLastError();
  };
  if (EntryIn(folder, name) == EntryKind::kNone) {
    const DWORD error = make(name);
    return error == ERROR_SUCCESS || win32::Fail(error);
  }
  if (!replace) return win32::Fail(ERROR_FILE_EXISTS);
  // Replacing: under a hidden name first, then over the old entry in one step.
  std::u16string hidden;
  if (!CreateHidden(&hidden, make)) return false;
  HANDLE link;
  const NTSTATUS status = OpenIn(Native(folder), hidden, DELETE | FILE_READ_ATTRIBUTES, 0, FILE_OPEN,
                                 FILE_OPEN_FOR_BACKUP_INTENT, &link);
  if (!NT_SUCCESS(status)) return FailStatus(status);
  const bool ok = RenameIn(link, Native(folder), name, true);
  if (!ok) DeleteOpen(link);
  CloseHandle(link);
  return ok;
}

bool Win32Env::SetFolderAttributes(FolderHandle folder, uint32_t attributes) {
  return win32::SetHandleAttributes(Native(folder), attributes);
}

}  // namespace tavro
