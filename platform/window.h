// The window layer: the few window parts the wizard is made of, laid out in
// pixels on a fixed client area, plus the message processing, posted
// messages, the folder browser, the desktop's opener, program start and a
// thread whose wait-for-end keeps answering the thread's questions.
//
// Only this layer touches the toolkit; the window above it talks to these
// classes and to Env. All texts are UTF-16. Captions may carry "&" marks:
// "&x" makes x the mnemonic, "&&" is a plain "&".
//
// Everything except Thread's own thread runs on the user-interface thread.
#ifndef TAVRO_PLATFORM_WINDOW_H_
#define TAVRO_PLATFORM_WINDOW_H_

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace tavro::window {

namespace internal {
struct FormAccess;
}

// Place and size in the client area, left-to-right coordinates.
struct Rect {
  int left = 0, top = 0, width = 0, height = 0;
  friend bool operator==(const Rect&, const Rect&) = default;
};

class Form;

class Control {
 public:
  virtual ~Control() = default;
  Control(const Control&) = delete;
  Control& operator=(const Control&) = delete;

  void SetVisible(bool visible);
  bool Visible() const;
  void SetEnabled(bool enabled);
  bool Enabled() const;
  void SetFocus();
  bool Focused() const;
  // The place given at creation.
  Rect Placed() const { return placed_; }
  // Where the control stands now in the client area (mirrored for a
  // right-to-left form), as the toolkit has laid it out.
  Rect Allocated() const;

  void* native() const { return native_; }

 protected:
  Control(Form* form, void* native, Rect placed) : form_(form), native_(native), placed_(placed) {}
  // The widget that takes the focus (the checked item of a radio group).
  virtual void* FocusTarget() const { return native_; }
  friend class Form;
  friend class Label;

  Form* form_;
  void* native_;
  Rect placed_;
  std::u16string text_;  // caption as given, "&" marks included
};

class Label : public Control {
 public:
  // With `mnemonic`, an "&" mark names the key that focuses the focus
  // control; otherwise the text is shown as it is.
  void SetCaption(const std::u16string& text, bool mnemonic = false);
  std::u16string Caption() const;
  void SetBold(bool bold);
  // Width in pixels of text drawn in this label's font.
  int TextWidth(const std::u16string& text) const;
  // The control whose focus the label's mnemonic moves to.
  void SetFocusControl(Control* control);

 private:
  using Control::Control;
  friend class Form;
};

class Edit : public Control {
 public:
  void SetText(const std::u16string& text);
  std::u16string Text() const;

 private:
  using Control::Control;
  friend class Form;
};

class Button : public Control {
 public:
  void SetCaption(const std::u16string& text);
  std::u16string Caption() const;
  // A picture of the icon theme (e.g. "folder") in place of a caption.
  void SetIcon(const char* icon_name);
  void SetOnClick(std::function<void()> handler) { on_click_ = std::move(handler); }
  // Runs the click handler, as a press of the button would.
  void Click();

 private:
  using Control::Control;
  friend class Form;
  std::function<void()> on_click_;
};

class CheckBox : public Control {
 public:
  void SetCaption(const std::u16string& text);
  std::u16string Caption() const;
  void SetChecked(bool checked);
  bool Checked() const;

 private:
  using Control::Control;
  friend class Form;
};

class RadioGroup : public Control {
 public:
  void SetCaption(const std::u16string& text);
  std::u16string Caption() const;
  // Replaces the items; none is selected afterwards.
  void SetItems(const std::vector<std::u16string>& items);
  std::vector<std::u16string> Items() const;
  // -1: no item selected.
  void SetItemIndex(int index);
  int ItemIndex() const;

 private:
  RadioGroup(Form* form, void* native, Rect placed, int columns);
  void* FocusTarget() const override;
  friend class Form;
  int columns_;
  std::vector<std::u16string> items_;
  void* grid_ = nullptr;
  void* none_ = nullptr;  // hidden member of the group, active when nothing is selected
  std::vector<void*> buttons_;
};

class ProgressBar : public Control {
 public:
  // 0 to 100.
  void SetPosition(int position);
  int Position() const;

 private:
  using Control::Control;
  friend class Form;
};

class Bevel : public Control {
 private:
  using Control::Control;
  friend class Form;
};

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
  Form(int client_width, int client_height);
  ~Form();
  Form(const Form&) = delete;
  Form& operator=(const Form&) = delete;

  // Controls live as long as the form. In a right-to-left form they stand at
  // their mirrored places; call SetRightToLeft before adding them.
  Label* AddLabel(Rect place, LabelStyle style = {});
  Edit* AddEdit(Rect place);
  Button* AddButton(Rect place);
  CheckBox* AddCheckBox(Rect place, bool word_wrap = false);
  RadioGroup* AddRadioGroup(Rect place, int columns);
  ProgressBar* AddProgressBar(Rect place);
  Bevel* AddBevel(Rect place);

  void SetRightToLeft(bool rtl);
  bool RightToLeft() const { return rtl_; }
  void SetCaption(const std::u16string& caption);
  std::u16string Caption() const;
  // Tab and Shift+Tab walk these, skipping hidden and disabled ones.
  void SetTabOrder(std::vector<Control*> order) { tab_order_ = std::move(order); }
  // The button that Enter presses unless the focus is on another push button.
  void SetDefaultButton(Button* button);
  Button* DefaultButton() const { return default_button_; }

  // Key preview: every typed character reaches this first; true = handled.
  void SetOnKeyPress(std::function<bool(char32_t)> handler) { on_key_press_ = std::move(handler); }
  // Runs once, from the message processing after the form is first shown.
  void SetOnActivate(std::function<void()> handler) { on_activate_ = std::move(handler); }
  void SetOnMessage(std::function<void(Message&)> handler) { on_message_ = std::move(handler); }
  // Posting is safe from any thread.
  void PostMessage(Message message);
  // True when a message of this number waits for this form: a handler whose
  // effect the next such message overwrites anyway may leave the work to it.
  bool MessageWaiting(uint32_t number) const;

  // Shows the form centred on the screen.
  void Show();
  // Hides the form and ends RunUntilClosed once control returns to it.
  void Close();
  bool Closed() const { return closed_; }
  // The form has been shown on the screen.
  bool Mapped() const { return mapped_; }
  // Draws the form (or one control) now, not at the next frame.
  void Repaint();
  void Repaint(Control* control);
  // Shows the form and runs the message loop until the form is closed.
  void RunUntilClosed();

  // Sends a typed key to the form as the keyboard would (tests; "Escape",
  // "Return", "Tab" or a character).
  void SendKey(const char* key_name);

  void* native() const { return window_; }

 private:
  friend class Control;
  friend struct internal::FormAccess;
  template <typename T, typename... Args>
  T* Adopt(Rect place, void* widget, Args&&... args);
  void Put(void* widget, Rect place);

  void* window_ = nullptr;
  void* fixed_ = nullptr;
  int client_width_, client_height_;
  bool rtl_ = false;
  bool closed_ = false;
  bool mapped_ = false;
  bool activated_ = false;
  std::u16string caption_;
  Button* default_button_ = nullptr;
  std::vector<std::unique_ptr<Control>> controls_;
  std::vector<Control*> tab_order_;
  std::function<bool(char32_t)> on_key_press_;
  std::function<void()> on_activate_;
  std::function<void(Message&)> on_message_;
};

// Makes sure the toolkit is up (opens the display). False without a display.
bool Initialize();

// One pass of message processing: every pending toolkit event and every
// posted message is dispatched, until nothing is waiting.
void ProcessMessages();

// The folder browser: a folder chooser owned by `owner`, titled `title`,
// starting at `start` when that folder exists. The chosen folder's path, or
// nothing when the user cancels.
std::optional<std::u16string> BrowseForFolder(Form* owner, const std::u16string& title,
                                              const std::u16string& start);

// Opens a file or folder with the desktop's opener; never through a shell.
void OpenWithDesktop(const std::u16string& path);

// Starts `program` directly (no shell) with `arguments`, in `folder`. A file
// that is not executable is handed to the desktop's opener instead. The
// result is not waited for; false when nothing could be started.
bool StartProgram(const std::u16string& program, const std::vector<std::u16string>& arguments,
                  const std::u16string& folder);

// Seams for tests: replace what the three calls above do (empty = restore).
void SetFolderBrowserForTesting(
    std::function<std::optional<std::u16string>(const std::u16string& title)> browser);
void SetOpenerForTesting(std::function<void(const std::u16string& path)> opener);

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
