// Item names that hold a terminal's control characters, in a real archive
// made by the 7z command from files of those names, through the packed
// stub: wherever a person reads them they are shown escaped; a script that
// reads the list gets them byte for byte.
#include <gtest/gtest.h>

#include "tests/support/process.h"
#include "tests/support/pty_session.h"
#include "tests/ui/packed_stub_support.h"
#include "tests/ui/ui_test_support.h"

namespace tavro::testing {
namespace {

const struct Name {
  const char* what;
  std::string name;   // on disk and in the archive
  std::string shown;  // as a person is shown it
} kNames[] = {
    {"ESC ] sets the title, BEL ends it", "title\x1b]0;owned\x07.txt", "title\\x1b]0;owned\\x07.txt"},
    {"ESC [ 2 J clears the screen", "clear\x1b[2Jscreen.txt", "clear\\x1b[2Jscreen.txt"},
    {"the C1 CSI (U+009B) starts a sequence too", "csi\xc2\x9b" "31mred.txt", "csi\\x9b31mred.txt"},
    {"DEL and a line break", "del\x7fline\nbreak.txt", "del\\x7fline\\x0abreak.txt"},
    // 7z stores a byte that is not UTF-8 as U+EF00 plus the byte.
    {"a byte that is not UTF-8", "bad\xff" "byte.txt", "bad\\xffbyte.txt"},
};

// Each item's bytes: its description, then 4 KiB that do not compress, so
// that the items' data is most of the archive.
std::string Content(const Name& n) {
  std::string bytes = n.what;
  uint32_t seed = uint32_t(bytes.size());
  for (int i = 0; i < 4096; ++i) {
    seed = seed * 1664525u + 1013904223u;
    bytes += char(seed >> 24);
  }
  return bytes;
}

// The stub writes a name holding a byte that is not UTF-8 under the
// character 7z stored for it; runs that write are tested with the others.
bool WrittenAsNamed(const Name& n) { return n.name.find('\xff') == std::string::npos; }

// Sequences that would act on a terminal: none may reach one.
void ExpectNothingObeyed(const std::string& text, const std::string& what) {
  for (const char* sequence : {"\x1b]", "\x07", "\x1b[2J", "\xc2\x9b", "\x7f", "\xff"})
    EXPECT_EQ(text.find(sequence), std::string::npos) << what << ": " << ::testing::PrintToString(sequence);
}

class ShownNamesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!PackedStub::Available()) GTEST_SKIP() << "stub or packer not built (or a sanitizer build)";
    std::map<std::string, std::string> files;
    for (const Name& n : kNames) files[n.name] = Content(n);
    stub_.Pack(files);
  }
  PackedStub stub_;
};

// Each item fails (a folder stands at its name): the line naming it on
// standard error shows the name escaped.
TEST_F(ShownNamesTest, DiagnosticLinesShowNamesEscaped) {
  for (const Name& n : kNames)
    if (WrittenAsNamed(n)) fs::create_directories(stub_.out() / n.name);
  ProcessResult result = stub_.Run({"/s"});
  EXPECT_EQ(result.exit_code, 1) << result.err;
  for (const Name& n : kNames) {
    if (WrittenAsNamed(n)) {
      EXPECT_NE(result.err.find((stub_.out() / n.shown).string() + ": "), std::string::npos) << n.what << "\n"
                                                                                             << result.err;
    }
  }
  ExpectNothingObeyed(result.err, "standard error");
}

// Unattended, the overwrite question goes to standard error with the name
// escaped (and takes its proposed Yes).
TEST_F(ShownNamesTest, TheUnattendedOverwriteQuestionShowsNamesEscaped) {
  fs::create_directories(stub_.out());
  for (const Name& n : kNames)
    if (WrittenAsNamed(n)) WriteFileBytes((stub_.out() / n.name).string(), "old");
  ProcessResult result = stub_.Run({"/a", "/q"});
  EXPECT_EQ(result.exit_code, 0) << result.err;
  for (const Name& n : kNames) {
    if (!WrittenAsNamed(n)) continue;
    EXPECT_NE(result.err.find("File: " + (stub_.out() / n.shown).string()), std::string::npos) << n.what;
    EXPECT_EQ(ReadFileBytes((stub_.out() / n.name).string()), Content(n)) << n.what;
  }
  ExpectNothingObeyed(result.err, "standard error");
}

// /c of a damaged archive names the damaged items escaped.
TEST_F(ShownNamesTest, CheckNamesDamagedItemsEscaped) {
  std::string bytes = ReadFileBytes(stub_.archive().string());
  ASSERT_GT(bytes.size(), 64u);
  // The middle of the items' packed data, which lies between the signature
  // header (32 bytes) and the header whose offset the signature header holds.
  uint64_t header_offset = 0;
  for (int i = 7; i >= 0; --i) header_offset = header_offset << 8 | uint8_t(bytes[12 + i]);
  ASSERT_GT(header_offset, 8u);
  ASSERT_LT(32 + header_offset, bytes.size());
  const size_t middle = 32 + header_offset / 2;
  bytes[middle] = char(bytes[middle] ^ 0x55);
  WriteFileBytes(stub_.archive().string(), bytes);
  ProcessResult result = stub_.Run({"/c"});
  EXPECT_EQ(result.exit_code, 1) << result.err;
  size_t named = 0;
  for (const Name& n : kNames)
    if (result.err.find(n.shown + ": ") != std::string::npos) ++named;
  EXPECT_GE(named, 1u) << result.err;
  ExpectNothingObeyed(result.err, "standard error");
}

// /l into a pipe: the names as the archive holds them; on a terminal,
// escaped, as ls shows them.
TEST_F(ShownNamesTest, ListingIsExactIntoAPipeAndEscapedOnATerminal) {
  ProcessResult piped = stub_.Run({"/l"});
  ASSERT_EQ(piped.exit_code, 0) << piped.err;
  for (const Name& n : kNames) {
    if (n.name.find('\xff') != std::string::npos) continue;  // stored as another character
    EXPECT_NE(piped.out.find("  " + n.name + "\n"), std::string::npos) << n.what;
  }
  PtySession session({stub_.setup().string(), "/l"}, stub_.Environment());
  ASSERT_TRUE(session.started());
  ProcessResult shown = session.Wait();
  ASSERT_EQ(shown.exit_code, 0) << shown.err;
  for (const Name& n : kNames) EXPECT_NE(shown.err.find("  " + n.shown + "\r\n"), std::string::npos) << n.what;
  ExpectNothingObeyed(shown.err, "the terminal");
  EXPECT_EQ(shown.err.find('\x1b'), std::string::npos) << shown.err;
}

// The overwrite question on the terminal, and the progress line naming the
// file being written, show the names escaped.
TEST_F(ShownNamesTest, TheTerminalWizardShowsNamesEscaped) {
  fs::create_directories(stub_.out());
  size_t questions = 0;
  for (const Name& n : kNames)
    if (WrittenAsNamed(n)) WriteFileBytes((stub_.out() / n.name).string(), "old"), ++questions;
  PtySession session({stub_.setup().string(), "/a", "/q"}, stub_.Environment({}, "C.UTF-8"), 200);
  ASSERT_TRUE(session.started());
  for (size_t i = 0; i < questions; ++i) {
    ASSERT_TRUE(session.WaitFor("[Y]es / [N]o / [C]ancel  (Enter: Yes)")) << session.shown();
    session.Type("y");
  }
  ProcessResult result = session.Wait();
  EXPECT_EQ(result.exit_code, 0) << result.err;
  for (const Name& n : kNames) {
    if (WrittenAsNamed(n)) {
      EXPECT_NE(result.err.find("File: " + (stub_.out() / n.shown).string()), std::string::npos) << n.what;
    }
  }
  ExpectNothingObeyed(result.err, "the terminal");
}

}  // namespace
}  // namespace tavro::testing
