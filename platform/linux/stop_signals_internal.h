// What the terminal implementation of the window layer needs of the stop
// requests: a terminal left in raw mode must be put back before an
// immediate end.
#ifndef TAVRO_PLATFORM_LINUX_STOP_SIGNALS_INTERNAL_H_
#define TAVRO_PLATFORM_LINUX_STOP_SIGNALS_INTERNAL_H_

namespace tavro::stop_signals::internal {

// `before_end` runs inside the signal handler before an immediate end, so it
// may only make async-signal-safe calls (tcsetattr, write). nullptr: none.
void SetBeforeEnd(void (*before_end)());

}  // namespace tavro::stop_signals::internal

#endif  // TAVRO_PLATFORM_LINUX_STOP_SIGNALS_INTERNAL_H_
