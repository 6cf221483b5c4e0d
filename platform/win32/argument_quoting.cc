#include "platform/win32/argument_quoting.h"

namespace tavro::win32 {

namespace {

bool NeedsQuotes(const std::u16string& argument) {
  return argument.empty() || argument.find_first_of(u" \t\n\v\"") != std::u16string::npos;
}

// Backslashes are plain except before a quote, where each pair stands for
// one; so a run of them is doubled before the quote and the closing quote.
void AppendQuoted(const std::u16string& argument, std::u16string* line) {
  *line += u'"';
  size_t backslashes = 0;
  for (char16_t c : argument) {
    if (c == u'\\') {
      ++backslashes;
      continue;
    }
    if (c == u'"') backslashes = backslashes * 2 + 1;
    line->append(backslashes, u'\\');
    backslashes = 0;
    *line += c;
  }
  line->append(backslashes * 2, u'\\');
  *line += u'"';
}

}  // namespace

std::u16string QuotedArguments(const std::vector<std::u16string>& arguments) {
  std::u16string line;
  for (const std::u16string& argument : arguments) {
    if (!line.empty()) line += u' ';
    if (NeedsQuotes(argument))
      AppendQuoted(argument, &line);
    else
      line += argument;
  }
  return line;
}

}  // namespace tavro::win32
