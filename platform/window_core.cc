// The parts of the window layer that do not depend on the implementation:
// the choice of one, posted messages, unattended message boxes.
#include "platform/window_core.h"

#include <algorithm>
#include <deque>
#include <mutex>
#include <thread>

#include "platform/console.h"
#include "platform/printable.h"
#include "platform/stop_signals.h"

namespace tavro::window {

namespace internal {
namespace {

struct Posted {
  FormCore* form;
  Message message;
};

Preferences g_preferences;
Toolkit* g_toolkit = nullptr;
std::thread::id g_ui_thread;  // the thread that chose the implementation
std::function<std::optional<std::u16string>(const std::u16string&)> g_browser_for_testing;
std::function<std::optional<std::u16string>(const std::u16string&, bool)> g_text_question_for_testing;
std::mutex g_queue_mutex;
std::deque<Posted> g_queue;   // guarded by g_queue_mutex
std::vector<FormCore*> g_forms;  // user-interface thread only
bool g_stop_delivered = false;
AnswerWords g_words;
std::string g_language;
std::string g_window_icon;

bool IsLive(FormCore* form) { return std::find(g_forms.begin(), g_forms.end(), form) != g_forms.end(); }

}  // namespace

Toolkit* Current() {
  Start();
  return g_toolkit;
}

FormCore::FormCore() { g_forms.push_back(this); }

FormCore::~FormCore() {
  g_forms.erase(std::remove(g_forms.begin(), g_forms.end(), this), g_forms.end());
  // Messages still waiting for this form are dropped; their payloads go with them.
  std::deque<Posted> dropped;
  std::lock_guard<std::mutex> lock(g_queue_mutex);
  for (auto it = g_queue.begin(); it != g_queue.end();) {
    if (it->form == this) {
      dropped.push_back(std::move(*it));
      it = g_queue.erase(it);
    } else {
      ++it;
    }
  }
}

void FormCore::PostMessage(Message message) {
  {
    std::lock_guard<std::mutex> lock(g_queue_mutex);
    g_queue.push_back(Posted{this, std::move(message)});
  }
  // The user-interface thread reaches its message processing by itself; only
  // a post from elsewhere has to wake a loop that may be waiting.
  if (g_toolkit && std::this_thread::get_id() != g_ui_thread) g_toolkit->WakeUp();
}

bool FormCore::MessageWaiting(uint32_t number) const {
  std::lock_guard<std::mutex> lock(g_queue_mutex);
  for (const Posted& posted : g_queue)
    if (posted.form == this && posted.message.number == number) return true;
  return false;
}

void FormCore::MarkMapped() {
  mapped_ = true;
  if (g_toolkit) g_toolkit->WakeUp();
}

Control* FormCore::FocusFallback(const Control* leaving) const {
  auto takes = [leaving](const Control* c) { return c && c != leaving && c->Visible() && c->Enabled(); };
  if (takes(default_button_)) return default_button_;
  for (Control* control : tab_order_)
    if (takes(control)) return control;
  return nullptr;
}

void FormCore::PassFocusFrom(const Control* leaving) {
  if (Control* next = FocusFallback(leaving)) next->SetFocus();
}

void FormCore::Activate() {
  if (!WantsActivation()) return;
  activated_ = true;
  if (on_activate_) on_activate_();
}

void Toolkit::Report(const std::u16string& caption, const std::u16string& text) {
  console::WriteError(ReportLines(caption, text));
}

std::u16string ReportLines(const std::u16string& caption, const std::u16string& text) {
  // One line per line of the text, so that a log keeps it together.
  std::u16string lines = Printable(caption) + u": ";
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') continue;
    lines += text[i] == u'\r' ? u'\n' : text[i];
  }
  // A message may quote a name; on standard error it must not drive the
  // terminal it lands on.
  return Printable(lines, /*keep_line_breaks=*/true) + u"\n";
}

bool PostedQueueEmpty() {
  std::lock_guard<std::mutex> lock(g_queue_mutex);
  return g_queue.empty();
}

void DispatchPending() {
  if (std::any_of(g_forms.begin(), g_forms.end(), [](FormCore* f) { return f->WantsActivation(); })) {
    std::vector<FormCore*> forms = g_forms;  // an activation may create or destroy forms
    for (FormCore* form : forms)
      if (IsLive(form)) form->Activate();
  }
  if (!g_stop_delivered && stop_signals::Requested()) {
    g_stop_delivered = true;
    std::vector<FormCore*> forms = g_forms;
    for (FormCore* form : forms)
      if (IsLive(form)) form->DeliverStopRequest();
  }
  for (;;) {
    Posted posted{nullptr, {}};
    {
      std::lock_guard<std::mutex> lock(g_queue_mutex);
      if (g_queue.empty()) break;
      posted = std::move(g_queue.front());
      g_queue.pop_front();
    }
    if (IsLive(posted.form)) posted.form->Deliver(posted.message);
  }
}

std::u16string WithoutMarks(const std::u16string& text) {
  std::u16string plain;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == u'&' && i + 1 < text.size()) ++i;
    plain += text[i];
  }
  return plain;
}

char16_t MarkedKey(const std::u16string& text) {
  for (size_t i = 0; i + 1 < text.size(); ++i) {
    if (text[i] != u'&') continue;
    const char16_t c = text[i + 1];
    if (c == u'&') {
      ++i;
      continue;
    }
    return (c >= u'A' && c <= u'Z') ? char16_t(c - u'A' + u'a') : c;
  }
  return 0;
}

}  // namespace internal

using internal::g_preferences;
using internal::g_toolkit;

void SetPreferences(const Preferences& preferences) {
  if (g_toolkit) {
    g_preferences.unattended = preferences.unattended;
    return;
  }
  g_preferences = preferences;
  if (!preferences.terminal && !preferences.unattended) internal::PrepareGraphicalToolkit();
}

Surface Start() {
  if (!g_toolkit) {
    internal::g_ui_thread = std::this_thread::get_id();
    if (!g_preferences.terminal) g_toolkit = internal::GraphicalToolkit();
    if (!g_toolkit) g_toolkit = internal::TerminalToolkit(console::Attached());
  }
  return g_toolkit->surface();
}

bool Initialize() { return Start() == Surface::kDisplay; }

bool Unattended() { return g_preferences.unattended || Start() == Surface::kNone; }

std::unique_ptr<Form> CreateForm(int client_width, int client_height) {
  return internal::Current()->NewForm(client_width, client_height);
}

void ProcessMessages() {
  internal::Toolkit* toolkit = internal::Current();
  for (;;) {
    toolkit->ProcessEvents();
    internal::DispatchPending();
    if (!toolkit->EventsPending() && internal::PostedQueueEmpty()) break;
  }
}

void SetLanguage(const std::string& locale_name) { internal::g_language = locale_name; }
const std::string& internal::Language() { return internal::g_language; }
void SetWindowIcon(std::string png) { internal::g_window_icon = std::move(png); }
const std::string& internal::WindowIcon() { return internal::g_window_icon; }

void SetAnswerWords(const AnswerWords& words) { internal::g_words = words; }
const AnswerWords& CurrentAnswerWords() { return internal::g_words; }

MessageAnswer Ask(const std::u16string& caption, const std::u16string& text, MessageIcon icon,
                  const std::vector<Choice>& choices, size_t proposed) {
  const MessageAnswer taken = proposed < choices.size() ? choices[proposed].answer : MessageAnswer::kOk;
  if (Unattended()) {
    internal::Current()->Report(caption, text);
    return taken;
  }
  // Once a stop is requested, a question is answered as its Cancel would.
  if (stop_signals::Requested()) {
    for (const Choice& choice : choices)
      if (choice.answer == MessageAnswer::kCancel) return MessageAnswer::kCancel;
    return taken;
  }
  return internal::Current()->Ask(caption, text, icon, choices, proposed);
}

MessageAnswer ShowMessageBox(const std::u16string& caption, const std::u16string& text, MessageIcon icon,
                             MessageButtons buttons) {
  const AnswerWords& words = internal::g_words;
  if (buttons == MessageButtons::kYesNoCancel)
    return Ask(caption, text, icon,
               {{words.yes, MessageAnswer::kYes}, {words.no, MessageAnswer::kNo},
                {words.cancel, MessageAnswer::kCancel}},
               0);
  return Ask(caption, text, icon, {{words.ok, MessageAnswer::kOk}}, 0);
}

std::optional<std::u16string> AskText(const std::u16string& caption, const std::u16string& prompt,
                                      const std::u16string& proposed, bool hidden) {
  if (Unattended()) return proposed;
  // Once a stop is requested, the question is answered as Cancel.
  if (stop_signals::Requested()) return std::nullopt;
  if (internal::g_text_question_for_testing) return internal::g_text_question_for_testing(prompt, hidden);
  return internal::Current()->AskText(caption, prompt, proposed, hidden);
}

}  // namespace tavro::window

namespace tavro::window {

std::optional<std::u16string> BrowseForFolder(Form* owner, const std::u16string& title,
                                              const std::u16string& start) {
  if (internal::g_browser_for_testing) return internal::g_browser_for_testing(title);
  return internal::Current()->BrowseForFolder(owner, title, start);
}

void SetFolderBrowserForTesting(
    std::function<std::optional<std::u16string>(const std::u16string& title)> browser) {
  internal::g_browser_for_testing = std::move(browser);
}

}  // namespace tavro::window

namespace tavro::window {

void SetTextQuestionForTesting(
    std::function<std::optional<std::u16string>(const std::u16string& prompt, bool hidden)> question) {
  internal::g_text_question_for_testing = std::move(question);
}

}  // namespace tavro::window
