// The packer's look at a --run command before it is stored.
#ifndef TAVRO_TOOLS_PACK_RUN_COMMAND_CHECK_H_
#define TAVRO_TOOLS_PACK_RUN_COMMAND_CHECK_H_

#include <string>

namespace tavro::pack {

// The stub splits the command at blanks outside double quotes and starts
// the first part. When the folder the archive is made from holds a program
// whose name runs past such a blank ("my setup.sh"), the command would
// start something else: the problem, or "" when there is none.
std::string UnquotedProgramProblem(const std::string& run, const std::string& from);

}  // namespace tavro::pack

#endif  // TAVRO_TOOLS_PACK_RUN_COMMAND_CHECK_H_
