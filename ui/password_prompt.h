// The archive's password: asked for when the plug-in needs it, and tried
// before anything is written, so that a wrong one costs no damaged files.
#ifndef TAVRO_UI_PASSWORD_PROMPT_H_
#define TAVRO_UI_PASSWORD_PROMPT_H_

#include <optional>
#include <string>

#include "engine/seven_zip.h"
#include "startup/sfx_run.h"

namespace tavro {

// Answers the plug-in's password requests for one run: the command line's
// password first, else what the user types (the masked question id 51;
// after a refusal id 52). An answer stands until the archive refuses it, so
// that the several requests of one run ask only once.
class TPasswordPrompt {
 public:
  static constexpr int kTries = 3;

  // `extract_go_on`, when given, is the window's flag of a run that may go
  // on; Cancel in the question clears it.
  explicit TPasswordPrompt(const SfxRun& run, bool* extract_go_on = nullptr);

  // The engine's OnPassword handler. Cancel in the question cancels the run.
  void Answer(TSevenZip* Sender, std::u16string& Password);
  // The archive refused the answer in force; true when one more may be asked.
  bool Refuse();

  bool Requested() const { return requested_; }
  void ClearRequested() { requested_ = false; }
  bool Cancelled() const { return cancelled_; }
  // Some answer other than the empty one was tried.
  bool AnyGiven() const { return any_given_; }

 private:
  const SfxRun& run_;
  bool* const extract_go_on_;
  std::optional<std::u16string> command_line_;
  std::optional<std::u16string> answer_;
  int tries_ = 0;
  bool refused_ = false;
  bool requested_ = false;
  bool cancelled_ = false;
  bool any_given_ = false;
};

enum class PasswordCheck {
  kReady,          // go on: no password needed, or the right one is known
  kNotOpen,        // the archive cannot be opened, and not for its password
  kCancelled,      // Cancel in the question
  kWrongPassword,  // refused every try
  kNoPassword,     // needed one, and nobody gave any
};

// Opens the engine's archive with `prompt` as its OnPassword handler and
// proves the password where one is needed: a header-encrypted archive by
// its open, a content-encrypted one by decoding its first encrypted item
// without writing. Asks again while the archive refuses the answer. The
// archive may be closed afterwards.
PasswordCheck CheckPassword(TSevenZip& engine, TPasswordPrompt& prompt);

// The message id for a failed check (0: none).
int PasswordMessageId(PasswordCheck check);
// The standard-error line for a failed check, as for the run's faults:
// "<archive>: encrypted archive: no password or a wrong one".
void WritePasswordFault(const std::u16string& archive);

}  // namespace tavro

#endif  // TAVRO_UI_PASSWORD_PROMPT_H_
