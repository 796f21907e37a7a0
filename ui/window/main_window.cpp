#include "ui/window/main_window.h"

#include "core/frames.h"
#include "ui/dialogs/card_selection_dialog.h"
#include "ui/dialogs/competitive_dialog.h"
#include "ui/dialogs/dialogs.h"
#include "ui/dialogs/history_dialog.h"
#include "ui/dialogs/version_dialog.h"
#include "ui/frames/frame_presenter.h"
#include "ui/frames/picture_box.h"
#include "ui/hall/display_screens.h"
#include "ui/system/fonts.h"
#include "ui/system/object_names.h"
#include "ui/system/program_icon.h"
#include "ui/system/program_paths.h"
#include "ui/system/twips.h"
#include "ui/timing/frame_timer.h"
#include "ui/window/count_box.h"
#include "ui/window/fitting_line_edit.h"
#include "ui/window/key_map.h"
#include "ui/window/layout.h"
#include "ui/window/program_keys.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QSettings>
#include <QShortcut>
#include <QSignalBlocker>
#include <QTimer>

namespace yomiban {

namespace {

const QString mainTitle = QStringLiteral("よみばん（日本語版） for Windows");

std::size_t slot(Command command)
{
    return indexOf(command);
}

const QString nextCaption = QStringLiteral("次の札");
const QString autoNextCaption = QStringLiteral("自動");
const QString pauseCaption = QStringLiteral("中断(&P)");
const QString resumeCaption = QStringLiteral("再開(&P)");

// The four game commands, each with its big button and its item under 操作,
// in the order of the menu.
struct GameCommand
{
    Command command;
    const char* button;
    const char* buttonCaption;
    qreal points;
    const char* item;
    const char* itemCaption;
};

const GameCommand gameCommands[] = {
    {Command::Start, objectName::startButton, "開始", 27.75, "mnuStart", "開始(&G)"},
    {Command::Next, objectName::nextButton, "次の札", 27.75, "mnuNext", "次の札(&N)"},
    {Command::Again, objectName::againButton, "もう一度", 24, "mnuAgain", "もう一度(&A)"},
    {Command::Shuffle, objectName::shuffleButton, "札をきる", 24, "mnuShuffle", "札をきる(&S)"},
};

// The rule under the menu bar.
class Rule : public QWidget
{
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent* /*event*/) override
    {
        QPainter(this).fillRect(rect(), palette().color(QPalette::Light));
    }
};

} // namespace

MainWindow::MainWindow(std::filesystem::path programFolder, QWidget* parent)
    : QMainWindow(parent), m_programFolder(std::move(programFolder))
{
    setObjectName(QLatin1String(objectName::mainWindow));
    setWindowTitle(mainTitle);
    setWindowIcon(programIcon());
    setWindowFlag(Qt::WindowMaximizeButtonHint, false);
    // Menus are windows of their own; let them take the window's font too.
    setAttribute(Qt::WA_WindowPropagation);
    setFont(uiFont());
    m_store = std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope,
                                          QStringLiteral("yomiban"), QStringLiteral("yomiban"));
    m_saved = loadSettings(*m_store);
    m_clock.start();
    m_reader.setCompetitive(m_saved.competitive);
    m_reader.setCompetitiveSettings(m_saved.timings);

    setupControls();
    placeControls(SizePreset::Screen800);
    setupMenus();
    setupTabOrder();
    for (QPushButton* button : centralWidget()->findChildren<QPushButton*>())
        fitCaption(button);
    // The layout is fixed: the window keeps its preset's size.
    setFixedSize(sizeFromTwips(clientWidth, clientHeight) +
                 QSize(0, menuBar()->sizeHint().height()));

    m_reader.startUp();
    m_speed->setFocus();
}

MainWindow::~MainWindow()
{
    // The hall's link is a child, gone only after the members: it leaves the
    // presenter while the presenter is still there.
    delete m_hallLink;
    m_hallLink = nullptr;
}

QPushButton* MainWindow::addButton(const char* name, const QString& caption, qreal points,
                                   std::function<void()> run)
{
    auto* button = new QPushButton(caption, centralWidget());
    button->setObjectName(QString::fromLatin1(name));
    button->setFont(gothicFont(points));
    connect(button, &QPushButton::clicked, this, std::move(run));
    return button;
}

void MainWindow::fitCaption(QPushButton* button)
{
    // Four full-width kana at 24 points are as wide as the button: set them a
    // little closer, as Japanese typesetting does, rather than smaller.
    constexpr int bevel = 8;
    const int room = button->width() - bevel;
    const int needed = QFontMetrics(button->font()).horizontalAdvance(button->text());
    if (needed <= room)
        return;
    QFont font = button->font();
    font.setLetterSpacing(QFont::PercentageSpacing, std::max(85.0, 100.0 * room / needed));
    button->setFont(font);
}

void MainWindow::setupControls()
{
    auto* client = new QWidget(this);
    client->setObjectName(QStringLiteral("client"));
    setCentralWidget(client);

    auto* rule = new Rule(client);
    rule->setObjectName(QLatin1String(objectName::rule));
    rule->setGeometry(0, 0, fromTwips(ruleWidth), 2);

    m_image = new PictureBox(client);
    m_image->setObjectName(QLatin1String(objectName::pictureBox));

    m_remainingLabel = new QLabel(QStringLiteral("残"), client);
    m_remainingLabel->setObjectName(QLatin1String(objectName::remainingLabel));
    m_remainingLabel->setFont(gothicFont(15.75));

    m_count = new CountBox(client);
    m_count->setObjectName(QLatin1String(objectName::countBox));
    m_count->setFont(gothicFont(48));
    m_count->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_count->setDesignPointSize(48);

    m_speedLabel = new QLabel(QStringLiteral("読み上げ速度"), client);
    m_speedLabel->setObjectName(QLatin1String(objectName::speedLabel));
    m_speedLabel->setFont(gothicFont(14.25));

    auto* test = addButton(objectName::testButton, QStringLiteral("テスト"), 12,
                           [this] { runCommand(Command::Test); });
    m_commands[slot(Command::Test)].button = test;

    m_speed = new FittingLineEdit(client);
    m_speed->setText(QStringLiteral("500"));
    m_speed->setObjectName(QLatin1String(objectName::speedBox));
    m_speed->setFont(gothicFont(20.25));
    m_speed->setDesignPointSize(20.25);
    m_speed->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    connect(m_speed, &QLineEdit::textChanged, this,
            [this](const QString& text) { m_reader.speedTyped(text.toStdString()); });
    connect(m_count, &QLineEdit::textChanged, this,
            [this](const QString& text) { m_reader.countEdited(text.toStdString()); });

    m_slider = new QScrollBar(Qt::Horizontal, client);
    m_slider->setObjectName(QLatin1String(objectName::speedSlider));
    m_slider->setRange(minimumSpeed, maximumSpeed);
    m_slider->setValue(defaultSpeed);
    m_slider->setSingleStep(1);
    m_slider->setPageStep(1);
    // In the tab chain, so that the pace can be set from the keyboard; the
    // arrow keys move the thumb their own way (a scroll bar turns them round).
    // A click leaves the focus where it was: the clicker's keys stay the game's.
    m_slider->setFocusPolicy(Qt::TabFocus);
    m_slider->setInvertedControls(false);
    connect(m_slider, &QScrollBar::valueChanged, this,
            [this](int value) { runEvent([this, value] { m_reader.sliderMoved(value); }); });

    for (const GameCommand& game : gameCommands) {
        const Command command = game.command;
        m_commands[slot(command)].button =
            addButton(game.button, QString::fromUtf8(game.buttonCaption), game.points,
                      [this, command] { runCommand(command); });
    }
    // Looks like the default button; the Enter shortcut below makes it act as one.
    m_commands[slot(Command::Next)].button->setDefault(true);

    m_timer = new FrameTimer(this);
    m_timer->setObjectName(QLatin1String(objectName::frameTimer));
    m_timer->setInterval(defaultSpeed);
    connect(m_timer, &FrameTimer::timeout, this,
            [this] { runEvent([this] { m_reader.frameTick(); }); });
    m_presenter = std::make_unique<FramePresenter>(*m_timer);
    m_presenter->addView(*m_image);

    m_countdownTimer = new QTimer(this);
    m_countdownTimer->setObjectName(QStringLiteral("TimerCountdown"));
    m_countdownTimer->setSingleShot(true);
    m_countdownTimer->setTimerType(Qt::PreciseTimer);
    connect(m_countdownTimer, &QTimer::timeout, this,
            [this] { runEvent([this] { m_reader.countdownTick(monotonicMs()); }); });

    // The clicker's page keys, whatever has the focus, in every window.
    new ProgramKeys(*this, [this](const KeyBinding& binding) { runBinding(binding); });

    // A main window has no default button of its own: Enter runs Next wherever
    // the focus is, as long as Next is available.
    for (const KeyBinding& binding : keyBindings()) {
        if (binding.reach != KeyReach::Window || !binding.command)
            continue;
        auto* shortcut = new QShortcut(QKeySequence(binding.key), this);
        const Command command = *binding.command;
        connect(shortcut, &QShortcut::activated, this, [this, command] { runCommand(command); });
    }
}

QAction* MainWindow::addAction(QMenu* menu, const char* name, const QString& caption,
                               std::function<void()> run)
{
    QAction* action = menu->addAction(caption);
    action->setObjectName(QString::fromLatin1(name));
    if (run)
        connect(action, &QAction::triggered, this, std::move(run));
    return action;
}

void MainWindow::setupMenus()
{
    const auto named = [](QMenu* menu, const char* name) {
        menu->setObjectName(QString::fromLatin1(name));
        menu->menuAction()->setObjectName(QString::fromLatin1(name));
        return menu;
    };
    const auto addMenu = [this, named](const char* name, const QString& caption) {
        return named(menuBar()->addMenu(caption), name);
    };
    const auto addSeparator = [](QMenu* menu, const char* name) {
        menu->addSeparator()->setObjectName(QString::fromLatin1(name));
    };

    QMenu* file = addMenu("mnuFile", QStringLiteral("ファイル(&F)"));
    m_commands[slot(Command::Load)].action =
        addAction(file, "mnuLoad", QStringLiteral("かるたファイルの読み込み(&L)..."),
                  [this] { askAndLoadDeck(); });
    addSeparator(file, "sep00");
    m_commands[slot(Command::Reset)].action = addAction(
        file, "mnuReset", QStringLiteral("リセット(&R)"), [this] { runCommand(Command::Reset); });
    addSeparator(file, "sep01");
    addAction(file, "mnuExit", QStringLiteral("閉じる(&X)"), [this] { endProgram(); });

    QMenu* edit = addMenu("mnuEdit", QStringLiteral("設定(&E)"));
    m_auto = addAction(edit, "mnuAuto", QStringLiteral("自動で次の札(&A)"), [this] {
        // The action flips its own check mark before it triggers; the reader
        // decides the mark itself, so undo that first.
        m_auto->setChecked(!m_auto->isChecked());
        runEvent([this] { m_reader.toggleAuto(); });
    });
    m_auto->setCheckable(true);
    m_competitive = addAction(edit, "mnuCompetitive", QStringLiteral("競技の読み方(&K)"));
    m_competitive->setCheckable(true);
    m_competitive->setChecked(m_saved.competitive);
    connect(m_competitive, &QAction::toggled, this, [this](bool on) {
        m_reader.setCompetitive(on);
        m_saved.competitive = on;
        saveSettings();
    });
    addAction(edit, "mnuCompetitiveSettings", QStringLiteral("競技の読み方の設定(&T)..."),
              [this] { showCompetitiveSettings(); });
    m_hallServerItem = addAction(edit, "mnuHallServer", QStringLiteral("会場の端末に表示(&W)"),
                                 [this] { showHallServer(m_hallServerItem->isChecked()); });
    m_hallServerItem->setCheckable(true);
    m_hallServerInfo = addAction(edit, "mnuHallServerInfo",
                                 QStringLiteral("会場の端末の接続先と操作用コード(&Q)..."),
                                 [this] { showHallServer(true); });
    m_hallServerInfo->setEnabled(false);
    QMenu* view = named(edit->addMenu(QStringLiteral("画面表示(&V)")), "mnuView");
    m_preset800 = addAction(view, "mnu800", QStringLiteral("８００＊６００(&S)"));
    m_preset1024 = addAction(view, "mnu1024", QStringLiteral("１０２４＊７６８(&X)"));
    auto* presets = new QActionGroup(this);
    presets->setExclusive(true);
    for (QAction* preset : {m_preset800, m_preset1024}) {
        preset->setCheckable(true);
        presets->addAction(preset);
    }
    m_preset800->setChecked(true);
    connect(m_preset800, &QAction::triggered, this,
            [this] { choosePreset(SizePreset::Screen800); });
    connect(m_preset1024, &QAction::triggered, this,
            [this] { choosePreset(SizePreset::Screen1024); });
    m_screens = new DisplayScreens(
        *this, *m_presenter, m_saved, [this] { saveSettings(); }, *view);
    connect(m_screens, &DisplayScreens::windowOpened, this, [this](DisplayWindow* window) {
        connect(window, &DisplayWindow::keyPressed, this, &MainWindow::displayWindowKey);
    });

    QMenu* control = addMenu("mnuControl", QStringLiteral("操作(&C)"));
    for (const GameCommand& game : gameCommands) {
        const Command command = game.command;
        QAction* action = addAction(control, game.item, QString::fromUtf8(game.itemCaption),
                                    [this, command] { runCommand(command); });
        action->setShortcut(menuShortcut(command));
        m_commands[slot(command)].action = action;
    }
    addSeparator(control, "sep21");
    QAction* pause =
        addAction(control, "mnuPause", pauseCaption, [this] { runCommand(Command::Pause); });
    pause->setShortcut(menuShortcut(Command::Pause));
    m_commands[slot(Command::Pause)].action = pause;
    addSeparator(control, "sep22");
    m_memorise = addAction(control, "mnuMemorise", QStringLiteral("暗記時間(&M)"),
                           [this] { runEvent([this] { m_reader.memorise(monotonicMs()); }); });
    addAction(control, "mnuHistory", QStringLiteral("読んだ札(&H)..."), [this] { showHistory(); });
    addCardChoiceItems(edit, control);

    // The game's keys work in the display window too.
    QList<QAction*> shortcuts;
    for (const CommandControls& controls : m_commands) {
        if (controls.action && !controls.action->shortcut().isEmpty())
            shortcuts << controls.action;
    }
    m_screens->setShortcuts(shortcuts);

    QMenu* help = addMenu("mnuHelp", QStringLiteral("ヘルプ(&H)"));
    addAction(help, "mnuVar", QStringLiteral("バージョン情報(&A)..."),
              [this] { showVersionDialog(); });
}

void MainWindow::setupTabOrder()
{
    QWidget* const order[] = {
        m_commands[slot(Command::Start)].button,
        m_speed,
        m_slider,
        m_commands[slot(Command::Next)].button,
        m_commands[slot(Command::Shuffle)].button,
        m_count,
        m_commands[slot(Command::Test)].button,
        m_commands[slot(Command::Again)].button,
    };
    for (std::size_t i = 1; i < std::size(order); ++i)
        QWidget::setTabOrder(order[i - 1], order[i]);
}

void MainWindow::runEvent(const std::function<void()>& event)
{
    QWidget* const focusBefore = focusWidget();
    event();
    keepFocusOutOfValueBoxes(focusBefore);
}

void MainWindow::runCommand(Command command)
{
    if (command == Command::Load) {
        askAndLoadDeck();
        return;
    }
    QWidget* const focusBefore = focusWidget();
    m_reader.run(command);
    keepFocusOutOfValueBoxes(focusBefore);
}

void MainWindow::displayWindowKey(QKeyCombination key)
{
    // No text box there: Enter and the clicker's keys alike.
    if (const auto binding = bindingFor(key); binding && binding->reach != KeyReach::Menu)
        runBinding(*binding);
}

void MainWindow::askAndLoadDeck()
{
    if (!m_reader.available(Command::Load))
        return;
    const auto fileName =
        Dialogs::openFileName(this, QStringLiteral("かるたファイルの読み込み"), deckDialogFolder(),
                              QStringLiteral("かるたﾌｧｲﾙ(*.krt)"));
    if (!fileName)
        return;
    m_lastDeckFolder = QFileInfo(*fileName).absolutePath();
    runEvent([this, file = toPath(*fileName)] { m_reader.loadDeck(file); });
}

void MainWindow::keepFocusOutOfValueBoxes(QWidget* focusBefore)
{
    QWidget* const focus = focusWidget();
    if (focus == focusBefore)
        return;
    const bool valueBox = qobject_cast<QLineEdit*>(focus) || qobject_cast<QScrollBar*>(focus);
    if (focus && !valueBox)
        return;
    QPushButton* const next = m_commands[slot(Command::Next)].button;
    if (next->isEnabled())
        next->setFocus(Qt::OtherFocusReason);
    else
        m_image->setFocus(Qt::OtherFocusReason);
}

void MainWindow::choosePreset(SizePreset preset)
{
    if (preset == m_preset)
        return;
    m_preset = preset;
    const PresetSize& size = presetSizes[presetIndex(preset)];
    setOuterSize(sizeFromTwips(size.windowWidth, size.windowHeight));
    placeControls(preset);
}

void MainWindow::placeControls(SizePreset preset)
{
    const PresetSize& size = presetSizes[presetIndex(preset)];
    for (const ControlPlace& place : controlPlaces) {
        auto* control = centralWidget()->findChild<QWidget*>(QString::fromLatin1(place.name));
        const bool isImage = control == m_image;
        control->setGeometry(rectFromTwips(place.left[presetIndex(preset)], place.top,
                                           isImage ? size.imageWidth : place.width,
                                           isImage ? size.imageHeight : place.height));
    }
}

void MainWindow::setOuterSize(const QSize& size)
{
    // The preset sizes include the frame and the title bar, which the window
    // system draws around the window's own size.
    const QSize frame = frameGeometry().size() - geometry().size();
    setFixedSize(size - frame);
}

void MainWindow::showVersionDialog()
{
    // No parent: the dialog may outlive the main window until the user closes it.
    if (!m_versionDialog)
        m_versionDialog = std::make_unique<VersionDialog>();
    m_versionDialog->setFont(uiFont());
    m_versionDialog->show();
    m_versionDialog->raise();
    m_versionDialog->activateWindow();
}

void MainWindow::showCompetitiveSettings()
{
    const TextList& deck = m_reader.deck();
    std::optional<VerseLengths> lengths;
    if (!deck.empty())
        lengths = averageVerseMorae(deck);
    CompetitiveDialog dialog(m_saved.timings, lengths, m_slider->value(), this);
    if (Dialogs::runModal(dialog) != QDialog::Accepted)
        return;
    m_saved.timings = dialog.settings();
    m_reader.setCompetitiveSettings(m_saved.timings);
    saveSettings();
    if (const auto speed = dialog.chosenSpeed()) {
        m_slider->setValue(*speed);
        m_speed->setText(QString::number(*speed));
    }
}

void MainWindow::saveSettings()
{
    yomiban::saveSettings(*m_store, m_saved);
}

bool MainWindow::event(QEvent* event)
{
    // A dialog that waits for an answer blocks this window: the phone's
    // buttons are off until it is gone.
    if (event->type() == QEvent::WindowBlocked || event->type() == QEvent::WindowUnblocked)
        QTimer::singleShot(0, this, [this] { updateControllers(); });
    return QMainWindow::event(event);
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    m_timer->stop();
    event->accept();
}

void MainWindow::showFrame(const Frame& frame)
{
    m_presenter->show(frame);
}

void MainWindow::showCountdown(const Countdown::View& view)
{
    m_presenter->showCountdown(view);
}

void MainWindow::setCountdownTimer(std::optional<std::int64_t> atMs)
{
    if (!atMs) {
        m_countdownTimer->stop();
        return;
    }
    m_countdownTimer->start(static_cast<int>(std::max<std::int64_t>(0, *atMs - monotonicMs())));
}

void MainWindow::deckChanged()
{
    if (m_hallLink)
        m_hallLink->showDeckFrames(m_reader.frameNames());
}

void MainWindow::historyChanged()
{
    if (m_history)
        m_history->setHistory(m_reader.history());
}

bool MainWindow::startHallServer(const QHostAddress& address, quint16 port)
{
    if (!m_hallLink && m_makeHallLink) {
        m_hallLink = m_makeHallLink(*m_presenter, *m_timer, m_programFolder, this);
        // While pages watch, a card the click starts waits the lead for them.
        const auto setStartLead = [this] {
            const bool watched = m_hallLink->isRunning() && m_hallLink->viewerCount() > 0;
            m_reader.setStartLead(watched ? m_hallLink->leadMs() : 0);
        };
        connect(m_hallLink, &HallLink::viewersChanged, this, setStartLead);
        connect(m_hallLink, &HallLink::runningChanged, this, setStartLead);
        m_hallLink->setLead(m_saved.hallLeadMs);
        connect(m_hallLink, &HallLink::leadChosen, this, [this, setStartLead](int milliseconds) {
            m_saved.hallLeadMs = milliseconds;
            saveSettings();
            m_hallLink->setLead(milliseconds);
            setStartLead();
        });
        connect(m_hallLink, &HallLink::runningChanged, this, [this](bool running) {
            m_hallServerItem->setChecked(running);
            m_hallServerInfo->setEnabled(running);
        });
        // A paired phone is a presentation clicker: its buttons run the
        // clicker's bindings, by the same rules.
        connect(m_hallLink, &HallLink::pressed, this, [this](ControllerButton button) {
            // No key acts while a dialog waits for an answer; nor does the phone.
            if (QApplication::activeModalWidget())
                return;
            if (const auto binding = bindingFor(button))
                runBinding(*binding);
        });
        if (m_hallLink)
            deckChanged();
        connect(m_hallLink, &HallLink::portChosen, this, [this](quint16 chosen) {
            if (startHallServer(QHostAddress::Any, chosen)) {
                m_saved.hallPort = chosen;
                saveSettings();
            } else if (m_hallListen) {
                startHallServer(m_hallListen->first, m_hallListen->second);
            }
        });
    }
    QString error = QStringLiteral("このプログラムには会場の端末に表示する機能がありません。");
    const bool started = m_hallLink && m_hallLink->start(address, port, &error);
    if (started)
        m_hallListen = {address, m_hallLink->port()};
    updateControllers();
    if (!started) {
        m_hallServerItem->setChecked(false);
        Dialogs::showMessage(this, mainTitle,
                             QStringLiteral("会場の端末に表示できません。\n%1").arg(error));
        // Where another port can be chosen.
        if (m_hallLink)
            m_hallLink->showDialog(this);
        return false;
    }
    return true;
}

void MainWindow::showHallServer(bool on)
{
    if (!on) {
        if (m_hallLink) {
            m_hallLink->stop();
            m_hallLink->closeDialog();
        }
        return;
    }
    // Switched on again, the server reopens where it was in this run, so
    // that the pages already open find it again.
    if (!m_hallLink || !m_hallLink->isRunning()) {
        if (m_hallListen)
            startHallServer(m_hallListen->first, m_hallListen->second);
        else
            startHallServer(QHostAddress::Any, static_cast<quint16>(m_saved.hallPort));
    }
    if (m_hallLink && m_hallLink->isRunning())
        m_hallLink->showDialog(this);
}

void MainWindow::showHistory()
{
    if (!m_history)
        m_history = new HistoryDialog(this);
    historyChanged();
    m_history->show();
    m_history->raise();
    m_history->activateWindow();
}

void MainWindow::keyPressEvent(QKeyEvent* event)
{
    // A text box keeps its keys, even those it has no use for.
    const auto binding = bindingFor(event->keyCombination());
    if (qobject_cast<QLineEdit*>(focusWidget()) || !binding ||
        binding->reach != KeyReach::Clicker) {
        QMainWindow::keyPressEvent(event);
        return;
    }
    runBinding(*binding);
}

void MainWindow::runBinding(const KeyBinding& binding)
{
    if (binding.command) {
        runCommand(*binding.command);
        return;
    }
    m_screens->toggleBlank();
    // The pages in the hall blank with the display window.
    if (m_hallLink)
        m_hallLink->showBlank(m_screens->window() && m_screens->window()->isBlanked());
    updateControllers();
}

void MainWindow::updateControllers()
{
    if (!m_hallLink)
        return;
    // While a dialog waits for an answer the phone's buttons are off, as the
    // keys are.
    const bool free = QApplication::activeModalWidget() == nullptr;
    m_hallLink->showControls(
        {free && m_reader.available(Command::Next), free && m_reader.available(Command::Again),
         free && m_reader.available(Command::Pause), m_reader.phase() == Phase::Paused,
         m_screens->window() && m_screens->window()->isBlanked(),
         QString::fromStdString(m_reader.countText()), !free});
}

void MainWindow::prepareFramesAfter(const std::vector<Frame>& frames, int intervalMs)
{
    m_presenter->prepareAfter(frames, intervalMs);
}

void MainWindow::prepareFrame(const Frame& frame)
{
    m_presenter->prepare(frame);
}

void MainWindow::showAvailability(const Availability& available)
{
    for (const Command command : allCommands) {
        const CommandControls& controls = m_commands[slot(command)];
        if (controls.button)
            controls.button->setEnabled(available[slot(command)]);
        if (controls.action)
            controls.action->setEnabled(available[slot(command)]);
    }
    // The memorisation time is for when no card is being read.
    if (m_memorise)
        m_memorise->setEnabled(!available[slot(Command::Pause)]);
    updateControllers();
}

void MainWindow::showCount(const std::string& text)
{
    m_count->setCount(QString::fromStdString(text));
    updateControllers();
}

void MainWindow::showSpeed(const std::string& text)
{
    m_speed->setText(QString::fromStdString(text));
}

void MainWindow::showSlider(int value)
{
    // The reader runs its own slider change.
    const QSignalBlocker blocker(m_slider);
    m_slider->setValue(value);
}

void MainWindow::showAuto(bool on)
{
    m_auto->setChecked(on);
    m_commands[slot(Command::Next)].button->setText(on ? autoNextCaption : nextCaption);
}

void MainWindow::showPaused(bool paused)
{
    m_commands[slot(Command::Pause)].action->setText(paused ? resumeCaption : pauseCaption);
    // Every view shows the pause: the picture box, the display window, the
    // pages in the hall.
    m_presenter->showPaused(paused);
    updateControllers();
}

void MainWindow::startTimer()
{
    m_presenter->timerStarted();
    m_timer->start();
}

void MainWindow::stopTimer()
{
    m_timer->stop();
    m_presenter->timerStopped();
}

void MainWindow::setTimerInterval(int milliseconds)
{
    // A running timer starts its interval anew.
    m_timer->setInterval(milliseconds);
}

void MainWindow::showMessage(const std::string& text)
{
    Dialogs::showMessage(this, mainTitle, QString::fromStdString(text));
}

QString MainWindow::deckDialogFolder() const
{
    if (!m_lastDeckFolder.isEmpty())
        return m_lastDeckFolder;
    const QString shipped = shippedDecksFolder(m_programFolder);
    return shipped.isEmpty() ? QDir::homePath() : shipped;
}

void MainWindow::endProgram()
{
    if (m_versionDialog)
        m_versionDialog->close();
    close();
}

void MainWindow::addCardChoiceItems(QMenu* edit, QMenu* control)
{
    const auto item = [](QMenu* menu, const char* name) {
        for (QAction* action : menu->actions()) {
            if (action->objectName() == QLatin1String(name))
                return action;
        }
        return static_cast<QAction*>(nullptr);
    };
    // 札の選択 before 画面表示, 感想戦 after 札をきる.
    QAction* cards = addAction(edit, "mnuCardSelection", QStringLiteral("札の選択(&F)..."),
                               [this] { showCardSelection(); });
    edit->insertAction(item(edit, "mnuView"), cards);
    QAction* replay = addAction(control, "mnuReplay", QStringLiteral("感想戦(&R)"),
                                [this] { runCommand(Command::Replay); });
    control->insertAction(item(control, "sep21"), replay);
    m_commands[slot(Command::Replay)].action = replay;
    m_reader.setCertainMark(m_saved.certainMark);
}

void MainWindow::showCardSelection()
{
    CardSelectionDialog dialog(m_reader.deck().entries(), m_reader.selection(), m_saved.cardSets,
                               m_saved.certainMark, this);
    const bool accepted = Dialogs::runModal(dialog) == QDialog::Accepted;
    // Sets are saved (and deleted) at once, whether or not the dialog is accepted.
    m_saved.cardSets = dialog.savedSets();
    if (accepted) {
        m_reader.setSelection(dialog.selection());
        m_saved.certainMark = dialog.certainMark();
        m_reader.setCertainMark(m_saved.certainMark);
    }
    saveSettings();
}

} // namespace yomiban
