// The Win32 Env under Wine. Wine lifts the 260-character limit by itself,
// so the long form is proven by names that only it keeps: without "\\?\"
// the system drops a trailing dot or blank from a path's last name, and a
// call meant for "name." would act on "name".
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/env.h"
#include "platform/win32/long_path.h"
#include "platform/win32/windows_api.h"
#include "tests/support/process.h"

namespace tavro {
namespace {

namespace fs = std::filesystem;

// Exercises the Env's file, folder, library and system calls with full paths that exceed 260
// characters and names that end in a dot or blank. The fixture builds a deep folder chain, At()
// hands the Env plain paths without the long prefix, and Names() and LongAttributes() look at the
// result through the prefix themselves, so the Env is checked against the system and not against
// itself. Within a test the steps build on each other: files are closed before they are opened
// again or deleted.
std::u16string U16(const std::wstring& text) { return std::u16string(text.begin(), text.end()); }

// Names in a folder, read through the long form.
std::vector<std::wstring> Names(const std::wstring& folder) {
  std::vector<std::wstring> names;
  WIN32_FIND_DATAW found;
  HANDLE search = FindFirstFileW((L"\\\\?\\" + folder + L"\\*").c_str(), &found);
  // A folder that cannot be searched gives the same empty list as an empty one.
  if (search == INVALID_HANDLE_VALUE) return names;
  do {
    if (std::wstring(found.cFileName) != L"." && std::wstring(found.cFileName) != L"..")
      names.push_back(found.cFileName);
  } while (FindNextFileW(search, &found));
  FindClose(search);
  // The system promises no order for found names, so sorting makes the lists comparable.
  std::sort(names.begin(), names.end());
  return names;
}

DWORD LongAttributes(const std::wstring& path) { return GetFileAttributesW((L"\\\\?\\" + path).c_str()); }

TEST(LongPathTest, Forms) {
  // A drive path gets the prefix in front, a server path trades its two leading backslashes for
  // the UNC form, and a path already in long form stays unchanged. Texts that are not full paths,
  // including "D:b.txt" and the empty one, give an empty result.
  const struct {
    const char16_t* path;
    const wchar_t* expected;
  } kCases[] = {
      {u"D:\\dir\\file", L"\\\\?\\D:\\dir\\file"},
      {u"\\\\server\\share\\b.txt", L"\\\\?\\UNC\\server\\share\\b.txt"},
      {u"\\\\?\\D:\\b.txt", L"\\\\?\\D:\\b.txt"},
      {u"dir\\b.txt", L""},
      {u"\\dir\\b.txt", L""},
      {u"D:b.txt", L""},
      {u"", L""},
  };
  for (const auto& c : kCases) EXPECT_EQ(win32::LongPath(c.path), c.expected) << std::wstring(c.expected);
}

class Win32EnvFilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Below the test folder, a chain of folders that ends beyond 260 characters.
    base_ = fs::absolute(fs::path(folder_.path())).native();
    // Each level adds 51 characters, a backslash and 50 letters. From a base of 40 characters,
    // five levels give 295, which is still within 300, so a sixth is made and the chain ends at
    // 346.
    for (wchar_t level = L'a'; base_.size() <= 300; ++level) {
      base_ += L"\\" + std::wstring(50, level);
      // Needs the prefix because the later levels pass the length CreateDirectoryW takes in a
      // plain path.
      ASSERT_TRUE(CreateDirectoryW((L"\\\\?\\" + base_).c_str(), nullptr));
    }
  }
  // Leaves out the prefix on purpose of the check: the Env has to add it by itself.
  std::u16string At(const std::wstring& name) const { return U16(base_ + L"\\" + name); }

  testing::TempFolder folder_;
  std::wstring base_;
  Env* env_ = Env::Default();
};

TEST_F(Win32EnvFilesTest, StartUpFileCallsTakeTheNameLiterally) {
  EXPECT_EQ(env_->CreatePrivateFolder(At(L"work.")), CreateFolderResult::kCreated);
  EXPECT_EQ(env_->CreatePrivateFolder(At(L"work.")), CreateFolderResult::kAlreadyExists);
  EXPECT_TRUE(env_->FolderExists(At(L"work.")));
  EXPECT_FALSE(env_->FileExists(At(L"work.")));

  auto file = env_->CreateNewFile(At(L"copy "));
  ASSERT_NE(file, nullptr);
  EXPECT_TRUE(file->Append("bytes", 5));
  // Closes the new file, so the calls that follow meet a finished file and no open handle.
  file.reset();
  EXPECT_EQ(env_->CreateNewFile(At(L"copy ")), nullptr);
  EXPECT_TRUE(env_->FileExists(At(L"copy ")));
  EXPECT_FALSE(env_->FolderExists(At(L"copy ")));
  EXPECT_EQ(Names(base_), (std::vector<std::wstring>{L"copy ", L"work."}));

  auto read = env_->OpenReadOnlyFile(At(L"copy "));
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(read->Size(), 5u);
  char buffer[8] = {};
  EXPECT_TRUE(read->SeekTo(1));
  // Five bytes less the one skipped leave four, fewer than the buffer asks for. The zeroed rest of
  // the buffer ends the string for the next check.
  EXPECT_EQ(read->ReadFully(buffer, sizeof buffer), 4u);
  EXPECT_EQ(std::string(buffer), "ytes");
  read.reset();
  EXPECT_EQ(env_->OpenReadOnlyFile(At(L"work.")), nullptr);

  // The names without their last character must not exist. Had the blank or dot been dropped on
  // creation, these calls would find and remove the items.
  EXPECT_FALSE(env_->FileExists(At(L"copy")));
  EXPECT_FALSE(env_->DeleteFile(At(L"copy")));
  EXPECT_TRUE(env_->DeleteFile(At(L"copy ")));
  EXPECT_FALSE(env_->RemoveFolder(At(L"work")));
  EXPECT_TRUE(env_->RemoveFolder(At(L"work.")));
  EXPECT_TRUE(Names(base_).empty());
}

TEST_F(Win32EnvFilesTest, FinishedCopyAndTrustedFolders) {
  auto file = env_->CreateNewFile(At(L"copy"));
  ASSERT_NE(file, nullptr);
  EXPECT_TRUE(file->Append("whole", 5));
  EXPECT_TRUE(file->Finish());
  // Once finished, the file takes no more bytes, and the size of 5 checked below shows that none
  // slipped in.
  EXPECT_FALSE(file->Append("more", 4));
  file.reset();
  EXPECT_EQ(fs::file_size(fs::path(base_) / L"copy"), 5u);
  EXPECT_EQ(env_->CreateNewFile(At(L"copy")), nullptr);
  EXPECT_EQ(env_->LastFileError().fault, FileFault::kExists);

  ASSERT_EQ(env_->CreatePrivateFolder(At(L"folder")), CreateFolderResult::kCreated);
  EXPECT_EQ(env_->TrustOfFolder(At(L"folder")), FolderTrust::kPrivate);
  // A plain file at the path counts as foreign, not as missing.
  EXPECT_EQ(env_->TrustOfFolder(At(L"copy")), FolderTrust::kForeign);
  EXPECT_EQ(env_->TrustOfFolder(At(L"missing")), FolderTrust::kMissing);
  uint64_t a = 0, b = 0;
  EXPECT_TRUE(env_->RandomBytes(&a, sizeof a));
  EXPECT_TRUE(env_->RandomBytes(&b, sizeof b));
  // Two random 64-bit values are equal by chance once in 2^64 runs.
  EXPECT_NE(a, b);
}

TEST_F(Win32EnvFilesTest, FileLayerCallsTakeTheNameLiterally) {
  EXPECT_TRUE(env_->MakeFolder(At(L"sub.")));
  EXPECT_FALSE(env_->MakeFolder(At(L"sub.")));
  auto out = env_->OpenFileForWriting(At(L"sub.\\out."), kFileShareRead, kCreateNew, kFileAttributeNormal);
  ASSERT_NE(out, nullptr);
  uint32_t done = 0;
  EXPECT_TRUE(out->Write("12345", 5, &done));
  EXPECT_EQ(done, 5u);
  LocalDateTime time;
  time.year = 2020, time.month = 5, time.day = 6, time.hour = 7, time.minute = 8, time.second = 10;
  EXPECT_TRUE(out->SetTime(time));
  // The reader below shares reading only, which would clash with a handle still open for writing,
  // so the writer has to finish first.
  out->Finish();
  auto in = env_->OpenFileForReading(At(L"sub.\\out."), kFileShareRead, kOpenExisting, 0);
  ASSERT_NE(in, nullptr);
  uint64_t written = 0;
  EXPECT_TRUE(in->LastWriteTime(&written));
  in.reset();
  LocalDateTime back;
  // Undoes the conversion SetTime made, so the local fields must come back as they were set.
  EXPECT_TRUE(env_->FileTimeToLocal(written, &back));
  EXPECT_EQ(back.year, 2020);
  EXPECT_EQ(back.hour, 7);
  EXPECT_EQ(back.second, 10);

  // The upper 16 bits carry a Unix mode, here 0644 << 16 = 0x01A40000. Those bits must not upset
  // the read-only bit in the lower half, although the mode itself lets the owner write.
  EXPECT_TRUE(env_->ApplyFileAttributes(At(L"sub.\\out."), kFileAttributeReadOnly | kFileAttributeUnixExtension |
                                                               (0644u << 16)));
  EXPECT_EQ(LongAttributes(base_ + L"\\sub.\\out.") & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DIRECTORY),
            DWORD(FILE_ATTRIBUTE_READONLY));
  EXPECT_TRUE(env_->ApplyFileAttributes(At(L"sub.\\out."), kFileAttributeNormal));
  EXPECT_EQ(LongAttributes(base_ + L"\\sub.\\out.") & FILE_ATTRIBUTE_READONLY, 0u);
  in = env_->OpenFileForReading(At(L"sub.\\out."), kFileShareRead, kOpenExisting, 0);
  ASSERT_NE(in, nullptr);
  uint64_t position = 0;
  // Origin 2 counts from the end, so offset 0 gives the file's length.
  EXPECT_TRUE(in->Seek(0, 2, &position));
  EXPECT_EQ(position, 5u);
  in.reset();
  EXPECT_EQ(Names(base_ + L"\\sub."), std::vector<std::wstring>{L"out."});
  EXPECT_EQ(Names(base_), std::vector<std::wstring>{L"sub."});
}

// A relative path has no long form, as LongPathTest shows, so these calls fail instead of falling
// back to the current folder.
TEST_F(Win32EnvFilesTest, RelativePathsAreRefused) {
  EXPECT_EQ(env_->OpenFileForWriting(u"relative.txt", 0, kCreateAlways, 0), nullptr);
  EXPECT_FALSE(env_->MakeFolder(u"relative"));
  EXPECT_EQ(env_->CreatePrivateFolder(u"relative"), CreateFolderResult::kFailed);
  EXPECT_EQ(env_->CreateNewFile(u"relative.txt"), nullptr);
  EXPECT_FALSE(env_->FileExists(u"relative.txt"));
  // The system's loader would find this bare name by its own search, so the null shows that the
  // search is not used.
  EXPECT_EQ(env_->OpenLibrary(u"kernel32.dll"), nullptr);
}

TEST_F(Win32EnvFilesTest, LibraryLoadsByItsLiteralName) {
  const fs::path plugin = fs::path(TAVRO_SHARE_DIR) / "7z.dll";
  // The final TRUE makes the copy fail if the target already exists.
  ASSERT_TRUE(CopyFileW(plugin.c_str(), (L"\\\\?\\" + base_ + L"\\plugin.").c_str(), TRUE));
  void* library = env_->OpenLibrary(At(L"plugin."));
  ASSERT_NE(library, nullptr);
  EXPECT_NE(env_->LibrarySymbol(library, "CreateObject"), nullptr);
  EXPECT_EQ(env_->LibrarySymbol(library, "NoSuchExport"), nullptr);
  // The failed symbol lookup above leaves this text empty, whereas the failed opens below fill it.
  EXPECT_EQ(env_->LibraryError(), "");
  env_->CloseLibrary(library);
  EXPECT_EQ(env_->OpenLibrary(At(L"plugin")), nullptr);
  EXPECT_NE(env_->LibraryError(), "");
  EXPECT_EQ(env_->OpenLibrary(u"plugin.dll"), nullptr);
  EXPECT_EQ(env_->LibraryError(), "not a full path");
}

TEST(Win32EnvSystemTest, ProcessFolders) {
  Env* env = Env::Default();
  const std::u16string temp = env->TempPath();
  ASSERT_FALSE(temp.empty());
  EXPECT_EQ(temp.back(), u'\\');
  EXPECT_TRUE(env->FolderExists(temp));
  const std::u16string exe = env->ExecutablePath();
  EXPECT_TRUE(env->FileExists(exe));
  EXPECT_TRUE(exe.ends_with(u"tavro_platform_tests.exe"));
  // CurrentFolder returns text in the ANSI code page, so it is converted before the comparison.
  EXPECT_EQ(env->AnsiToUtf16(env->CurrentFolder()), U16(fs::current_path().native()));
}

TEST(Win32EnvSystemTest, MacroFoldersAreFullPathsOfExistingFolders) {
  Env* env = Env::Default();
  for (const char* macro : {"%win%", "%winsys%", "%PROG%", "%prog%", "%DOCS%", "%DESKTOP%", "%FONTS%"}) {
    const std::string folder = env->KnownFolder(macro);
    // More than three characters rules out a bare drive root such as "C:\".
    EXPECT_TRUE(folder.size() > 3 && folder[1] == ':' && folder[2] == '\\') << macro << ": " << folder;
    EXPECT_TRUE(env->FolderExists(env->AnsiToUtf16(folder))) << macro << ": " << folder;
  }
  EXPECT_EQ(env->KnownFolder("%PROG%"), env->KnownFolder("%prog%"));
  // Macro names are matched by exact case, and an unknown or empty one gives an empty text.
  for (const char* other : {"%Prog%", "%WIN%", "%temp%", ""}) EXPECT_EQ(env->KnownFolder(other), "") << other;
}

}  // namespace
}  // namespace tavro
