// The text console of the process as the window layer's shared parts need
// it: whether there is one to talk to, standard error, and the widths the
// system knows. One implementation per system.
#ifndef TAVRO_PLATFORM_CONSOLE_H_
#define TAVRO_PLATFORM_CONSOLE_H_

#include <string>

namespace tavro::console {

// Standard input or standard error is a terminal. On Windows a program
// started without standard handles (a window program started from a
// console, which gets none) takes its parent's console for them.
bool Attached();

// Writes `text` ("\n" as line breaks) to standard error as it stands.
void WriteError(const std::u16string& text);

// A line that the terminal keeps redrawing in place (the progress line)
// stands unfinished: whatever else writes to standard error first calls
// `end_line`, which ends it, so that its own line starts at the margin.
// nullptr: no such line.
void SetOpenLine(void (*end_line)());
void EndOpenLine();

// Character cells the system gives `c` on its terminal; -1 when it does not
// say.
int SystemCellWidth(char32_t c);

}  // namespace tavro::console

#endif  // TAVRO_PLATFORM_CONSOLE_H_
