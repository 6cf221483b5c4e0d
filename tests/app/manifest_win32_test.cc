// What Windows reads of the stub before it runs a line of it: the kind of
// program in the image's header and the manifest among its resources.
#include <gtest/gtest.h>

#include <windows.h>

#include <filesystem>
#include <string>

#include "tests/app/stub_win32_support.h"

namespace tavro {
namespace {

const std::wstring kStub = std::filesystem::absolute(testing::WindowsStub()).wstring();

class StubImageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    module_ = LoadLibraryExW(kStub.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    ASSERT_NE(module_, nullptr) << GetLastError();
  }
  void TearDown() override {
    if (module_ != nullptr) FreeLibrary(module_);
  }

  std::string Manifest() {
    HRSRC found = FindResourceW(module_, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24));
    if (found == nullptr) return {};
    HGLOBAL loaded = LoadResource(module_, found);
    const char* bytes = static_cast<const char*>(LockResource(loaded));
    return std::string(bytes, SizeofResource(module_, found));
  }

  HMODULE module_ = nullptr;
};

TEST_F(StubImageTest, IsAWindowProgramFor32BitX86) {
  std::string bytes(4096, '\0');
  HANDLE file = CreateFileW(kStub.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  DWORD got = 0;
  ReadFile(file, bytes.data(), DWORD(bytes.size()), &got, nullptr);
  CloseHandle(file);
  const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(bytes.data());
  ASSERT_EQ(dos->e_magic, IMAGE_DOS_SIGNATURE);
  const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS32*>(bytes.data() + dos->e_lfanew);
  ASSERT_EQ(nt->Signature, IMAGE_NT_SIGNATURE);
  EXPECT_EQ(nt->FileHeader.Machine, IMAGE_FILE_MACHINE_I386);
  EXPECT_EQ(nt->OptionalHeader.Magic, IMAGE_NT_OPTIONAL_HDR32_MAGIC);
  // Started from the desktop, a console program would open a console window.
  EXPECT_EQ(nt->OptionalHeader.Subsystem, IMAGE_SUBSYSTEM_WINDOWS_GUI);
}

TEST_F(StubImageTest, ManifestAsksForCommonControlsSixAndNoElevation) {
  const std::string manifest = Manifest();
  ASSERT_FALSE(manifest.empty()) << "no manifest resource";
  const char* expected[] = {
      R"(name="Microsoft.Windows.Common-Controls" version="6.0.0.0")",
      R"(publicKeyToken="6595b64144ccf1df")",
      R"(<requestedExecutionLevel level="asInvoker" uiAccess="false"/>)",
      "{35138b9a-5d96-4fbd-8e2d-a2440225f93a}",  // Windows 7
      "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}",  // Windows 10 and 11
  };
  for (const char* text : expected) EXPECT_NE(manifest.find(text), std::string::npos) << text << "\n" << manifest;
  // The only manifest: no second one from the toolchain beside it.
  EXPECT_EQ(FindResourceW(module_, MAKEINTRESOURCEW(2), MAKEINTRESOURCEW(24)), nullptr);
}

}  // namespace
}  // namespace tavro
