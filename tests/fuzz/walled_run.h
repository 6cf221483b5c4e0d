// A wall around a harness whose inputs could make the code under test write
// anywhere (fuzzed item names extracted into a real destination).
//
// In a mount namespace of its own, /tmp, /var/tmp and /dev/shm become empty
// file systems of this process, and a run started as root goes on as the
// user nobody, who can write nowhere else; an ordinary user gets a user
// namespace in which it may mount. After each input, everything in those
// folders must be what the harness made there or inside its destination.
//
// The corpus folders, input files and findings' prefix named on the command
// line are carried across the wall: each is bound to a folder of its own
// below /tmp/carried, which the check leaves alone, and the command line is
// changed to name that. So the harness runs from any checkout, also one in
// /tmp or one that nobody could not reach.
#ifndef TAVRO_TESTS_FUZZ_WALLED_RUN_H_
#define TAVRO_TESTS_FUZZ_WALLED_RUN_H_

#include <functional>
#include <string>

namespace tavro::fuzz {

// Where a walled harness keeps what it makes; nobody may write there.
inline constexpr char kWalledBox[] = "/tmp/box";
// The real plug-in, named as the engine looks for it (an engine's DLLDir).
inline constexpr char kWalledPluginFolder[] = "/tmp/work/";

// Called from LLVMFuzzerInitialize with its arguments. `name` is the
// harness's, for the message when the wall cannot be built (which fails the
// run: an unwalled run could write anywhere).
void WallIn(const char* name, int* argc, char*** argv);

// Fails the run when anything in the walled folders is neither the plug-in,
// the box itself nor a path below the box that `allowed` accepts.
void CheckNothingOutside(const std::function<bool(const std::string&)>& allowed);

// True when `path` is `folder` or lies below it.
bool Below(const std::string& path, const std::string& folder);

}  // namespace tavro::fuzz

#endif  // TAVRO_TESTS_FUZZ_WALLED_RUN_H_
