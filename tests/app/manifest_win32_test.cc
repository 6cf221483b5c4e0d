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

// The settings as the system's activation context reads them from the
// resource, each under the namespace its version of Windows looks in: a
// setting in another namespace, or outside windowsSettings, is not seen.
struct WindowsSetting {
  const wchar_t* space;
  const wchar_t* name;
  const wchar_t* value;
};

class ManifestSettingTest : public StubImageTest, public ::testing::WithParamInterface<WindowsSetting> {};

TEST_P(ManifestSettingTest, SystemReadsTheSetting) {
  const WindowsSetting& setting = GetParam();
  ACTCTXW context{};
  context.cbSize = sizeof context;
  context.dwFlags = ACTCTX_FLAG_RESOURCE_NAME_VALID;
  context.lpSource = kStub.c_str();
  context.lpResourceName = MAKEINTRESOURCEW(1);
  HANDLE actctx = CreateActCtxW(&context);
  ASSERT_NE(actctx, INVALID_HANDLE_VALUE) << GetLastError();
  wchar_t value[64] = {};
  SIZE_T written = 0;
  const BOOL found = QueryActCtxSettingsW(0, actctx, setting.space, setting.name, value, 64, &written);
  const DWORD error = GetLastError();
  ReleaseActCtx(actctx);
  ASSERT_TRUE(found) << error;
  EXPECT_STREQ(value, setting.value);
  // The text, too, in the form Windows versions older than the reader's take.
  const std::string manifest = Manifest();
  const std::wstring name = setting.name;
  const std::string element = "<" + std::string(name.begin(), name.end()) + " xmlns=\"";
  const size_t at = manifest.find(element);
  ASSERT_NE(at, std::string::npos) << manifest;
  const size_t settings = manifest.find("<windowsSettings>");
  EXPECT_LT(settings, at);
  EXPECT_LT(at, manifest.find("</windowsSettings>"));
  EXPECT_NE(manifest.rfind(R"(<application xmlns="urn:schemas-microsoft-com:asm.v3">)", settings), std::string::npos);
}

constexpr wchar_t k2005[] = L"http://schemas.microsoft.com/SMI/2005/WindowsSettings";
constexpr wchar_t k2016[] = L"http://schemas.microsoft.com/SMI/2016/WindowsSettings";

INSTANTIATE_TEST_SUITE_P(DpiAndPaths, ManifestSettingTest,
                         ::testing::Values(WindowsSetting{k2005, L"dpiAware", L"true/pm"},
                                           WindowsSetting{k2016, L"dpiAwareness", L"PerMonitorV2, PerMonitor"},
                                           WindowsSetting{k2016, L"longPathAware", L"true"}));

}  // namespace
}  // namespace tavro
