/*
 * Starts child programs with their output piped back, offers mount setups to run in them before
 * exec, and holds file helpers for checking what they did. RunProcess is a RunningProcess waited
 * for at once. The constructor forks and leaves the parent holding two read ends; Wait drains them
 * to end of file, then reaps the child with CollectExit. That works once per object, and waited_
 * marks it done. The namespace functions return 0 or kNoNamespaceExit, which the constructor's
 * child turns into an exit before ExecOrExit.
 */
#include "tests/support/process.h"

#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace tavro::testing {
namespace {

// Reads both pipes until the child closes them, so a chatty child cannot
// block on a full pipe while we wait for it.
void Drain(int out_fd, int err_fd, std::string& out, std::string& err) {
  pollfd fds[2] = {{out_fd, POLLIN, 0}, {err_fd, POLLIN, 0}};
  std::string* sinks[2] = {&out, &err};
  int open_count = 2;
  while (open_count > 0) {
    if (poll(fds, 2, -1) < 0) break;
    for (int k = 0; k < 2; ++k) {
      if (fds[k].fd < 0 || fds[k].revents == 0) continue;
      char buffer[4096];
      ssize_t n = read(fds[k].fd, buffer, sizeof buffer);
      if (n > 0) {
        sinks[k]->append(buffer, size_t(n));
      } else {
        close(fds[k].fd);
        // poll skips negative descriptors, so the finished pipe no longer wakes the loop while the
        // other is still open.
        fds[k].fd = -1;
        --open_count;
      }
    }
  }
}

}  // namespace

void ExecOrExit(const std::vector<std::string>& argv, const std::optional<std::vector<std::string>>& environment) {
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  if (environment) {
    std::vector<char*> envs;
    for (const std::string& e : *environment) envs.push_back(const_cast<char*>(e.c_str()));
    envs.push_back(nullptr);
    execve(args[0], args.data(), envs.data());
  } else {
    execv(args[0], args.data());
  }
  // Reached only when exec failed. _exit keeps the forked copy from running the parent's exit
  // handlers or flushing its buffered output a second time.
  _exit(127);
}

void CollectExit(int pid, ProcessResult* result) {
  int status = 0;
  if (pid <= 0 || waitpid(pid, &status, 0) != pid) return;
  if (WIFEXITED(status)) {
    result->exited = true;
    result->exit_code = WEXITSTATUS(status);
  } else if (WIFSIGNALED(status)) {
    result->signal = WTERMSIG(status);
  }
}

ProcessResult RunProcess(const std::vector<std::string>& argv,
                         const std::function<int()>& in_child,
                         const std::optional<std::vector<std::string>>& environment) {
  RunningProcess process(argv, environment, in_child);
  return process.Wait();
}

RunningProcess::RunningProcess(const std::vector<std::string>& argv,
                               const std::optional<std::vector<std::string>>& environment,
                               const std::function<int()>& in_child) {
  int out_pipe[2];
  int err_pipe[2];
  // O_CLOEXEC drops the original pipe ends at exec, also in children started later; the dup2
  // copies on 1 and 2 lack the flag and survive.
  if (pipe2(out_pipe, O_CLOEXEC) != 0 || pipe2(err_pipe, O_CLOEXEC) != 0) return;
  pid_ = fork();
  if (pid_ == 0) {
    // Nobody types into a test: a program that would read a terminal must
    // find none.
    const int null_fd = open("/dev/null", O_RDONLY);
    if (null_fd >= 0) dup2(null_fd, 0);
    dup2(out_pipe[1], 1);
    dup2(err_pipe[1], 2);
    if (in_child) {
      const int code = in_child();
      if (code != 0) _exit(code);
    }
    ExecOrExit(argv, environment);
  }
  close(out_pipe[1]);
  close(err_pipe[1]);
  out_fd_ = out_pipe[0];
  err_fd_ = err_pipe[0];
}

RunningProcess::~RunningProcess() {
  if (pid_ > 0 && !waited_) {
    kill(pid_, SIGKILL);
    Wait();
  }
}

void RunningProcess::Signal(int number) {
  // A reaped pid may already belong to another process, so nothing is sent after Wait.
  if (pid_ > 0 && !waited_) kill(pid_, number);
}

bool RunningProcess::Running() const {
  if (pid_ <= 0 || waited_) return false;
  siginfo_t info{};
  // WNOWAIT leaves the ended child for Wait to reap. With WNOHANG, a child still running gives 0
  // and leaves si_pid at 0.
  if (waitid(P_PID, id_t(pid_), &info, WEXITED | WNOHANG | WNOWAIT) != 0) return false;
  return info.si_pid == 0;
}

ProcessResult RunningProcess::Wait() {
  ProcessResult result;
  // A second call, or one after the pipes could not be made, gets a default result with exited
  // false.
  if (waited_ || out_fd_ < 0) return result;
  waited_ = true;
  Drain(out_fd_, err_fd_, result.out, result.err);
  CollectExit(pid_, &result);
  return result;
}

namespace {

bool EnterPrivateNamespace() {
  // The new namespace can inherit shared propagation; making every mount private keeps later
  // mounts from spreading back to the parent's.
  return unshare(CLONE_NEWNS) == 0 && mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
}

}  // namespace

int CoverFilesInPrivateNamespace(const std::vector<std::string>& files) {
  if (!EnterPrivateNamespace()) return kNoNamespaceExit;
  for (const std::string& file : files) {
    char* real = realpath(file.c_str(), nullptr);
    if (real == nullptr) continue;
    const int covered = mount("/dev/null", real, nullptr, MS_BIND, nullptr);
    free(real);
    if (covered != 0) return kNoNamespaceExit;
  }
  return 0;
}

int NoexecFoldersInPrivateNamespace(const std::vector<std::string>& folders) {
  if (!EnterPrivateNamespace()) return kNoNamespaceExit;
  for (const std::string& folder : folders) {
    // Unlike in the other two functions, a missing folder is a failure here, because mount needs
    // an existing target.
    if (mount("tmpfs", folder.c_str(), "tmpfs", MS_NOEXEC | MS_NOSUID | MS_NODEV, "size=16m,mode=1777") != 0)
      return kNoNamespaceExit;
  }
  return 0;
}

int HideFoldersInPrivateNamespace(const std::vector<std::string>& hidden) {
  if (!EnterPrivateNamespace()) return kNoNamespaceExit;
  for (const std::string& folder : hidden) {
    struct stat st;
    if (stat(folder.c_str(), &st) != 0) continue;
    if (mount("tmpfs", folder.c_str(), "tmpfs", 0, "size=64k") != 0) return kNoNamespaceExit;
  }
  return 0;
}

std::string CommandOutput(const std::string& command) {
  std::string text;
  if (FILE* pipe = ::popen(command.c_str(), "r")) {
    char buffer[4096];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) text.append(buffer, n);
    ::pclose(pipe);
  }
  return text;
}

bool WritingIn(int pid, const std::string& folder) {
  namespace fs = std::filesystem;
  std::error_code error;
  for (const auto& entry : fs::directory_iterator("/proc/" + std::to_string(pid) + "/fd", error)) {
    const std::string target = fs::read_symlink(entry.path(), error).string();
    // The added slash keeps /tmp/ab from matching /tmp/a.
    if (error || target.rfind(folder + "/", 0) != 0) continue;
    // Asking through the /proc entry reaches the open file itself, even when it has no name in the
    // folder.
    if (fs::file_size(entry.path(), error) > 0 && !error) return true;
  }
  return false;
}

std::string ShellQuoted(const std::string& text) {
  std::string out = "'";
  // A quote can't be escaped inside single quotes, so the string is closed, an escaped quote added
  // and the string reopened: it's becomes 'it'\''s'.
  for (char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

std::string ReadFileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), {});
}

void WriteFileBytes(const std::string& path, const std::string& bytes, bool executable) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), std::streamsize(bytes.size()));
  // Flushing here brings out a late write error, which the destructor would swallow.
  if (!out.flush()) throw std::runtime_error("cannot write " + path);
  if (executable && chmod(path.c_str(), 0755) != 0) throw std::runtime_error("cannot chmod " + path);
}

std::map<std::string, std::string> Tree(const std::string& root) {
  namespace fs = std::filesystem;
  std::map<std::string, std::string> tree;
  if (!fs::exists(root)) return tree;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    const std::string relative = fs::relative(entry.path(), root).string();
    // is_directory follows links, so a link to a folder is marked as a folder, but the iterator
    // does not descend into it.
    tree[relative] = entry.is_directory() ? "<dir>" : ReadFileBytes(entry.path());
  }
  return tree;
}

bool FileExists(const std::string& path) {
  struct stat st;
  // lstat doesn't follow links, so a dangling link counts as existing.
  return lstat(path.c_str(), &st) == 0;
}

TempFolder::TempFolder() {
  std::string pattern = (std::filesystem::temp_directory_path() / "tavro-test-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  // mkdtemp has replaced the X's in place, so pattern now names the real folder.
  path_ = pattern;
}

TempFolder::~TempFolder() {
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

std::vector<std::string> TempFolder::Entries() const {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(path_))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace tavro::testing
