// The file helpers of tests/support/process.h for Windows test programs.
// Narrow paths are UTF-8 there, as std::filesystem::path::string() gives
// them; the program-starting helpers have no Windows counterpart.
#include <windows.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <stdexcept>

#include "tests/support/process.h"

namespace tavro::testing {
namespace {

namespace fs = std::filesystem;

fs::path FromUtf8(const std::string& path) {
  return fs::path(std::u8string(path.begin(), path.end()));
}

// Adds what lies below `folder` (a long-form path) to `tree`, its names
// prefixed with `relative`.
void AddTree(const std::wstring& folder, const std::string& relative, std::map<std::string, std::string>& tree) {
  WIN32_FIND_DATAW found;
  HANDLE search = FindFirstFileW((folder + L"\\*").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return;
  do {
    const std::wstring name = found.cFileName;
    if (name == L"." || name == L"..") continue;
    const std::string key = relative + Utf8(name);
    const std::wstring full = folder + L"\\" + name;
    if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
      tree[key] = "<dir>";
      AddTree(full, key + "\\", tree);
    } else {
      tree[key] = ReadFileBytes(fs::path(full));
    }
  } while (FindNextFileW(search, &found));
  FindClose(search);
}

}  // namespace

std::string Utf8(const std::wstring& text) {
  const int length = WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), nullptr, 0, nullptr, nullptr);
  std::string result(size_t(length), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), result.data(), length, nullptr, nullptr);
  return result;
}

// Listed through the long form: std::filesystem's listing stops at 260
// characters.
std::map<std::string, std::string> Tree(const fs::path& root) {
  std::map<std::string, std::string> tree;
  AddTree(L"\\\\?\\" + fs::absolute(root).native(), "", tree);
  return tree;
}

std::map<std::string, std::string> Tree(const std::string& root) { return Tree(FromUtf8(root)); }

std::string ReadFileBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), {});
}

std::string ReadFileBytes(const std::string& path) { return ReadFileBytes(FromUtf8(path)); }

void WriteFileBytes(const fs::path& path, const std::string& bytes, bool /*executable*/) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), std::streamsize(bytes.size()));
  if (!out.flush()) throw std::runtime_error("cannot write " + path.string());
}

void WriteFileBytes(const std::string& path, const std::string& bytes, bool executable) {
  WriteFileBytes(FromUtf8(path), bytes, executable);
}

bool FileExists(const fs::path& path) {
  std::error_code ignored;
  return fs::symlink_status(path, ignored).type() != fs::file_type::not_found &&
         fs::symlink_status(path, ignored).type() != fs::file_type::none;
}

bool FileExists(const std::string& path) { return FileExists(FromUtf8(path)); }

TempFolder::TempFolder() {
  const fs::path base = fs::temp_directory_path();
  for (unsigned attempt = 0; attempt < 1000; ++attempt) {
    const fs::path candidate =
        base / ("tavro-test-" + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(GetTickCount() + attempt));
    if (CreateDirectoryW(candidate.c_str(), nullptr)) {
      path_ = candidate.string();
      return;
    }
  }
  throw std::runtime_error("cannot make a temp folder");
}

TempFolder::~TempFolder() {
  std::error_code ignored;
  fs::remove_all(FromUtf8(path_), ignored);
}

std::vector<std::string> TempFolder::Entries() const {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(FromUtf8(path_))) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace tavro::testing
