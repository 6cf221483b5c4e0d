#include "tools/pack/archive_creation.h"

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <vector>

namespace tavro::pack {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kFirstVolumeSuffix = ".001";
// The stub reads a set of at most this many volumes.
constexpr size_t kMaxVolumes = 255;

// A three-digit volume number after `base` and a dot.
bool IsVolumeOf(const std::string& file_name, const std::string& base) {
  if (file_name.size() != base.size() + 4 || !file_name.starts_with(base) ||
      file_name[base.size()] != '.') {
    return false;
  }
  for (size_t k = base.size() + 1; k < file_name.size(); ++k) {
    if (file_name[k] < '0' || file_name[k] > '9') return false;
  }
  return true;
}

// Runs 7z with `args`, straight from an argument vector (no shell), its
// messages going to our stderr. Returns its exit status or -1.
int Run7z(const std::vector<std::string>& args, std::string* error) {
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid = fork();
  if (pid < 0) {
    *error = std::string("cannot start 7z: ") + std::strerror(errno);
    return -1;
  }
  if (pid == 0) {
    execvp(argv[0], argv.data());
    _exit(127);
  }
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) {
      *error = std::string("lost the 7z process: ") + std::strerror(errno);
      return -1;
    }
  }
  if (WIFEXITED(status) && WEXITSTATUS(status) == 127) {
    *error = "cannot run the 7z command (Debian package p7zip-full)";
    return -1;
  }
  if (!WIFEXITED(status)) {
    *error = "7z was killed by signal " + std::to_string(WTERMSIG(status));
    return -1;
  }
  if (WEXITSTATUS(status) != 0) {
    *error = "7z failed (exit status " + std::to_string(WEXITSTATUS(status)) + ")";
    return -1;
  }
  return 0;
}

// The size, in whole KiB, at which `total` bytes fill no more than
// kMaxVolumes volumes.
std::string SmallestVolumeSize(uintmax_t total) {
  const uintmax_t bytes = (total + kMaxVolumes - 1) / kMaxVolumes;
  return std::to_string((bytes + 1023) / 1024) + "k";
}

}  // namespace

std::string StoredArchiveName(const std::string& name, const std::string& volume_size) {
  if (volume_size.empty() || name.ends_with(kFirstVolumeSuffix)) return name;
  return name + std::string(kFirstVolumeSuffix);
}

bool CreateArchive(const std::string& from, const std::string& folder, const std::string& name,
                   const std::string& volume_size, bool progress, std::string* error) {
  std::error_code ec;
  if (!fs::is_directory(from, ec)) {
    *error = "--from " + from + " is not a folder";
    return false;
  }
  // An archive made inside its own source folder would take in its own work
  // folder, the old package and the old archive.
  const fs::path source = fs::canonical(from, ec);
  const fs::path target = fs::weakly_canonical(folder, ec);
  auto [source_end, target_at] =
      std::mismatch(source.begin(), source.end(), target.begin(), target.end());
  if (source_end == source.end()) {
    *error = "the output folder " + folder + " lies inside --from " + from +
             "; the archive would hold itself";
    return false;
  }
  const bool volumes = !volume_size.empty();
  // 7z numbers the volumes itself, after the base name it is given.
  std::string base = name;
  if (volumes && base.ends_with(kFirstVolumeSuffix)) {
    base.resize(base.size() - kFirstVolumeSuffix.size());
  }

  std::string work = (fs::path(folder) / ".tavro-pack-XXXXXX").string();
  if (mkdtemp(work.data()) == nullptr) {
    *error = "cannot create a work folder in " + folder + ": " + std::strerror(errno);
    return false;
  }
  auto cleanup = [&] { fs::remove_all(work, ec); };

  // "DIR/." makes 7z store the folder's contents without the folder's name.
  std::vector<std::string> args = {"7z", "a", "-t7z", "-y", "-bso0", progress ? "-bsp2" : "-bsp0"};
  if (volumes) args.push_back("-v" + volume_size);
  args.push_back("--");
  args.push_back((fs::path(work) / base).string());
  args.push_back((fs::path(from) / ".").string());
  if (Run7z(args, error) != 0) {
    cleanup();
    return false;
  }

  std::vector<std::string> made;
  for (const fs::directory_entry& entry : fs::directory_iterator(work, ec)) {
    made.push_back(entry.path().filename().string());
  }
  bool expected = volumes
                      ? !made.empty() && std::all_of(made.begin(), made.end(),
                                                     [&](auto& f) { return IsVolumeOf(f, base); })
                      : made.size() == 1 && made[0] == base;
  if (!expected) {
    *error = "7z did not make the archive " + name + " it was asked for";
    cleanup();
    return false;
  }

  if (volumes && made.size() > kMaxVolumes) {
    uintmax_t total = 0;
    for (const std::string& file : made) total += fs::file_size(fs::path(work) / file, ec);
    *error = "--volume-size " + volume_size + " makes " + std::to_string(made.size()) +
             " volumes; the stub reads at most " + std::to_string(kMaxVolumes) +
             ": give --volume-size " + SmallestVolumeSize(total) + " or more";
    cleanup();
    return false;
  }

  if (volumes) {
    for (const fs::directory_entry& entry : fs::directory_iterator(folder, ec)) {
      if (entry.is_regular_file() && IsVolumeOf(entry.path().filename().string(), base)) {
        fs::remove(entry.path(), ec);
      }
    }
  }
  for (const std::string& file : made) {
    fs::rename(fs::path(work) / file, fs::path(folder) / file, ec);
    if (ec) {
      *error = "cannot move " + file + " into " + folder + ": " + ec.message();
      cleanup();
      return false;
    }
  }
  cleanup();
  return true;
}

}  // namespace tavro::pack
