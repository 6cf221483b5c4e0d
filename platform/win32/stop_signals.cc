// Stop requests on Windows. The console calls the handler on a thread of its
// own, while the program's threads go on: the handler only sets flags and
// an event, or deletes the two prepared paths and ends the process as
// _exit would, without running the C++ runtime's exit, whose locks another
// thread may hold.
#include "platform/stop_signals.h"

#include <atomic>
#include <string>

#include "platform/win32/long_path.h"
#include "platform/win32/stop_signals_internal.h"
#include "platform/win32/windows_api.h"

namespace tavro::stop_signals {

namespace {

// The system ends the process some five seconds after a console's close
// event; a run has most of them to stop as Cancel would.
constexpr DWORD kCloseGrace = 4000;

std::atomic<int> g_holds{0};
std::atomic<bool> g_requested{false};
std::atomic<ULONGLONG> g_interrupt_time{0};  // the held interrupt's tick, 0: none
HANDLE g_wake = nullptr;
CRITICAL_SECTION g_paths_lock;
std::wstring g_plugin_copy;  // guarded by g_paths_lock
std::wstring g_work_folder;
std::atomic<void (*)()> g_before_end{nullptr};
std::atomic<std::atomic<bool>*> g_flag{nullptr};  // a run's (StopFlag)

[[noreturn]] void EndNow() {
  if (void (*before)() = g_before_end.load()) before();
  EnterCriticalSection(&g_paths_lock);
  if (!g_plugin_copy.empty()) DeleteFileW(g_plugin_copy.c_str());
  if (!g_work_folder.empty()) RemoveDirectoryW(g_work_folder.c_str());
  TerminateProcess(GetCurrentProcess(), kStoppedStatus);
  for (;;) Sleep(INFINITE);
}

BOOL WINAPI OnControl(DWORD type) {
  if (type != CTRL_C_EVENT && type != CTRL_BREAK_EVENT && type != CTRL_CLOSE_EVENT) return FALSE;
  if (g_holds.load() == 0) EndNow();
  if (type == CTRL_C_EVENT) {
    const ULONGLONG now = GetTickCount64();
    const ULONGLONG earlier = g_interrupt_time.exchange(now);
    if (earlier != 0 && now - earlier < 1000) EndNow();
  }
  g_requested = true;
  if (std::atomic<bool>* flag = g_flag.load()) flag->store(true);
  SetEvent(g_wake);
  if (type == CTRL_CLOSE_EVENT) {
    // Returning lets the system end the process at once; the run's own end
    // (which ends this thread too) comes first unless it takes too long.
    Sleep(kCloseGrace);
    EndNow();
  }
  return TRUE;
}

}  // namespace

void Install(const std::u16string& plugin_copy, const std::u16string& work_folder) {
  static const bool installed = [] {
    InitializeCriticalSection(&g_paths_lock);
    g_wake = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    return SetConsoleCtrlHandler(OnControl, TRUE) != 0;
  }();
  (void)installed;
  std::wstring copy = plugin_copy.empty() ? std::wstring() : win32::LongPath(plugin_copy);
  std::wstring folder = work_folder.empty() ? std::wstring() : win32::LongPath(work_folder);
  EnterCriticalSection(&g_paths_lock);
  g_plugin_copy.swap(copy);
  g_work_folder.swap(folder);
  LeaveCriticalSection(&g_paths_lock);
}

bool Requested() { return g_requested.load(); }

intptr_t WakeHandle() { return g_wake != nullptr ? reinterpret_cast<intptr_t>(g_wake) : -1; }

StopHold::StopHold() { ++g_holds; }
StopHold::~StopHold() { --g_holds; }

StopFlag::StopFlag(std::atomic<bool>* flag) {
  g_flag.store(flag);
  if (g_requested.load()) flag->store(true);
}
StopFlag::~StopFlag() { g_flag.store(nullptr); }

namespace internal {

void SetBeforeEnd(void (*before_end)()) { g_before_end = before_end; }

}  // namespace internal

}  // namespace tavro::stop_signals
