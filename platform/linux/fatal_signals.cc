// Fatal signals on Linux: unlink and rmdir of prepared paths, one write,
// then the signal again with its default action.
#include "platform/fatal_signals.h"

#include <signal.h>
#include <unistd.h>

#include <cstring>

#include "platform/utf.h"

namespace tavro::fatal_signals {
namespace {

// Counts the closing NUL, so the longest path kept is 4095 bytes.
constexpr size_t kPathLimit = 4096;

struct Fatal {
  int number;
  const char* name;
};
constexpr Fatal kSignals[] = {
    {SIGSEGV, "SIGSEGV"}, {SIGBUS, "SIGBUS"}, {SIGILL, "SIGILL"}, {SIGFPE, "SIGFPE"}, {SIGABRT, "SIGABRT"},
};

// Filled ahead by Install, because a signal handler may neither allocate nor convert strings. An
// empty string marks a slot with nothing to remove.
char g_files[kMaxFiles][kPathLimit];
char g_folder[kPathLimit];
volatile sig_atomic_t g_ending = 0;
// Room for the handler where the thread's own stack may be spent.
alignas(16) char g_stack[64 * 1024];

// A path that does not fit leaves the slot empty instead of being cut, since a shortened path
// could name something else. The handler then skips it.
bool CopyPath(char* to, const std::string& path) {
  to[0] = '\0';
  if (path.empty() || path.size() >= kPathLimit) return false;
  std::memcpy(to, path.c_str(), path.size() + 1);
  return true;
}

// Copies as much of text as still fits and adds no NUL; *length must not exceed room on entry and
// does not on return.
void Append(char* line, size_t* length, size_t room, const char* text) {
  const size_t n = std::strlen(text);
  const size_t fits = n < room - *length ? n : room - *length;
  std::memcpy(line + *length, text, fits);
  *length += fits;
}

void OnFatalSignal(int number) {
  // A second thread that faults meanwhile only ends as the first will.
  if (!g_ending) {
    g_ending = 1;
    for (const char* file : g_files)
      if (file[0] != '\0') ::unlink(file);
    // rmdir removes only an empty folder, so the files go first. If anything else is left in it,
    // the call fails and the message leaves the folder out.
    const bool removed = g_folder[0] != '\0' && ::rmdir(g_folder) == 0;
    const char* name = "a fatal signal";
    for (const Fatal& fatal : kSignals)
      if (fatal.number == number) name = fatal.name;
    char line[kPathLimit + 128];
    size_t length = 0;
    Append(line, &length, sizeof line - 1, "Tavro: ended by ");
    Append(line, &length, sizeof line - 1, name);
    if (removed) {
      Append(line, &length, sizeof line - 1, "; its work folder ");
      Append(line, &length, sizeof line - 1, g_folder);
      Append(line, &length, sizeof line - 1, " is removed");
    }
    // The appends stopped one byte short of the array, which keeps room for this newline.
    line[length++] = '\n';
    [[maybe_unused]] const ssize_t written = ::write(STDERR_FILENO, line, length);
  }
  struct sigaction default_action{};
  default_action.sa_handler = SIG_DFL;
  sigemptyset(&default_action.sa_mask);
  ::sigaction(number, &default_action, nullptr);
  // The signal is blocked while its handler runs; still blocked, the raise would only leave it
  // pending. Unblocked, it ends the process here, and the parent sees the real signal.
  sigset_t unblock;
  sigemptyset(&unblock);
  sigaddset(&unblock, number);
  ::sigprocmask(SIG_UNBLOCK, &unblock, nullptr);
  ::raise(number);
}

}  // namespace

void Install(const std::u16string& work_folder, const std::vector<std::u16string>& file_names) {
  sigset_t fatal_set, old;
  sigemptyset(&fatal_set);
  for (const Fatal& fatal : kSignals) sigaddset(&fatal_set, fatal.number);
  // Not while the paths change.
  ::pthread_sigmask(SIG_BLOCK, &fatal_set, &old);
  const std::string folder = utf::Utf16ToUtf8(work_folder);
  CopyPath(g_folder, folder);
  for (size_t k = 0; k < kMaxFiles; ++k) {
    if (k < file_names.size() && !folder.empty()) {
      // Joined without a separator, so work_folder has to end with a slash.
      CopyPath(g_files[k], folder + utf::Utf16ToUtf8(file_names[k]));
    } else {
      // Clears what an earlier Install may have left in the slot.
      g_files[k][0] = '\0';
    }
  }
  stack_t stack{};
  stack.ss_sp = g_stack;
  stack.ss_size = sizeof g_stack;
  ::sigaltstack(&stack, nullptr);
  struct sigaction action{};
  action.sa_handler = OnFatalSignal;
  action.sa_mask = fatal_set;
  action.sa_flags = SA_ONSTACK;
  for (const Fatal& fatal : kSignals) ::sigaction(fatal.number, &action, nullptr);
  ::pthread_sigmask(SIG_SETMASK, &old, nullptr);
}

}  // namespace tavro::fatal_signals
