/*
 * Checks where LinuxEnv finds the system's and the user's folders: from TMPDIR, from the running
 * process, and from HOME together with user-dirs.dirs. ScopedEnv sets or unsets the variables for
 * a test. KnownFolderTest points HOME at an empty temporary folder, so the settings of whoever
 * runs the tests play no part.
 */
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/linux/env_linux.h"
#include "tests/platform/env_test_support.h"

namespace tavro {
namespace {

using testing::ScopedEnv;
using testing::TempFolder;
using testing::U16;
using testing::U8;

TEST(SystemFolders, TempPathEndsWithTheDelimiter) {
  LinuxEnv env;
  // nullopt leaves TMPDIR unset; unset and empty both fall back to /tmp/. A delimiter is added
  // only where none stands, so "/var/tmp/" does not gain a second.
  const std::pair<std::optional<std::string>, std::string> cases[] = {
      {std::nullopt, "/tmp/"}, {"", "/tmp/"}, {"/var/tmp", "/var/tmp/"}, {"/var/tmp/", "/var/tmp/"},
      {"/srv/t\xc3\xa4mp", "/srv/t\xc3\xa4mp/"},
  };
  for (const auto& [tmpdir, expected] : cases) {
    ScopedEnv scoped("TMPDIR", tmpdir);
    EXPECT_EQ(U8(env.TempPath()), expected);
  }
}

TEST(SystemFolders, ExecutableAndCurrentFolder) {
  LinuxEnv env;
  EXPECT_EQ(U8(env.ExecutablePath()), std::filesystem::read_symlink("/proc/self/exe").string());
  TempFolder folder;
  const auto before = std::filesystem::current_path();
  std::filesystem::current_path(folder.path());
  EXPECT_EQ(env.CurrentFolder(), folder.path());
  std::filesystem::current_path("/");
  EXPECT_EQ(env.CurrentFolder(), "/");
  std::filesystem::current_path(before);
}

class KnownFolderTest : public ::testing::Test {
 protected:
  void WriteUserDirs(const std::string& text) {
    std::filesystem::create_directories(config_dir_);
    std::ofstream(config_dir_ + "/user-dirs.dirs") << text;
  }
  TempFolder home_;
  // Members are built in the order declared: home_ must come before the two that take its path.
  std::string config_dir_ = home_ / ".config";
  ScopedEnv home_env_{"HOME", home_.path()};
  ScopedEnv config_env_{"XDG_CONFIG_HOME", std::nullopt};
  LinuxEnv env_;
};

TEST_F(KnownFolderTest, FixedFolders) {
  EXPECT_EQ(env_.KnownFolder("%PROG%"), "/opt");
  EXPECT_EQ(env_.KnownFolder("%prog%"), "/opt");
  EXPECT_EQ(env_.KnownFolder("%FONTS%"), home_ / ".local/share/fonts");
  EXPECT_EQ(env_.KnownFolder("%win%"), "");
  EXPECT_EQ(env_.KnownFolder("%winsys%"), "");
  // All capitals or all small letters are accepted, a mixture is not; an unknown name gives an
  // empty string.
  EXPECT_EQ(env_.KnownFolder("%Prog%"), "");
}

TEST_F(KnownFolderTest, UserDirsWithHomeExpanded) {
  WriteUserDirs(
      "# written by xdg-user-dirs-update\n"
      "XDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"\n"
      "XDG_DOCUMENTS_DIR=\"/data/My \\\"Docs\\\"\"\n"
      "XDG_DOWNLOAD_DIR=\"$HOME/Downloads\"\n");
  EXPECT_EQ(env_.KnownFolder("%DESKTOP%"), home_ / "Schreibtisch");
  EXPECT_EQ(env_.KnownFolder("%DOCS%"), "/data/My \"Docs\"");
}

TEST_F(KnownFolderTest, DefaultsWithoutUserDirs) {
  EXPECT_EQ(env_.KnownFolder("%DOCS%"), home_ / "Documents");
  EXPECT_EQ(env_.KnownFolder("%DESKTOP%"), home_ / "Desktop");
  // The file now exists but lacks the documents entry, so the default applies to each folder
  // separately.
  WriteUserDirs("XDG_MUSIC_DIR=\"$HOME/Music\"\n");
  EXPECT_EQ(env_.KnownFolder("%DOCS%"), home_ / "Documents");
}

TEST_F(KnownFolderTest, ConfigHomeFromTheEnvironment) {
  TempFolder config;
  std::ofstream(config / "user-dirs.dirs") << "XDG_DOCUMENTS_DIR=\"$HOME/Elsewhere\"\n";
  // Set after env_ was built, so the variable has to be read later than in the constructor.
  ScopedEnv scoped("XDG_CONFIG_HOME", config.path());
  EXPECT_EQ(env_.KnownFolder("%DOCS%"), home_ / "Elsewhere");
}

}  // namespace
}  // namespace tavro
