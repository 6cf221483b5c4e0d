// Windows packages made by the host's packer (--target windows) and run
// under Wine, in the build's own prefix, where no 7-Zip is installed: the
// package carries 7-Zip's 32-bit library as a cabinet, and the plug-in image
// unpacks it with the system's cabinet.dll. The stub is the probe program
// (tests/tools/win32/plugin_probe_win32.cc), which takes the plug-in route
// the stub takes; archives are made and checked by the host's 7z.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "package/package_layout.h"
#include "package/package_reader.h"
#include "package/plugin_search.h"
#include "tests/engine/engine_test_support.h"
#include "tests/support/process.h"

namespace tavro::testing {
namespace {

namespace layout = tavro::layout;

// One argument of a Windows command line, quoted for the usual parsing.
std::wstring Argument(const std::wstring& text) {
  std::wstring quoted = L"\"";
  size_t backslashes = 0;
  for (wchar_t c : text) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    quoted.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
    backslashes = 0;
    quoted += c;
  }
  quoted.append(backslashes * 2, L'\\');
  return quoted + L"\"";
}

struct WindowsRun {
  DWORD exit_code = DWORD(-1);
  std::string err;
};

// Runs a Windows program and waits; its standard error goes to a file.
WindowsRun RunWindows(const fs::path& program, const std::vector<std::wstring>& arguments) {
  const fs::path err_path = fs::temp_directory_path() / ("tavro-err-" + std::to_string(GetCurrentProcessId()));
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  HANDLE err = CreateFileW(err_path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit, CREATE_ALWAYS,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
  std::wstring line = Argument(program.native());
  for (const std::wstring& argument : arguments) line += L" " + Argument(argument);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
  startup.hStdOutput = GetStdHandle(STD_OUTPUT_HANDLE);
  startup.hStdError = err;
  PROCESS_INFORMATION process{};
  WindowsRun run;
  if (CreateProcessW(program.c_str(), line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup,
                     &process)) {
    WaitForSingleObject(process.hProcess, INFINITE);
    GetExitCodeProcess(process.hProcess, &run.exit_code);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
  }
  CloseHandle(err);
  run.err = ReadFileBytes(err_path);
  fs::remove(err_path);
  return run;
}

// `text` in single quotes, for /bin/sh.
std::string ShArg(const std::string& text) {
  std::string quoted = "'";
  for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

std::string Linux(const char* path) { return ShArg(path); }

void Put(const fs::path& path, const std::string& bytes) {
  fs::create_directories(path.parent_path());
  WriteFileBytes(path, bytes);
}

// Deterministic bytes that do not compress much.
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

class WindowsPackageTest : public ::testing::Test {
 protected:
  // What a host command says on standard output and error; its exit status
  // in `status`.
  std::string HostOutput(const std::string& command, int* status) {
    const fs::path said = work_ / "said.txt";
    *status = Shell(command + " >" + Quote(said) + " 2>&1");
    return ReadFileBytes(said);
  }

  // Packs the probe with the host's packer; true when it packed. `extra`:
  // more packer options, shell-quoted already.
  bool Pack(const fs::path& package, const std::string& archive, const std::string& extra = "") {
    const std::string command = Linux(TAVRO_HOST_PACKER) + " --target windows --quiet --stub " +
                                Linux(TAVRO_PROBE) + " --image " + Linux(TAVRO_SHARE_DIR "/plugin-image.dll") +
                                " --plugin " + Linux(TAVRO_SHARE_DIR "/7z.dll") + " --archive " +
                                ShArg(archive) + " -o " + Quote(package) + " " + extra;
    return Shell(command) == 0;
  }

  // Where the 7z command puts the same archive's contents.
  std::map<std::string, std::string> Expected(const fs::path& archive, const std::string& password = "") {
    const fs::path out = work_ / "expected";
    fs::create_directories(out);
    EXPECT_EQ(Shell("7z x -y " + (password.empty() ? std::string() : "-p" + ShArg(password) + " ") + "-o" +
                    Quote(out) + " " + Quote(archive) + " >/dev/null"),
              0);
    return Tree(out);
  }

  void MakeSource() {
    Put(source_ / "readme.txt", "plain text\r\n");
    Put(source_ / "data" / "noise.bin", Noise(20000));
    Put(source_ / "data" / "deeper" / "empty.txt", "");
    Put(source_ / L"Grüße – 日本語.txt", "names beyond one code page");
  }

  TempFolder temp_;
  fs::path work_ = fs::path(temp_.path());
  fs::path source_ = work_ / "source";
  fs::path destination_ = work_ / "destination";
};

TEST_F(WindowsPackageTest, ExtractsWhat7zExtracts) {
  struct Case {
    const char* name;
    std::string make;  // packer options making the archive, besides --from
    std::string archive_file;
    std::string password;
  };
  const std::vector<Case> cases = {
      {"one archive", "", "set.7z", ""},
      {"volume set", "--volume-size 100k", "set.7z.001", ""},
  };
  MakeSource();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path folder = work_ / c.name;
    fs::create_directories(folder);
    const fs::path package = folder / "Setup.exe";
    ASSERT_TRUE(Pack(package, "set.7z", "--from " + Quote(source_) + " " + c.make));
    const fs::path target = folder / "out";
    const WindowsRun run = RunWindows(package, {(folder / c.archive_file).native(), target.native()});
    EXPECT_EQ(run.exit_code, 0u) << run.err;
    EXPECT_EQ(Tree(target), Expected(folder / c.archive_file));
    fs::remove_all(work_ / "expected");
  }
}

TEST_F(WindowsPackageTest, EncryptedArchiveWithItsPassword) {
  MakeSource();
  const fs::path archive = work_ / "secret.7z";
  ASSERT_EQ(Shell("cd " + Quote(source_) + " && 7z a -mhe=on -pgeheim " + Quote(archive) + " . >/dev/null"), 0);
  const fs::path package = work_ / "Setup.exe";
  ASSERT_TRUE(Pack(package, "secret.7z"));
  const WindowsRun run = RunWindows(package, {archive.native(), destination_.native(), L"geheim"});
  EXPECT_EQ(run.exit_code, 0u) << run.err;
  EXPECT_EQ(Tree(destination_), Expected(archive, "geheim"));
}

// The package's carried bytes, as the packer laid them out.
struct CarriedPlace {
  uint32_t trailer = 0;
  uint32_t packed = 0;
  uint32_t packed_length = 0;
};

CarriedPlace Locate(const std::string& package) {
  auto image = FindPluginImage(uint32_t(package.size()), [&](uint32_t at, uint8_t* out, uint32_t length) {
    const uint32_t n = at < package.size() ? std::min<uint32_t>(length, uint32_t(package.size() - at)) : 0;
    std::memcpy(out, package.data() + at, n);
    return n;
  });
  CarriedPlace place;
  if (!image) return place;
  place.trailer = *image - layout::kCarriedTrailerSize;
  place.packed_length = ReadLE32(reinterpret_cast<const uint8_t*>(package.data()) + place.trailer +
                                 layout::kCarriedCompressedLengthAt);
  place.packed = place.trailer - place.packed_length;
  return place;
}

// A damaged carried library is named and nothing of it is loaded: nothing
// is extracted and nothing is left in the work folder.
TEST_F(WindowsPackageTest, DamagedCarriedLibraryIsRefused) {
  struct Damage {
    const char* name;
    void (*apply)(std::string& package, const CarriedPlace& place);
    const char* cause;
  };
  const std::vector<Damage> damages = {
      {"compressed byte", [](std::string& p, const CarriedPlace& c) { p[c.packed + c.packed_length / 2] ^= 0x55; },
       "damaged"},
      {"cabinet signature", [](std::string& p, const CarriedPlace& c) { p[c.packed] = 'X'; },
       "is not a cabinet"},
      {"recorded digest",
       [](std::string& p, const CarriedPlace& c) { p[c.trailer + layout::kCarriedSha256At] ^= 1; },
       "SHA-256 differs"},
      {"recorded length one less",
       [](std::string& p, const CarriedPlace& c) {
         uint8_t* at = reinterpret_cast<uint8_t*>(&p[c.trailer + layout::kCarriedLibraryLengthAt]);
         WriteLE32(at, ReadLE32(at) - 1);
       },
       "not the 1317375 recorded"},
      {"format of another system",
       [](std::string& p, const CarriedPlace& c) {
         WriteLE32(reinterpret_cast<uint8_t*>(&p[c.trailer + layout::kCarriedFormatAt]), layout::kCarriedFormatXz);
       },
       "does not fit the package"},
      {"trailer gone", [](std::string& p, const CarriedPlace& c) { p[c.trailer] = 0; },
       "carries no 7-Zip plug-in"},
  };
  MakeSource();
  const fs::path archive = work_ / "set.7z";
  ASSERT_EQ(Shell("cd " + Quote(source_) + " && 7z a " + Quote(archive) + " . >/dev/null"), 0);
  const fs::path sound = work_ / "sound.exe";
  ASSERT_TRUE(Pack(sound, "set.7z"));
  const std::string bytes = ReadFileBytes(sound);
  const CarriedPlace place = Locate(bytes);
  ASSERT_GT(place.packed_length, 0u);
  for (const Damage& damage : damages) {
    SCOPED_TRACE(damage.name);
    std::string damaged = bytes;
    damage.apply(damaged, place);
    const fs::path package = work_ / "damaged.exe";
    WriteFileBytes(package, damaged);
    const fs::path target = work_ / "out";
    const WindowsRun run = RunWindows(package, {archive.native(), target.native()});
    EXPECT_EQ(run.exit_code, 1u) << run.err;
    EXPECT_NE(run.err.find(damage.cause), std::string::npos) << run.err;
    EXPECT_TRUE(Tree(target).empty());
    fs::remove_all(target);
  }
}

TEST_F(WindowsPackageTest, ShowReadsWindowsPackages) {
  MakeSource();
  ASSERT_EQ(Shell("cd " + Quote(source_) + " && 7z a " + Quote(work_ / "set.7z") + " . >/dev/null"), 0);
  const fs::path package = work_ / "Setup.exe";
  ASSERT_TRUE(Pack(package, "set.7z", "--product " + ShArg("Grüße")));
  int status = -1;
  const std::string shown = HostOutput(Linux(TAVRO_HOST_PACKER) + " --show " + Quote(package), &status);
  EXPECT_EQ(status, 0) << shown;
  for (const char* line : {
           "Package kind:  Windows",
           "Plug-in kind:  carried (the image unpacks with cabinet.dll and loads the 7-Zip plug-in library stored "
           "before it, as a cabinet)",
           "Carried library: 7-Zip 26.03, 1,317,376 bytes, ",
           "Carried SHA-256: d132e89038c802c5d5281e543a83dc407680effe0144f21b4fb431dd45fca61d (checked)",
           "Carried library unpacks: yes",
           "prefix \"0411\", CP932: 6 \"次へ(&N) >\"",
           "prefix \"0419\", WINDOWS-1251: 6 \"&Далее >\"",
           "prefix \"040d\", WINDOWS-1255: 6 \"&הבא >\"",
           "prefix \"0404\", CP950: 6 \"下一步(&N) >\"",
           "Texts in:            WINDOWS-1252",
           "ProductName:         \"Grüße\" (length 5)",
       }) {
    EXPECT_NE(shown.find(line), std::string::npos) << line << "\n" << shown;
  }

  std::string damaged = ReadFileBytes(package);
  const CarriedPlace place = Locate(damaged);
  damaged[place.packed + place.packed_length / 3] ^= 0x20;
  WriteFileBytes(package, damaged);
  const std::string damaged_shown = HostOutput(Linux(TAVRO_HOST_PACKER) + " --show " + Quote(package), &status);
  EXPECT_EQ(status, 1) << damaged_shown;
  EXPECT_NE(damaged_shown.find("(DAMAGED: "), std::string::npos) << damaged_shown;
  EXPECT_NE(damaged_shown.find("Carried library unpacks: no"), std::string::npos) << damaged_shown;
}

// The texts of one language as its source gives them (UTF-8), by id.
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

// Windows itself reads each language's block in that language's code page
// and gets back the language's texts.
TEST_F(WindowsPackageTest, EachLanguageIsWrittenInItsOwnCodePage) {
  struct Language {
    int index;
    const char* source;
    UINT code_page;
  };
  const std::vector<Language> languages = {
      {3, "03-german.txt", 1252},   {6, "06-japanese.txt", 932},   {11, "11-chinese-simplified.txt", 936},
      {16, "16-arabic.txt", 1256},  {20, "20-greek.txt", 1253},    {21, "21-hebrew.txt", 1255},
      {28, "28-russian.txt", 1251}, {31, "31-turkish.txt", 1254},
  };
  Put(work_ / "set.7z", "not read");
  const fs::path package = work_ / "Setup.exe";
  ASSERT_TRUE(Pack(package, "set.7z"));
  MemoryPackageSource source(ReadFileBytes(package));
  PackageContents contents;
  ASSERT_EQ(ReadPackage(source, &contents), PackageStatus::kOk);
  for (const Language& language : languages) {
    SCOPED_TRACE(language.source);
    const std::map<int, std::string> expected =
        SourceTexts(fs::path(TAVRO_SOURCE_DIR) / "tools" / "languages" / language.source);
    ASSERT_EQ(expected.size(), 67u);
    const std::string body = contents.block_bodies.at(size_t(language.index - 1)).substr(layout::kBodyPrefixLength);
    std::vector<std::string> stored;
    for (size_t start = 0;;) {
      const size_t nul = body.find('\0', start);
      stored.push_back(body.substr(start, nul == std::string::npos ? std::string::npos : nul - start));
      if (nul == std::string::npos) break;
      start = nul + 1;
    }
    ASSERT_EQ(stored.size(), 67u);
    for (const auto& [id, text] : expected) {
      const std::string& bytes = stored[size_t(id - 1)];
      const int length = MultiByteToWideChar(language.code_page, MB_ERR_INVALID_CHARS, bytes.data(), int(bytes.size()),
                                             nullptr, 0);
      std::wstring wide(size_t(length), L'\0');
      MultiByteToWideChar(language.code_page, MB_ERR_INVALID_CHARS, bytes.data(), int(bytes.size()), wide.data(),
                          length);
      EXPECT_EQ(U8(std::u16string(wide.begin(), wide.end())), text) << "id " << id;
    }
  }
}

TEST_F(WindowsPackageTest, WhatAWindowsPackageCannotTakeIsRefused) {
  struct Case {
    const char* name;
    std::string options;  // besides --target windows, --archive and -o
    const char* message;
  };
  const std::string stub = " --stub " + Linux(TAVRO_PROBE) + " --image " + Linux(TAVRO_SHARE_DIR "/plugin-image.dll");
  const std::string system32 = Quote(fs::path(L"C:\\windows\\system32\\kernel32.dll"));
  const std::vector<Case> cases = {
      {"a Linux library", stub + " --plugin /usr/lib/p7zip/7z.so", "is not a 32-bit x86 Windows DLL"},
      {"a DLL that is no plug-in", stub + " --plugin " + system32, "exports no CreateObject"},
      {"the system's plug-in", stub + " --plugin system", "a Windows package carries its 7-Zip plug-in library"},
      {"a product name beyond the settings' code page",
       stub + " --plugin " + Linux(TAVRO_SHARE_DIR "/7z.dll") + " --product " + ShArg("Программа"),
       "cannot be encoded in WINDOWS-1252"},
  };
  Put(work_ / "set.7z", "not read");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int status = -1;
    const std::string said = HostOutput(Linux(TAVRO_HOST_PACKER) + " --target windows --quiet --archive set.7z -o " +
                                            Quote(work_ / "Setup.exe") + c.options,
                                        &status);
    EXPECT_EQ(status, 1) << said;
    EXPECT_NE(said.find(c.message), std::string::npos) << said;
    EXPECT_FALSE(fs::exists(work_ / "Setup.exe"));
  }
}

}  // namespace
}  // namespace tavro::testing
