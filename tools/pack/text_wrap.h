// Lines of at most 80 columns for the packer's help, messages and --show.
#ifndef TAVRO_TOOLS_PACK_TEXT_WRAP_H_
#define TAVRO_TOOLS_PACK_TEXT_WRAP_H_

#include <string>
#include <string_view>

namespace tavro::pack {

inline constexpr size_t kLineColumns = 80;

// The columns `text` (UTF-8) takes on a terminal: East Asian wide
// characters take two, every other character one.
size_t DisplayColumns(std::string_view text);

// `head` and then `text`, broken at blanks into lines of at most
// kLineColumns; the lines after the first are indented to the width of
// `head`. A word longer than a line stands alone on its line. Each line ends
// with a newline.
std::string Wrapped(std::string_view head, std::string_view text);

}  // namespace tavro::pack

#endif  // TAVRO_TOOLS_PACK_TEXT_WRAP_H_
