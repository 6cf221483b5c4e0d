// The conversation on a terminal. A view is read out from the form's state:
// its labels from top to bottom, then a question for each control the user
// can change (in tab order), then the choice among its buttons. During a
// run the view is one line on the terminal, redrawn in place.
#include <algorithm>
#include <chrono>
#include <cwctype>
#include <memory>

#include "platform/console.h"
#include "platform/printable.h"
#include "platform/terminal/conversation.h"
#include "platform/terminal/line_editor.h"
#include "platform/terminal/progress_line.h"
#include "platform/terminal/terminal_io.h"
#include "platform/terminal/text_cells.h"
#include "platform/terminal/text_form.h"

namespace tavro::window::internal {

namespace {

using Clock = std::chrono::steady_clock;

// The line is redrawn at most this often: a terminal shows no more.
constexpr auto kRedrawInterval = std::chrono::milliseconds(200);

constexpr char16_t kBold[] = u"\x1b[1m";
constexpr char16_t kPlain[] = u"\x1b[0m";

template <typename T>
std::vector<T*> Visible(const TextForm& form) {
  std::vector<T*> found;
  for (const auto& control : form.controls())
    if (auto* c = dynamic_cast<T*>(control.get()); c && c->Visible()) found.push_back(c);
  return found;
}

// Labels from top to bottom, as a reader meets them.
std::vector<TextLabel*> LabelsInReadingOrder(const TextForm& form) {
  std::vector<TextLabel*> labels = Visible<TextLabel>(form);
  std::stable_sort(labels.begin(), labels.end(), [](TextLabel* a, TextLabel* b) {
    return a->Placed().top != b->Placed().top ? a->Placed().top < b->Placed().top
                                              : a->Placed().left < b->Placed().left;
  });
  return labels;
}

std::u16string Shown(const TextLabel* label) {
  return label->mnemonic() ? WithoutMarks(label->Caption()) : label->Caption();
}

// "\r" and "\r\n" of the texts become the terminal's line breaks; every
// other control character (a name's ESC or BEL) is shown escaped, so that
// nothing a text holds drives the terminal.
std::u16string Lines(const std::u16string& text) {
  std::u16string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') continue;
    out += text[i] == u'\r' ? u'\n' : text[i];
  }
  return Printable(out, /*keep_line_breaks=*/true);
}

char32_t Lower(char32_t c) { return char32_t(std::towlower(wint_t(c))); }

// A word with its key in brackets: "&Yes" as "[Y]es".
std::u16string WithKey(const std::u16string& word) {
  std::u16string out;
  bool marked = false;
  for (size_t i = 0; i < word.size(); ++i) {
    if (word[i] == u'&' && i + 1 < word.size()) {
      ++i;
      if (word[i] != u'&' && !marked) {
        out += u'[';
        out += word[i];
        out += u']';
        marked = true;
        continue;
      }
    }
    out += word[i];
  }
  return out;
}

class TerminalConversation : public TextConversation {
 public:
  bool ok() const { return io_.ok(); }

  void RunView(TextForm& form) override;
  void Changed(TextForm& form, Control* source, bool now) override;
  void Closed(TextForm& form) override;
  int CellsFor(const TextForm& form, const TextLabel* label) override;
  MessageAnswer Ask(const std::u16string& caption, const std::u16string& text, const std::vector<Choice>& choices,
                    size_t proposed) override;
  bool Report(const std::u16string& caption, const std::u16string& text) override;
  std::optional<std::u16string> AskText(const std::u16string& caption, const std::u16string& prompt,
                                        const std::u16string& proposed, bool hidden) override;
  void ServeInput() override;

 private:
  // What a choice among words came to.
  enum : int { kEscaped = -1, kGone = -2, kKept = -3 };
  // Offers `words` ("&" marks name their keys; digits count them too);
  // Enter takes `enter` (or keeps what is, when -1).
  int Choose(const std::vector<std::u16string>& words, int enter);
  // Escape, or the end of the input: the view's Escape (Cancel).
  void Escape(TextForm& form, bool stop);
  void PrintView(TextForm& form);
  void PrintCaption(TextForm& form);
  bool AskControl(TextForm& form, Control* control);

  // Cells of a line that never wraps: the terminal's width, read again for
  // every text, so that a resized terminal gets lines of its new width.
  int LineCells() const { return std::max(1, io_.Columns() - 1); }
  // A paragraph as the terminal shows it: escaped and wrapped to its width.
  std::u16string Paragraph(const std::u16string& text) const { return Wrapped(Lines(text), LineCells()); }
  void WriteParagraph(const std::u16string& text) { io_.Write(Paragraph(text) + u"\n"); }

  void BeginProgress(TextForm& form);
  void DrawProgress(bool now);
  void EndProgress();
  // Ends the progress line where it stands, so that what follows starts on
  // a line of its own; the line comes back below it at the next drawing.
  void FinishProgressLine();
  static void FinishOpenLine();
  ProgressFigures Figures() const;
  std::u16string LiveText(bool above) const;

  TerminalIo io_;
  std::u16string printed_view_;  // the labels last printed, to print a view again only when it changed
  bool caption_printed_ = false;

  TextForm* progress_form_ = nullptr;  // during a run
  const TextProgressBar* bar_ = nullptr;
  std::vector<const TextLabel*> live_;  // the labels that make the progress line
  std::unique_ptr<TerminalIo::RawMode> progress_raw_;
  Clock::time_point last_draw_{};
  Clock::time_point started_{};
  bool line_shown_ = false;

  static TerminalConversation* open_line_owner_;
};

TerminalConversation* TerminalConversation::open_line_owner_ = nullptr;

void TerminalConversation::PrintCaption(TextForm& form) {
  if (caption_printed_) return;
  WriteParagraph(u"== " + form.Caption() + u" ==");
  caption_printed_ = true;
}

void TerminalConversation::PrintView(TextForm& form) {
  PrintCaption(form);
  std::u16string view;
  for (TextLabel* label : LabelsInReadingOrder(form)) {
    // A label that names an input is that input's prompt.
    if (label->FocusControl() && label->FocusControl()->Visible()) continue;
    const std::u16string text = Paragraph(Shown(label));
    if (text.empty()) continue;
    view += (label->bold() ? kBold + text + kPlain : text) + u"\n";
  }
  if (view == printed_view_) return;
  printed_view_ = view;
  io_.Write(u"\n" + view);
}

void TerminalConversation::RunView(TextForm& form) {
  EndProgress();
  PrintView(form);
  for (Control* control : form.tab_order()) {
    if (form.Closed()) return;
    if (!control->Visible() || !control->Enabled()) continue;
    if (!AskControl(form, control)) return;
  }
  std::vector<Button*> buttons;
  for (Control* control : form.tab_order())
    if (auto* b = dynamic_cast<Button*>(control); b && b->Visible() && b->Enabled() && !b->Caption().empty())
      buttons.push_back(b);
  if (buttons.empty()) {
    form.Close();
    return;
  }
  Button* chosen = buttons.front();
  if (buttons.size() > 1 || chosen != form.DefaultButton()) {
    std::vector<std::u16string> words;
    int enter = -1;
    for (size_t i = 0; i < buttons.size(); ++i) {
      words.push_back(buttons[i]->Caption());
      if (buttons[i] == form.DefaultButton()) enter = int(i);
    }
    const int answer = Choose(words, enter);
    if (answer < 0) {
      if (answer != kKept) Escape(form, answer == kGone);
      return;
    }
    chosen = buttons[size_t(answer)];
  }
  chosen->Click();
}

bool TerminalConversation::AskControl(TextForm& form, Control* control) {
  if (auto* edit = dynamic_cast<Edit*>(control)) {
    for (TextLabel* label : Visible<TextLabel>(form))
      if (label->FocusControl() == edit) WriteParagraph(Shown(label));
    EditResult result = EditLine(io_, u"> ", edit->Text(), false);
    if (!result.line) {
      Escape(form, result.end == EditEnd::kStop);
      return false;
    }
    edit->SetText(*result.line);
    return true;
  }
  if (auto* group = dynamic_cast<RadioGroup*>(control)) {
    WriteParagraph(WithoutMarks(group->Caption()));
    const int answer = Choose(group->Items(), group->ItemIndex() >= 0 ? group->ItemIndex() : -1);
    if (answer == kEscaped || answer == kGone) {
      Escape(form, answer == kGone);
      return false;
    }
    if (answer >= 0) group->SetItemIndex(answer);
    return true;
  }
  if (auto* box = dynamic_cast<CheckBox*>(control)) {
    const AnswerWords& words = CurrentAnswerWords();
    WriteParagraph(WithoutMarks(box->Caption()) + u"?");
    const int answer = Choose({words.yes, words.no}, box->Checked() ? 0 : 1);
    if (answer == kEscaped || answer == kGone) {
      Escape(form, answer == kGone);
      return false;
    }
    box->SetChecked(answer == 0);
    return true;
  }
  return true;
}

void TerminalConversation::Escape(TextForm& form, bool stop) {
  // A stop request is the run's to see (outside a run it has ended the
  // program already); Escape and a vanished terminal are the view's Escape.
  if (stop) return;
  if (!form.PreviewKey(27)) form.Close();
}

int TerminalConversation::Choose(const std::vector<std::u16string>& words, int enter) {
  // The offer breaks between its choices, never inside one.
  std::vector<std::u16string> pieces;
  for (size_t i = 0; i < words.size(); ++i) {
    const std::u16string number = u"(" + std::u16string(1, char16_t(u'1' + i)) + u") ";
    std::u16string piece = Lines(MarkedKey(words[i]) ? WithKey(words[i]) : number + words[i]);
    if (i + 1 < words.size()) piece += u" /";
    pieces.push_back(std::move(piece));
  }
  if (enter >= 0) pieces.push_back(u"(Enter: " + Lines(WithoutMarks(words[size_t(enter)])) + u")");
  std::u16string offer;
  const int cells = LineCells();
  // The answer is echoed behind the offer, on its last line.
  int echo = 0;
  for (const std::u16string& word : words) echo = std::max(echo, 1 + CellWidth(Lines(WithoutMarks(word))));
  int used = 0;
  for (size_t i = 0; i < pieces.size(); ++i) {
    const int width = CellWidth(pieces[i]) + (i + 1 == pieces.size() ? echo : 0);
    // The Enter hint stands two blanks apart from the choices.
    const int gap = enter >= 0 && i + 1 == pieces.size() ? 2 : 1;
    if (used > 0 && used + gap + width > cells) {
      offer += u"\n";
      used = 0;
    } else if (used > 0) {
      offer.append(size_t(gap), u' ');
      used += gap;
    }
    offer += pieces[i];
    used += width;
  }
  io_.Write(offer + u" ");
  TerminalIo::RawMode raw(io_);
  for (;;) {
    const Key key = io_.ReadKey();
    switch (key.kind) {
      case Key::kEnter:
        io_.Write((enter >= 0 ? Lines(WithoutMarks(words[size_t(enter)])) : u"") + u"\n");
        return enter >= 0 ? enter : kKept;
      case Key::kEscape:
        io_.WriteBytes("\n");
        return kEscaped;
      case Key::kEnd_Input:
      case Key::kStop:
        io_.WriteBytes("\n");
        return kGone;
      case Key::kChar:
        for (size_t i = 0; i < words.size(); ++i) {
          const char16_t mark = MarkedKey(words[i]);
          if ((mark && Lower(key.c) == Lower(mark)) || key.c == char32_t(U'1' + i)) {
            io_.Write(Lines(WithoutMarks(words[i])) + u"\n");
            return int(i);
          }
        }
        break;
      default:
        break;
    }
  }
}

MessageAnswer TerminalConversation::Ask(const std::u16string& caption, const std::u16string& text,
                                        const std::vector<Choice>& choices, size_t proposed) {
  const MessageAnswer taken = proposed < choices.size() ? choices[proposed].answer : MessageAnswer::kOk;
  FinishProgressLine();
  io_.Write(u"\n" + Paragraph(caption + u": " + text) + u"\n");
  MessageAnswer answer = taken;
  if (choices.size() > 1) {
    std::vector<std::u16string> words;
    for (const Choice& choice : choices) words.push_back(choice.word);
    const int chosen = Choose(words, int(proposed));
    if (chosen >= 0) {
      answer = choices[size_t(chosen)].answer;
    } else {
      for (const Choice& choice : choices)
        if (choice.answer == MessageAnswer::kCancel) answer = MessageAnswer::kCancel;
    }
  }
  if (progress_form_) DrawProgress(true);
  return answer;
}

bool TerminalConversation::Report(const std::u16string& caption, const std::u16string& text) {
  if (!io_.writes_standard_error()) return false;
  // The message goes below the progress line, which comes back below it.
  FinishProgressLine();
  io_.Write(Wrapped(ReportLines(caption, text), LineCells()));
  if (progress_form_) DrawProgress(true);
  return true;
}

std::optional<std::u16string> TerminalConversation::AskText(const std::u16string& caption,
                                                            const std::u16string& prompt,
                                                            const std::u16string& proposed, bool hidden) {
  FinishProgressLine();
  io_.Write(u"\n" + Paragraph(caption + u": " + prompt) + u"\n");
  EditResult result = EditLine(io_, u"> ", proposed, hidden);
  if (progress_form_) DrawProgress(true);
  return result.line;
}

// ---- The progress line ---------------------------------------------------------------

void TerminalConversation::Changed(TextForm& form, Control* source, bool now) {
  const std::vector<TextProgressBar*> bars = Visible<TextProgressBar>(form);
  if (bars.empty()) {
    if (progress_form_ == &form) EndProgress();
    return;
  }
  if (progress_form_ != &form) {
    // The view is complete once it is painted or its bar moves.
    if (!now && dynamic_cast<ProgressBar*>(source) == nullptr) return;
    EndProgress();
    progress_form_ = &form;
    bar_ = bars.front();
    BeginProgress(form);
  }
  DrawProgress(now);
}

void TerminalConversation::BeginProgress(TextForm& form) {
  // Labels with text are the view's heading; the empty ones fill in as the
  // run goes and make up the progress line.
  live_.clear();
  std::u16string heading;
  for (TextLabel* label : LabelsInReadingOrder(form)) {
    if (label->Caption().empty()) {
      live_.push_back(label);
    } else {
      const std::u16string text = Paragraph(Shown(label));
      heading += (label->bold() ? kBold + text + kPlain : text) + u"\n";
    }
  }
  printed_view_.clear();
  PrintCaption(form);
  io_.Write(u"\n" + heading);
  progress_raw_ = std::make_unique<TerminalIo::RawMode>(io_);
  last_draw_ = Clock::time_point{};
  started_ = Clock::now();
}

// The labels beside the bar (on its line or below it), or those above it,
// which say what is being done.
std::u16string TerminalConversation::LiveText(bool above) const {
  std::u16string text;
  for (const TextLabel* label : live_) {
    if (!label->Visible() || label->Caption().empty()) continue;
    if ((label->Placed().top < bar_->Placed().top) != above) continue;
    if (!text.empty()) text += u"  ";
    text += Lines(Shown(label));
  }
  for (char16_t& c : text)
    if (c == u'\n') c = u' ';
  return text;
}

ProgressFigures TerminalConversation::Figures() const {
  ProgressFigures figures;
  figures.percent = bar_->Position();
  figures.status = LiveText(/*above=*/false);
  figures.item = LiveText(/*above=*/true);
  figures.done = bar_->done();
  figures.total = bar_->total();
  figures.seconds = std::chrono::duration<double>(Clock::now() - started_).count();
  return figures;
}

void TerminalConversation::DrawProgress(bool now) {
  if (!progress_form_) return;
  const Clock::time_point time = Clock::now();
  if (!now && line_shown_ && time - last_draw_ < kRedrawInterval) return;
  last_draw_ = time;
  // Whatever the labels hold, the line never wraps, at the width the
  // terminal has now.
  io_.Write(u"\r" + ProgressLine(Figures(), LineCells()) + u"\x1b[K");
  line_shown_ = true;
  open_line_owner_ = this;
  console::SetOpenLine(&TerminalConversation::FinishOpenLine);
}

void TerminalConversation::FinishOpenLine() {
  if (open_line_owner_ != nullptr) open_line_owner_->FinishProgressLine();
}

void TerminalConversation::FinishProgressLine() {
  if (!line_shown_) return;
  line_shown_ = false;
  console::SetOpenLine(nullptr);
  io_.WriteBytes("\n");
}

void TerminalConversation::EndProgress() {
  if (!progress_form_) return;
  DrawProgress(true);
  FinishProgressLine();
  // What the run came to, also where it went too fast for the line to show
  // more than its start and its end.
  const ProgressFigures figures = Figures();
  io_.Write(Wrapped(ClosingLine(bar_->files(), figures.done, figures.seconds), LineCells()) + u"\n");
  open_line_owner_ = nullptr;
  progress_raw_.reset();
  progress_form_ = nullptr;
  bar_ = nullptr;
  live_.clear();
}

void TerminalConversation::Closed(TextForm& form) {
  if (progress_form_ == &form) EndProgress();
}

int TerminalConversation::CellsFor(const TextForm& form, const TextLabel* label) {
  const int cells = LineCells();
  if (progress_form_ == &form && std::find(live_.begin(), live_.end(), label) != live_.end() &&
      label->Placed().top < bar_->Placed().top)
    return std::max(8, ItemCells(Figures(), cells));
  return std::max(8, cells);
}

void TerminalConversation::ServeInput() {
  if (!progress_form_) return;
  for (;;) {
    const Key key = io_.ReadKey(/*wait=*/false);
    if (key.kind == Key::kNone || key.kind == Key::kStop) return;
    if (key.kind == Key::kEscape) {
      progress_form_->PreviewKey(27);
      return;
    }
    // Enter presses the view's default button (Cancel), as in the window.
    if (key.kind == Key::kEnter && !progress_form_->PreviewKey(13)) {
      if (Button* button = progress_form_->DefaultButton()) button->Click();
      return;
    }
  }
}

}  // namespace

std::unique_ptr<TextConversation> NewTerminalConversation() {
  auto conversation = std::make_unique<TerminalConversation>();
  if (!conversation->ok()) return nullptr;
  return conversation;
}

}  // namespace tavro::window::internal
