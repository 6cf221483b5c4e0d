// The stub's command-line switches ("/a", "-s", "/d dir", "/# args" ...) and
// its usage message.
#ifndef TAVRO_STARTUP_COMMAND_LINE_H_
#define TAVRO_STARTUP_COMMAND_LINE_H_

#include <string>
#include <vector>

#include "package/package_layout.h"

namespace tavro {

enum class SwitchesResult { kContinue, kShowUsage, kShowVersion };

// What the run does with the archive.
enum class RunMode {
  kExtract,  // the wizard
  kList,     // "l": print the items
  kCheck,    // "c": decode every item without writing
};

// What the switches ask of the user interface rather than of the settings.
struct InterfaceSwitches {
  bool silent = false;    // "s": nothing may wait for an answer
  bool terminal = false;  // "t": the terminal even where a display exists
  RunMode mode = RunMode::kExtract;  // the last of "l" and "c" counts
  bool wait = false;      // "w": wait for the run command and end with its status
  // "p TEXT": the archive's password (8-bit), or "p @FILE": the file that
  // holds it in its first line. The argument after "p" is taken whatever it
  // looks like, so a password may begin with "/" or "-".
  bool has_password = false;
  std::string password;
  std::string password_file;
  // Arguments written as switches that name none, in order; the run goes on
  // without them.
  std::vector<std::string> passed_over;
};

// Applies the switches among `arguments` (the program's arguments 1 to N,
// 8-bit) to `settings`, in order, and notes in `ui` (when given) what
// they ask of the user interface. kShowUsage at a "?" switch, or at "-h" or
// "--help", kShowVersion at "--version": the caller shows the usage message
// or the version and ends, so what the switches before it changed does not
// matter.
SwitchesResult ApplySwitches(const std::vector<std::string>& arguments, TSfxSettings& settings,
                             InterfaceSwitches* ui = nullptr);

// The usage message for an executable whose file name (without folder) is
// `program_name`; lines are broken by carriage return and line feed.
std::string UsageMessage(const std::string& program_name);

}  // namespace tavro

#endif  // TAVRO_STARTUP_COMMAND_LINE_H_
