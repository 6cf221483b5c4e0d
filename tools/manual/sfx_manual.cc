// Writes the stub's manual page, tavro-sfx(7), in roff to the file named by
// its argument. The switches come from the stub's own list, so the page
// cannot fall behind the program.

#include <iostream>
#include <sstream>
#include <string>

#include "platform/env.h"
#include "startup/switch_list.h"
#include "tools/pack/destination_macros.h"

namespace {

// Text as roff reads it literally: backslashes and hyphens escaped, and no
// line taken for a request.
std::string Roff(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '\\') {
      out += "\\e";
    } else if (c == '-') {
      out += "\\-";
    } else {
      out += c;
    }
  }
  if (!out.empty() && (out[0] == '.' || out[0] == '\'')) out.insert(0, "\\&");
  return out;
}

// "/d dir", or "/?, -h, --help" (with `between` ", "): each spelling in
// bold, the argument in italics.
std::string SwitchTerm(const tavro::DocumentedSwitch& s, const std::string& between) {
  std::istringstream spellings(s.spellings);
  std::string term;
  for (std::string spelling; spellings >> spelling;) {
    if (!term.empty()) term += between;
    term += "\\fB" + Roff(spelling) + "\\fR";
  }
  if (*s.argument != '\0') term += " \\fI" + Roff(s.argument) + "\\fR";
  return term;
}

void WritePage(std::ostream& out) {
  out << ".TH TAVRO-SFX 7 \"\" \"Tavro SFX " TAVRO_VERSION "\" \"Miscellaneous\"\n"
      << ".SH NAME\n"
      << "tavro-sfx \\- the self-extracting package a user runs\n"
      << ".SH SYNOPSIS\n"
      << ".B package\n";
  for (const tavro::DocumentedSwitch& s : tavro::kDocumentedSwitches) {
    out << "[" << SwitchTerm(s, " | ") << "]\\&\n";  // not read as a sentence end
  }
  out << ".SH DESCRIPTION\n"
      << "A package is a copy of the stub \\fBtavro-sfx\\fR with the 7-Zip plug-in, the "
         "interface texts and the settings appended by \\fBtavro-pack\\fR(1). It unpacks "
         "the 7z archive that lies beside it, one file or the volumes \\fINAME\\fR.001, "
         "\\fINAME\\fR.002, ..., into a folder the user chooses in a small wizard, and may "
         "then start a command from that folder.\n"
      << ".PP\n"
      << "The wizard shows in a window where GTK 3 and a display are at hand, and otherwise, or "
         "with \\fB/t\\fR, on the terminal. With \\fB/s\\fR, or with neither a terminal nor "
         "a display, nothing is asked: the proposed answers are taken and every message goes to "
         "standard error. SIGINT, SIGTERM and SIGHUP cancel the run like the Cancel button.\n"
      << ".PP\n"
      << "Switches begin with \\fB/\\fR or \\fB\\-\\fR; their names are case-sensitive. They "
         "act in the order given, so a later one overrides an earlier one. Other arguments "
         "are passed over; those written like a switch are named on standard error in one line, "
         "and the run goes on.\n"
      << ".SH OPTIONS\n";
  for (const tavro::DocumentedSwitch& s : tavro::kDocumentedSwitches) {
    out << ".TP\n" << SwitchTerm(s, ", ") << "\n" << Roff(s.effect) << "\n";
  }
  out << ".SH EXIT STATUS\n"
      << ".TP\n0\nThe files were extracted, or the usage message or the version was shown.\n"
      << ".TP\n1\nThe package, its archive or the extraction failed, or \\fB/t\\fR found no "
         "terminal.\n"
      << ".TP\n2\nThe user cancelled, or a signal stopped the run.\n"
      << ".TP\nother\nWith \\fB/w\\fR: the run command's own exit status (128 and the signal's number "
         "when a signal ended it).\n"
      << ".SH FOLDER MACROS\n"
      << "The destination folder a package proposes may name well-known folders by macro; the "
         "package puts the folder of the machine it runs on in its place when it starts. Macros "
         "match case and all. Only \\fB%temp%\\fR ends with a folder delimiter; the others need "
         "one before a name that follows (\\fB%PROG%/App\\fR). A folder typed by the user or "
         "given with \\fB/d\\fR is taken as it is.\n";
  for (const tavro::pack::FolderMacro& macro : tavro::pack::kFolderMacros) {
    out << ".TP\n\\fB" << Roff(std::string(macro.name)) << "\\fR\nLinux: " << Roff(std::string(macro.on_linux))
        << "; Windows: " << Roff(std::string(macro.on_windows)) << ".\n";
  }
  out << ".SH FILES\n"
      << "While it runs the package keeps its plug-in in a private folder in the temp "
         "folder (\\fBTMPDIR\\fR, else \\fI/tmp\\fR) and removes it at the end.\n"
      << ".SH EXAMPLES\n"
      << "Extract silently into a given folder, overwriting what is there (also from a script "
         "or over SSH):\n"
      << ".PP\n.RS\n.B ./MyAppSetup /s /d /opt/myapp\n.RE\n"
      << ".PP\n"
      << "Start at once, keep existing files and pass an argument to the setup command:\n"
      << ".PP\n.RS\n.B ./MyAppSetup /a /n /# \\-\\-verbose\n.RE\n"
      << ".SH REPORTING BUGS\n"
      << "Report bugs to: " TAVRO_BUG_ADDRESS "\n"
      << ".SH SEE ALSO\n"
      << "\\fBtavro-pack\\fR(1), \\fB7z\\fR(1)\n";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: tavro-sfx-manual OUTPUT\n";
    return 2;
  }
  std::ostringstream page;
  WritePage(page);
  tavro::Env* env = tavro::Env::Default();
  std::string error;
  if (!tavro::WriteStringToPlacedFile(env, tavro::FullPath(env, argv[1]), page.str(), false, &error)) {
    std::cerr << "tavro-sfx-manual: " << error << "\n";
    return 1;
  }
  return 0;
}
