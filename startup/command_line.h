// The stub's command-line switches ("/a", "-s", "/d dir", "/# args" ...) and
// its usage message.
#ifndef TAVRO_STARTUP_COMMAND_LINE_H_
#define TAVRO_STARTUP_COMMAND_LINE_H_

#include <string>
#include <vector>

#include "startup/package_layout.h"

namespace tavro {

enum class SwitchesResult { kContinue, kShowUsage };

// What the switches ask of the user interface rather than of the settings.
struct InterfaceSwitches {
  bool silent = false;    // "s": nothing may wait for an answer
  bool terminal = false;  // "t": the terminal even where a display exists
};

// Applies the switches among `arguments` (the program's arguments 1 to N,
// 8-bit) to `settings`, in order, and notes in `ui` (when given) what
// they ask of the user interface. kShowUsage at a "?" switch, or at "-h" or
// "--help": the caller shows the usage message and ends, so what the
// switches before it changed does not matter.
SwitchesResult ApplySwitches(const std::vector<std::string>& arguments, TSfxSettings& settings,
                             InterfaceSwitches* ui = nullptr);

// The usage message for an executable whose file name (without folder) is
// `program_name`; lines are broken by carriage return and line feed.
std::string UsageMessage(const std::string& program_name);

}  // namespace tavro

#endif  // TAVRO_STARTUP_COMMAND_LINE_H_
