// The stub's switches as its manual page describes them. The parser is
// ApplySwitches (command_line.h); a test holds the two together.
#ifndef TAVRO_STARTUP_SWITCH_LIST_H_
#define TAVRO_STARTUP_SWITCH_LIST_H_

namespace tavro {

struct DocumentedSwitch {
  // As typed, separated by blanks. One written with "/" may also be written
  // with "-"; one written with "-" only so.
  const char* spellings;
  const char* argument;  // what follows it on the command line; "" for none
  const char* effect;    // one or more sentences
};

inline constexpr DocumentedSwitch kDocumentedSwitches[] = {
    {"/a", "", "Extract at once, without waiting for Next."},
    {"/x", "", "Do not run the package's command after extraction."},
    {"/s", "",
     "Silent: extract at once, overwrite existing files and end without the finish view. "
     "Nothing is asked: messages go to standard error."},
    {"/t", "",
     "Show the wizard, its questions and messages on the terminal, even where a window could "
     "be shown."},
    {"/q", "", "Existing files: ask before overwriting each one."},
    {"/o", "", "Existing files: overwrite them."},
    {"/n", "", "Existing files: skip them."},
    {"/d", "dir",
     "Extract to the folder dir. It is taken as it is: folder macros in it are not expanded."},
    {"/w", "",
     "Wait for the command run after extraction to end, and end with its exit status (1 when it "
     "cannot be started)."},
    {"/l", "",
     "List the archive's items on standard output, one per line: date, time, attributes, size, "
     "packed size and path. Nothing is extracted."},
    {"/c", "",
     "Check the archive: decode every item without writing it. Each damaged item is named on "
     "standard error, and the exit status is 1; a sound archive ends with one line on standard "
     "output that counts its files, folders and bytes."},
    {"/p", "password",
     "The archive's password; /p @file reads it from the first line of file. Other users of the "
     "computer can see a command line: prefer /p @file."},
    {"/#", "arguments...",
     "Append the remaining arguments, each after a blank, to the command run after "
     "extraction (at most 100 characters in all). No argument after it is a switch."},
    {"/? -h --help", "", "Show the usage message and end: in a window where one is shown, else on standard output."},
    {"--version", "",
     "Print on standard output the stub's version, the package's product name, the version of the 7-Zip "
     "plug-in the package carries and their licences, and end."},
};

}  // namespace tavro

#endif  // TAVRO_STARTUP_SWITCH_LIST_H_
