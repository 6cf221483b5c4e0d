// Stop requests on Linux. The handler does only what is safe inside a
// signal handler: it writes flags (a lock-free atomic among them) and one
// byte to a pipe (the self-pipe the loops wait on), or deletes two files by
// prepared names and calls _exit.
#include "platform/stop_signals.h"

#include <fcntl.h>
#include <signal.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>

#include "platform/linux/stop_signals_internal.h"
#include "platform/utf.h"

namespace tavro::stop_signals {

namespace {

constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP};
constexpr size_t kPathLimit = 4096;

volatile sig_atomic_t g_holds = 0;
volatile sig_atomic_t g_requested = 0;
volatile sig_atomic_t g_interrupted = 0;  // an interrupt was held
timespec g_interrupt_time{};              // when that one came
int g_pipe[2] = {-1, -1};
char g_plugin_copy[kPathLimit];
char g_work_folder[kPathLimit];
void (*volatile g_before_end)() = nullptr;
// A run's flag (StopFlag); both atomics are lock-free, so the handler may use them.
std::atomic<std::atomic<bool>*> g_flag{nullptr};
static_assert(std::atomic<bool>::is_always_lock_free && std::atomic<std::atomic<bool>*>::is_always_lock_free);

void CopyPath(char* to, const std::u16string& path) {
  const std::string native = utf::Utf16ToUtf8(path);
  if (native.size() >= kPathLimit) {
    to[0] = '\0';
    return;
  }
  std::memcpy(to, native.c_str(), native.size() + 1);
}

[[noreturn]] void EndNow() {
  if (void (*before)() = g_before_end) before();
  if (g_plugin_copy[0] != '\0') ::unlink(g_plugin_copy);
  if (g_work_folder[0] != '\0') ::rmdir(g_work_folder);
  ::_exit(kStoppedStatus);
}

bool WithinASecond(const timespec& earlier, const timespec& now) {
  const long long ns = (now.tv_sec - earlier.tv_sec) * 1000000000LL + (now.tv_nsec - earlier.tv_nsec);
  return ns < 1000000000LL;
}

void OnSignal(int number) {
  const int saved_errno = errno;
  if (g_holds == 0) EndNow();
  if (number == SIGINT) {
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    if (g_interrupted && WithinASecond(g_interrupt_time, now)) EndNow();
    g_interrupt_time = now;
    g_interrupted = 1;
  }
  g_requested = 1;
  if (std::atomic<bool>* flag = g_flag.load()) flag->store(true);
  const char byte = 1;
  [[maybe_unused]] ssize_t written = ::write(g_pipe[1], &byte, 1);
  errno = saved_errno;
}

// Keeps the handler from running while the paths change.
class SignalsBlocked {
 public:
  SignalsBlocked() {
    sigset_t set;
    sigemptyset(&set);
    for (int number : kSignals) sigaddset(&set, number);
    pthread_sigmask(SIG_BLOCK, &set, &old_);
  }
  ~SignalsBlocked() { pthread_sigmask(SIG_SETMASK, &old_, nullptr); }

 private:
  sigset_t old_;
};

}  // namespace

void Install(const std::u16string& plugin_copy, const std::u16string& work_folder) {
  SignalsBlocked blocked;
  if (g_pipe[0] < 0 && ::pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0) g_pipe[0] = g_pipe[1] = -1;
  CopyPath(g_plugin_copy, plugin_copy);
  CopyPath(g_work_folder, work_folder);
  struct sigaction action{};
  action.sa_handler = OnSignal;
  sigemptyset(&action.sa_mask);
  for (int number : kSignals) sigaddset(&action.sa_mask, number);
  action.sa_flags = SA_RESTART;
  for (int number : kSignals) ::sigaction(number, &action, nullptr);
}

bool Requested() { return g_requested != 0; }

intptr_t WakeHandle() { return g_pipe[0]; }

StopHold::StopHold() { g_holds = g_holds + 1; }
StopHold::~StopHold() { g_holds = g_holds - 1; }

StopFlag::StopFlag(std::atomic<bool>* flag) {
  g_flag.store(flag);
  if (g_requested != 0) flag->store(true);
}
StopFlag::~StopFlag() { g_flag.store(nullptr); }

namespace internal {

void SetBeforeEnd(void (*before_end)()) { g_before_end = before_end; }

}  // namespace internal

}  // namespace tavro::stop_signals
