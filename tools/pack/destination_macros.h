// The folder macros a package's destination may name, as the stub expands
// them, and the packer's check of a destination before it is stored: the
// stub expands whatever it finds and takes the rest literally, so a macro
// written wrong only shows on the user's machine, as a folder of that name.
#ifndef TAVRO_TOOLS_PACK_DESTINATION_MACROS_H_
#define TAVRO_TOOLS_PACK_DESTINATION_MACROS_H_

#include <string>
#include <string_view>

namespace tavro::pack {

struct FolderMacro {
  std::string_view name;      // "%PROG%": matched exactly, case included
  std::string_view on_linux;  // what the stub puts in its place there
  std::string_view on_windows;
  // Whether the expansion ends with a folder delimiter, so that a name may
  // follow the macro directly ("%temp%App").
  bool ends_with_delimiter;
};

inline constexpr FolderMacro kFolderMacros[] = {
    {"%temp%", "the temp folder and a /: $TMPDIR/, else /tmp/",
     "the user's temp folder and a \\ (GetTempPath)", true},
    {"%temp-unique%", "a new private folder ~SFX<16 hex digits> in %temp%",
     "a new private folder ~SFX<16 hex digits> in %temp%", false},
    {"%win%", "nothing: no counterpart", "the Windows folder (C:\\Windows)", false},
    {"%winsys%", "nothing: no counterpart", "the system folder (C:\\Windows\\System32)", false},
    {"%PROG%", "/opt", "the Program Files folder (ProgramFilesDir)", false},
    {"%prog%", "/opt, as %PROG%", "as %PROG%", false},
    {"%DOCS%", "$XDG_DOCUMENTS_DIR, else ~/Documents", "the user's Documents folder", false},
    {"%DESKTOP%", "$XDG_DESKTOP_DIR, else ~/Desktop", "the user's desktop folder", false},
    {"%FONTS%", "~/.local/share/fonts", "the Fonts folder (C:\\Windows\\Fonts)", false},
};

// Why `destination` would not extract where it says, or empty when it
// would: a "%" that begins no macro of the list (an unknown one such as
// "%bogus%", one written in other letters such as "%TEMP%", or one without
// its closing "%"), or a macro whose expansion has no trailing delimiter
// followed directly by a name ("%PROG%App", which would be /optApp). A
// suggestion puts `delimiter` after the macro.
std::string DestinationProblem(const std::string& destination, char delimiter);

// The macros, one line each, indented by `indent`: name, then its Linux and
// Windows expansions, for help and error texts of at most 80 columns.
std::string FolderMacroList(int indent);

}  // namespace tavro::pack

#endif  // TAVRO_TOOLS_PACK_DESTINATION_MACROS_H_
