#include "startup/command_line.h"

namespace tavro {
namespace {

constexpr size_t kRunCommandLimit = 100;

}  // namespace

SwitchesResult ApplySwitches(const std::vector<std::string>& arguments, TSfxSettings& settings,
                             InterfaceSwitches* ui) {
  InterfaceSwitches ignored;
  if (ui == nullptr) ui = &ignored;
  size_t folder_at = arguments.size();  // the argument that "d" took as its folder
  for (size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    if (argument.size() < 2 || (argument[0] != '/' && argument[0] != '-')) continue;
    const std::string name = argument.substr(1);
    // What a user of the command line types first asks for the usage too.
    if (name == "?" || argument == "-h" || argument == "--help") return SwitchesResult::kShowUsage;
    if (argument == "--version") return SwitchesResult::kShowVersion;
    if (name == "a") {
      settings.SetByte(layout::kAutoExtract, 1);
    } else if (name == "x") {
      settings.SetText(layout::kRunCommand, "");
    } else if (name == "s") {
      settings.SetByte(layout::kAutoExtract, 1);
      settings.SetByte(layout::kOverwriteMode, layout::kOverwriteAll);
      settings.SetInt32(layout::kShowFinishView, 0);
      ui->silent = true;
    } else if (name == "t") {
      ui->terminal = true;
    } else if (name == "l") {
      ui->mode = RunMode::kList;
    } else if (name == "c") {
      ui->mode = RunMode::kCheck;
    } else if (name == "w") {
      ui->wait = true;
    } else if (name == "p") {
      if (i + 1 == arguments.size()) continue;
      const std::string& given = arguments[++i];
      ui->has_password = true;
      ui->password = given[0] == '@' ? std::string() : given;
      ui->password_file = given[0] == '@' ? given.substr(1) : std::string();
    } else if (name == "o") {
      settings.SetByte(layout::kOverwriteMode, layout::kOverwriteAll);
    } else if (name == "n") {
      settings.SetByte(layout::kOverwriteMode, layout::kOverwriteSkip);
    } else if (name == "q") {
      settings.SetByte(layout::kOverwriteMode, layout::kOverwriteConfirm);
    } else if (name == "d") {
      // The folder is not consumed: it gets its own turn as a possible switch.
      if (i + 1 < arguments.size()) settings.SetText(layout::kDestinationFolder, arguments[folder_at = i + 1]);
    } else if (name == "#") {
      for (size_t k = i + 1; k < arguments.size(); ++k) {
        std::string command = settings.RunCommand() + " " + arguments[k];
        settings.SetText(layout::kRunCommand, command.substr(0, kRunCommandLimit));
      }
      break;
    } else if (i != folder_at) {
      // The folder after "d" may look like a switch; it is the folder.
      ui->passed_over.push_back(argument);
    }
  }
  return SwitchesResult::kContinue;
}

std::string UsageMessage(const std::string& program_name) {
  return "Tavro SFX " TAVRO_VERSION "\r\n"
         "Self-extracting archive (--version: the versions and licences)\r\n"
         "\r\n"
         "Usage:\r\n"
         "\r\n"
         "\r\n" +
         program_name +
         " [/a][/q][/o][/n][/s][/x][/t][/w][/l][/c][/p password][/d dir]"
         "\r\n\r\n/a - Automatically extract files"
         "\r\n/x - Don't run command-line after extraction"
         "\r\n/s - Silent operation (automatically overwrites!)"
         "\r\n/t - Ask on the terminal, even where a window could be shown"
         "\r\n/w - Wait for the command-line after extraction and end with its exit status"
         "\r\n/l - List the archive's files"
         "\r\n/c - Check the archive's files without extracting them"
         "\r\n/p password - The archive's password; /p @file reads it from the file's first line"
         "\r\n     (other users of this computer can see a command line: prefer /p @file)"
         "\r\n\r\nExisting files overwrite options:"
         "\r\n\r\n/q - Confirm"
         "\r\n/o - Overwrite"
         "\r\n/n - Skip"
         "\r\n\r\n/d dir - Extract to given folder (dir)";
}

}  // namespace tavro
