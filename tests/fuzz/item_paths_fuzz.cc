// Fuzzed item names, folders and links in a real 7z archive, extracted by the
// real engine and plug-in into a real destination: nothing may appear
// outside it.
//
// Input: items separated by '\n'. An item's first byte gives its kind (its
// value modulo 3: a file, a folder, a symbolic link); then its name, each
// byte one UTF-16 unit, up to a '\t'; after the '\t' the file's bytes or the
// link's target.
//
// The run is walled in (walled_run.h), as a wrong path could otherwise
// write anywhere: after each input everything in the walled folders must be
// the archive or inside the destination.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/seven_zip.h"
#include "platform/utf.h"
#include "tests/fuzz/fuzz_support.h"
#include "tests/fuzz/seven_zip_writer.h"
#include "tests/fuzz/walled_run.h"

namespace {

namespace fs = std::filesystem;

constexpr char kArchive[] = "/tmp/box/items.7z";
constexpr char kDestination[] = "/tmp/box/a/dest";
constexpr size_t kMaxItems = 64;

std::vector<tavro::fuzz::ArchiveItem> Items(const uint8_t* data, size_t size) {
  std::vector<tavro::fuzz::ArchiveItem> items;
  size_t i = 0;
  while (i < size && items.size() < kMaxItems) {
    size_t end = i;
    while (end < size && data[end] != '\n') ++end;
    tavro::fuzz::ArchiveItem item;
    const int kind = data[i] % 3;
    size_t k = i + 1;
    for (; k < end && data[k] != '\t'; ++k) item.name += char16_t(data[k]);
    if (k < end) item.data.assign(reinterpret_cast<const char*>(data) + k + 1, end - k - 1);
    item.folder = kind == 1;
    if (item.folder) item.data.clear();
    if (kind == 2) item.unix_mode = 0120777;
    items.push_back(std::move(item));
    i = end + 1;
  }
  return items;
}

bool Allowed(const std::string& path) {
  return tavro::fuzz::Below(path, kDestination) || path == kArchive || path == "/tmp/box/a";
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  tavro::fuzz::WallIn("item_paths", argc, argv);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace tavro;
  const std::vector<fuzz::ArchiveItem> items = Items(data, size);
  if (items.empty()) return 0;
  {
    std::ofstream archive(kArchive, std::ios::binary | std::ios::trunc);
    archive << fuzz::SevenZipArchive(items);
    if (!archive.flush()) fuzz::Fail("cannot write the archive");
  }
  fs::create_directories(kDestination);

  static TSevenZip* engine = new TSevenZip();  // keeps the plug-in loaded
  engine->Filename = utf::Utf8ToUtf16(kArchive);
  engine->ExtractBaseDir = utf::Utf8ToUtf16(kDestination);
  engine->DLLDir = utf::Utf8ToUtf16(fuzz::kWalledPluginFolder);
  engine->UseFolderNames = true;
  engine->ErrorCount = 0;
  engine->ExtractArchive();
  engine->CloseArchive();

  fuzz::CheckNothingOutside(Allowed);
  std::error_code ignored;
  fs::permissions(kDestination, fs::perms::owner_all, fs::perm_options::add, ignored);
  for (const auto& entry : fs::recursive_directory_iterator(kDestination, ignored))
    if (entry.is_directory(ignored) && !entry.is_symlink(ignored))
      fs::permissions(entry.path(), fs::perms::owner_all, fs::perm_options::add, ignored);
  fs::remove_all("/tmp/box/a", ignored);
  return 0;
}
