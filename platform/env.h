// The one door to the operating system. Everything above platform/ reaches
// files, libraries, locale data, well-known folders and message boxes through
// Env, so a Windows implementation can be dropped in beside the Linux one.
// Tests may install their own Env (or an EnvWrapper) with Env::SetDefault.
//
// Texts: paths and window texts are UTF-16 (std::u16string); "8-bit" texts
// are in the system code page (std::string).
#ifndef TAVRO_PLATFORM_ENV_H_
#define TAVRO_PLATFORM_ENV_H_

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/file.h"

namespace tavro {

enum class MessageIcon { kNone, kInformation, kError, kQuestion };

// Buttons a message box can answer with; values are those the Win32 API uses.
enum class MessageAnswer : int { kOk = 1, kCancel = 2, kYes = 6, kNo = 7 };
enum class MessageButtons { kOk, kYesNoCancel };

// What other users can do to a folder, as far as a destination cares.
enum class FolderTrust {
  kMissing,  // nothing at the path
  kShared,   // a temp folder as /tmp is: anybody may create names in it, but
             // only an entry's owner may remove it (world-writable, sticky,
             // owned by the system or the running user)
  kPrivate,  // owned by the running user or the system; nobody else may
             // write in it
  kForeign,  // anything else: another user's folder, one others may change,
             // a link, a file
};

enum class CreateFolderResult { kCreated, kAlreadyExists, kFailed };

// ---- Files and folders: open parameters (see the section of the same name in Env) ----
// Open parameters, with the values the Win32 API gives them.
inline constexpr uint32_t kGenericRead = 0x80000000;
inline constexpr uint32_t kGenericWrite = 0x40000000;
inline constexpr uint32_t kFileShareRead = 1;
inline constexpr uint32_t kFileAttributeNormal = 0x80;
inline constexpr uint32_t kCreateNew = 1;
inline constexpr uint32_t kCreateAlways = 2;
inline constexpr uint32_t kOpenExisting = 3;
// Attribute bits understood by ApplyFileAttributes.
inline constexpr uint32_t kFileAttributeReadOnly = 0x1;
// Set when the high 16 bits carry Unix permission bits.
inline constexpr uint32_t kFileAttributeUnixExtension = 0x8000;

// ---- Folders by handle (see the section of the same name in Env) ----
// An open folder; on Windows it carries a HANDLE.
using FolderHandle = intptr_t;
inline constexpr FolderHandle kNoFolderHandle = -1;

// Why OpenDestinationFolder gave no folder.
enum class DestinationRefusal {
  kNone,
  kFailed,          // the system refused a step (LastFileError says why)
  kForeignFolder,   // below a shared folder, a folder neither made by this
                    // run nor closed to other users
  kChangeableLink,  // a link of another user's, or in a folder others may
                    // write in (a shared one too)
  kTooManyLinks,    // more links than the system itself follows in one path
};

// What the walk to a destination reached.
struct DestinationFolder {
  FolderHandle folder = kNoFolderHandle;  // open when the walk succeeded
  bool made = false;  // the walk made the destination itself: it holds nothing
  DestinationRefusal refusal = DestinationRefusal::kNone;
  std::u16string at;  // the folder or link the walk stopped at, as reached
};

// What stands under a name inside a folder; a link is never looked through.
enum class EntryKind { kNone, kFile, kFolder, kLink, kOther };

// Why a file or folder call of the calling thread last failed, as the
// advice to the user depends on it.
enum class FileFault { kNone, kNoSpace, kReadOnly, kAccess, kLink, kExists, kOther };
struct FileError {
  FileFault fault = FileFault::kNone;
  std::string text;  // the platform's own wording, 8-bit
};

class Env {
 public:
  virtual ~Env() = default;

  // The process-wide Env: the platform's own unless a test replaced it.
  static Env* Default();
  // Replaces the process-wide Env (nullptr restores the platform's own).
  // The caller keeps ownership.
  static void SetDefault(Env* env);

  // ---- Process and system folders ---------------------------------------
  // The user's temp folder, ending with the path delimiter; empty on failure.
  virtual std::u16string TempPath() = 0;
  // Full path of the running executable.
  virtual std::u16string ExecutablePath() = 0;
  // The current folder, 8-bit, without trailing delimiter except at the root.
  virtual std::string CurrentFolder() = 0;
  // Fills `size` bytes from the system's random source; false when it has none.
  virtual bool RandomBytes(void* buffer, size_t size) = 0;
  // Well-known folder of a destination macro ("%PROG%", "%DOCS%", "%win%" ...,
  // and "~", the home folder), 8-bit; empty when the platform has none.
  virtual std::string KnownFolder(const std::string& macro) = 0;

  // ---- Locale and text ---------------------------------------------------
  // LOCALE_ILANGUAGE of the user's locale: four lower-case hex digits.
  virtual std::string UserLanguageId() = 0;
  // 8-bit text in the system code page to UTF-16, up to the first NUL byte.
  virtual std::u16string AnsiToUtf16(const std::string& text) = 0;
  // UTF-16 to 8-bit text in the system code page (unmappable characters: '?').
  virtual std::string Utf16ToAnsi(const std::u16string& text) = 0;

  // ---- Message boxes -----------------------------------------------------
  // A system message box without owner window, shown by the window layer
  // (platform/window.h). Where nobody is asked, the caption and text go to
  // standard error and the proposed answer is taken (kOk; kYes for questions).
  virtual MessageAnswer ShowMessageBox(const std::u16string& caption, const std::u16string& text,
                                       MessageIcon icon, MessageButtons buttons) = 0;

  // ---- Start-up files (UTF-16 paths) ----------------------------------------
  // Every path must be a full one; a relative or empty path fails.
  // Creates one folder readable, writable and searchable by its owner only.
  // Never reuses an existing folder: kAlreadyExists when the name is taken by
  // anything, kFailed for every other failure.
  virtual CreateFolderResult CreatePrivateFolder(const std::u16string& path) = 0;
  // Creates a new file, owner-only, open for writing. Fails (nullptr) when
  // anything exists at the path, a symbolic link included, which is not followed.
  virtual std::unique_ptr<WritableFile> CreateNewFile(const std::u16string& path) = 0;
  // What other users can do to the folder at the path; a link is never
  // followed, and counts as kForeign.
  virtual FolderTrust TrustOfFolder(const std::u16string& path) = 0;
  // Opens an existing plain file for reading, others may read and delete it
  // meanwhile; nullptr on failure (also for a folder or a device).
  virtual std::unique_ptr<RandomAccessFile> OpenReadOnlyFile(const std::u16string& path) = 0;
  // Deletes a file (a symbolic link itself, not its target); false on failure.
  virtual bool DeleteFile(const std::u16string& path) = 0;
  // Removes an empty folder; false on failure (also when it is not empty).
  virtual bool RemoveFolder(const std::u16string& path) = 0;
  // True when a file (not a folder) exists at the path.
  virtual bool FileExists(const std::u16string& path) = 0;
  // True when a folder exists at the path.
  virtual bool FolderExists(const std::u16string& path) = 0;

  // ---- Files and folders (UTF-16 paths) -----------------------------------
  // (section owned by the file layer; see fileio/)
  // Opens a file with the Win32 open parameters above (the share mode may be
  // approximated), for reading or for writing. Only absolute paths are
  // accepted. Files opened for writing never follow a symbolic link at the
  // path itself. nullptr on failure.
  virtual std::unique_ptr<RandomAccessFile> OpenFileForReading(const std::u16string& path, uint32_t share_mode,
                                                               uint32_t creation_disposition,
                                                               uint32_t flags_and_attributes) = 0;
  virtual std::unique_ptr<WritableFile> OpenFileForWriting(const std::u16string& path, uint32_t share_mode,
                                                           uint32_t creation_disposition,
                                                           uint32_t flags_and_attributes) = 0;
  // A new file that takes the name path only when its Finish succeeds,
  // replacing whatever file stood there; until then it has a fresh hidden
  // name in the same folder, and it is removed when it goes without a
  // successful Finish, so a failed writer leaves no half-written file.
  // Everybody may read it (and run it, when executable) as far as the
  // user's file-creation mask allows.
  virtual std::unique_ptr<WritableFile> NewPlacedFile(const std::u16string& path, bool executable) = 0;
  // Applies archive attribute bits to the file at path: kFileAttributeReadOnly
  // removes write permission; with kFileAttributeUnixExtension the permission
  // bits in the high 16 bits are applied (never set-user-id, set-group-id or
  // sticky). A symbolic link at path is not followed.
  virtual bool ApplyFileAttributes(const std::u16string& path, uint32_t attributes) = 0;
  // Creates one folder level with the usual permissions; false when it
  // exists already, its parent is missing, the path is relative, or the
  // platform refuses.
  virtual bool MakeFolder(const std::u16string& path) = 0;
  // The names in a folder, "." and ".." left out, in no particular order;
  // false when it cannot be read. An Env without listings keeps this
  // default, and its callers then look name by name.
  virtual bool FolderNames(const std::u16string& path, std::vector<std::u16string>* names) { return false; }

  // ---- Folders by handle ------------------------------------------------------
  // (section owned by the file layer; see fileio/) Extraction reaches every
  // item from the destination's own handle, one level at a time, so that no
  // link inside the destination can redirect a write. Names are single
  // components: no delimiter, not "." or "..".
  // The failure of the calling thread's last failed call of this section or
  // of the one above (opens, writes), or of a start-up file call that makes
  // something (CreatePrivateFolder, CreateNewFile and its WritableFile).
  virtual FileError LastFileError() = 0;
  // Opens the folder at an absolute path as the caller names it.
  virtual bool OpenFolderHandle(const std::u16string& path, FolderHandle* folder) = 0;
  // Opens the folder at an absolute path by walking from the root one
  // component at a time, each folder judged by its own handle, so that
  // nothing another user can change decides where the path leads. Missing
  // folders are made when create is set. Below a shared folder (as /tmp)
  // every folder on the way must be made by this walk, closed to other
  // users, or shared again. A link is followed, and its target walked the
  // same way, only when no other user can change it: it and the folder
  // holding it belong to the user or the system, and nobody else may write
  // in that folder. On failure result->refusal says why and result->at
  // names the folder or link the walk stopped at.
  virtual bool OpenDestinationFolder(const std::u16string& path, bool create, DestinationFolder* result) = 0;
  // Creates the folder name inside parent, owner-only, as CreatePrivateFolder
  // does: never one that exists already.
  virtual CreateFolderResult CreatePrivateFolderIn(FolderHandle parent, const std::u16string& name) = 0;
  // Opens the folder name inside parent, creating it (with the usual
  // permissions) when it is missing and create is set; a link there fails
  // with FileFault::kLink. *made (when given) tells whether this call made
  // it, so that the caller knows it held nothing before.
  virtual bool OpenFolderIn(FolderHandle parent, const std::u16string& name, bool create, FolderHandle* folder,
                            bool* made) = 0;
  virtual void CloseFolderHandle(FolderHandle folder) = 0;
  virtual EntryKind EntryIn(FolderHandle folder, const std::u16string& name) = 0;
  // True when the entry at name is marked read-only: the read-only
  // attribute on Windows, no write permission for its owner elsewhere (as
  // archivers record the attribute there). A link is looked at as itself.
  virtual bool ReadOnlyIn(FolderHandle folder, const std::u16string& name) = 0;
  // Creates a new file in folder, open for writing, that no one sees until
  // PlaceFileIn names it: without a name where the platform can (*name
  // empty; it vanishes with its handle, even when the process is killed;
  // it has the permission bits of attributes, as WritableFile::SetAttributes
  // gives them, from the start), else owner-only under a fresh hidden name
  // (*name).
  virtual bool CreateTemporaryFileIn(FolderHandle folder, uint32_t attributes, std::u16string* name,
                                     std::unique_ptr<WritableFile>* file) = 0;
  // Gives the still open file from CreateTemporaryFileIn (temporary: the
  // name it received) the name name. Without replace an existing entry
  // there makes it fail with FileFault::kExists; with it, a file or link
  // there is replaced at once (never a folder).
  virtual bool PlaceFileIn(FolderHandle folder, WritableFile& file, const std::u16string& temporary,
                           const std::u16string& name, bool replace) = 0;
  // Deletes a file or link (never a folder) in folder.
  virtual bool DeleteIn(FolderHandle folder, const std::u16string& name) = 0;
  // Creates a symbolic link name -> target in folder; the target is stored as
  // it is, with the platform's delimiter. With replace a file or link at
  // the name is replaced at once, as by PlaceFileIn.
  virtual bool CreateLinkIn(FolderHandle folder, const std::u16string& name, const std::u16string& target,
                            bool replace) = 0;
  // Applies archive attribute bits (as ApplyFileAttributes) to an open
  // folder; the permission bits are those the user's file-creation mask
  // lets through.
  virtual bool SetFolderAttributes(FolderHandle folder, uint32_t attributes) = 0;
  // Takes the exclusive lock of an open folder, held until its handle is
  // closed (also by the end of the process, however it ends): the mark of a
  // folder that a live process uses. With wait the call waits while another
  // holds it; without, it fails at once then. An Env without such locks
  // keeps this default: nothing is ever locked.
  virtual bool LockFolder(FolderHandle folder, bool wait) { return false; }
  // True when the open folder belongs to the running user and nobody else
  // may enter it. An Env that cannot tell keeps this default.
  virtual bool FolderIsUsersOwn(FolderHandle folder) { return false; }

  // ---- Libraries -----------------------------------------------------------
  // (section owned by the archive engine; see engine/)
  // Loads a library by its full path; nullptr on failure.
  virtual void* OpenLibrary(const std::u16string& path) = 0;
  // Loads the library at the full path after `check` has read it and
  // accepted it: the file is opened once, `check` reads it through that
  // handle (from its start), and the library is loaded from the very file
  // opened, so that what runs is what was checked. nullptr when the check
  // refuses (LibraryError then says so) or the load fails.
  using LibraryCheck = std::function<bool(RandomAccessFile& file)>;
  virtual void* OpenCheckedLibrary(const std::u16string& path, const LibraryCheck& check) = 0;
  // Address of an exported symbol; nullptr when missing.
  virtual void* LibrarySymbol(void* library, const std::string& name) = 0;
  virtual void CloseLibrary(void* library) = 0;
  // Why the last OpenLibrary on this thread failed, as the system says it.
  virtual std::string LibraryError() = 0;
  // False when code in the folder cannot run: it lies on a mount that
  // forbids it (noexec). True when the folder cannot be looked at.
  virtual bool FolderAllowsPrograms(const std::u16string& folder) = 0;
  // False when the system refuses to map the file as program code, the way
  // loading it as a library would (a noexec mount, a security policy).
  virtual bool FileAllowsPrograms(const std::u16string& path) = 0;
  // Where the work folder may go when the temp folder allows no programs:
  // the user's runtime folder ($XDG_RUNTIME_DIR) and the user's cache folder
  // (~/.cache), each a full path with a final delimiter, or empty when the
  // user has none.
  virtual std::u16string RuntimeFolder() = 0;
  virtual std::u16string CacheFolder() = 0;

  // ---- Diagnostics ----------------------------------------------------------
  // One line on standard error, for whoever started the program (a script,
  // a terminal): the cause behind a message that the window shows.
  virtual void WriteDiagnostic(const std::string& line) = 0;
  // The same for a line that names files, given in UTF-16: where the
  // platform can, a file or a pipe gets it in UTF-8, so that a name the
  // system code page lacks survives the redirection. An Env without it
  // writes the line in the system code page.
  virtual void WriteDiagnosticWide(const std::u16string& line) { WriteDiagnostic(Utf16ToAnsi(line)); }
  // One line on standard output, for a script that reads what the program
  // reports (a list of items); names keep the file system's encoding.
  virtual void WriteOutputLine(const std::u16string& line) = 0;
  // Standard output is a terminal (a person reads it, not a script).
  virtual bool OutputIsTerminal() = 0;

  // ---- Time and regional formats --------------------------------------------
  // (section owned by the archive engine and the window)
  // A FILETIME value (100 ns units since 1601-01-01 UTC) as local date-time,
  // with the time zone rules in force at that time; false when out of range.
  virtual bool FileTimeToLocal(uint64_t file_time, LocalDateTime* local_time) = 0;
  virtual LocalDateTime CurrentLocalTime() = 0;
  // The user's thousands separator, 8-bit; "," where the locale has none.
  virtual std::string ThousandsSeparator() = 0;
  // The user's short date, hours-and-minutes time and long time (with
  // seconds), 8-bit in the system code page.
  virtual std::string FormatShortDate(const LocalDateTime& time) = 0;
  virtual std::string FormatShortTime(const LocalDateTime& time) = 0;
  virtual std::string FormatLongTime(const LocalDateTime& time) = 0;
};

// ---- Whole files, for the tools that read and write them at once ----
// A path as a command line gives it (UTF-8; relative to the current folder)
// in the full form the Env's calls take.
std::u16string FullPath(Env* env, const std::string& path);
// The whole file at path; false when it cannot be opened or read, and then
// *why (when given) says why, with the platform's words.
bool ReadFileToString(Env* env, const std::u16string& path, std::string* bytes, std::string* why = nullptr);
// Writes bytes to a placed file (Env::NewPlacedFile) at path; on failure
// *error says what failed, with the platform's words.
bool WriteStringToPlacedFile(Env* env, const std::u16string& path, const std::string& bytes, bool executable,
                             std::string* error);

// Forwards every call to another Env; override only what a test changes.
class EnvWrapper : public Env {
 public:
  explicit EnvWrapper(Env* target) : target_(target) {}
  Env* target() const { return target_; }

  std::u16string TempPath() override { return target_->TempPath(); }
  std::u16string ExecutablePath() override { return target_->ExecutablePath(); }
  std::string CurrentFolder() override { return target_->CurrentFolder(); }
  bool RandomBytes(void* buffer, size_t size) override { return target_->RandomBytes(buffer, size); }
  std::string KnownFolder(const std::string& macro) override { return target_->KnownFolder(macro); }
  std::string UserLanguageId() override { return target_->UserLanguageId(); }
  std::u16string AnsiToUtf16(const std::string& text) override { return target_->AnsiToUtf16(text); }
  std::string Utf16ToAnsi(const std::u16string& text) override { return target_->Utf16ToAnsi(text); }
  MessageAnswer ShowMessageBox(const std::u16string& caption, const std::u16string& text,
                               MessageIcon icon, MessageButtons buttons) override {
    return target_->ShowMessageBox(caption, text, icon, buttons);
  }
  CreateFolderResult CreatePrivateFolder(const std::u16string& path) override {
    return target_->CreatePrivateFolder(path);
  }
  std::unique_ptr<WritableFile> CreateNewFile(const std::u16string& path) override {
    return target_->CreateNewFile(path);
  }
  FolderTrust TrustOfFolder(const std::u16string& path) override { return target_->TrustOfFolder(path); }
  std::unique_ptr<RandomAccessFile> OpenReadOnlyFile(const std::u16string& path) override {
    return target_->OpenReadOnlyFile(path);
  }
  bool DeleteFile(const std::u16string& path) override { return target_->DeleteFile(path); }
  bool RemoveFolder(const std::u16string& path) override { return target_->RemoveFolder(path); }
  bool FileExists(const std::u16string& path) override { return target_->FileExists(path); }
  bool FolderExists(const std::u16string& path) override { return target_->FolderExists(path); }
  std::unique_ptr<RandomAccessFile> OpenFileForReading(const std::u16string& path, uint32_t share_mode,
                                                       uint32_t creation_disposition,
                                                       uint32_t flags_and_attributes) override {
    return target_->OpenFileForReading(path, share_mode, creation_disposition, flags_and_attributes);
  }
  std::unique_ptr<WritableFile> OpenFileForWriting(const std::u16string& path, uint32_t share_mode,
                                                   uint32_t creation_disposition,
                                                   uint32_t flags_and_attributes) override {
    return target_->OpenFileForWriting(path, share_mode, creation_disposition, flags_and_attributes);
  }
  std::unique_ptr<WritableFile> NewPlacedFile(const std::u16string& path, bool executable) override {
    return target_->NewPlacedFile(path, executable);
  }
  bool ApplyFileAttributes(const std::u16string& path, uint32_t attributes) override {
    return target_->ApplyFileAttributes(path, attributes);
  }
  bool MakeFolder(const std::u16string& path) override { return target_->MakeFolder(path); }
  bool FolderNames(const std::u16string& path, std::vector<std::u16string>* names) override {
    return target_->FolderNames(path, names);
  }
  FileError LastFileError() override { return target_->LastFileError(); }
  bool OpenFolderHandle(const std::u16string& path, FolderHandle* folder) override {
    return target_->OpenFolderHandle(path, folder);
  }
  bool OpenDestinationFolder(const std::u16string& path, bool create, DestinationFolder* result) override {
    return target_->OpenDestinationFolder(path, create, result);
  }
  CreateFolderResult CreatePrivateFolderIn(FolderHandle parent, const std::u16string& name) override {
    return target_->CreatePrivateFolderIn(parent, name);
  }
  bool OpenFolderIn(FolderHandle parent, const std::u16string& name, bool create, FolderHandle* folder,
                    bool* made) override {
    return target_->OpenFolderIn(parent, name, create, folder, made);
  }
  void CloseFolderHandle(FolderHandle folder) override { target_->CloseFolderHandle(folder); }
  EntryKind EntryIn(FolderHandle folder, const std::u16string& name) override {
    return target_->EntryIn(folder, name);
  }
  bool ReadOnlyIn(FolderHandle folder, const std::u16string& name) override {
    return target_->ReadOnlyIn(folder, name);
  }
  bool CreateTemporaryFileIn(FolderHandle folder, uint32_t attributes, std::u16string* name,
                             std::unique_ptr<WritableFile>* file) override {
    return target_->CreateTemporaryFileIn(folder, attributes, name, file);
  }
  bool PlaceFileIn(FolderHandle folder, WritableFile& file, const std::u16string& temporary,
                   const std::u16string& name, bool replace) override {
    return target_->PlaceFileIn(folder, file, temporary, name, replace);
  }
  bool DeleteIn(FolderHandle folder, const std::u16string& name) override { return target_->DeleteIn(folder, name); }
  bool CreateLinkIn(FolderHandle folder, const std::u16string& name, const std::u16string& target,
                    bool replace) override {
    return target_->CreateLinkIn(folder, name, target, replace);
  }
  bool SetFolderAttributes(FolderHandle folder, uint32_t attributes) override {
    return target_->SetFolderAttributes(folder, attributes);
  }
  bool LockFolder(FolderHandle folder, bool wait) override { return target_->LockFolder(folder, wait); }
  bool FolderIsUsersOwn(FolderHandle folder) override { return target_->FolderIsUsersOwn(folder); }
  void* OpenLibrary(const std::u16string& path) override { return target_->OpenLibrary(path); }
  void* OpenCheckedLibrary(const std::u16string& path, const LibraryCheck& check) override {
    return target_->OpenCheckedLibrary(path, check);
  }
  void* LibrarySymbol(void* library, const std::string& name) override {
    return target_->LibrarySymbol(library, name);
  }
  void CloseLibrary(void* library) override { target_->CloseLibrary(library); }
  std::string LibraryError() override { return target_->LibraryError(); }
  bool FolderAllowsPrograms(const std::u16string& folder) override { return target_->FolderAllowsPrograms(folder); }
  bool FileAllowsPrograms(const std::u16string& path) override { return target_->FileAllowsPrograms(path); }
  std::u16string RuntimeFolder() override { return target_->RuntimeFolder(); }
  std::u16string CacheFolder() override { return target_->CacheFolder(); }
  // WriteDiagnosticWide is not forwarded: a wrapper's WriteDiagnostic sees
  // every line, named files included.
  void WriteDiagnostic(const std::string& line) override { target_->WriteDiagnostic(line); }
  void WriteOutputLine(const std::u16string& line) override { target_->WriteOutputLine(line); }
  bool OutputIsTerminal() override { return target_->OutputIsTerminal(); }
  bool FileTimeToLocal(uint64_t file_time, LocalDateTime* local_time) override {
    return target_->FileTimeToLocal(file_time, local_time);
  }
  LocalDateTime CurrentLocalTime() override { return target_->CurrentLocalTime(); }
  std::string ThousandsSeparator() override { return target_->ThousandsSeparator(); }
  std::string FormatShortDate(const LocalDateTime& time) override { return target_->FormatShortDate(time); }
  std::string FormatShortTime(const LocalDateTime& time) override { return target_->FormatShortTime(time); }
  std::string FormatLongTime(const LocalDateTime& time) override { return target_->FormatLongTime(time); }

 private:
  Env* target_;
};

}  // namespace tavro

#endif  // TAVRO_PLATFORM_ENV_H_
