// The window layer: the few window parts the wizard is made of, laid out in
// pixels on a fixed client area, plus the message processing, posted
// messages, message boxes and questions, the folder browser, the desktop's
// opener, program start and a thread whose wait-for-end keeps answering the
// thread's questions.
//
// The classes here are interfaces. An implementation is chosen at run time,
// once, by Start: the graphical one where a display can be opened, else the
// terminal one where standard input or standard error is a terminal, else
// one that asks nobody. The window above talks to these interfaces and to
// Env and never learns which implementation it has.
//
// All texts are UTF-16. Captions may carry "&" marks: "&x" makes x the
// mnemonic, "&&" is a plain "&". Everything except Thread's own thread runs
// on the user-interface thread.
#ifndef TAVRO_PLATFORM_WINDOW_H_
#define TAVRO_PLATFORM_WINDOW_H_

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/env.h"

namespace tavro::window {

// Place and size in the client area, left-to-right coordinates.
struct Rect {
  int left = 0, top = 0, width = 0, height = 0;
  friend bool operator==(const Rect&, const Rect&) = default;
};

class Control {
 public:
  virtual ~Control() = default;
  Control(const Control&) = delete;
  Control& operator=(const Control&) = delete;

  virtual void SetVisible(bool visible) = 0;
  virtual bool Visible() const = 0;
  virtual void SetEnabled(bool enabled) = 0;
  virtual bool Enabled() const = 0;
  virtual void SetFocus() = 0;
  virtual bool Focused() const = 0;
  // The place given at creation.
  virtual Rect Placed() const = 0;
  // Where the control stands now in the client area (mirrored for a
  // right-to-left form), as the implementation has laid it out.
  virtual Rect Allocated() const = 0;

 protected:
  Control() = default;
};

class Label : public Control {
 public:
  // With `mnemonic`, an "&" mark names the key that focuses the focus
  // control; otherwise the text is shown as it is.
  virtual void SetCaption(const std::u16string& text, bool mnemonic = false) = 0;
  virtual std::u16string Caption() const = 0;
  virtual void SetBold(bool bold) = 0;
  // Width in pixels of text drawn in this label's font. Where text is laid
  // out in character cells, a cell is as wide as makes the label's own
  // width span the cells it can use.
  virtual int TextWidth(const std::u16string& text) const = 0;
  // The control whose focus the label's mnemonic moves to.
  virtual void SetFocusControl(Control* control) = 0;
  virtual Control* FocusControl() const = 0;
};

class Edit : public Control {
 public:
  virtual void SetText(const std::u16string& text) = 0;
  virtual std::u16string Text() const = 0;
};

class Button : public Control {
 public:
  virtual void SetCaption(const std::u16string& text) = 0;
  virtual std::u16string Caption() const = 0;
  // A picture of the icon theme (e.g. "folder") in place of a caption.
  virtual void SetIcon(const char* icon_name) = 0;
  virtual void SetOnClick(std::function<void()> handler) = 0;
  // Runs the click handler, as a press of the button would; a hidden or
  // disabled button does not answer.
  virtual void Click() = 0;
};

class CheckBox : public Control {
 public:
  virtual void SetCaption(const std::u16string& text) = 0;
  virtual std::u16string Caption() const = 0;
  virtual void SetChecked(bool checked) = 0;
  virtual bool Checked() const = 0;
};

class RadioGroup : public Control {
 public:
  virtual void SetCaption(const std::u16string& text) = 0;
  virtual std::u16string Caption() const = 0;
  // Replaces the items; none is selected afterwards.
  virtual void SetItems(const std::vector<std::u16string>& items) = 0;
  virtual std::vector<std::u16string> Items() const = 0;
  // -1: no item selected.
  virtual void SetItemIndex(int index) = 0;
  virtual int ItemIndex() const = 0;
};

class ProgressBar : public Control {
 public:
  // 0 to 100.
  virtual void SetPosition(int position) = 0;
  virtual int Position() const = 0;
  // What the position stands for: bytes done of the run's total and the
  // files written so far. A surface that shows only the bar ignores it; the
  // terminal draws amount, rate and time left from it.
  virtual void SetAmount(uint64_t done, uint64_t total, uint64_t files) {}
};

class Bevel : public Control {};

// A message posted to a form: handled by the form's message handler at the
// next message processing; the message owns its payload, which is released
// after the handler returns (also when the form is gone by then).
struct Message {
  uint32_t number = 0;
  uintptr_t wparam = 0;
  std::unique_ptr<char16_t[]> lparam;
};

struct LabelStyle {
  bool autosize = false;  // takes the size of its text; the given size is ignored
  bool word_wrap = false;
};

// One top-level window with a fixed border and a client area of a fixed size.
class Form {
 public:
  virtual ~Form() = default;
  Form(const Form&) = delete;
  Form& operator=(const Form&) = delete;

  // Controls live as long as the form. In a right-to-left form they stand at
  // their mirrored places; call SetRightToLeft before adding them.
  virtual Label* AddLabel(Rect place, LabelStyle style = {}) = 0;
  virtual Edit* AddEdit(Rect place) = 0;
  virtual Button* AddButton(Rect place) = 0;
  virtual CheckBox* AddCheckBox(Rect place, bool word_wrap = false) = 0;
  virtual RadioGroup* AddRadioGroup(Rect place, int columns) = 0;
  virtual ProgressBar* AddProgressBar(Rect place) = 0;
  virtual Bevel* AddBevel(Rect place) = 0;

  virtual void SetRightToLeft(bool rtl) = 0;
  virtual bool RightToLeft() const = 0;
  virtual void SetCaption(const std::u16string& caption) = 0;
  virtual std::u16string Caption() const = 0;
  // Tab and Shift+Tab walk these, skipping hidden and disabled ones; where
  // the form is read out line by line, this is the order of its questions.
  virtual void SetTabOrder(std::vector<Control*> order) = 0;
  // The button that Enter presses unless the focus is on another push button.
  virtual void SetDefaultButton(Button* button) = 0;
  virtual Button* DefaultButton() const = 0;

  // Key preview: every typed character reaches this first; true = handled.
  virtual void SetOnKeyPress(std::function<bool(char32_t)> handler) = 0;
  // Runs once, from the message processing after the form is first shown.
  virtual void SetOnActivate(std::function<void()> handler) = 0;
  virtual void SetOnMessage(std::function<void(Message&)> handler) = 0;
  // Runs when the user asks to close the form (the title bar's close button,
  // Alt+F4, the window manager); without a handler the form closes.
  virtual void SetOnCloseRequest(std::function<void()> handler) = 0;
  // Runs once, from the message processing, when a stop was requested from
  // outside during a run (see platform/stop_signals.h).
  virtual void SetOnStopRequest(std::function<void()> handler) = 0;
  // Posting is safe from any thread.
  virtual void PostMessage(Message message) = 0;
  // True when a message of this number waits for this form: a handler whose
  // effect the next such message overwrites anyway may leave the work to it.
  virtual bool MessageWaiting(uint32_t number) const = 0;

  // Shows the form centred on the screen.
  virtual void Show() = 0;
  // Hides the form and ends RunUntilClosed once control returns to it.
  virtual void Close() = 0;
  virtual bool Closed() const = 0;
  // The form has been shown on the screen.
  virtual bool Mapped() const = 0;
  // Draws the form (or one control) now, not at the next frame.
  virtual void Repaint() = 0;
  virtual void Repaint(Control* control) = 0;
  // Shows the form and runs the message loop until the form is closed.
  virtual void RunUntilClosed() = 0;

  // Sends a typed key to the form as the keyboard would (tests; "Escape",
  // "Return", "Tab" or a character).
  virtual void SendKey(const char* key_name) = 0;
  // Asks the form to close as the window manager would (tests).
  virtual void RequestClose() = 0;

 protected:
  Form() = default;
};

// ---- The implementation ---------------------------------------------------------

enum class Surface {
  kDisplay,   // windows on a display
  kTerminal,  // questions and answers on a terminal
  kNone,      // nobody to ask: proposed answers are taken
};

struct Preferences {
  bool terminal = false;    // use the terminal even where a display exists
  bool unattended = false;  // ask nothing, whatever the surface
};

// Takes effect at Start; later calls change only `unattended`.
void SetPreferences(const Preferences& preferences);

// Chooses the implementation, once; the surface it works on.
Surface Start();

// Starts the layer; true when it shows windows on a display.
bool Initialize();

// Nothing is asked: message boxes go to standard error, prefixed by their
// caption, and every question takes its proposed answer.
bool Unattended();

// A new form of the implementation in use.
std::unique_ptr<Form> CreateForm(int client_width, int client_height);

// One pass of message processing: every pending event and every posted
// message is dispatched, until nothing is waiting.
void ProcessMessages();

// ---- Message boxes and questions ----------------------------------------------

// One possible answer: its word (an "&" mark names its key) and value.
struct Choice {
  std::u16string word;
  MessageAnswer answer;
};

// The language of the window's texts, as a locale name ("de", "pt_BR",
// "zh_TW"): the toolkit's own words on its dialogs' buttons (Yes, No,
// Cancel, Select) follow it, whatever the C library's locale; English where
// the toolkit has no words for it.
void SetLanguage(const std::string& locale_name);

// The picture of the forms made from now on in the desktop's task bar and
// title bar: the bytes of a PNG file. Empty, or bytes that do not decode,
// keep the desktop theme's. Only the graphical implementation on Linux
// shows it; a Windows program has its icon among its resources.
void SetWindowIcon(std::string png);

// The words of the standard answers; English until set.
struct AnswerWords {
  std::u16string ok = u"&OK", yes = u"&Yes", no = u"&No", cancel = u"&Cancel";
};
void SetAnswerWords(const AnswerWords& words);
const AnswerWords& CurrentAnswerWords();

// A message box without owner window: the text, and the choices to answer
// with (`proposed` is the index of the one Enter takes). Unattended, the
// caption and text go to standard error and the proposed answer is taken.
MessageAnswer Ask(const std::u16string& caption, const std::u16string& text, MessageIcon icon,
                  const std::vector<Choice>& choices, size_t proposed);
// The standard boxes: OK, or Yes / No / Cancel with Yes proposed.
MessageAnswer ShowMessageBox(const std::u16string& caption, const std::u16string& text, MessageIcon icon,
                             MessageButtons buttons);
// Reads one line of text, `proposed` given; nothing when cancelled. `hidden`
// keeps the typed text from being shown (a password). Unattended, the
// proposed text.
std::optional<std::u16string> AskText(const std::u16string& caption, const std::u16string& prompt,
                                      const std::u16string& proposed, bool hidden);

// The folder browser: a folder chooser owned by `owner`, titled `title`,
// starting at `start` when that folder exists. The chosen folder's path, or
// nothing when the user cancels.
std::optional<std::u16string> BrowseForFolder(Form* owner, const std::u16string& title,
                                              const std::u16string& start);

// Opens a file or folder with the desktop's opener; never through a shell.
// Without a display, or with nobody to see it, nothing happens.
void OpenWithDesktop(const std::u16string& path);
// OpenWithDesktop would show something: there is a display and an opener
// for it (or a test's opener). Where it is false, offering to open a folder
// only misleads.
bool CanOpenWithDesktop();

// Starts `program` directly (no shell) with `arguments`, in `folder`. A file
// that is not executable is handed to the desktop's opener instead. The
// result is not waited for; false when nothing could be started, and then
// `problem` (when given) says why.
bool StartProgram(const std::u16string& program, const std::vector<std::u16string>& arguments,
                  const std::u16string& folder, std::string* problem = nullptr);
// The same, waiting for the program's end: its exit status (128 + the
// signal's number when a signal ended it), or nothing when it could not be
// started. A file that is not executable goes to the opener, status 0.
std::optional<int> RunProgram(const std::u16string& program, const std::vector<std::u16string>& arguments,
                              const std::u16string& folder, std::string* problem = nullptr);

// Seams for tests: replace what the calls above do (empty = restore).
void SetFolderBrowserForTesting(
    std::function<std::optional<std::u16string>(const std::u16string& title)> browser);
void SetOpenerForTesting(std::function<void(const std::u16string& path)> opener);
// Answers AskText where a person would (not in an unattended run).
void SetTextQuestionForTesting(
    std::function<std::optional<std::u16string>(const std::u16string& prompt, bool hidden)> question);

// A thread with wait-for-end. The body is Execute, which runs on a thread of
// its own once Start is called. A dialog cannot be shown from that thread,
// so the thread hands it to CallOnUserInterfaceThread: WaitFor runs such
// calls on the user-interface thread and does nothing else until the thread
// has ended. The object is not freed when the thread ends.
class Thread {
 public:
  Thread() = default;
  virtual ~Thread();
  Thread(const Thread&) = delete;
  Thread& operator=(const Thread&) = delete;

  // Waits for Execute to end and returns its result.
  int32_t WaitFor();

  // On a Thread: runs `call` on the user-interface thread, which must be in
  // (or come to) WaitFor, and returns its result. Elsewhere: runs it here.
  static int32_t CallOnUserInterfaceThread(const std::function<int32_t()>& call);

  struct Shared;  // state shared with the running thread

 protected:
  virtual int32_t Execute() = 0;
  // Starts Execute; a subclass calls it once its fields are set.
  void Start();

 private:
  std::shared_ptr<Shared> shared_;
  std::thread thread_;
};

}  // namespace tavro::window

#endif  // TAVRO_PLATFORM_WINDOW_H_
