#include "ui/password_prompt.h"

#include <vector>

#include "platform/env.h"
#include "platform/window.h"
#include "ui/run_messages.h"
#include "startup/text_services.h"
#include "ui/szsfx.h"
#include "ui/text_ids.h"

namespace tavro {

TPasswordPrompt::TPasswordPrompt(const SfxRun& run, bool* extract_go_on) : run_(run), extract_go_on_(extract_go_on) {
  if (run.CommandSwitches.has_password) command_line_ = Env::Default()->AnsiToUtf16(run.CommandSwitches.password);
}

void TPasswordPrompt::Answer(TSevenZip* Sender, std::u16string& Password) {
  requested_ = true;
  Password.clear();
  if (cancelled_) return;
  if (!answer_) {
    if (tries_ == 0 && command_line_) {
      answer_ = *command_line_;
    } else if (window::Unattended()) {
      // Nobody to ask: no password, and the archive decides what that means.
      answer_ = std::u16string();
    } else {
      std::optional<std::u16string> typed =
          window::AskText(RunTextToUtf16(run_, run_.SfxSettings.ProductName()),
                          RunTextToUtf16(run_, run_.LangString(refused_ ? kTextWrongPassword : kTextEnterPassword)), u"",
                          /*hidden=*/true);
      if (!typed) {
        cancelled_ = true;
        if (extract_go_on_ != nullptr) *extract_go_on_ = false;
        if (Sender != nullptr) Sender->CancelFlag = true;
        return;
      }
      answer_ = std::move(*typed);
    }
    ++tries_;
    if (!answer_->empty()) any_given_ = true;
  }
  Password = *answer_;
}

bool TPasswordPrompt::Refuse() {
  answer_.reset();
  refused_ = true;
  return !cancelled_ && tries_ < kTries && !window::Unattended();
}

PasswordCheck CheckPassword(TSevenZip& engine, TPasswordPrompt& prompt) {
  engine.OnPassword = [&prompt](TSevenZip* sender, const std::u16string&, std::u16string& password) {
    prompt.Answer(sender, password);
  };
  auto refused = [&prompt] {
    if (prompt.Refuse()) return std::optional<PasswordCheck>();
    return std::optional<PasswordCheck>(prompt.AnyGiven() ? PasswordCheck::kWrongPassword
                                                          : PasswordCheck::kNoPassword);
  };
  for (;;) {
    prompt.ClearRequested();
    const bool open = engine.OpenArchive();
    if (prompt.Cancelled()) return PasswordCheck::kCancelled;
    if (!open) {
      if (!prompt.Requested()) return PasswordCheck::kNotOpen;
      if (std::optional<PasswordCheck> end = refused()) return *end;
      continue;
    }
    // Encrypted headers were decoded with the answer: it is the right one.
    if (prompt.Requested()) return PasswordCheck::kReady;

    TArchiveItem first;
    if (!engine.FirstEncryptedFile(first)) return PasswordCheck::kReady;
    // Encrypted data carries no check of the password of its own: a wrong
    // one shows as damage in the first item decoded with it.
    prompt.ClearRequested();
    engine.TestArchive({first.Index});
    if (prompt.Cancelled()) return PasswordCheck::kCancelled;
    if (engine.ErrorCount == 0 || !prompt.Requested()) return PasswordCheck::kReady;
    if (std::optional<PasswordCheck> end = refused()) return *end;
  }
}

int PasswordMessageId(PasswordCheck check) {
  switch (check) {
    case PasswordCheck::kWrongPassword: return kTextWrongPassword;
    case PasswordCheck::kNoPassword: return kTextEnterPassword;
    default: return 0;
  }
}

void WritePasswordFault(const std::u16string& archive) {
  Env* env = Env::Default();
  env->WriteDiagnosticWide(FaultLine({TFaultKind::kPassword, archive, kPasswordCause}));
}

}  // namespace tavro
