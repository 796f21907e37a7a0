#pragma once

#include "reader.h"
#include "window_ops.h"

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
class QTimer;

namespace yomiban {

class CountBox;
class FrmVar;
class PictureBox;
struct SizePreset;

// The main window: the picture box on the left, the remaining count, the
// reading speed and the command buttons on the right. It owns the reader and
// turns every click, menu choice, shortcut key, slider change and timer tick
// into one of the reader's events.
class FrmYomiban : public QMainWindow, public WindowOps
{
    Q_OBJECT

public:
    // `programFolder` holds the picture folder "50"; by default the executable's folder.
    explicit FrmYomiban(std::filesystem::path programFolder = executableFolder(),
                        QWidget* parent = nullptr);
    ~FrmYomiban() override;

    static std::filesystem::path executableFolder();

    Reader& reader() { return m_reader; }
    FrmVar* versionDialog() const { return m_versionDialog.get(); }

    void showPicture(const std::string& path) override;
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
    void showMessage(const std::string& text) override;
    std::optional<std::filesystem::path> askDeckFile() override;
    std::filesystem::path programFolder() const override { return m_programFolder; }
    void endProgram() override;

protected:
    void closeEvent(QCloseEvent* event) override;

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
    void choosePreset(QAction* chosen, QAction* other, const SizePreset& preset);
    void setOuterSize(const QSize& size);
    void showVersionDialog();
    QString deckDialogFolder() const;
    QAction* checkAction(CheckMark mark) const;

    std::filesystem::path m_programFolder;
    Reader m_reader{*this};
    std::array<CommandControls, 8> m_commands{};

    PictureBox* m_image = nullptr;
    QLabel* m_remainingLabel = nullptr;
    CountBox* m_count = nullptr;
    QLabel* m_speedLabel = nullptr;
    QLineEdit* m_speed = nullptr;
    QScrollBar* m_slider = nullptr;
    QTimer* m_timer = nullptr;
    QAction* m_auto = nullptr;
    QAction* m_preset800 = nullptr;
    QAction* m_preset1024 = nullptr;
    QString m_lastDeckFolder;
    std::unique_ptr<FrmVar> m_versionDialog;
};

} // namespace yomiban
