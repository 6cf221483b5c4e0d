#include "platform/env.h"

#include "platform/path.h"
#include "platform/utf.h"

namespace tavro {

Env* PlatformEnv();  // defined by the platform's implementation

namespace {
Env* g_override = nullptr;
}

Env* Env::Default() { return g_override ? g_override : PlatformEnv(); }

void Env::SetDefault(Env* env) { g_override = env; }

std::u16string FullPath(Env* env, const std::string& path) {
  std::u16string full = utf::Utf8ToUtf16(path);
  if (path::IsAbsolute(full)) return full;
  return path::WithTrailingDelimiter(env->AnsiToUtf16(env->CurrentFolder())) + full;
}

bool ReadFileToString(Env* env, const std::u16string& path, std::string* bytes, std::string* why) {
  bytes->clear();
  const auto failed = [&] {
    if (why) *why = env->LastFileError().text;
    return false;
  };
  std::unique_ptr<RandomAccessFile> file = env->OpenReadOnlyFile(path);
  if (!file) return failed();
  char buffer[1 << 16];
  for (;;) {
    uint32_t got = 0;
    if (!file->Read(buffer, sizeof buffer, &got)) return failed();
    if (got == 0) return true;
    bytes->append(buffer, got);
  }
}

bool WriteStringToPlacedFile(Env* env, const std::u16string& path, const std::string& bytes, bool executable,
                             std::string* error) {
  const std::string name = utf::Utf16ToUtf8(path);
  std::unique_ptr<WritableFile> file = env->NewPlacedFile(path, executable);
  if (!file) {
    *error = "cannot create a file beside " + name + ": " + env->LastFileError().text;
    return false;
  }
  if (!file->Append(bytes.data(), bytes.size()) || !file->Finish()) {
    *error = "cannot write " + name + ": " + env->LastFileError().text;
    return false;
  }
  return true;
}

}  // namespace tavro
