// The Linux Env. Its methods are defined by area in env_linux_*.cc and, for
// what needs GTK, in platform/gtk/.
#ifndef TAVRO_PLATFORM_LINUX_ENV_LINUX_H_
#define TAVRO_PLATFORM_LINUX_ENV_LINUX_H_

#include "platform/env.h"

namespace tavro {

class LinuxEnv : public Env {
 public:
  // ---- Process and system folders (env_linux_system.cc) ----
  std::u16string TempPath() override;
  std::u16string ExecutablePath() override;
  std::string CurrentFolder() override;
  bool RandomBytes(void* buffer, size_t size) override;
  std::string KnownFolder(const std::string& macro) override;

  // ---- Locale and text (env_linux_system.cc) ----
  std::string UserLanguageId() override;
  std::u16string AnsiToUtf16(const std::string& text) override;
  std::string Utf16ToAnsi(const std::u16string& text) override;

  // ---- Message boxes (env_linux_window.cc: the window layer shows them) ----
  MessageAnswer ShowMessageBox(const std::u16string& caption, const std::u16string& text,
                               MessageIcon icon, MessageButtons buttons) override;

  // ---- Start-up files (env_linux_startup_files.cc) ----
  CreateFolderResult CreatePrivateFolder(const std::u16string& path) override;
  std::unique_ptr<WritableFile> CreateNewFile(const std::u16string& path) override;
  FolderTrust TrustOfFolder(const std::u16string& path) override;
  std::unique_ptr<RandomAccessFile> OpenReadOnlyFile(const std::u16string& path) override;
  bool DeleteFile(const std::u16string& path) override;
  bool RemoveFolder(const std::u16string& path) override;
  bool FileExists(const std::u16string& path) override;
  bool FolderExists(const std::u16string& path) override;

  // ---- Files and folders (env_linux_files.cc) ----
  std::unique_ptr<RandomAccessFile> OpenFileForReading(const std::u16string& path, uint32_t share_mode,
                                                       uint32_t creation_disposition,
                                                       uint32_t flags_and_attributes) override;
  std::unique_ptr<WritableFile> OpenFileForWriting(const std::u16string& path, uint32_t share_mode,
                                                   uint32_t creation_disposition,
                                                   uint32_t flags_and_attributes) override;
  std::unique_ptr<WritableFile> NewPlacedFile(const std::u16string& path, bool executable) override;
  bool ApplyFileAttributes(const std::u16string& path, uint32_t attributes) override;
  bool MakeFolder(const std::u16string& path) override;
  bool FolderNames(const std::u16string& path, std::vector<std::u16string>* names) override;

  // ---- Folders by handle (env_linux_folders.cc; the walk to a destination:
  // env_linux_destination.cc) ----
  FileError LastFileError() override;
  bool OpenFolderHandle(const std::u16string& path, FolderHandle* folder) override;
  bool OpenDestinationFolder(const std::u16string& path, bool create, DestinationFolder* result) override;
  CreateFolderResult CreatePrivateFolderIn(FolderHandle parent, const std::u16string& name) override;
  bool OpenFolderIn(FolderHandle parent, const std::u16string& name, bool create, FolderHandle* folder,
                    bool* made) override;
  void CloseFolderHandle(FolderHandle folder) override;
  EntryKind EntryIn(FolderHandle folder, const std::u16string& name) override;
  bool ReadOnlyIn(FolderHandle folder, const std::u16string& name) override;
  bool CreateTemporaryFileIn(FolderHandle folder, uint32_t attributes, std::u16string* name,
                             std::unique_ptr<WritableFile>* file) override;
  bool PlaceFileIn(FolderHandle folder, WritableFile& file, const std::u16string& temporary,
                   const std::u16string& name, bool replace) override;
  bool DeleteIn(FolderHandle folder, const std::u16string& name) override;
  bool CreateLinkIn(FolderHandle folder, const std::u16string& name, const std::u16string& target,
                    bool replace) override;
  bool SetFolderAttributes(FolderHandle folder, uint32_t attributes) override;
  bool LockFolder(FolderHandle folder, bool wait) override;
  bool FolderIsUsersOwn(FolderHandle folder) override;

  // ---- Libraries (env_linux_library.cc) ----
  void* OpenLibrary(const std::u16string& path) override;
  void* OpenCheckedLibrary(const std::u16string& path, const LibraryCheck& check) override;
  void* LibrarySymbol(void* library, const std::string& name) override;
  void CloseLibrary(void* library) override;
  std::string LibraryError() override;
  bool FolderAllowsPrograms(const std::u16string& folder) override;
  bool FileAllowsPrograms(const std::u16string& path) override;
  std::u16string RuntimeFolder() override;
  std::u16string CacheFolder() override;

  // ---- Diagnostics (env_linux_library.cc) ----
  void WriteDiagnostic(const std::string& line) override;
  void WriteDiagnosticWide(const std::u16string& line) override;
  void WriteOutputLine(const std::u16string& line) override;
  bool OutputIsTerminal() override;

  // ---- Time and regional formats (env_linux_time.cc) ----
  bool FileTimeToLocal(uint64_t file_time, LocalDateTime* local_time) override;
  LocalDateTime CurrentLocalTime() override;
  std::string ThousandsSeparator() override;
  std::string FormatShortDate(const LocalDateTime& time) override;
  std::string FormatShortTime(const LocalDateTime& time) override;
  std::string FormatLongTime(const LocalDateTime& time) override;
};

}  // namespace tavro

#endif  // TAVRO_PLATFORM_LINUX_ENV_LINUX_H_
