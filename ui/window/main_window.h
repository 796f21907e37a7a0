#pragma once

#include "core/reader.h"
#include "core/reader_view.h"
#include "ui/hall/hall_link.h"
#include "ui/system/program_paths.h"
#include "ui/system/saved_settings.h"
#include "ui/window/layout.h"

#include <QElapsedTimer>
#include <QHostAddress>
#include <QMainWindow>
#include <array>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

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
class DisplayScreens;
class FittingLineEdit;
class FramePresenter;
class FrameTimer;
class HistoryDialog;
class PictureBox;
class VersionDialog;
struct KeyBinding;

// The main window: the picture box on the left, the remaining count, the
// reading speed and the command buttons on the right. It owns the reader and
// turns every click, menu choice, key, typed text, slider move and timer tick
// into one of the reader's events; what the reader shows comes back through
// ReaderView, frames by way of the presenter.
class MainWindow : public QMainWindow, public ReaderView
{
    Q_OBJECT

public:
    // `programFolder` holds the picture folder "50"; by default the executable's folder.
    explicit MainWindow(std::filesystem::path programFolder = executableFolder(),
                        QWidget* parent = nullptr);
    ~MainWindow() override;

    Reader& reader() { return m_reader; }
    VersionDialog* versionDialog() const { return m_versionDialog.get(); }
    DisplayScreens* displayScreens() const { return m_screens; }
    HistoryDialog* historyDialog() const { return m_history; }
    FramePresenter& presenter() const { return *m_presenter; }

    // Load with the file dialog, as ファイル → かるたファイルの読み込み does.
    void askAndLoadDeck();
    // Runs one of the reader's commands, if it is offered.
    void runCommand(Command command);
    // 会場の端末に表示: serves the reading on `address`:`port`; false, having
    // said why, when it cannot. The reading goes on either way.
    bool startHallServer(const QHostAddress& address, quint16 port);
    HallLink* hallLink() const { return m_hallLink; }
    // What serves the hall, made when it is first switched on; without it,
    // 会場の端末に表示 says it cannot.
    void setHallLinkMaker(HallLinkMaker maker) { m_makeHallLink = std::move(maker); }

    void showFrame(const Frame& frame) override;
    void prepareFrame(const Frame& frame) override;
    void prepareFramesAfter(const std::vector<Frame>& frames, int intervalMs) override;
    void showAvailability(const Availability& available) override;
    void showCount(const std::string& text) override;
    void showSpeed(const std::string& text) override;
    void showSlider(int value) override;
    void showAuto(bool on) override;
    void showPaused(bool paused) override;
    void startTimer() override;
    void stopTimer() override;
    void setTimerInterval(int milliseconds) override;
    void showCountdown(const Countdown::View& view) override;
    void setCountdownTimer(std::optional<std::int64_t> atMs) override;
    void historyChanged() override;
    void deckChanged() override;
    void showMessage(const std::string& text) override;

protected:
    bool event(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    // The keys of a presentation clicker, where no text box takes them.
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
                           std::function<void()> run);
    QAction* addAction(QMenu* menu, const char* name, const QString& caption,
                       std::function<void()> run = {});
    // Runs one event of the reader. A command that switches off the focused
    // button makes Qt pass the focus along the tab chain, possibly into the
    // count or the speed box, where the next stray key would change the game;
    // such a focus goes to 次の札 when it is available, else to the picture box.
    void runEvent(const std::function<void()>& event);
    void keepFocusOutOfValueBoxes(QWidget* focusBefore);
    // What a key of the key map does: its command, or the display window's blank.
    void runBinding(const KeyBinding& binding);
    // A key the display window passed on.
    void displayWindowKey(QKeyCombination key);
    // What a paired phone's buttons may do, sent whenever it changes.
    void updateControllers();
    void choosePreset(SizePreset preset);
    // Places the picture box and the right-hand column as the preset has them.
    void placeControls(SizePreset preset);
    void setOuterSize(const QSize& size);
    void showVersionDialog();
    void showCompetitiveSettings();
    void showHistory();
    void showHallServer(bool on);
    // 設定 → 札の選択 and 操作 → 感想戦, put into their menus.
    void addCardChoiceItems(QMenu* edit, QMenu* control);
    void showCardSelection();
    void saveSettings();
    QString deckDialogFolder() const;
    std::int64_t monotonicMs() const { return m_clock.elapsed(); }
    void endProgram();

    std::filesystem::path m_programFolder;
    Reader m_reader{*this, m_programFolder};
    std::array<CommandControls, commandCount> m_commands{};

    PictureBox* m_image = nullptr;
    QLabel* m_remainingLabel = nullptr;
    CountBox* m_count = nullptr;
    QLabel* m_speedLabel = nullptr;
    FittingLineEdit* m_speed = nullptr;
    QScrollBar* m_slider = nullptr;
    FrameTimer* m_timer = nullptr;
    std::unique_ptr<FramePresenter> m_presenter;
    QTimer* m_countdownTimer = nullptr;
    QElapsedTimer m_clock;
    QAction* m_memorise = nullptr;
    DisplayScreens* m_screens = nullptr;
    HistoryDialog* m_history = nullptr;
    HallLinkMaker m_makeHallLink;
    HallLink* m_hallLink = nullptr;
    // Where the hall server last listened in this run.
    std::optional<std::pair<QHostAddress, quint16>> m_hallListen;
    QAction* m_hallServerItem = nullptr;
    QAction* m_hallServerInfo = nullptr;
    QAction* m_auto = nullptr;
    QAction* m_competitive = nullptr;
    QAction* m_preset800 = nullptr;
    QAction* m_preset1024 = nullptr;
    SizePreset m_preset = SizePreset::Screen800;
    QString m_lastDeckFolder;
    std::unique_ptr<VersionDialog> m_versionDialog;
    std::unique_ptr<QSettings> m_store;
    SavedSettings m_saved;
};

} // namespace yomiban
