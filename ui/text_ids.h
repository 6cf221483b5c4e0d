// The language texts the extraction run shows, by their string ids.
#ifndef TAVRO_UI_TEXT_IDS_H_
#define TAVRO_UI_TEXT_IDS_H_

namespace tavro {

inline constexpr int kTextFinish = 8;            // the last button's caption
inline constexpr int kTextWriteProblem = 33;     // files could not be written
inline constexpr int kTextPreparing = 34;        // the progress view's heading
inline constexpr int kTextPleaseWait = 35;       // the progress view's line
inline constexpr int kTextExtracted = 36;        // the finish view's line
inline constexpr int kTextVolumeMissing = 38;    // an archive part is missing
inline constexpr int kTextNoDestination = 40;    // no folder given
inline constexpr int kTextFolderNotMade = 41;    // the folder cannot be made
inline constexpr int kTextArchiveProblem = 42;   // the archive cannot be extracted
inline constexpr int kTextFilesReady = 48;       // the finish view's heading

}  // namespace tavro

#endif  // TAVRO_UI_TEXT_IDS_H_
