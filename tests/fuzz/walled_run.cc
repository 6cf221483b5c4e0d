/*
 * Shuts the process into its own view of the temporary folders, and later looks there for stray
 * files. WallIn comes first and its order matters: a mount namespace, descriptors on the command
 * line's paths, empty file systems over the folders, the paths bound back in, the plug-in and box
 * made, and root given up last. CheckNothingOutside then walks the same list of folders after an
 * input.
 */
#include "tests/fuzz/walled_run.h"

#include <fcntl.h>
#include <grp.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string_view>
#include <vector>

#include "tests/fuzz/fuzz_support.h"

namespace tavro::fuzz {
namespace {

namespace fs = std::filesystem;

constexpr const char* kWalledFolders[] = {"/tmp", "/var/tmp", "/dev/shm"};
constexpr char kCarried[] = "/tmp/carried";
constexpr char kPlugin[] = "/usr/lib/p7zip/7z.so";
constexpr uid_t kNobody = 65534;

const char* g_name = "a walled harness";

[[noreturn]] void CannotRun(const std::string& why) {
  std::fprintf(stderr, "fuzz_%s: cannot run: %s\n", g_name, why.c_str());
  std::fflush(stderr);
  ::_exit(1);
}

// The flush makes the write happen here, so a refusal by the kernel, as for a bad line in uid_map,
// comes back as false.
bool WriteText(const char* path, const std::string& text) {
  std::ofstream out(path);
  out << text;
  return bool(out.flush());
}

// As an ordinary user: a user namespace in which this user may mount.
bool EnterUserNamespace() {
  // Both ids are read before unshare, since afterwards the process shows the overflow id until the
  // maps are written.
  const uid_t uid = ::geteuid();
  const gid_t gid = ::getegid();
  if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) return false;
  // An unprivileged process may write gid_map only once setgroups is denied. The maps make this
  // user 0 inside: for uid 1000 the line is "0 1000 1", one id long.
  return WriteText("/proc/self/setgroups", "deny") &&
         WriteText("/proc/self/uid_map", "0 " + std::to_string(uid) + " 1") &&
         WriteText("/proc/self/gid_map", "0 " + std::to_string(gid) + " 1");
}

// A file or folder of the command line, held open across the covering.
struct CarriedPath {
  int argument;         // its index in argv
  std::string before;   // what stays in front of the path ("-artifact_prefix=")
  std::string after;    // what follows the carried folder (a name prefix)
  int descriptor;
  bool folder;
};

// The paths libFuzzer reads or writes after LLVMFuzzerInitialize: the
// corpus folders and input files, and the folder of the findings' prefix.
std::vector<CarriedPath> OpenNamedPaths(int argc, char** argv) {
  constexpr std::string_view kPrefixFlag = "-artifact_prefix=";
  std::vector<CarriedPath> carried;
  for (int i = 1; i < argc; ++i) {
    std::string_view argument = argv[i];
    CarriedPath path{i, "", "", -1, true};
    std::string opened;
    if (argument.substr(0, kPrefixFlag.size()) == kPrefixFlag) {
      // For "-artifact_prefix=/a/b/crash-" this opens "/a/b/" and keeps "crash-" in `after`; a
      // prefix without a slash opens "." and is kept whole.
      argument.remove_prefix(kPrefixFlag.size());
      const size_t slash = argument.rfind('/');
      path.before = std::string(kPrefixFlag);
      path.after = std::string(slash == std::string_view::npos ? argument : argument.substr(slash + 1));
      opened = slash == std::string_view::npos ? "." : std::string(argument.substr(0, slash + 1));
    } else if (argument.empty() || argument[0] == '-') {
      continue;
    } else {
      opened = std::string(argument);
    }
    struct stat status;
    if (::stat(opened.c_str(), &status) != 0) continue;  // libFuzzer says what is wrong with it
    path.folder = S_ISDIR(status.st_mode);
    // O_PATH holds the place without reading it, and /proc/self/fd can still name it once the path
    // itself is covered.
    path.descriptor = ::open(opened.c_str(), O_PATH | O_CLOEXEC);
    if (path.descriptor < 0) CannotRun("cannot open " + opened);
    carried.push_back(path);
  }
  return carried;
}

void BindCarriedPaths(const std::vector<CarriedPath>& carried, char** argv) {
  ::mkdir(kCarried, 0755);
  for (size_t k = 0; k < carried.size(); ++k) {
    const CarriedPath& path = carried[k];
    const std::string target = std::string(kCarried) + "/" + std::to_string(k);
    // A bind needs a target of its source's kind: a folder for a folder, an empty file for a file.
    if (path.folder ? ::mkdir(target.c_str(), 0755) != 0 : !WriteText(target.c_str(), ""))
      CannotRun("cannot make " + target);
    const std::string source = "/proc/self/fd/" + std::to_string(path.descriptor);
    if (::mount(source.c_str(), target.c_str(), nullptr, MS_BIND, nullptr) != 0)
      CannotRun("cannot carry " + std::string(argv[path.argument]) + " across: " + std::strerror(errno));
    ::close(path.descriptor);
    // Only the findings' prefix gets the slash: "-artifact_prefix=/tmp/carried/0/crash-", but
    // plain "/tmp/carried/1" for a corpus folder.
    const std::string changed = path.before + target + (path.folder && !path.before.empty() ? "/" : "") + path.after;
    argv[path.argument] = ::strdup(changed.c_str());
  }
}

}  // namespace

bool Below(const std::string& path, const std::string& folder) {
  // The added slash keeps siblings out: "/tmp/boxes" is not below "/tmp/box", as its ninth
  // character is "e" and not "/".
  return path == folder || path.compare(0, folder.size() + 1, folder + "/") == 0;
}

void WallIn(const char* name, int* argc, char*** argv) {
  g_name = name;
  const bool root = ::geteuid() == 0;
  if (root ? ::unshare(CLONE_NEWNS) != 0 : !EnterUserNamespace())
    CannotRun(std::string("no mount namespace of its own: ") + std::strerror(errno));
  // Without this, the covers could propagate to the parent namespace and hide the folders there
  // too.
  if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) CannotRun("mounts not private");
  // Opened in the new namespace: a bind takes its source from there only.
  const std::vector<CarriedPath> carried = OpenNamedPaths(*argc, *argv);
  for (const char* folder : kWalledFolders) {
    if (fs::is_directory(folder) && ::mount("tmpfs", folder, "tmpfs", 0, "mode=1777,size=64m") != 0)
      CannotRun(std::string("cannot cover ") + folder);
  }
  BindCarriedPaths(carried, *argv);
  // Root's, where nobody cannot change it.
  std::error_code error;
  fs::create_directories(kWalledPluginFolder);
  fs::copy_file(kPlugin, std::string(kWalledPluginFolder) + "7Z.DLL", error);
  if (error) CannotRun(std::string("cannot copy ") + kPlugin + ": " + error.message());
  fs::create_directories(kWalledBox);
  if (root) {
    // The user id goes last, because chown, setgroups and setresgid need root's rights.
    if (::chown(kWalledBox, kNobody, kNobody) != 0 || ::setgroups(0, nullptr) != 0 ||
        ::setresgid(kNobody, kNobody, kNobody) != 0 || ::setresuid(kNobody, kNobody, kNobody) != 0)
      CannotRun("cannot become nobody");
  }
}

void CheckNothingOutside(const std::function<bool(const std::string&)>& allowed) {
  for (const char* folder : kWalledFolders) {
    std::error_code error;
    for (fs::recursive_directory_iterator it(folder, fs::directory_options::skip_permission_denied, error), end;
         it != end; it.increment(error)) {
      const std::string path = it->path().string();
      if (Below(path, kCarried)) {
        it.disable_recursion_pending();
        continue;
      }
      // Drops the final slash and the NUL: sizeof is 11 for "/tmp/work/", so 9 characters remain,
      // the form in which the iterator reports the folder.
      const std::string plugin_folder(kWalledPluginFolder, sizeof kWalledPluginFolder - 2);
      if (path == plugin_folder || path == plugin_folder + "/7Z.DLL" || path == kWalledBox) continue;
      if (!Below(path, kWalledBox) || !allowed(path))
        Fail("written outside the destination: " + path);
    }
  }
}

}  // namespace tavro::fuzz
