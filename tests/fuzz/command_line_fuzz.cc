// The stub's switches on fuzzed arguments (separated by NUL bytes), applied
// to a valid settings record, and the usage message.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "startup/command_line.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace tavro;
  // Starting with one empty argument keeps front() and back() valid even for empty input. Each NUL
  // opens another, so a NUL between "a" and "b" gives two arguments, and a trailing NUL leaves an
  // empty last one.
  std::vector<std::string> arguments(1);
  for (size_t i = 0; i < size; ++i) {
    if (data[i] == 0)
      arguments.emplace_back();
    else
      arguments.back() += char(data[i]);
  }
  TSfxSettings settings;
  // Set before the switches are applied, so a missing magic afterwards means they overwrote it.
  settings.SetValidMagic();
  settings.SetText(layout::kRunCommand, "Setup.exe");
  settings.SetText(layout::kDestinationFolder, "/opt/App");
  if (ApplySwitches(arguments, settings) == SwitchesResult::kShowUsage) UsageMessage(arguments.front());
  if (!settings.HasValidMagic()) fuzz::Fail("the switches broke the record's magic");
  if (settings.RunCommand().size() > layout::kRunCommand.capacity) fuzz::Fail("run command past its field");
  if (settings.DestinationFolder().size() > layout::kDestinationFolder.capacity)
    fuzz::Fail("destination past its field");
  return 0;
}
