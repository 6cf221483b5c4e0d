/*
 * Fills a temp folder with a small stub and a file named like an archive, runs the packer there
 * with defaults for options the caller left out, and reads parts of the finished package back.
 */
#include "tests/tools/pack_support.h"

#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>

#include "package/plugin_search.h"

namespace tavro::testing {

std::string MakeStub(size_t length) {
  std::string stub(length, 'S');
  for (size_t k = 0; k < length; ++k) stub[k] = char('A' + k % 23);
  return stub;
}

PackFolder::PackFolder() : stub_(Path("stub.bin")) {
  WriteFileBytes(stub_, "#!/bin/sh\necho stub\n");
  WriteFileBytes(Path("X.7z"), "not really an archive");
}

ProcessResult PackFolder::Pack(std::vector<std::string> args, const std::string& cwd) const {
  std::vector<std::string> argv = {kPackerPath};
  // The search matches whole arguments, and the defaults go in front of the caller's own.
  if (std::find(args.begin(), args.end(), "--stub") == args.end()) {
    argv.push_back("--stub");
    argv.push_back(stub_);
  }
  if (std::find(args.begin(), args.end(), "--plugin") == args.end()) {
    argv.push_back("--plugin");
    argv.push_back("system");
  }
  argv.insert(argv.end(), args.begin(), args.end());
  if (cwd.empty()) return RunProcess(argv);
  return RunProcess(argv, [&cwd] { return chdir(cwd.c_str()) == 0 ? 0 : 126; });
}

std::vector<std::string> PackFolder::Listing() const { return folder_.Entries(); }

TSfxSettings RecordOf(const std::string& package) {
  TSfxSettings settings;
  // A package shorter than the record yields a default-constructed one, since the copy would start
  // before its first byte.
  if (package.size() >= layout::kSettingsSize) {
    std::memcpy(settings.Bytes().data(), package.data() + package.size() - layout::kSettingsSize,
                layout::kSettingsSize);
  }
  return settings;
}

std::optional<uint32_t> SearchImage(const std::string& package) {
  return FindPluginImage(package);
}

int CompiledLanguageCount() {
  int count = 0;
  std::error_code ec;
  // With ec, a missing folder gives an empty walk and the count 0 instead of an exception.
  for (const auto& entry : std::filesystem::directory_iterator(kLanguagesDir, ec)) {
    if (entry.path().extension() == ".lang") ++count;
  }
  return count;
}

}  // namespace tavro::testing
