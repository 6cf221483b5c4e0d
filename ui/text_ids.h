// The language texts the window shows, by their string ids.
#ifndef TAVRO_UI_TEXT_IDS_H_
#define TAVRO_UI_TEXT_IDS_H_

namespace tavro {

// The buttons, and the answers of the window layer's questions.
inline constexpr int kTextNext = 6;
inline constexpr int kTextCancel = 7;
inline constexpr int kTextFinish = 8;            // the last button's caption
inline constexpr int kTextAbout = 9;
inline constexpr int kTextOk = 10;
inline constexpr int kTextYes = 14;
inline constexpr int kTextNo = 15;

// The destination view.
inline constexpr int kTextBrowseTo = 18;         // the folder browser's prompt
inline constexpr int kTextFolderLocation = 19;   // the view's heading
inline constexpr int kTextExtract = 21;          // "Extract" <product> "to:"
inline constexpr int kTextDestinationHelp = 22;  // the view's description
inline constexpr int kTextTo = 24;
inline constexpr int kTextOverwriteMode = 25;    // the overwrite choice's caption
inline constexpr int kTextConfirm = 26;          // its three items
inline constexpr int kTextSkip = 27;
inline constexpr int kTextOverwrite = 28;

// The overwrite question.
inline constexpr int kTextConfirmOverwrite = 29;
inline constexpr int kTextFile = 30;

// The run and its messages.
inline constexpr int kTextWriteProblem = 33;     // files could not be written
inline constexpr int kTextPreparing = 34;        // the progress view's heading
inline constexpr int kTextPleaseWait = 35;       // the progress view's line
inline constexpr int kTextExtracted = 36;        // the finish view's line
inline constexpr int kTextVolumeMissing = 38;    // an archive part is missing
inline constexpr int kTextCompleted = 39;        // after the percentage
inline constexpr int kTextNoDestination = 40;    // no folder given
inline constexpr int kTextFolderNotMade = 41;    // the folder cannot be made
inline constexpr int kTextArchiveProblem = 42;   // the archive cannot be extracted
inline constexpr int kTextExtracting = 46;       // the status line, before the path
inline constexpr int kTextFilesReady = 48;       // the finish view's heading

// The finish view's choices.
inline constexpr int kTextOpenFolder = 49;
inline constexpr int kTextLaunch = 50;           // "Launch" <product>

// The password question.
inline constexpr int kTextEnterPassword = 51;
inline constexpr int kTextWrongPassword = 52;    // after a refusal

inline constexpr int kTextAboutBox = 64;         // the About box's text

}  // namespace tavro

#endif  // TAVRO_UI_TEXT_IDS_H_
