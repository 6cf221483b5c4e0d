// Fuzzed item names, folders and links in a real 7z archive, extracted by the
// real engine and plug-in into a real destination: nothing may appear
// outside it.
//
// Input: items separated by '\n'. An item's first byte gives its kind (its
// value modulo 3: a file, a folder, a symbolic link); then its name, each
// byte one UTF-16 unit, up to a '\t'; after the '\t' the file's bytes or the
// link's target.
//
// The run is walled in, as a wrong path could otherwise write anywhere: in a
// mount namespace of its own, /tmp, /var/tmp and /dev/shm are empty file
// systems of this process, and a run started as root goes on as the user
// nobody, who can write nowhere else. The destination lies in /tmp, and after
// each input everything in those three folders must be the archive, the
// plug-in copy or inside the destination. So its corpus and output folders
// must lie outside those three folders, which it covers before reading them.
#include <grp.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "engine/seven_zip.h"
#include "platform/utf.h"
#include "tests/fuzz/fuzz_support.h"
#include "tests/fuzz/seven_zip_writer.h"

namespace {

namespace fs = std::filesystem;

constexpr char kPlugin[] = "/usr/lib/p7zip/7z.so";
constexpr char kWork[] = "/tmp/work/";
constexpr char kBox[] = "/tmp/box";
constexpr char kArchive[] = "/tmp/box/items.7z";
constexpr char kDestination[] = "/tmp/box/a/dest";
constexpr size_t kMaxItems = 64;
constexpr const char* kWalledFolders[] = {"/tmp", "/var/tmp", "/dev/shm"};

bool WriteText(const char* path, const std::string& text) {
  std::ofstream out(path);
  out << text;
  return bool(out.flush());
}

// As an ordinary user: a user namespace in which this user may mount.
bool EnterUserNamespace() {
  const uid_t uid = ::geteuid();
  const gid_t gid = ::getegid();
  if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) return false;
  return WriteText("/proc/self/setgroups", "deny") &&
         WriteText("/proc/self/uid_map", "0 " + std::to_string(uid) + " 1") &&
         WriteText("/proc/self/gid_map", "0 " + std::to_string(gid) + " 1");
}

// Where the system allows no mount namespace, the harness does not run at
// all (a skip, like a test's): an unwalled run could write anywhere.
[[noreturn]] void Skip(const char* why) {
  std::fprintf(stderr, "fuzz_item_paths: not run: %s\n", why);
  std::fflush(stderr);
  ::_exit(0);
}

void WallIn() {
  const bool root = ::geteuid() == 0;
  if (root ? ::unshare(CLONE_NEWNS) != 0 : !EnterUserNamespace()) Skip("no mount namespace");
  if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) tavro::fuzz::Fail("mounts not private");
  for (const char* folder : kWalledFolders) {
    if (fs::is_directory(folder) && ::mount("tmpfs", folder, "tmpfs", 0, "mode=1777,size=64m") != 0)
      tavro::fuzz::Fail(std::string("cannot cover ") + folder);
  }
  fs::create_directories(kWork);
  fs::copy_file(kPlugin, std::string(kWork) + "7Z.DLL");
  fs::create_directories(kBox);
  if (root) {
    if (::chown(kBox, 65534, 65534) != 0 || ::setgroups(0, nullptr) != 0 || ::setresgid(65534, 65534, 65534) != 0 ||
        ::setresuid(65534, 65534, 65534) != 0)
      tavro::fuzz::Fail("cannot become nobody");
  }
}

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

bool Allowed(const fs::path& path) {
  const std::string text = path.string();
  auto below = [&](const std::string& folder) {
    return text == folder || text.compare(0, folder.size() + 1, folder + "/") == 0;
  };
  return below(kDestination) || text == kArchive || text == "/tmp/box" || text == "/tmp/box/a" ||
         text == "/tmp/work" || text == "/tmp/work/7Z.DLL";
}

void CheckNothingOutside() {
  for (const char* folder : kWalledFolders) {
    std::error_code error;
    for (fs::recursive_directory_iterator it(folder, error), end; it != end; it.increment(error)) {
      if (!Allowed(it->path())) tavro::fuzz::Fail("written outside the destination: " + it->path().string());
    }
  }
}

// The corpus folders and the findings' prefix named on the command line:
// covered, they would read as empty and take no findings.
bool NamesAWalledFolder(int argc, char** argv) {
  constexpr std::string_view kPrefixFlag = "-artifact_prefix=";
  for (int i = 1; i < argc; ++i) {
    std::string_view argument = argv[i];
    if (argument.substr(0, kPrefixFlag.size()) == kPrefixFlag) {
      argument.remove_prefix(kPrefixFlag.size());
    } else if (argument.empty() || argument[0] == '-') {
      continue;
    }
    std::error_code ignored;
    const std::string path = fs::weakly_canonical(fs::absolute(fs::path(argument)), ignored).string();
    for (const char* folder : kWalledFolders) {
      const std::string inside = std::string(folder) + "/";
      if (path.compare(0, inside.size(), inside) == 0) return true;
    }
  }
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  if (NamesAWalledFolder(*argc, *argv))
    Skip("its corpus or findings lie in /tmp, /var/tmp or /dev/shm, which it covers");
  WallIn();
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
  engine->DLLDir = utf::Utf8ToUtf16(kWork);
  engine->UseFolderNames = true;
  engine->ErrorCount = 0;
  engine->ExtractArchive();
  engine->CloseArchive();

  CheckNothingOutside();
  std::error_code ignored;
  fs::permissions(kDestination, fs::perms::owner_all, fs::perm_options::add, ignored);
  for (const auto& entry : fs::recursive_directory_iterator(kDestination, ignored))
    if (entry.is_directory(ignored) && !entry.is_symlink(ignored))
      fs::permissions(entry.path(), fs::perms::owner_all, fs::perm_options::add, ignored);
  fs::remove_all("/tmp/box/a", ignored);
  return 0;
}
