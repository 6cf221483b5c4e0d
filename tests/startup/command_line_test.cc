#include "startup/command_line.h"

#include <gtest/gtest.h>

#include "tests/startup/package_fixture.h"

namespace tavro {
namespace {

struct SwitchCase {
  std::vector<std::string> arguments;
  // Expected fields afterwards.
  uint8_t overwrite_mode;
  uint8_t auto_extract;
  int32_t show_finish_view;
  std::string destination;
  std::string run_command;
  SwitchesResult result = SwitchesResult::kContinue;
};

// Start: OverwriteMode 1 (skip), AutoExtract 0, finish view 1,
// folder "/stored", run command "Setup.exe".
TSfxSettings StartSettings() {
  TSfxSettings settings = testing::TestSettings();
  settings.SetByte(layout::kOverwriteMode, 1);
  settings.SetText(layout::kDestinationFolder, "/stored");
  return settings;
}

const std::string k100 = std::string(100, 'r');

const SwitchCase kCases[] = {
    {{}, 1, 0, 1, "/stored", "Setup.exe"},
    {{"/n", "/o"}, 0, 0, 1, "/stored", "Setup.exe"},
    {{"/o", "/n"}, 1, 0, 1, "/stored", "Setup.exe"},
    {{"/q", "/s"}, 0, 1, 0, "/stored", "Setup.exe"},
    {{"/s", "/q"}, 2, 1, 0, "/stored", "Setup.exe"},
    {{"-a"}, 1, 1, 1, "/stored", "Setup.exe"},
    {{"/A", "-A", "/S", "-Q"}, 1, 0, 1, "/stored", "Setup.exe"},  // case matters
    {{"/", "-", "a", "s", "/aa", "/sx", "//a"}, 1, 0, 1, "/stored", "Setup.exe"},
    {{"/d"}, 1, 0, 1, "/stored", "Setup.exe"},  // nothing after it
    {{"/d", "%temp%/out"}, 1, 0, 1, "%temp%/out", "Setup.exe"},  // taken unexpanded
    {{"/d", "/x"}, 1, 0, 1, "/x", ""},  // the folder also acts as a switch
    {{"/d", std::string(300, 'f')}, 1, 0, 1, std::string(255, 'f'), "Setup.exe"},
    {{"/d", "/one", "/d", "/two"}, 1, 0, 1, "/two", "Setup.exe"},
    {{"/x"}, 1, 0, 1, "/stored", ""},
    {{"/#", "one", "two"}, 1, 0, 1, "/stored", "Setup.exe one two"},
    {{"/x", "/#", "one"}, 1, 0, 1, "/stored", " one"},
    {{"/#", "/a"}, 1, 0, 1, "/stored", "Setup.exe /a"},  // no switch after "#"
    {{"/#", "/?"}, 1, 0, 1, "/stored", "Setup.exe /?"},
    {{"/#"}, 1, 0, 1, "/stored", "Setup.exe"},
    {{"-#", "a", "/s"}, 1, 0, 1, "/stored", "Setup.exe a /s"},
    {{"/x", "/#", k100, "more"}, 1, 0, 1, "/stored", (" " + k100).substr(0, 100)},
    {{"/#", std::string(95, 'y'), "zzzz"}, 1, 0, 1, "/stored",
     ("Setup.exe " + std::string(95, 'y')).substr(0, 100)},
    {{"/a", "/o", "/?"}, 0, 1, 1, "/stored", "Setup.exe", SwitchesResult::kShowUsage},
    {{"-?", "/s"}, 1, 0, 1, "/stored", "Setup.exe", SwitchesResult::kShowUsage},
    {{"/d", "/?"}, 1, 0, 1, "/?", "Setup.exe", SwitchesResult::kShowUsage},
    // What a Linux user types first; "/h" and "-help" are no switches.
    {{"/a", "-h"}, 1, 1, 1, "/stored", "Setup.exe", SwitchesResult::kShowUsage},
    {{"--help"}, 1, 0, 1, "/stored", "Setup.exe", SwitchesResult::kShowUsage},
    {{"/h", "-help", "--HELP"}, 1, 0, 1, "/stored", "Setup.exe"},
    {{"/a", "--version", "/?"}, 1, 1, 1, "/stored", "Setup.exe", SwitchesResult::kShowVersion},
    {{"/?", "--version"}, 1, 0, 1, "/stored", "Setup.exe", SwitchesResult::kShowUsage},
    {{"-version", "/version", "--Version"}, 1, 0, 1, "/stored", "Setup.exe"},
    // "t" changes no setting.
    {{"/t"}, 1, 0, 1, "/stored", "Setup.exe"},
    // Neither do "l", "c", "w" and "p"; the argument after "p" is the
    // password, whatever it looks like.
    {{"/l", "-c", "/w", "/p", "/s", "/p", "-x"}, 1, 0, 1, "/stored", "Setup.exe"},
    {{"/p"}, 1, 0, 1, "/stored", "Setup.exe"},
};

class Switches : public ::testing::TestWithParam<SwitchCase> {};

TEST_P(Switches, ActInOrder) {
  const SwitchCase& c = GetParam();
  TSfxSettings settings = StartSettings();
  EXPECT_EQ(ApplySwitches(c.arguments, settings), c.result);
  EXPECT_EQ(settings.OverwriteMode(), c.overwrite_mode);
  EXPECT_EQ(settings.AutoExtract(), c.auto_extract);
  EXPECT_EQ(settings.ShowFinishView(), c.show_finish_view);
  EXPECT_EQ(settings.DestinationFolder(), c.destination);
  EXPECT_EQ(settings.RunCommand(), c.run_command);
  // Nothing else in the record moves.
  TSfxSettings rest = settings;
  TSfxSettings start = StartSettings();
  for (TSfxSettings* s : {&rest, &start}) {
    s->SetByte(layout::kOverwriteMode, 0);
    s->SetByte(layout::kAutoExtract, 0);
    s->SetInt32(layout::kShowFinishView, 0);
    s->SetText(layout::kDestinationFolder, "");
    s->SetText(layout::kRunCommand, "");
  }
  EXPECT_EQ(rest.Bytes(), start.Bytes());
}

INSTANTIATE_TEST_SUITE_P(CommandLine, Switches, ::testing::ValuesIn(kCases));

TEST(InterfaceSwitches, SilentAndTerminalAreNoted) {
  const struct {
    std::vector<std::string> arguments;
    bool silent, terminal;
  } cases[] = {
      {{}, false, false},          {{"/s"}, true, false},         {{"-t"}, false, true},
      {{"/t", "/s"}, true, true},  {{"/#", "/s", "/t"}, false, false}, {{"/S", "/T"}, false, false},
  };
  for (const auto& c : cases) {
    TSfxSettings settings = StartSettings();
    InterfaceSwitches ui;
    ApplySwitches(c.arguments, settings, &ui);
    EXPECT_EQ(ui.silent, c.silent) << ::testing::PrintToString(c.arguments);
    EXPECT_EQ(ui.terminal, c.terminal) << ::testing::PrintToString(c.arguments);
  }
}

// What looks like a switch and is none is noted for the line that names
// it; the folder after "d", the password after "p" and whatever follows "#"
// are arguments, not switches.
TEST(InterfaceSwitches, PassedOverSwitchesAreNoted) {
  const struct {
    std::vector<std::string> arguments;
    std::vector<std::string> passed_over;
  } cases[] = {
      {{"/a", "/s", "/d", "out"}, {}},
      {{"--noexec", "/a", "--target", "dir", "-A"}, {"--noexec", "--target", "-A"}},
      {{"/", "-", "plain", "/aa"}, {"/aa"}},
      {{"/d", "/opt/app", "/opt/app"}, {"/opt/app"}},
      {{"/d", "/x"}, {}},
      {{"/p", "-secret", "--keep"}, {"--keep"}},
      {{"/#", "--keep", "/zz"}, {}},
      {{"--list", "--help", "--check"}, {"--list"}},
  };
  for (const auto& c : cases) {
    TSfxSettings settings = StartSettings();
    InterfaceSwitches ui;
    ApplySwitches(c.arguments, settings, &ui);
    EXPECT_EQ(ui.passed_over, c.passed_over) << ::testing::PrintToString(c.arguments);
  }
}

TEST(InterfaceSwitches, ModeWaitAndPasswordAreNoted) {
  const struct {
    std::vector<std::string> arguments;
    RunMode mode;
    bool wait, has_password;
    const char* password;
    const char* password_file;
  } cases[] = {
      {{}, RunMode::kExtract, false, false, "", ""},
      {{"/l"}, RunMode::kList, false, false, "", ""},
      {{"/l", "-c"}, RunMode::kCheck, false, false, "", ""},
      {{"/c", "/l", "/w"}, RunMode::kList, true, false, "", ""},
      {{"/p", "se cret"}, RunMode::kExtract, false, true, "se cret", ""},
      {{"-p", "-l"}, RunMode::kExtract, false, true, "-l", ""},
      {{"/p", "@pass.txt"}, RunMode::kExtract, false, true, "", "pass.txt"},
      {{"/p", "one", "/p", "two"}, RunMode::kExtract, false, true, "two", ""},
      {{"/p"}, RunMode::kExtract, false, false, "", ""},
      {{"/L", "/C", "/W", "/P", "x"}, RunMode::kExtract, false, false, "", ""},
      {{"/#", "/l", "/p", "x"}, RunMode::kExtract, false, false, "", ""},
  };
  for (const auto& c : cases) {
    TSfxSettings settings = StartSettings();
    InterfaceSwitches ui;
    ApplySwitches(c.arguments, settings, &ui);
    const std::string name = ::testing::PrintToString(c.arguments);
    EXPECT_EQ(ui.mode, c.mode) << name;
    EXPECT_EQ(ui.wait, c.wait) << name;
    EXPECT_EQ(ui.has_password, c.has_password) << name;
    EXPECT_EQ(ui.password, c.password) << name;
    EXPECT_EQ(ui.password_file, c.password_file) << name;
  }
}

TEST(UsageMessage, EndsWithTheSwitchList) {
  const std::string text = UsageMessage("Setup-Pack");
  const std::string tail =
      "Usage:\r\n\r\n\r\nSetup-Pack [/a][/q][/o][/n][/s][/x][/t][/w][/l][/c][/p password][/d dir]\r\n\r\n"
      "/a - Automatically extract files\r\n"
      "/x - Don't run command-line after extraction\r\n"
      "/s - Silent operation (automatically overwrites!)\r\n"
      "/t - Ask on the terminal, even where a window could be shown\r\n"
      "/w - Wait for the command-line after extraction and end with its exit status\r\n"
      "/l - List the archive's files\r\n"
      "/c - Check the archive's files without extracting them\r\n"
      "/p password - The archive's password; /p @file reads it from the file's first line\r\n"
      "     (other users of this computer can see a command line: prefer /p @file)\r\n\r\n"
      "Existing files overwrite options:\r\n\r\n"
      "/q - Confirm\r\n"
      "/o - Overwrite\r\n"
      "/n - Skip\r\n\r\n"
      "/d dir - Extract to given folder (dir)";
  ASSERT_GE(text.size(), tail.size());
  EXPECT_EQ(text.substr(text.size() - tail.size()), tail);
  // "Usage:" is a line of its own.
  const size_t at = text.size() - tail.size();
  EXPECT_TRUE(at == 0 || text.substr(at - 2, 2) == "\r\n");
}

}  // namespace
}  // namespace tavro
