// The one door to the operating system. Everything above platform/ reaches
// files, libraries, locale data, well-known folders and message boxes through
// Env, so a Windows implementation can be dropped in beside the Linux one.
// Tests may install their own Env (or an EnvWrapper) with Env::SetDefault.
//
// Texts: paths and window texts are UTF-16 (std::u16string); "8-bit" texts
// are in the system code page (std::string).
#ifndef TAVRO_PLATFORM_ENV_H_
#define TAVRO_PLATFORM_ENV_H_

#include <cstdint>
#include <memory>
#include <string>

namespace tavro {

enum class MessageIcon { kNone, kInformation, kError, kQuestion };

// Buttons a message box can answer with; values are those the Win32 API uses.
enum class MessageAnswer : int { kOk = 1, kCancel = 2, kYes = 6, kNo = 7 };
enum class MessageButtons { kOk, kYesNoCancel };

// Broken-down local time, as the Windows SYSTEMTIME carries it.
struct LocalDateTime {
  int year = 0, month = 0, day = 0;
  int hour = 0, minute = 0, second = 0, millisecond = 0;
};

class Env {
 public:
  virtual ~Env() = default;

  // The process-wide Env: the platform's own unless a test replaced it.
  static Env* Default();
  // Replaces the process-wide Env (nullptr restores the platform's own).
  // The caller keeps ownership.
  static void SetDefault(Env* env);

  // ---- Process and system folders ---------------------------------------
  // The user's temp folder, ending with the path delimiter; empty on failure.
  virtual std::u16string TempPath() = 0;
  // Full path of the running executable.
  virtual std::u16string ExecutablePath() = 0;
  // The current folder, 8-bit, without trailing delimiter except at the root.
  virtual std::string CurrentFolder() = 0;
  // Well-known folder of a destination macro ("%PROG%", "%DOCS%", "%win%" ...),
  // 8-bit; empty when the platform has none.
  virtual std::string KnownFolder(const std::string& macro) = 0;

  // ---- Locale and text ---------------------------------------------------
  // LOCALE_ILANGUAGE of the user's locale: four lower-case hex digits.
  virtual std::string UserLanguageId() = 0;
  // 8-bit text in the system code page to UTF-16, up to the first NUL byte.
  virtual std::u16string AnsiToUtf16(const std::string& text) = 0;
  // UTF-16 to 8-bit text in the system code page (unmappable characters: '?').
  virtual std::string Utf16ToAnsi(const std::u16string& text) = 0;

  // ---- Message boxes -----------------------------------------------------
  // A system message box without owner window. Without a display the caption
  // and text go to standard error and the answer is kOk (kCancel for questions).
  virtual MessageAnswer ShowMessageBox(const std::u16string& caption, const std::u16string& text,
                                       MessageIcon icon, MessageButtons buttons) = 0;

  // ---- Files and folders (UTF-16 paths) -----------------------------------
  // (section owned by the file layer; see fileio/)

  // ---- Libraries -----------------------------------------------------------
  // (section owned by the archive engine; see engine/)

  // ---- Time and regional formats --------------------------------------------
  // (section owned by the archive engine and the window)
};

// Forwards every call to another Env; override only what a test changes.
class EnvWrapper : public Env {
 public:
  explicit EnvWrapper(Env* target) : target_(target) {}
  Env* target() const { return target_; }

  std::u16string TempPath() override { return target_->TempPath(); }
  std::u16string ExecutablePath() override { return target_->ExecutablePath(); }
  std::string CurrentFolder() override { return target_->CurrentFolder(); }
  std::string KnownFolder(const std::string& macro) override { return target_->KnownFolder(macro); }
  std::string UserLanguageId() override { return target_->UserLanguageId(); }
  std::u16string AnsiToUtf16(const std::string& text) override { return target_->AnsiToUtf16(text); }
  std::string Utf16ToAnsi(const std::u16string& text) override { return target_->Utf16ToAnsi(text); }
  MessageAnswer ShowMessageBox(const std::u16string& caption, const std::u16string& text,
                               MessageIcon icon, MessageButtons buttons) override {
    return target_->ShowMessageBox(caption, text, icon, buttons);
  }

 private:
  Env* target_;
};

}  // namespace tavro

#endif  // TAVRO_PLATFORM_ENV_H_
