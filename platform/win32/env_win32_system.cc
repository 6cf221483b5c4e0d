// The Win32 Env: process and system folders, locale and text.
#include "platform/win32/windows_api.h"
// After <windows.h>: RtlGenRandom.
#include <ntsecapi.h>
#include <shlobj.h>

#include <cctype>
#include <vector>

#include "platform/win32/env_win32.h"
#include "platform/win32/long_path.h"

namespace tavro {
namespace {

// A registry text value, exactly as stored (environment references are not
// expanded); empty when the key or the value is missing or is not text.
std::string RegistryText(HKEY root, const char* key, const char* name) {
  HKEY opened;
  if (RegOpenKeyExA(root, key, 0, KEY_READ, &opened) != ERROR_SUCCESS) return {};
  std::string result;
  DWORD type = 0;
  // The first query passes no buffer and only learns the type and the size in bytes, so a value
  // that is not text is turned away before anything is allocated.
  DWORD size = 0;
  if (RegQueryValueExA(opened, name, nullptr, &type, nullptr, &size) == ERROR_SUCCESS &&
      (type == REG_SZ || type == REG_EXPAND_SZ) && size > 0) {
    // The registry may hold text without its closing NUL. The extra zero byte ends it: 5 stored
    // bytes give a buffer of 6. If the value grows between the two queries, the second fails and
    // the result stays empty.
    std::vector<char> buffer(size + 1, '\0');
    if (RegQueryValueExA(opened, name, nullptr, &type, reinterpret_cast<BYTE*>(buffer.data()), &size) ==
        ERROR_SUCCESS)
      result = buffer.data();
  }
  RegCloseKey(opened);
  return result;
}

// The Windows and system folders, each into a buffer of 255 characters.
std::string SystemFolder(UINT (WINAPI* query)(LPSTR, UINT)) {
  char buffer[255];
  const UINT length = query(buffer, sizeof buffer);
  // On success the length leaves out the NUL; for a buffer too small it is the size needed, NUL
  // included. A path of 254 characters fits, while one of 255 reports 256 and gives an empty
  // string.
  return length > 0 && length < sizeof buffer ? std::string(buffer, length) : std::string();
}

constexpr const char* kCurrentVersionKey = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion";
constexpr const char* kShellFoldersKey = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";

}  // namespace

// ---- Process and system folders ------------------------------------------

std::u16string Win32Env::TempPath() {
  wchar_t buffer[MAX_PATH + 1];
  const DWORD length = GetTempPathW(MAX_PATH + 1, buffer);
  // A result above MAX_PATH is the size needed, not a length, and the buffer then holds no usable
  // path.
  if (length == 0 || length > MAX_PATH) return {};
  return win32::FromWide(buffer, length);
}

std::u16string Win32Env::ExecutablePath() {
  std::vector<wchar_t> buffer(MAX_PATH);
  for (;;) {
    const DWORD length = GetModuleFileNameW(nullptr, buffer.data(), DWORD(buffer.size()));
    if (length == 0) return {};
    // A path that was cut short returns the full buffer size, so only a smaller length proves it
    // complete. The room goes 260, 520, 1040 and so on.
    if (length < buffer.size()) return win32::FromWide(buffer.data(), length);
    buffer.resize(buffer.size() * 2);  // cut short: try again with more room
  }
}

std::string Win32Env::CurrentFolder() {
  const DWORD size = GetCurrentDirectoryW(0, nullptr);
  if (size == 0) return {};
  std::vector<wchar_t> buffer(size);
  const DWORD length = GetCurrentDirectoryW(size, buffer.data());
  // The first call counts the NUL, the second does not: "C:\Work" gives size 8, then length 7. A
  // length of 8 or more means that the current folder changed to a longer one in between.
  if (length == 0 || length >= size) return {};
  return Utf16ToAnsi(win32::FromWide(buffer.data(), length));
}

// Fills the buffer in pieces of at most 65536 bytes, as size_t can be wider than the ULONG the
// call takes: 70000 bytes go as 65536 and 4464. After a false return the buffer may be partly
// filled; a size of 0 succeeds untouched.
bool Win32Env::RandomBytes(void* buffer, size_t size) {
  // RtlGenRandom (advapi32's SystemFunction036): the system's random source
  // since Windows XP.
  auto* out = static_cast<unsigned char*>(buffer);
  while (size > 0) {
    const ULONG chunk = size > 0x10000 ? 0x10000 : ULONG(size);
    if (!RtlGenRandom(out, chunk)) return false;
    out += chunk;
    size -= chunk;
  }
  return true;
}

// Macros match whole and by exact case. An unknown macro and a failed lookup both give an empty
// string, so callers cannot tell them apart.
std::string Win32Env::KnownFolder(const std::string& macro) {
  if (macro == "%win%") return SystemFolder(GetWindowsDirectoryA);
  if (macro == "%winsys%") return SystemFolder(GetSystemDirectoryA);
  if (macro == "%PROG%" || macro == "%prog%")
    return RegistryText(HKEY_LOCAL_MACHINE, kCurrentVersionKey, "ProgramFilesDir");
  if (macro == "%DOCS%") return RegistryText(HKEY_CURRENT_USER, kShellFoldersKey, "Personal");
  if (macro == "%DESKTOP%") return RegistryText(HKEY_CURRENT_USER, kShellFoldersKey, "Desktop");
  if (macro == "%FONTS%") return RegistryText(HKEY_CURRENT_USER, kShellFoldersKey, "Fonts");
  if (macro == "~") {
    // The user's profile folder, as "~" is the home folder on Linux.
    wchar_t profile[MAX_PATH] = {};
    if (SHGetFolderPathW(nullptr, CSIDL_PROFILE, nullptr, SHGFP_TYPE_CURRENT, profile) != S_OK) return {};
    return Utf16ToAnsi(win32::FromWide(profile));
  }
  return {};
}

// ---- Locale and text -------------------------------------------------------

std::string Win32Env::UserLanguageId() {
  const int size = GetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_ILANGUAGE, nullptr, 0);
  if (size <= 0) return "0409";
  std::vector<char> buffer(size_t(size), '\0');
  if (GetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_ILANGUAGE, buffer.data(), size) <= 0) return "0409";
  std::string id = buffer.data();
  // The id is hexadecimal text, so its letters are brought to one case: "040C" becomes "040c".
  for (char& c : id) c = char(std::tolower(static_cast<unsigned char>(c)));
  return id;
}

std::u16string Win32Env::AnsiToUtf16(const std::string& text) {
  // The conversion gets an explicit length and would run past an embedded NUL, so the text is cut
  // there first; without one, find returns npos and substr keeps everything.
  const std::string until_nul = text.substr(0, text.find('\0'));
  if (until_nul.empty()) return {};
  const int length = MultiByteToWideChar(CP_ACP, MB_PRECOMPOSED, until_nul.data(), int(until_nul.size()), nullptr, 0);
  if (length <= 0) return {};
  std::wstring wide(size_t(length), L'\0');
  MultiByteToWideChar(CP_ACP, MB_PRECOMPOSED, until_nul.data(), int(until_nul.size()), wide.data(), length);
  return win32::FromWide(wide);
}

std::string Win32Env::Utf16ToAnsi(const std::u16string& text) {
  if (text.empty()) return {};
  const std::wstring wide = win32::Wide(text);
  // Length counts bytes, which in a double-byte code page can exceed the number of characters.
  // Characters the code page lacks become "?", so the way back through AnsiToUtf16 may not restore
  // the text.
  const int length = WideCharToMultiByte(CP_ACP, 0, wide.data(), int(wide.size()), nullptr, 0, "?", nullptr);
  if (length <= 0) return {};
  std::string result(size_t(length), '\0');
  WideCharToMultiByte(CP_ACP, 0, wide.data(), int(wide.size()), result.data(), length, "?", nullptr);
  return result;
}

}  // namespace tavro
