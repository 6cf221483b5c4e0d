// Runs a program of the build as a child process and collects what it said.
#ifndef TAVRO_TESTS_SUPPORT_PROCESS_H_
#define TAVRO_TESTS_SUPPORT_PROCESS_H_

#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace tavro::testing {

struct ProcessResult {
  bool exited = false;  // false: killed by a signal (or never started)
  int exit_code = -1;   // valid when exited
  int signal = 0;       // valid when !exited
  std::string out;
  std::string err;
};

// Runs argv[0] with argv. `in_child`, when given, runs in the child before
// exec; a non-zero return makes the child exit with that value instead.
// `environment`, when given, is the child's whole environment; otherwise it
// inherits ours.
ProcessResult RunProcess(const std::vector<std::string>& argv,
                         const std::function<int()>& in_child = nullptr,
                         const std::optional<std::vector<std::string>>& environment = std::nullopt);

// A child process that runs while the test goes on; its output is collected
// when it is waited for (it must not say more than a pipe holds meanwhile).
class RunningProcess {
 public:
  // Starts argv[0] with argv, standard input from /dev/null; `in_child` and
  // `environment` as for RunProcess.
  RunningProcess(const std::vector<std::string>& argv,
                 const std::optional<std::vector<std::string>>& environment = std::nullopt,
                 const std::function<int()>& in_child = nullptr);
  ~RunningProcess();
  RunningProcess(const RunningProcess&) = delete;
  RunningProcess& operator=(const RunningProcess&) = delete;

  bool started() const { return pid_ > 0; }
  void Signal(int number);
  // Not ended yet (the end is not collected: Wait still reports it).
  bool Running() const;
  int pid() const { return pid_; }
  // Waits for the end.
  ProcessResult Wait();

 private:
  int pid_ = -1;
  int out_fd_ = -1, err_fd_ = -1;
  bool waited_ = false;
};

// In a child: replaces it with argv[0] (with `environment` as its whole
// environment when given); exits with 127 when that fails.
[[noreturn]] void ExecOrExit(const std::vector<std::string>& argv,
                             const std::optional<std::vector<std::string>>& environment);
// Waits for child `pid` and notes how it ended.
void CollectExit(int pid, ProcessResult* result);

// Exit code a child uses when it cannot set up a private mount namespace.
inline constexpr int kNoNamespaceExit = 77;

// For RunProcess's in_child: a private mount namespace in which each of
// `hidden` that exists is covered by an empty tmpfs.
int HideFoldersInPrivateNamespace(const std::vector<std::string>& hidden);
// For RunProcess's in_child: a private mount namespace in which each of
// `files` (links followed) reads as an empty file.
int CoverFilesInPrivateNamespace(const std::vector<std::string>& files);
// For RunProcess's in_child: a private mount namespace in which each of
// `folders` (existing, empty) is a fresh tmpfs that forbids programs.
int NoexecFoldersInPrivateNamespace(const std::vector<std::string>& folders);

// A message box as a run that asks nobody writes it to standard error:
// caption, ": ", the text with its line breaks as "\n", a line break.
std::string UnattendedMessage(const std::string& caption, const std::string& text);

// What a shell command writes on standard output.
std::string CommandOutput(const std::string& command);

// True when process pid holds a file open in folder that has data already:
// a file being written, which has no name there until it is complete.
bool WritingIn(int pid, const std::string& folder);

// `text` in single quotes, for a shell command line.
std::string ShellQuoted(const std::string& text);

// The whole file; empty when it cannot be read.
std::string ReadFileBytes(const std::string& path);
// Throws when the file cannot be written; mode 0755 when `executable`.
void WriteFileBytes(const std::string& path, const std::string& bytes, bool executable = false);
bool FileExists(const std::string& path);
// Every entry below root: relative path -> "<dir>" or the file's bytes
// (empty when root does not exist).
std::map<std::string, std::string> Tree(const std::string& root);
#if defined(_WIN32)
// A path converts to std::string only on POSIX; on Windows the narrow forms
// above take UTF-8.
std::string ReadFileBytes(const std::filesystem::path& path);
void WriteFileBytes(const std::filesystem::path& path, const std::string& bytes, bool executable = false);
bool FileExists(const std::filesystem::path& path);
std::map<std::string, std::string> Tree(const std::filesystem::path& root);
// UTF-16 text of the system's calls as UTF-8.
std::string Utf8(const std::wstring& text);
// Our environment with TMP and TEMP set to `temp`, for RunProcess.
std::vector<std::string> EnvironmentWithTemp(const std::filesystem::path& temp);
// Text literals would fit both forms.
inline std::string ReadFileBytes(const char* path) { return ReadFileBytes(std::string(path)); }
inline bool FileExists(const char* path) { return FileExists(std::string(path)); }
#endif

// A fresh folder under the temp folder, removed with its contents at scope end.
class TempFolder {
 public:
  TempFolder();
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  const std::string& path() const { return path_; }
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }
  // Names of the entries in the folder, sorted.
  std::vector<std::string> Entries() const;

 private:
  std::string path_;
};

}  // namespace tavro::testing

#endif  // TAVRO_TESTS_SUPPORT_PROCESS_H_
