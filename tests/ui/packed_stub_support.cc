#include "tests/ui/packed_stub_support.h"

#include <sys/stat.h>

#include <cstdlib>
#include <sstream>
#include <stdexcept>

namespace tavro::testing {

namespace {

const fs::path kBin = fs::path(TAVRO_BINARY_DIR) / "bin";

std::string Quoted(const std::string& text) { return "'" + text + "'"; }

}  // namespace

PackedStub::PackedStub() : root_(folder_.path()) {
  // An ordinary user (setpriv) must reach the stub, its archive and its temp folder.
  ::chmod(root_.c_str(), 0755);
  ::chmod(temp_.path().c_str(), 01777);
}

bool PackedStub::Available() {
#if defined(__SANITIZE_ADDRESS__)
  return false;
#else
  return fs::exists(kBin / "tavro-sfx") && fs::exists(kBin / "tavro-pack");
#endif
}

void PackedStub::Pack(const std::map<std::string, std::string>& files, const std::vector<std::string>& options) {
  const fs::path source = root_ / "source";
  fs::create_directories(source);
  for (const auto& [path, bytes] : files) {
    if (!path.empty() && path.back() == '/')
      fs::create_directories(source / path);
    else {
      fs::create_directories((source / path).parent_path());
      // A script is packed ready to run.
      const bool script = path.size() > 3 && path.compare(path.size() - 3, 3, ".sh") == 0;
      WriteFileBytes((source / path).string(), bytes, script);
    }
  }
  std::vector<std::string> with_source = {"--from", source.string()};
  with_source.insert(with_source.end(), options.begin(), options.end());
  PackArchive(with_source);
}

void PackedStub::PackArchive(const std::vector<std::string>& options) {
  std::string command = Quoted((kBin / "tavro-pack").string()) + " --stub " + Quoted((kBin / "tavro-sfx").string()) +
                        " --archive Setup.7z --product " + Quoted(kPackedProduct) + " --destination " +
                        Quoted(out().string());
  for (const std::string& option : options) command += " " + Quoted(option);
  command += " -o " + Quoted(setup().string()) + " >/dev/null";
  if (std::system(command.c_str()) != 0) throw std::runtime_error("packing failed: " + command);
}

std::vector<std::string> PackedStub::Environment(const std::vector<std::string>& extra,
                                                 const std::string& lang) const {
  std::vector<std::string> environment = {"PATH=/usr/bin:/bin", "HOME=" + root_.string(),
                                          "TMPDIR=" + temp_.path(), "LANG=" + lang};
  environment.insert(environment.end(), extra.begin(), extra.end());
  return environment;
}

ProcessResult PackedStub::Run(const std::vector<std::string>& arguments, const std::vector<std::string>& extra) const {
  std::vector<std::string> argv = {setup().string()};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  return RunProcess(argv, nullptr, Environment(extra));
}

std::string LanguageText(const std::string& file, int id) {
  std::istringstream lines(ReadFileBytes(std::string(TAVRO_SOURCE_DIR) + "/tools/languages/" + file));
  const std::string head = std::to_string(id) + " = ";
  for (std::string line; std::getline(lines, line);)
    if (line.compare(0, head.size(), head) == 0) return line.substr(head.size());
  return {};
}

std::map<std::string, std::string> TreeOf(const fs::path& folder) {
  std::map<std::string, std::string> tree;
  if (!fs::exists(folder)) return tree;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    const std::string relative = fs::relative(entry.path(), folder).string();
    tree[relative] = entry.is_directory() ? "/" : ReadFileBytes(entry.path().string());
  }
  return tree;
}

std::map<std::string, std::string> SevenZipTree(const fs::path& archive) {
  TempFolder out;
  const std::string command = "7z x -y -bso0 -bsp0 -bse0 '-o" + out.path() + "' " + Quoted(archive.string());
  if (std::system(command.c_str()) != 0) return {};
  return TreeOf(out.path());
}

}  // namespace tavro::testing
