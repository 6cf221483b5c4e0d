#include "tools/plugin/win32_carried_library.h"

#include <fdi.h>
#include <stdarg.h>
#include <stdio.h>
#include <string.h>

#include "package/package_layout.h"
#include "tools/plugin/carried_record.h"
#include "package/sha256.h"

namespace tavro::plugin {
namespace {

namespace layout = tavro::layout;

// Long enough for the long form of any path the system hands out.
constexpr DWORD kPathRoom = 32768;
constexpr wchar_t kCabinetLibrary[] = L"\\cabinet.dll";
// Not the image's own name (the stub writes the image as 7Z.DLL, and names
// are compared without case).
constexpr wchar_t kCopyName[] = L"\\7z-carried.dll";
// The name FDI is given for the cabinet: never a file, only the sign for
// the open callback that the cabinet in memory is meant.
constexpr char kCabinetName[] = "carried.cab";

// The system's message for a Win32 error code, on one line.
void SystemText(DWORD code, char* out, size_t size) {
  DWORD n = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0, out,
                           DWORD(size), nullptr);
  while (n > 0 && (out[n - 1] == '\r' || out[n - 1] == '\n' || out[n - 1] == ' ' || out[n - 1] == '.')) --n;
  if (n == 0) n = DWORD(snprintf(out, size, "error %lu", static_cast<unsigned long>(code)));
  out[n < size ? n : size - 1] = '\0';
}

void* Allocate(size_t size) { return HeapAlloc(GetProcessHeap(), 0, size); }
void Release(void* block) {
  if (block != nullptr) HeapFree(GetProcessHeap(), 0, block);
}

bool ReadAt(HANDLE file, uint32_t offset, uint8_t* out, uint32_t length) {
  OVERLAPPED at{};
  at.Offset = offset;
  while (length > 0) {
    DWORD n = 0;
    if (!ReadFile(file, out, length, &n, &at) || n == 0) return false;
    out += n;
    length -= n;
    at.Offset += n;
  }
  return true;
}

// --- The cabinet in memory, as FDI's file callbacks see it -----------------
//
// FDI reads the cabinet and writes the library through callbacks that carry
// no context of their own, so the two buffers are this one unpacking's
// state; the image unpacks once, under its once-only load.
struct MemoryFile {
  uint8_t* data;
  uint32_t size;
  uint32_t position;
  bool open;
};

struct Unpacking {
  MemoryFile cabinet;
  MemoryFile library;
  bool library_seen;
  bool library_complete;
  char refused[160];  // why the notification callback stopped FDI
} unpacking;

MemoryFile* FileOf(INT_PTR handle) { return reinterpret_cast<MemoryFile*>(handle); }

FNALLOC(FdiAlloc) { return Allocate(cb); }
FNFREE(FdiFree) { Release(pv); }

FNOPEN(FdiOpen) {
  // Only the cabinet is opened by name; the library's file is handed over
  // in the copy notification.
  if (strcmp(pszFile, kCabinetName) != 0 || unpacking.cabinet.open) return -1;
  unpacking.cabinet.open = true;
  unpacking.cabinet.position = 0;
  return reinterpret_cast<INT_PTR>(&unpacking.cabinet);
}

FNREAD(FdiRead) {
  MemoryFile* file = FileOf(hf);
  const uint32_t left = file->size - file->position;
  const uint32_t n = cb < left ? cb : left;
  memcpy(pv, file->data + file->position, n);
  file->position += n;
  return n;
}

FNWRITE(FdiWrite) {
  MemoryFile* file = FileOf(hf);
  // More than the record says is damage, not a larger library.
  if (cb > file->size - file->position) return UINT(-1);
  memcpy(file->data + file->position, pv, cb);
  file->position += cb;
  return cb;
}

FNCLOSE(FdiClose) {
  FileOf(hf)->open = false;
  return 0;
}

FNSEEK(FdiSeek) {
  MemoryFile* file = FileOf(hf);
  const int64_t base = seektype == SEEK_SET ? 0 : seektype == SEEK_CUR ? file->position : file->size;
  const int64_t target = base + dist;
  if (target < 0 || target > file->size) return -1;
  file->position = uint32_t(target);
  return __LONG32(target);
}

FNFDINOTIFY(FdiNotify) {
  switch (fdint) {
    case fdintCOPY_FILE:
      if (strcmp(pfdin->psz1, layout::kCarriedCabinetMember) != 0) return 0;  // not ours: skipped
      if (unpacking.library_seen || uint32_t(pfdin->cb) != unpacking.library.size) {
        snprintf(unpacking.refused, sizeof unpacking.refused,
                 "its cabinet holds %s with %ld bytes, not the %u recorded", layout::kCarriedCabinetMember,
                 static_cast<long>(pfdin->cb), unsigned(unpacking.library.size));
        return -1;
      }
      unpacking.library_seen = true;
      unpacking.library.open = true;
      unpacking.library.position = 0;
      return reinterpret_cast<INT_PTR>(&unpacking.library);
    case fdintCLOSE_FILE_INFO:
      unpacking.library_complete = unpacking.library.position == unpacking.library.size;
      unpacking.library.open = false;
      return TRUE;
    case fdintNEXT_CABINET:
    case fdintPARTIAL_FILE:
      snprintf(unpacking.refused, sizeof unpacking.refused, "its cabinet continues in another one");
      return -1;
    default:
      return 0;
  }
}

const char* FdiText(int code) {
  switch (code) {
    case FDIERROR_NOT_A_CABINET:
      return "its compressed data is not a cabinet";
    case FDIERROR_UNKNOWN_CABINET_VERSION:
      return "its cabinet has a version cabinet.dll does not know";
    case FDIERROR_CORRUPT_CABINET:
      return "its cabinet is corrupt";
    case FDIERROR_ALLOC_FAIL:
      return "there is not enough memory to unpack it";
    case FDIERROR_BAD_COMPR_TYPE:
      return "its cabinet uses a compression cabinet.dll does not know";
    case FDIERROR_MDI_FAIL:
      return "its compressed data is corrupt";
    case FDIERROR_TARGET_FILE:
      return "it unpacks to more than the recorded length";
    default:
      return "cabinet.dll could not unpack it";
  }
}

using FdiCreateFunc = HFDI(DIAMONDAPI*)(PFNALLOC, PFNFREE, PFNOPEN, PFNREAD, PFNWRITE, PFNCLOSE, PFNSEEK, int,
                                        PERF);
using FdiCopyFunc = BOOL(DIAMONDAPI*)(HFDI, char*, char*, int, PFNFDINOTIFY, PFNFDIDECRYPT, void*);
using FdiDestroyFunc = BOOL(DIAMONDAPI*)(HFDI);

// cabinet.dll from the system folder, by its full name, so that no file of
// that name beside the program or in the work folder stands in for it.
HMODULE LoadCabinetLibrary(Problem* problem) {
  wchar_t path[MAX_PATH + 16];
  const UINT length = GetSystemDirectoryW(path, MAX_PATH);
  if (length == 0 || length >= MAX_PATH) {
    problem->Say("the system folder is not known, so cabinet.dll cannot be loaded");
    return nullptr;
  }
  memcpy(path + length, kCabinetLibrary, sizeof kCabinetLibrary);
  HMODULE cabinet = LoadLibraryW(path);
  if (cabinet == nullptr) {
    char why[200];
    SystemText(GetLastError(), why, sizeof why);
    problem->Say("cabinet.dll, needed to unpack the carried 7-Zip plug-in, cannot be loaded: %s", why);
  }
  return cabinet;
}

// Unpacks the cabinet `packed` into `library`, which has room for exactly
// the recorded length; true when the one member came out whole.
bool Unpack(uint8_t* packed, uint32_t packed_length, uint8_t* library, uint32_t library_length,
            Problem* problem) {
  HMODULE cabinet = LoadCabinetLibrary(problem);
  if (cabinet == nullptr) return false;
  auto create = reinterpret_cast<FdiCreateFunc>(reinterpret_cast<void*>(GetProcAddress(cabinet, "FDICreate")));
  auto copy = reinterpret_cast<FdiCopyFunc>(reinterpret_cast<void*>(GetProcAddress(cabinet, "FDICopy")));
  auto destroy = reinterpret_cast<FdiDestroyFunc>(reinterpret_cast<void*>(GetProcAddress(cabinet, "FDIDestroy")));
  bool good = false;
  if (create == nullptr || copy == nullptr || destroy == nullptr) {
    problem->Say("cabinet.dll has no FDICreate, FDICopy or FDIDestroy");
  } else {
    unpacking = Unpacking{};
    unpacking.cabinet = MemoryFile{packed, packed_length, 0, false};
    unpacking.library = MemoryFile{library, library_length, 0, false};
    ERF error{};
    HFDI fdi = create(FdiAlloc, FdiFree, FdiOpen, FdiRead, FdiWrite, FdiClose, FdiSeek, cpuUNKNOWN, &error);
    if (fdi == nullptr) {
      problem->Say("cabinet.dll cannot start unpacking (error %d)", error.erfOper);
    } else {
      char name[sizeof kCabinetName];
      char folder[1] = "";
      memcpy(name, kCabinetName, sizeof kCabinetName);
      const BOOL copied = copy(fdi, name, folder, 0, FdiNotify, nullptr, nullptr);
      if (unpacking.refused[0] != '\0') {
        problem->Say("the carried 7-Zip plug-in is damaged: %s", unpacking.refused);
      } else if (!copied) {
        problem->Say("the carried 7-Zip plug-in is damaged: %s", FdiText(error.erfOper));
      } else if (!unpacking.library_seen) {
        problem->Say("the carried 7-Zip plug-in is damaged: its cabinet holds no %s",
                     layout::kCarriedCabinetMember);
      } else if (!unpacking.library_complete) {
        problem->Say("the carried 7-Zip plug-in is damaged: it unpacks to %u bytes, not the %u recorded",
                     unsigned(unpacking.library.position), unsigned(library_length));
      } else {
        good = true;
      }
      destroy(fdi);
    }
  }
  FreeLibrary(cabinet);
  return good;
}

// `written` = the folder of `image` + kCopyName; false when it does not fit.
bool CopyPath(HMODULE image, wchar_t* written, size_t written_size) {
  const DWORD length = GetModuleFileNameW(image, written, DWORD(written_size));
  if (length == 0 || length >= written_size) return false;
  DWORD slash = length;
  while (slash > 0 && written[slash - 1] != L'\\' && written[slash - 1] != L'/') --slash;
  if (slash == 0 || slash - 1 + sizeof kCopyName / sizeof(wchar_t) > written_size) return false;
  memcpy(written + slash - 1, kCopyName, sizeof kCopyName);
  return true;
}

// Writes the library to a new file at `path` (never over one that is there)
// and loads it; a file that does not load is deleted again. Before loading,
// the file is opened once more to be deleted when closed: `remover` gets
// that handle, and the file goes as soon as it is closed and the library is
// unloaded, whoever unloads it, the process's end included.
HMODULE WriteAndLoad(const wchar_t* path, const uint8_t* library, uint32_t length, HANDLE* remover,
                     Problem* problem) {
  HANDLE file = CreateFileW(path, GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  char why[200];
  if (file == INVALID_HANDLE_VALUE) {
    SystemText(GetLastError(), why, sizeof why);
    problem->Say("the carried 7-Zip plug-in cannot be written to %ls: %s", path, why);
    return nullptr;
  }
  DWORD done = 0;
  const bool written = WriteFile(file, library, length, &done, nullptr) && done == length;
  const DWORD write_error = GetLastError();
  const bool closed = CloseHandle(file);
  HMODULE handle = nullptr;
  if (!written || !closed) {
    SystemText(written ? GetLastError() : write_error, why, sizeof why);
    problem->Say("the carried 7-Zip plug-in cannot be written to %ls: %s", path, why);
  } else {
    // The loader opens the file for reading and lets others delete it; this
    // handle asks for no more than that.
    *remover = CreateFileW(path, DELETE, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                           FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if ((handle = LoadLibraryW(path)) == nullptr) {
      SystemText(GetLastError(), why, sizeof why);
      problem->Say("the carried 7-Zip plug-in cannot be loaded: %s", why);
    }
  }
  if (handle == nullptr) {
    if (*remover != INVALID_HANDLE_VALUE) CloseHandle(*remover);
    *remover = INVALID_HANDLE_VALUE;
    DeleteFileW(path);
  }
  return handle;
}

}  // namespace

HMODULE LoadCarriedLibrary(HMODULE image, wchar_t* written, size_t written_size, HANDLE* remover,
                           char* problem_text, size_t problem_size) {
  Problem problem{problem_text, problem_size};
  written[0] = L'\0';
  *remover = INVALID_HANDLE_VALUE;
  wchar_t* program = static_cast<wchar_t*>(Allocate(kPathRoom * sizeof(wchar_t)));
  if (program == nullptr) {
    problem.Say("there is not enough memory to find the carried 7-Zip plug-in");
    return nullptr;
  }
  const DWORD name_length = GetModuleFileNameW(nullptr, program, kPathRoom);
  HANDLE file = name_length == 0 || name_length >= kPathRoom
                    ? INVALID_HANDLE_VALUE
                    : CreateFileW(program, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  Release(program);
  LARGE_INTEGER size{};
  if (file == INVALID_HANDLE_VALUE || !GetFileSizeEx(file, &size)) {
    char why[200];
    SystemText(GetLastError(), why, sizeof why);
    problem.Say("the running program cannot be read: %s", why);
    if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
    return nullptr;
  }

  uint32_t image_start = 0;
  const uint32_t end = SearchedRangeEnd(uint64_t(size.QuadPart));
  if (end != 0) {
    const uint32_t length = end - layout::kSearchStart;
    uint8_t* range = static_cast<uint8_t*>(Allocate(length));
    if (range != nullptr && ReadAt(file, layout::kSearchStart, range, length))
      image_start = FindImageStartIn(range, length);
    Release(range);
  }
  uint8_t trailer[layout::kCarriedTrailerSize];
  CarriedRecord record;
  if (image_start < layout::kCarriedTrailerSize ||
      !ReadAt(file, image_start - layout::kCarriedTrailerSize, trailer, sizeof trailer)) {
    problem.Say("the running program carries no 7-Zip plug-in before its plug-in image");
    CloseHandle(file);
    return nullptr;
  }
  if (!ReadCarriedRecord(trailer, image_start, layout::kCarriedFormatCabinet, &record, problem_text,
                         problem_size)) {
    CloseHandle(file);
    return nullptr;
  }

  uint8_t* packed = static_cast<uint8_t*>(Allocate(record.packed_length));
  uint8_t* library = static_cast<uint8_t*>(Allocate(record.library_length));
  HMODULE handle = nullptr;
  if (packed == nullptr || library == nullptr) {
    problem.Say("there is not enough memory to unpack the carried 7-Zip plug-in");
  } else if (!ReadAt(file, record.packed_start, packed, record.packed_length)) {
    problem.Say("the carried 7-Zip plug-in cannot be read from the running program");
  } else if (Unpack(packed, record.packed_length, library, record.library_length, &problem)) {
    uint8_t digest[kSha256Size];
    Sha256(library, record.library_length, digest);
    if (memcmp(digest, record.sha256, kSha256Size) != 0) {
      problem.Say("the carried 7-Zip plug-in is damaged: its SHA-256 differs from the one recorded");
    } else if (!CopyPath(image, written, written_size)) {
      problem.Say("the plug-in image's folder is not known, so the carried 7-Zip plug-in has nowhere to go");
      written[0] = L'\0';
    } else {
      handle = WriteAndLoad(written, library, record.library_length, remover, &problem);
      if (handle == nullptr) written[0] = L'\0';
    }
  }
  Release(packed);
  Release(library);
  CloseHandle(file);
  return handle;
}

}  // namespace tavro::plugin
