// The file helpers of tests/support/process.h for Windows test programs.
// Narrow paths are UTF-8 there, as std::filesystem::path::string() gives
// them; the program-starting helpers have no Windows counterpart.
#include <windows.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "tests/support/process.h"

namespace tavro::testing {
namespace {

namespace fs = std::filesystem;

fs::path FromUtf8(const std::string& path) {
  return fs::path(std::u8string(path.begin(), path.end()));
}

}  // namespace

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
