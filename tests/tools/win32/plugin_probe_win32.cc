// Test program: stands in for the Windows stub where the tests need only its
// plug-in route. Packed as a package's stub, it finds the plug-in image in
// its own file as the stub does, writes it into a private folder as the
// plug-in file, extracts ARCHIVE into DEST through the engine, releases the
// plug-in and deletes the image as the stub does: the image must have taken
// what it wrote there with it.
// Plain Win32 calls, no streams: it must be small enough to be a stub with
// the carried library behind it.
//
//   tavro-plugin-probe-win32 ARCHIVE DEST [PASSWORD]
//
// Exit status: 0 extracted, 1 the extraction failed (the plug-in's problem
// on stderr), 2 no image in the program, 3 something left in the folder.

#include <windows.h>

#include <cstdio>
#include <string>

#include "engine/seven_zip.h"
#include "package/package_layout.h"
#include "package/plugin_search.h"
#include "plugin/file_name.h"

namespace {

std::u16string U16(const std::wstring& text) { return std::u16string(text.begin(), text.end()); }

std::string WholeFile(const std::wstring& path) {
  std::string bytes;
  HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  LARGE_INTEGER size{};
  if (file == INVALID_HANDLE_VALUE) return bytes;
  if (GetFileSizeEx(file, &size)) {
    bytes.resize(size_t(size.QuadPart));
    DWORD done = 0;
    if (!ReadFile(file, bytes.data(), DWORD(bytes.size()), &done, nullptr)) done = 0;
    bytes.resize(done);
  }
  CloseHandle(file);
  return bytes;
}

bool PutFile(const std::wstring& path, const char* data, DWORD length) {
  HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  DWORD done = 0;
  const bool written = WriteFile(file, data, length, &done, nullptr) && done == length;
  return CloseHandle(file) && written;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc != 3 && argc != 4) {
    std::fprintf(stderr, "usage: tavro-plugin-probe-win32 ARCHIVE DEST [PASSWORD]\n");
    return 2;
  }
  std::wstring own(32768, L'\0');
  own.resize(GetModuleFileNameW(nullptr, own.data(), DWORD(own.size())));
  const std::string self = WholeFile(own);
  auto image_start = tavro::FindPluginImage(self);
  if (!image_start || *image_start + tavro::layout::kPluginImageSize > self.size()) {
    std::fprintf(stderr, "no plug-in image in this program\n");
    return 2;
  }

  wchar_t temp[MAX_PATH + 1];
  GetTempPathW(MAX_PATH + 1, temp);
  const std::wstring folder = std::wstring(temp) + L"tavro-probe-" + std::to_wstring(GetCurrentProcessId());
  const std::u16string plugin_name = tavro::kPluginFileName;
  const std::wstring plugin = folder + L"\\" + std::wstring(plugin_name.begin(), plugin_name.end());
  if (!CreateDirectoryW(folder.c_str(), nullptr) ||
      !PutFile(plugin, self.data() + *image_start, tavro::layout::kPluginImageSize)) {
    std::fprintf(stderr, "cannot write the plug-in image\n");
    return 2;
  }

  int status = 0;
  {
    tavro::TSevenZip engine;
    engine.DLLDir = U16(folder + L"\\");
    engine.UseFolderNames = true;
    engine.Filename = U16(argv[1]);
    engine.ExtractBaseDir = U16(std::wstring(argv[2]) + L"\\");
    if (argc == 4) {
      const std::u16string password = U16(argv[3]);
      engine.Password = password;
      engine.OnPassword = [password](tavro::TSevenZip*, const std::u16string&, std::u16string& asked) {
        asked = password;
      };
    }
    const int32_t result = engine.ExtractArchive();
    if (!engine.PluginProblem.empty()) std::fprintf(stderr, "plug-in: %s\n", engine.PluginProblem.c_str());
    if (result != 0 || engine.ErrorCount != 0) status = 1;
    engine.ReleasePlugin();
  }

  DeleteFileW(plugin.c_str());
  WIN32_FIND_DATAW found;
  HANDLE listing = FindFirstFileW((folder + L"\\*").c_str(), &found);
  for (bool more = listing != INVALID_HANDLE_VALUE; more; more = FindNextFileW(listing, &found)) {
    const std::wstring name = found.cFileName;
    if (name == L"." || name == L"..") continue;
    std::fprintf(stderr, "left in the work folder: %ls\n", name.c_str());
    DeleteFileW((folder + L"\\" + name).c_str());
    status = 3;
  }
  if (listing != INVALID_HANDLE_VALUE) FindClose(listing);
  RemoveDirectoryW(folder.c_str());
  return status;
}
