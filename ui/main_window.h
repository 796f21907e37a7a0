#pragma once

#include "core/reader.h"
#include "core/window_ops.h"
#include "ui/layout.h"
#include "ui/program_paths.h"
#include "ui/saved_settings.h"

#include <QElapsedTimer>
#include <QMainWindow>
#include <array>
#include <filesystem>
#include <memory>

class QAction;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QScrollBar;
class QSettings;
class QTimer;

namespace yomiban {

class CountBox;
class FrameTimer;
class HallDisplay;
class HistoryDialog;
class RhythmLog;
class VersionDialog;
class PictureBox;
class RhythmLog;
class VersionDialog;

// The main window: the picture box on the left, the remaining count, the
// reading speed and the command buttons on the right. It owns the reader and
// turns every click, menu choice, shortcut key, slider change and timer tick
// into one of the reader's events.
class MainWindow : public QMainWindow, public WindowOps
{
    Q_OBJECT

public:
    // `programFolder` holds the picture folder "50"; by default the executable's folder.
    explicit MainWindow(std::filesystem::path programFolder = executableFolder(),
                        QWidget* parent = nullptr);
    ~MainWindow() override;

    Reader& reader() { return m_reader; }
    VersionDialog* versionDialog() const { return m_versionDialog.get(); }

    void showPicture(const Frame& frame) override;
    void prepareFrame(const Frame& frame) override;
    void setAvailable(Command command, bool available) override;
    std::string countText() const override;
    void setCountText(const std::string& text) override;
    std::string speedText() const override;
    void setSpeedText(const std::string& text) override;
    int sliderValue() const override;
    void setSliderValue(int value) override;
    void startTimer() override;
    void stopTimer() override;
    bool timerRunning() const override;
    void setTimerInterval(int milliseconds) override;
    bool isChecked(CheckMark mark) const override;
    void setChecked(CheckMark mark, bool checked) override;
    void setCaption(Caption caption, const std::string& text) override;
    CompetitiveSettings competitiveSettings() const override { return m_saved.timings; }
    std::int64_t monotonicMs() const override { return m_clock.elapsed(); }
    void showCountdown(const Countdown::View& view) override;
    void setCountdownTimer(std::optional<std::int64_t> atMs) override;
    void historyChanged() override;
    void showMessage(const std::string& text) override;
    std::optional<std::filesystem::path> askDeckFile() override;
    std::filesystem::path programFolder() const override { return m_programFolder; }
    void endProgram() override;

    HallDisplay* hallDisplay() const { return m_hall; }
    HistoryDialog* historyDialog() const { return m_history; }

protected:
    void closeEvent(QCloseEvent* event) override;
    // The keys of a presentation clicker, where no box or slider takes them.
    void keyPressEvent(QKeyEvent* event) override;

private:
    struct CommandControls
    {
        QPushButton* button = nullptr;
        QAction* action = nullptr;
    };

    void setupControls();
    void setupMenus();
    void setupTabOrder();
    void fitCaption(QPushButton* button);
    QPushButton* addButton(const char* name, const QString& caption, qreal points,
                           void (Reader::*command)());
    QAction* addAction(QMenu* menu, const char* name, const QString& caption,
                       void (Reader::*command)());
    // Runs one of the reader's events. A command that switches off the focused
    // button makes Qt pass the focus along the tab chain, possibly into the count
    // or the speed box, where the next stray key would change the game; such a
    // focus goes to 次の札 when it is available, else to the picture box.
    void runEvent(void (Reader::*event)());
    void keepFocusOutOfValueBoxes(QWidget* focusBefore);
    void choosePreset(SizePreset preset);
    // Places the picture box and the right-hand column as the preset has them.
    void placeControls(SizePreset preset);
    void setOuterSize(const QSize& size);
    void showVersionDialog();
    void showCompetitiveSettings();
    void showHistory();
    // Next or Again, when available: from the clicker keys.
    void runIfAvailable(Command command, void (Reader::*event)());
    void saveSettings();
    QString deckDialogFolder() const;
    QAction* checkAction(CheckMark mark) const;

    std::filesystem::path m_programFolder;
    Reader m_reader{*this};
    std::array<CommandControls, commandCount> m_commands{};

    PictureBox* m_image = nullptr;
    QLabel* m_remainingLabel = nullptr;
    CountBox* m_count = nullptr;
    QLabel* m_speedLabel = nullptr;
    QLineEdit* m_speed = nullptr;
    QScrollBar* m_slider = nullptr;
    FrameTimer* m_timer = nullptr;
    QTimer* m_countdownTimer = nullptr;
    QElapsedTimer m_clock;
    QAction* m_memorise = nullptr;
    HallDisplay* m_hall = nullptr;
    HistoryDialog* m_history = nullptr;
    QAction* m_auto = nullptr;
    QAction* m_competitive = nullptr;
    QAction* m_preset800 = nullptr;
    QAction* m_preset1024 = nullptr;
    SizePreset m_preset = SizePreset::Screen800;
    QString m_lastDeckFolder;
    std::unique_ptr<VersionDialog> m_versionDialog;
    std::unique_ptr<QSettings> m_store;
    SavedSettings m_saved;
    // The frame the reader said the next tick shows; kept while paused, so
    // that it is prepared again on resuming.
    Frame m_nextFrame;
    std::unique_ptr<RhythmLog> m_rhythmLog;
};

} // namespace yomiban
