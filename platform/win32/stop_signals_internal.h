// What the console implementation of the window layer needs of the stop
// requests: a console left in raw mode must be put back before an
// immediate end.
#ifndef TAVRO_PLATFORM_WIN32_STOP_SIGNALS_INTERNAL_H_
#define TAVRO_PLATFORM_WIN32_STOP_SIGNALS_INTERNAL_H_

namespace tavro::stop_signals::internal {

// `before_end` runs on the system's control thread before an immediate end,
// while the program's own threads may hold any lock: it may only make
// system calls. nullptr: none.
void SetBeforeEnd(void (*before_end)());

}  // namespace tavro::stop_signals::internal

#endif  // TAVRO_PLATFORM_WIN32_STOP_SIGNALS_INTERNAL_H_
