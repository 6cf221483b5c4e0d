// The open line is the same on every system: only who writes it differs.
#include <atomic>

#include "platform/console.h"

namespace tavro::console {

namespace {

std::atomic<void (*)()> g_end_line{nullptr};

}  // namespace

void SetOpenLine(void (*end_line)()) { g_end_line = end_line; }

void EndOpenLine() {
  if (void (*end_line)() = g_end_line.exchange(nullptr)) end_line();
}

}  // namespace tavro::console
