// Program start and the desktop's opener. Programs are started directly
// with an argument vector: no shell ever reads a command text, so blanks,
// quotes or ";" in a name or parameter stay plain text. A started program is
// detached (started by a child that ends at once, in a session of its own):
// it outlives the stub and leaves no zombie behind. A program waited for
// stays a child of ours, in our session.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/utf.h"
#include "platform/window.h"

namespace tavro::window {

namespace {

std::function<void(const std::u16string&)> g_opener_for_testing;

std::string Native(const std::u16string& path) { return utf::Utf16ToUtf8(path); }

bool DisplayNamed() {
  const char* x11 = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  return (x11 != nullptr && *x11 != '\0') || (wayland != nullptr && *wayland != '\0');
}

std::vector<char*> ArgumentVector(const std::vector<std::string>& args) {
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  return argv;
}

// In a child: goes to `folder` and runs args[0]; reports errno on `report`
// when either fails.
[[noreturn]] void ExecIn(const std::vector<std::string>& args, const std::string& folder, bool search_path,
                         int report) {
  std::vector<char*> argv = ArgumentVector(args);
  int error = 0;
  if (!folder.empty() && ::chdir(folder.c_str()) != 0) {
    error = errno;
  } else {
    if (search_path)
      ::execvp(argv[0], argv.data());
    else
      ::execv(argv[0], argv.data());
    error = errno;
  }
  [[maybe_unused]] ssize_t n = ::write(report, &error, sizeof error);
  ::_exit(127);
}

// What a child reported before its exec: 0 when the exec succeeded.
int ReadReport(int report) {
  int error = 0;
  ssize_t n;
  while ((n = ::read(report, &error, sizeof error)) < 0 && errno == EINTR) {
  }
  ::close(report);
  return n == 0 ? 0 : (error != 0 ? error : EIO);
}

void SetProblem(std::string* problem, int error) {
  if (problem != nullptr && error != 0) *problem = std::strerror(error);
}

// Starts args[0] (searched in PATH when `search_path`) in `folder`; false
// when it could not be started.
bool Spawn(const std::vector<std::string>& args, const std::string& folder, bool search_path,
           std::string* problem = nullptr) {
  // The grandchild reports a failed exec through this pipe; a successful
  // one closes it unread.
  int report[2];
  if (::pipe2(report, O_CLOEXEC) != 0) return false;
  const pid_t child = ::fork();
  if (child < 0) {
    SetProblem(problem, errno);
    ::close(report[0]);
    ::close(report[1]);
    return false;
  }
  if (child == 0) {
    ::close(report[0]);
    if (::fork() != 0) ::_exit(0);
    // A session of its own: the program outlives the stub also where the
    // stub leads the terminal's session (ssh host ./Setup), whose end
    // would hang up everything in it.
    ::setsid();
    ExecIn(args, folder, search_path, report[1]);
  }
  ::close(report[1]);
  int status = 0;
  while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  const int error = ReadReport(report[0]);
  SetProblem(problem, error);
  return error == 0;
}

// Starts args[0] in `folder` as a child of ours and waits for its end.
std::optional<int> SpawnAndWait(const std::vector<std::string>& args, const std::string& folder,
                                std::string* problem) {
  int report[2];
  if (::pipe2(report, O_CLOEXEC) != 0) return std::nullopt;
  const pid_t child = ::fork();
  if (child < 0) {
    SetProblem(problem, errno);
    ::close(report[0]);
    ::close(report[1]);
    return std::nullopt;
  }
  if (child == 0) {
    ::close(report[0]);
    ExecIn(args, folder, false, report[1]);
  }
  ::close(report[1]);
  const int error = ReadReport(report[0]);
  int status = 0;
  while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  if (error != 0) {
    SetProblem(problem, error);
    return std::nullopt;
  }
  // As a shell gives it: a program ended by a signal ends with 128 + its number.
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return WEXITSTATUS(status);
}

// Why `name` cannot be run as a program at all; empty when it is a file.
std::string NotAFile(const std::string& name) {
  struct stat st;
  if (::stat(name.c_str(), &st) != 0) return std::strerror(errno);
  if (!S_ISREG(st.st_mode)) return "not a file";
  return {};
}

}  // namespace

void OpenWithDesktop(const std::u16string& path) {
  if (g_opener_for_testing) {
    g_opener_for_testing(path);
    return;
  }
  // Without a display the opener would look for a text-mode program and
  // take over the terminal; and a run that nobody watches has nobody to
  // show a folder to.
  if (!DisplayNamed() || Start() == Surface::kNone) return;
  Spawn({"xdg-open", Native(path)}, {}, true);
}

bool CanOpenWithDesktop() {
  if (g_opener_for_testing) return true;
  if (!DisplayNamed() || Start() == Surface::kNone) return false;
  const char* search = std::getenv("PATH");
  for (std::string_view rest = search != nullptr ? search : ""; !rest.empty();) {
    const size_t colon = rest.find(':');
    const std::string folder(rest.substr(0, colon));
    rest = colon == std::string_view::npos ? std::string_view() : rest.substr(colon + 1);
    if (!folder.empty() && ::access((folder + "/xdg-open").c_str(), X_OK) == 0) return true;
  }
  return false;
}

bool StartProgram(const std::u16string& program, const std::vector<std::u16string>& arguments,
                  const std::u16string& folder, std::string* problem) {
  const std::string name = Native(program);
  if (std::string why = NotAFile(name); !why.empty()) {
    if (problem != nullptr) *problem = why;
    return false;
  }
  if (::access(name.c_str(), X_OK) != 0) {
    // A document, or a script without its run bit: the desktop knows what
    // opens it. The opener takes one file, so the parameters stay behind.
    OpenWithDesktop(program);
    return true;
  }
  std::vector<std::string> args{name};
  for (const std::u16string& a : arguments) args.push_back(Native(a));
  return Spawn(args, Native(folder), false, problem);
}

std::optional<int> RunProgram(const std::u16string& program, const std::vector<std::u16string>& arguments,
                              const std::u16string& folder, std::string* problem) {
  const std::string name = Native(program);
  if (std::string why = NotAFile(name); !why.empty()) {
    if (problem != nullptr) *problem = why;
    return std::nullopt;
  }
  if (::access(name.c_str(), X_OK) != 0) {
    // A document has no end to wait for: it is handed over as StartProgram does.
    OpenWithDesktop(program);
    return 0;
  }
  std::vector<std::string> args{name};
  for (const std::u16string& a : arguments) args.push_back(Native(a));
  return SpawnAndWait(args, Native(folder), problem);
}

void SetOpenerForTesting(std::function<void(const std::u16string& path)> opener) {
  g_opener_for_testing = std::move(opener);
}

}  // namespace tavro::window
