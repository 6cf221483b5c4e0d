#include "tools/pack/run_command_check.h"

#include <filesystem>

namespace tavro::pack {

std::string UnquotedProgramProblem(const std::string& run, const std::string& from) {
  if (from.empty() || run.empty() || run[0] == '"') return "";
  namespace fs = std::filesystem;
  std::error_code ec;
  size_t blank = run.find(' ');
  if (blank == std::string::npos || fs::is_regular_file(fs::path(from) / run.substr(0, blank), ec)) return "";
  for (size_t end = run.find(' ', blank + 1);; end = run.find(' ', end + 1)) {
    const std::string program = run.substr(0, end);
    if (fs::is_regular_file(fs::path(from) / program, ec)) {
      const std::string rest = end == std::string::npos ? "" : run.substr(end);
      return "--run: the program \"" + program + "\" holds a blank and would be cut at it; quote it: --run '\"" +
             program + "\"" + rest + "'";
    }
    if (end == std::string::npos) return "";
  }
}

}  // namespace tavro::pack
