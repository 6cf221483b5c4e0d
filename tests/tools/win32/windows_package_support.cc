#include "tests/tools/win32/windows_package_support.h"

#include "package/package_layout.h"
#include "package/plugin_search.h"
#include "tests/engine/engine_test_support.h"

namespace tavro::testing {
namespace {

namespace layout = tavro::layout;

std::string Linux(const char* path) { return ShArg(path); }

}  // namespace

std::string ShArg(const std::string& text) {
  std::string quoted = "'";
  for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

void Put(const fs::path& path, const std::string& bytes) {
  fs::create_directories(path.parent_path());
  WriteFileBytes(path, bytes);
}

std::string Noise(size_t size) {
  std::string bytes(size, '\0');
  uint32_t state = 2463534242u;
  for (char& b : bytes) {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    b = char(state);
  }
  return bytes;
}

ProcessResult RunWindows(const fs::path& program, const std::vector<std::wstring>& arguments,
                         const fs::path& temp) {
  std::vector<std::string> argv = {Utf8(program.native())};
  for (const std::wstring& argument : arguments) argv.push_back(Utf8(argument));
  if (temp.empty()) return RunProcess(argv);
  return RunProcess(argv, nullptr, EnvironmentWithTemp(temp));
}

CarriedPlace Locate(const std::string& package) {
  const auto image = FindPluginImage(package);
  CarriedPlace place;
  if (!image) return place;
  place.trailer = *image - layout::kCarriedTrailerSize;
  place.packed_length = ReadLE32(reinterpret_cast<const uint8_t*>(package.data()) + place.trailer +
                                 layout::kCarriedCompressedLengthAt);
  place.packed = place.trailer - place.packed_length;
  return place;
}

std::map<int, std::string> SourceTexts(const fs::path& source) {
  std::map<int, std::string> texts;
  std::string all = ReadFileBytes(source);
  size_t at = 0;
  while (at < all.size()) {
    size_t end = all.find('\n', at);
    if (end == std::string::npos) end = all.size();
    const std::string line = all.substr(at, end - at);
    at = end + 1;
    // "N = text", or "N =" for an empty text.
    const size_t equals = line.find(" =");
    if (line.empty() || line[0] < '0' || line[0] > '9' || equals == std::string::npos) continue;
    std::string text;
    for (size_t k = equals + 3; k < line.size(); ++k) {
      if (line[k] != '\\' || k + 1 == line.size()) {
        text += line[k];
        continue;
      }
      const char escaped = line[++k];
      if (escaped == 'r') text += '\r';
      else if (escaped == 'n') text += '\n';
      else if (escaped == 'x') text += char(std::stoi(line.substr(k + 1, 2), nullptr, 16)), k += 2;
      else text += escaped;
    }
    texts[std::stoi(line)] = text;
  }
  return texts;
}

void ExpectTree(const fs::path& folder, const std::map<std::string, std::string>& expected) {
  const std::map<std::string, std::string> found = Tree(folder);
  std::string differ;
  for (const auto& [name, bytes] : expected) {
    auto there = found.find(name);
    if (there == found.end()) differ += " missing:" + name;
    else if (there->second != bytes) differ += " differs:" + name;
  }
  for (const auto& [name, bytes] : found) {
    if (expected.count(name) == 0) differ += " extra:" + name;
  }
  EXPECT_TRUE(differ.empty()) << folder.string() << ":" << differ;
}

std::string WindowsPackageFixture::HostOutput(const std::string& command, int* status) {
  const fs::path said = work_ / "said.txt";
  *status = Shell(command + " >" + Quote(said) + " 2>&1");
  return ReadFileBytes(said);
}

bool WindowsPackageFixture::PackWith(const std::string& stub, const fs::path& package, const std::string& archive,
                                     const std::string& extra) {
  const std::string command = Linux(TAVRO_HOST_PACKER) + " --target windows --quiet --stub " + ShArg(stub) +
                              " --image " + Linux(TAVRO_SHARE_DIR "/plugin-image.dll") + " --plugin " +
                              Linux(TAVRO_SHARE_DIR "/7z.dll") + " --archive " + ShArg(archive) + " -o " +
                              Quote(package) + " " + extra;
  return Shell(command) == 0;
}

std::map<std::string, std::string> WindowsPackageFixture::Expected(const fs::path& archive,
                                                                   const std::string& password) {
  const fs::path out = work_ / "expected";
  fs::remove_all(out);
  fs::create_directories(out);
  EXPECT_EQ(Shell("7z x -y " + (password.empty() ? std::string() : "-p" + ShArg(password) + " ") + "-o" +
                  Quote(out) + " " + Quote(archive) + " >/dev/null"),
            0);
  return Tree(out);
}

void WindowsPackageFixture::MakeSource() {
  Put(source_ / "readme.txt", "plain text\r\n");
  Put(source_ / "data" / "noise.bin", Noise(20000));
  Put(source_ / "data" / "deeper" / "empty.txt", "");
  Put(source_ / L"Grüße – 日本語.txt", "names beyond one code page");
}

}  // namespace tavro::testing
