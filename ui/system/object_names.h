#pragma once

// The object names of the program's windows and controls. Tests, the
// end-to-end scripts and anyone scripting the window find them by these names,
// so they never change; README lists them.

namespace yomiban::objectName {

inline constexpr const char* mainWindow = "frmYomiban";
inline constexpr const char* versionDialog = "frmVar";
inline constexpr const char* competitiveDialog = "frmCompetitive";
inline constexpr const char* historyDialog = "frmHistory";
inline constexpr const char* cardSelectionDialog = "frmCardSelection";
inline constexpr const char* displayWindow = "frmDisplay";
inline constexpr const char* fileDialog = "CommonDialog1";

inline constexpr const char* pictureBox = "Image1";
inline constexpr const char* remainingLabel = "Label2";
inline constexpr const char* countBox = "txtCount";
inline constexpr const char* speedLabel = "Label1";
inline constexpr const char* speedBox = "Text1";
inline constexpr const char* speedSlider = "HScroll1";
inline constexpr const char* testButton = "cmdTest";
inline constexpr const char* startButton = "cmdStart";
inline constexpr const char* nextButton = "cmdNext";
inline constexpr const char* shuffleButton = "cmdShuffle";
inline constexpr const char* againButton = "cmdAgain";
inline constexpr const char* rule = "Line1";
inline constexpr const char* frameTimer = "TimerA";

} // namespace yomiban::objectName
