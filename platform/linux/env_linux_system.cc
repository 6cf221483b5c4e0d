// The Linux Env: process and system folders, locale and text.
#include <pwd.h>
#include <sys/random.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/linux/codepage.h"
#include "platform/linux/env_linux.h"
#include "platform/linux/locale_ids.h"
#include "platform/utf.h"

namespace tavro {
namespace {

// An unset variable and one set to nothing both come back empty, so callers need only one test
// before their fallback.
std::string EnvironmentValue(const char* name) {
  const char* value = std::getenv(name);
  return value ? std::string(value) : std::string();
}

// HOME wins over the password database, even when it is not a full path. Callers that need a full
// path test for the leading "/" themselves.
std::string HomeFolder() {
  std::string home = EnvironmentValue("HOME");
  if (!home.empty()) return home;
  std::vector<char> buffer(16384);
  struct passwd entry;
  struct passwd* result = nullptr;
  // getpwuid_r also returns 0 when the user has no entry and then leaves result null, so both are
  // tested. pw_dir points into buffer and is copied out before that goes.
  if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &result) == 0 && result)
    return result->pw_dir;
  return {};
}

// One value of the user's user-dirs.dirs ("XDG_DOCUMENTS_DIR" ...), with a
// leading $HOME expanded; empty when the file or the key is missing.
std::string XdgUserDir(const std::string& key, const std::string& home) {
  std::string config = EnvironmentValue("XDG_CONFIG_HOME");
  if (config.empty()) config = home + "/.config";
  // stdio, not iostreams: the stub links the C++ library statically, and
  // iostreams would bring the whole locale machinery into it.
  FILE* file = std::fopen((config + "/user-dirs.dirs").c_str(), "re");
  if (file == nullptr) return {};
  std::string found;
  char* raw_line = nullptr;
  size_t capacity = 0;
  ssize_t length;
  // getline reuses and grows the one raw_line buffer, so it is freed once, after the loop.
  while ((length = ::getline(&raw_line, &capacity, file)) >= 0) {
    std::string line(raw_line, size_t(length));
    if (!line.empty() && line.back() == '\n') line.pop_back();
    size_t start = line.find_first_not_of(" \t");
    if (start == std::string::npos || line[start] == '#') continue;
    size_t equals = line.find('=', start);
    // The key must reach right up to the "=": a blank in between makes the line count as another
    // key.
    if (equals == std::string::npos || line.substr(start, equals - start) != key) continue;
    std::string raw = line.substr(equals + 1);
    std::string value;
    if (!raw.empty() && raw[0] == '"') {
      // The value ends at the first unescaped quote, and a backslash gives way to the character
      // after it: "a\"b" yields a"b.
      for (size_t i = 1; i < raw.size() && raw[i] != '"'; ++i) {
        if (raw[i] == '\\' && i + 1 < raw.size()) ++i;
        value += raw[i];
      }
    } else {
      // For a value of blanks only, find_last_not_of gives npos, and npos + 1 wraps to 0, which
      // leaves an empty value.
      value = raw.substr(0, raw.find_last_not_of(" \t\r") + 1);
    }
    // With home "/home/u", "$HOME/Texts" becomes "/home/u/Texts", while "$HOMES/Texts" stays as it
    // is because a longer variable name is not a match.
    if (value.compare(0, 5, "$HOME") == 0 && (value.size() == 5 || value[5] == '/'))
      value = home + value.substr(5);
    found = value;  // a later line overrides an earlier one, as a shell would
  }
  std::free(raw_line);
  std::fclose(file);
  return found;
}

// Brings a UTF-8 path into the charset that AnsiToUtf16 decodes, by way of UTF-16.
std::string FileSystemToAnsi(const std::string& native) {
  return linux_text::EncodeCharset(linux_text::SystemCharset(), utf::Utf8ToUtf16(native));
}

}  // namespace

// ---- Process and system folders ------------------------------------------

std::u16string LinuxEnv::TempPath() {
  std::string folder = EnvironmentValue("TMPDIR");
  if (folder.empty()) folder = "/tmp";
  if (folder.back() != '/') folder += '/';
  return utf::Utf8ToUtf16(folder);
}

// There is no fallback here: an unset or relative value gives an empty result, which the caller
// has to handle.
std::u16string LinuxEnv::RuntimeFolder() {
  std::string folder = EnvironmentValue("XDG_RUNTIME_DIR");
  if (folder.empty() || folder[0] != '/') return {};
  if (folder.back() != '/') folder += '/';
  return utf::Utf8ToUtf16(folder);
}

std::u16string LinuxEnv::CacheFolder() {
  std::string home = HomeFolder();
  if (home.empty() || home[0] != '/') return {};
  if (home.back() != '/') home += '/';
  return utf::Utf8ToUtf16(home + ".cache/");
}

std::u16string LinuxEnv::ExecutablePath() {
  std::vector<char> buffer(4096);
  for (;;) {
    ssize_t length = readlink("/proc/self/exe", buffer.data(), buffer.size());
    if (length < 0) return {};
    // readlink cuts a long path silently and adds no terminator. A length equal to the buffer's
    // may mean a cut, so 4096 bytes read into 4096 lead to another try with 8192.
    if (size_t(length) < buffer.size())
      return utf::Utf8ToUtf16(std::string(buffer.data(), size_t(length)));
    buffer.resize(buffer.size() * 2);
  }
}

std::string LinuxEnv::CurrentFolder() {
  std::vector<char> buffer(4096);
  while (getcwd(buffer.data(), buffer.size()) == nullptr) {
    if (errno != ERANGE) return {};
    buffer.resize(buffer.size() * 2);
  }
  return FileSystemToAnsi(buffer.data());
}

bool LinuxEnv::RandomBytes(void* buffer, size_t size) {
  auto* out = static_cast<char*>(buffer);
  // getrandom may deliver fewer bytes than asked or be interrupted by a signal, so the loop goes
  // on until size is 0. After a false return the buffer may be partly filled.
  while (size > 0) {
    const ssize_t got = ::getrandom(out, size, 0);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return false;
    out += got;
    size -= size_t(got);
  }
  return true;
}

std::string LinuxEnv::KnownFolder(const std::string& macro) {
  if (macro == "%PROG%" || macro == "%prog%") return "/opt";
  const std::string home = HomeFolder();
  // Only "~" insists on a full home path; the macros below append to home whatever it holds.
  if (macro == "~") return home.empty() || home[0] != '/' ? std::string() : FileSystemToAnsi(home);
  if (macro == "%DOCS%" || macro == "%DESKTOP%") {
    const bool docs = macro == "%DOCS%";
    std::string folder = XdgUserDir(docs ? "XDG_DOCUMENTS_DIR" : "XDG_DESKTOP_DIR", home);
    if (folder.empty()) folder = home + (docs ? "/Documents" : "/Desktop");
    return FileSystemToAnsi(folder);
  }
  if (macro == "%FONTS%") return FileSystemToAnsi(home + "/.local/share/fonts");
  // "%win%", "%winsys%" and anything else: no counterpart on this system.
  return {};
}

// ---- Locale and text -------------------------------------------------------

std::string LinuxEnv::UserLanguageId() { return LanguageIdForLocale(MessagesLocaleName()); }

std::u16string LinuxEnv::AnsiToUtf16(const std::string& text) {
  return linux_text::DecodeCharset(linux_text::SystemCharset(), text);
}

std::string LinuxEnv::Utf16ToAnsi(const std::u16string& text) {
  return linux_text::EncodeCharset(linux_text::SystemCharset(), text);
}

}  // namespace tavro
