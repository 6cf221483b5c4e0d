// Damaged real archives (the seeds are made by the 7z command, the fuzzer
// changes their bytes), extracted by the real engine and plug-in into a
// real destination. Before the archive is written, the two checksums of its
// signature header are made to fit what follows, so that changed headers
// reach the plug-in's parser instead of failing the first check.
//
// What the extraction leaves must be whole: every file (or link) in the
// destination has the size of one of the archive's items and, where the
// archive records one, its CRC; a file cut short or holding damaged data,
// or a temporary file left behind, matches no item. Nothing may appear
// outside the destination (the run is walled in: walled_run.h).
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "engine/property_values.h"
#include "engine/seven_zip.h"
#include "platform/utf.h"
#include "plugin/interfaces.h"
#include "tests/fuzz/fuzz_support.h"
#include "tests/fuzz/walled_run.h"

namespace tavro {

// The engine's open archive, for the CRCs it records.
struct TSevenZipTestAccess {
  static IInArchive* Archive(TSevenZip& engine) { return engine.InArchive; }
};

}  // namespace tavro

namespace {

namespace fs = std::filesystem;

constexpr char kArchive[] = "/tmp/box/damaged.7z";
constexpr char kRun[] = "/tmp/box/a";
constexpr char kDestination[] = "/tmp/box/a/dest";
// 7-Zip's property of an item's CRC-32.
constexpr tavro::PROPID kpidCrc = 19;
constexpr size_t kSignatureHeaderSize = 32;

uint32_t Crc32(const uint8_t* data, size_t size) {
  uint32_t crc = ~0u;
  for (size_t i = 0; i < size; ++i) {
    crc ^= data[i];
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1)));
  }
  return ~crc;
}

uint64_t ReadLE(const std::string& bytes, size_t at, int width) {
  uint64_t value = 0;
  for (int i = width - 1; i >= 0; --i) value = value << 8 | uint8_t(bytes[at + size_t(i)]);
  return value;
}

void WriteLE32(std::string& bytes, size_t at, uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes[at + size_t(i)] = char(value >> (8 * i));
}

// The next header's CRC over the bytes the signature header points at, and
// the signature header's own CRC, when it points inside the archive.
void FitSignatureHeader(std::string& archive) {
  if (archive.size() < kSignatureHeaderSize) return;
  const uint64_t offset = ReadLE(archive, 12, 8);
  const uint64_t size = ReadLE(archive, 20, 8);
  const uint64_t room = archive.size() - kSignatureHeaderSize;
  if (offset <= room && size <= room - offset) {
    const auto* next = reinterpret_cast<const uint8_t*>(archive.data()) + kSignatureHeaderSize + offset;
    WriteLE32(archive, 28, Crc32(next, size_t(size)));
  }
  WriteLE32(archive, 8, Crc32(reinterpret_cast<const uint8_t*>(archive.data()) + 12, 20));
}

// What a whole file of an item is: its size and, when recorded, its CRC.
struct Whole {
  uint64_t size;
  bool has_crc;
  uint32_t crc;
  bool operator<(const Whole& other) const {
    return std::tie(size, has_crc, crc) < std::tie(other.size, other.has_crc, other.crc);
  }
};

std::set<Whole> WholeFiles(tavro::TSevenZip& engine) {
  std::set<Whole> wholes;
  std::vector<tavro::TArchiveItem> items;
  if (!engine.ListItems(items)) return wholes;
  tavro::IInArchive* archive = tavro::TSevenZipTestAccess::Archive(engine);
  for (const tavro::TArchiveItem& item : items) {
    if (item.IsFolder) continue;
    bool has_crc = false;
    const uint32_t crc = uint32_t(tavro::ReadProperty(archive, item.Index, kpidCrc, &has_crc));
    wholes.insert({item.Size, has_crc, has_crc ? crc : 0});
  }
  return wholes;
}

bool IsWhole(const std::set<Whole>& wholes, const std::string& bytes) {
  const auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
  return wholes.count({bytes.size(), false, 0}) != 0 || wholes.count({bytes.size(), true, Crc32(data, bytes.size())}) != 0;
}

std::string Contents(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Every file and link in the destination, made readable first.
void CheckWhole(const std::set<Whole>& wholes) {
  std::error_code error;
  for (fs::recursive_directory_iterator it(kDestination, error), end; it != end; it.increment(error)) {
    const fs::file_status status = it->symlink_status(error);
    fs::permissions(it->path(), fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::add |
                                                                                    fs::perm_options::nofollow,
                    error);
    if (fs::is_directory(status)) {
      fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, error);
      continue;
    }
    const std::string bytes = fs::is_symlink(status) ? fs::read_symlink(it->path(), error).string() : Contents(it->path());
    if (!IsWhole(wholes, bytes))
      tavro::fuzz::Fail("not a whole item: " + it->path().string() + " (" + std::to_string(bytes.size()) + " bytes)");
  }
}

bool Allowed(const std::string& path) {
  return tavro::fuzz::Below(path, kDestination) || path == kArchive || path == kRun;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  tavro::fuzz::WallIn("damaged_archive", argc, argv);
  // A damaged header may name any dictionary size, up to 4 GiB, and the
  // plug-in asks for that much at once (and takes no more than it fills):
  // its own answer to such an archive, not a finding. The limit on what the
  // run really uses stays. Put first, so that one given on the command line
  // still wins.
  static std::vector<char*> arguments;
  static char limit[] = "-malloc_limit_mb=8192";
  arguments.assign(*argv, *argv + *argc);
  arguments.insert(arguments.begin() + 1, limit);
  arguments.push_back(nullptr);
  *argc += 1;
  *argv = arguments.data();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace tavro;
  std::string bytes(reinterpret_cast<const char*>(data), size);
  FitSignatureHeader(bytes);
  {
    std::ofstream archive(kArchive, std::ios::binary | std::ios::trunc);
    archive << bytes;
    if (!archive.flush()) fuzz::Fail("cannot write the archive");
  }
  fs::create_directories(kDestination);

  static TSevenZip* engine = new TSevenZip();  // keeps the plug-in loaded
  engine->Filename = utf::Utf8ToUtf16(kArchive);
  engine->ExtractBaseDir = utf::Utf8ToUtf16(kDestination);
  engine->DLLDir = utf::Utf8ToUtf16(fuzz::kWalledPluginFolder);
  engine->UseFolderNames = true;
  std::set<Whole> wholes;
  if (engine->OpenArchive()) wholes = WholeFiles(*engine);
  engine->ExtractArchive();  // goes on with the open above
  engine->CloseArchive();

  fuzz::CheckNothingOutside(Allowed);
  CheckWhole(wholes);
  std::error_code ignored;
  fs::remove_all(kRun, ignored);
  return 0;
}
