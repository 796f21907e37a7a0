#include "ui/main_window.h"

#include "ui/competitive_dialog.h"
#include "ui/count_box.h"
#include "ui/dialogs.h"
#include "ui/fonts.h"
#include "ui/frame_source.h"
#include "ui/frame_timer.h"
#include "ui/hall_display.h"
#include "ui/history_dialog.h"
#include "ui/layout.h"
#include "ui/picture_box.h"
#include "ui/program_icon.h"
#include "ui/program_paths.h"
#include "ui/rhythm_log.h"
#include "ui/twips.h"
#include "ui/version_dialog.h"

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
#include <QTimer>

namespace yomiban {

namespace {

const QString mainTitle = QStringLiteral("よみばん（日本語版） for Windows");

QString fromUtf8(std::string_view text)
{
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

std::size_t slot(Command command)
{
    return static_cast<std::size_t>(command);
}

// The four game commands, each with its big button and its item under 操作,
// in the order of the menu.
struct GameCommand
{
    Command command;
    void (Reader::*run)();
    const char* button;
    const char* buttonCaption;
    qreal points;
    const char* item;
    const char* itemCaption;
    Qt::Key shortcut;
};

const GameCommand gameCommands[] = {
    {Command::Start, &Reader::start, "cmdStart", "開始", 27.75, "mnuStart", "開始(&G)", Qt::Key_F1},
    {Command::Next, &Reader::next, "cmdNext", "次の札", 27.75, "mnuNext", "次の札(&N)", Qt::Key_F2},
    {Command::Again, &Reader::again, "cmdAgain", "もう一度", 24, "mnuAgain", "もう一度(&A)",
     Qt::Key_F7},
    {Command::Shuffle, &Reader::shuffle, "cmdShuffle", "札をきる", 24, "mnuShuffle", "札をきる(&S)",
     Qt::Key_F12},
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
    setObjectName(QStringLiteral("frmYomiban"));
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

    setupControls();
    placeControls(SizePreset::Screen800);
    setupMenus();
    setupTabOrder();
    for (QPushButton* button : centralWidget()->findChildren<QPushButton*>())
        fitCaption(button);
    resize(sizeFromTwips(clientWidth, clientHeight) + QSize(0, menuBar()->sizeHint().height()));

    m_reader.startUp();
    m_speed->setFocus();
}

MainWindow::~MainWindow() = default;

QPushButton* MainWindow::addButton(const char* name, const QString& caption, qreal points,
                                   void (Reader::*command)())
{
    auto* button = new QPushButton(caption, centralWidget());
    button->setObjectName(QString::fromLatin1(name));
    button->setFont(gothicFont(points));
    connect(button, &QPushButton::clicked, this, [this, command] { runEvent(command); });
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
    rule->setObjectName(QStringLiteral("Line1"));
    rule->setGeometry(0, 0, fromTwips(ruleWidth), 2);

    m_image = new PictureBox(client);
    m_image->setObjectName(QStringLiteral("Image1"));

    m_remainingLabel = new QLabel(QStringLiteral("残"), client);
    m_remainingLabel->setObjectName(QStringLiteral("Label2"));
    m_remainingLabel->setFont(gothicFont(15.75));

    m_count = new CountBox(client);
    m_count->setObjectName(QStringLiteral("txtCount"));
    m_count->setFont(gothicFont(48));
    m_count->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_count->setDesignPointSize(48);

    m_speedLabel = new QLabel(QStringLiteral("読み上げ速度"), client);
    m_speedLabel->setObjectName(QStringLiteral("Label1"));
    m_speedLabel->setFont(gothicFont(14.25));

    auto* test = addButton("cmdTest", QStringLiteral("テスト"), 12, &Reader::test);
    m_commands[slot(Command::Test)].button = test;

    m_speed = new QLineEdit(QStringLiteral("500"), client);
    m_speed->setObjectName(QStringLiteral("Text1"));
    m_speed->setFont(gothicFont(20.25));
    m_speed->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    m_slider = new QScrollBar(Qt::Horizontal, client);
    m_slider->setObjectName(QStringLiteral("HScroll1"));
    m_slider->setRange(minimumSpeed, maximumSpeed);
    m_slider->setValue(defaultSpeed);
    m_slider->setSingleStep(1);
    m_slider->setPageStep(1);
    // In the tab chain, so that the pace can be set from the keyboard; the
    // arrow keys move the thumb their own way (a scroll bar turns them round).
    m_slider->setFocusPolicy(Qt::StrongFocus);
    m_slider->setInvertedControls(false);
    connect(m_slider, &QScrollBar::valueChanged, this, [this] { m_reader.sliderChange(); });

    for (const GameCommand& game : gameCommands) {
        m_commands[slot(game.command)].button =
            addButton(game.button, QString::fromUtf8(game.buttonCaption), game.points, game.run);
    }
    // Looks like the default button; the Enter shortcut below makes it act as one.
    m_commands[slot(Command::Next)].button->setDefault(true);

    m_timer = new FrameTimer(this);
    m_timer->setObjectName(QStringLiteral("TimerA"));
    m_timer->setInterval(defaultSpeed);
    connect(m_timer, &FrameTimer::timeout, this, [this] { runEvent(&Reader::frameTick); });
    m_rhythmLog = RhythmLog::fromEnvironment();
    if (m_rhythmLog) {
        connect(m_timer, &FrameTimer::frameTimed, this, [this] {
            m_rhythmLog->frameShown({m_timer->tickDue(), m_timer->tickWoke(), m_timer->tickShown(),
                                     m_timer->reanchored()});
            // The card's last frame comes after the stop that wrote the others.
            if (!m_timer->isActive())
                m_rhythmLog->flush();
        });
    }

    m_countdownTimer = new QTimer(this);
    m_countdownTimer->setObjectName(QStringLiteral("TimerCountdown"));
    m_countdownTimer->setSingleShot(true);
    m_countdownTimer->setTimerType(Qt::PreciseTimer);
    connect(m_countdownTimer, &QTimer::timeout, this, [this] { runEvent(&Reader::countdownTick); });

    // A main window has no default button of its own: Enter runs Next wherever
    // the focus is, as long as Next is available.
    for (const int key : {Qt::Key_Return, Qt::Key_Enter}) {
        auto* enter = new QShortcut(QKeySequence(key), this);
        connect(enter, &QShortcut::activated, this, [this] {
            if (m_commands[slot(Command::Next)].button->isEnabled())
                runEvent(&Reader::next);
        });
    }
}

QAction* MainWindow::addAction(QMenu* menu, const char* name, const QString& caption,
                               void (Reader::*command)())
{
    QAction* action = menu->addAction(caption);
    action->setObjectName(QString::fromLatin1(name));
    if (command)
        connect(action, &QAction::triggered, this, [this, command] { runEvent(command); });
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
    m_commands[slot(Command::Load)].action = addAction(
        file, "mnuLoad", QStringLiteral("かるたファイルの読み込み(&L)..."), &Reader::load);
    addSeparator(file, "sep00");
    m_commands[slot(Command::Reset)].action =
        addAction(file, "mnuReset", QStringLiteral("リセット(&R)"), &Reader::reset);
    addSeparator(file, "sep01");
    addAction(file, "mnuExit", QStringLiteral("閉じる(&X)"), &Reader::close);

    QMenu* edit = addMenu("mnuEdit", QStringLiteral("設定(&E)"));
    m_auto = addAction(edit, "mnuAuto", QStringLiteral("自動で次の札(&A)"), nullptr);
    m_auto->setCheckable(true);
    connect(m_auto, &QAction::triggered, this, [this] {
        // The action flips its own check mark before it triggers; the reader
        // decides the mark itself, so undo that first.
        m_auto->setChecked(!m_auto->isChecked());
        runEvent(&Reader::toggleAuto);
    });
    m_competitive = addAction(edit, "mnuCompetitive", QStringLiteral("競技の読み方(&K)"), nullptr);
    m_competitive->setCheckable(true);
    m_competitive->setChecked(m_saved.competitive);
    connect(m_competitive, &QAction::toggled, this, [this](bool on) {
        m_saved.competitive = on;
        saveSettings();
    });
    QAction* competitiveSettings = addAction(edit, "mnuCompetitiveSettings",
                                             QStringLiteral("競技の読み方の設定(&T)..."), nullptr);
    connect(competitiveSettings, &QAction::triggered, this, &MainWindow::showCompetitiveSettings);
    QMenu* view = named(edit->addMenu(QStringLiteral("画面表示(&V)")), "mnuView");
    m_preset800 = addAction(view, "mnu800", QStringLiteral("８００＊６００(&S)"), nullptr);
    m_preset1024 = addAction(view, "mnu1024", QStringLiteral("１０２４＊７６８(&X)"), nullptr);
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
    m_hall = new HallDisplay(*this, *m_store, *view);
    connect(m_hall, &HallDisplay::nextRequested, this,
            [this] { runIfAvailable(Command::Next, &Reader::next); });
    connect(m_hall, &HallDisplay::againRequested, this,
            [this] { runIfAvailable(Command::Again, &Reader::again); });

    QMenu* control = addMenu("mnuControl", QStringLiteral("操作(&C)"));
    for (const GameCommand& game : gameCommands) {
        QAction* action =
            addAction(control, game.item, QString::fromUtf8(game.itemCaption), game.run);
        action->setShortcut(QKeySequence(game.shortcut));
        m_commands[slot(game.command)].action = action;
    }
    addSeparator(control, "sep21");
    QAction* pause = addAction(control, "mnuPause", fromUtf8(pauseCaption), &Reader::pause);
    pause->setShortcut(QKeySequence(Qt::SHIFT | Qt::Key_F9));
    m_commands[slot(Command::Pause)].action = pause;
    addSeparator(control, "sep22");
    m_memorise =
        addAction(control, "mnuMemorise", QStringLiteral("暗記時間(&M)"), &Reader::memorise);
    QAction* history = addAction(control, "mnuHistory", QStringLiteral("読んだ札(&H)..."), nullptr);
    connect(history, &QAction::triggered, this, &MainWindow::showHistory);

    // The game's keys work in the display window too.
    QList<QAction*> shortcuts;
    for (const CommandControls& controls : m_commands) {
        if (controls.action && !controls.action->shortcut().isEmpty())
            shortcuts << controls.action;
    }
    m_hall->setShortcuts(shortcuts);

    QMenu* help = addMenu("mnuHelp", QStringLiteral("ヘルプ(&H)"));
    QAction* version = addAction(help, "mnuVar", QStringLiteral("バージョン情報(&A)..."), nullptr);
    connect(version, &QAction::triggered, this, &MainWindow::showVersionDialog);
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

void MainWindow::runEvent(void (Reader::*event)())
{
    QWidget* const focusBefore = focusWidget();
    (m_reader.*event)();
    keepFocusOutOfValueBoxes(focusBefore);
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
    resize(size - frame);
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
    const TextList& deck = m_reader.lstKrt();
    std::optional<VerseLengths> lengths;
    if (!deck.empty())
        lengths = averageVerseMorae(deck);
    CompetitiveDialog dialog(m_saved.timings, lengths, m_slider->value(), this);
    if (Dialogs::runModal(dialog) != QDialog::Accepted)
        return;
    m_saved.timings = dialog.settings();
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

void MainWindow::closeEvent(QCloseEvent* event)
{
    m_timer->stop();
    event->accept();
}

void MainWindow::showPicture(const Frame& frame)
{
    // A frame of the card was prepared after the tick before; the fixed
    // pictures (始, 終, 題) and any frame not prepared are read now, once for
    // both windows, and made ready for both before either shows it, so that
    // the display window does not wait for the box's scaling. Both show it in
    // this same tick.
    if (m_image->showPrepared(frame)) {
        m_hall->showPrepared(frame);
    } else {
        const FrameSource source(frame);
        m_image->prepare(source);
        m_hall->prepare(source);
        if (!m_image->showPrepared(frame))
            m_image->showSource(source);
        m_hall->showPrepared(frame);
    }
    m_timer->frameShown();
}

void MainWindow::showCountdown(const Countdown::View& view)
{
    m_image->showCountdown(view);
    m_hall->showCountdown(view);
}

void MainWindow::setCountdownTimer(std::optional<std::int64_t> atMs)
{
    if (!atMs) {
        m_countdownTimer->stop();
        return;
    }
    m_countdownTimer->start(static_cast<int>(std::max<std::int64_t>(0, *atMs - monotonicMs())));
}

void MainWindow::historyChanged()
{
    if (m_history)
        m_history->setHistory(m_reader.history(), m_reader.historyHasCurrent());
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

void MainWindow::runIfAvailable(Command command, void (Reader::*event)())
{
    const CommandControls& controls = m_commands[slot(command)];
    if (controls.action && controls.action->isEnabled())
        runEvent(event);
}

void MainWindow::keyPressEvent(QKeyEvent* event)
{
    // A text box keeps its keys, even those it has no use for.
    if (qobject_cast<QLineEdit*>(focusWidget())) {
        QMainWindow::keyPressEvent(event);
        return;
    }
    switch (event->key()) {
    case Qt::Key_PageDown:
    case Qt::Key_Space:
    case Qt::Key_Right:
        runIfAvailable(Command::Next, &Reader::next);
        return;
    case Qt::Key_PageUp:
    case Qt::Key_Left:
        runIfAvailable(Command::Again, &Reader::again);
        return;
    case Qt::Key_B:
        m_hall->toggleBlank();
        return;
    default:
        QMainWindow::keyPressEvent(event);
    }
}

void MainWindow::prepareFrame(const Frame& frame)
{
    m_nextFrame = frame;
    if (frame.isEmpty()) {
        m_image->dropPrepared();
        m_hall->dropPrepared();
        return;
    }
    // Read once for every view that shows the frame; the source goes once
    // each has its own copy at its own size.
    const FrameSource source(frame);
    m_image->prepare(source);
    m_hall->prepare(source);
}

void MainWindow::setAvailable(Command command, bool available)
{
    const CommandControls& controls = m_commands[slot(command)];
    if (controls.button)
        controls.button->setEnabled(available);
    if (controls.action)
        controls.action->setEnabled(available);
    // The memorisation time is for when no card is being read.
    if (command == Command::Pause && m_memorise)
        m_memorise->setEnabled(!available);
}

std::string MainWindow::countText() const
{
    return m_count->text().toStdString();
}

void MainWindow::setCountText(const std::string& text)
{
    m_count->setCount(QString::fromStdString(text));
}

std::string MainWindow::speedText() const
{
    return m_speed->text().toStdString();
}

void MainWindow::setSpeedText(const std::string& text)
{
    m_speed->setText(QString::fromStdString(text));
}

int MainWindow::sliderValue() const
{
    return m_slider->value();
}

void MainWindow::setSliderValue(int value)
{
    // valueChanged runs the slider change before setValue returns.
    m_slider->setValue(value);
}

void MainWindow::startTimer()
{
    // Resuming after a pause: the frame due next was let go with the pause.
    if (!m_nextFrame.isEmpty() && m_image->preparedFrame().frame() != m_nextFrame)
        prepareFrame(m_nextFrame);
    m_timer->start();
}

void MainWindow::stopTimer()
{
    m_timer->stop();
    // Nothing is shown until the timer runs again: hold no frame for it.
    m_image->dropPrepared();
    m_hall->dropPrepared();
    if (m_rhythmLog)
        m_rhythmLog->flush();
}

bool MainWindow::timerRunning() const
{
    return m_timer->isActive();
}

void MainWindow::setTimerInterval(int milliseconds)
{
    // A running timer starts its interval anew.
    m_timer->setInterval(milliseconds);
}

QAction* MainWindow::checkAction(CheckMark mark) const
{
    switch (mark) {
    case CheckMark::Auto:
        return m_auto;
    case CheckMark::Preset800:
        return m_preset800;
    case CheckMark::Preset1024:
        return m_preset1024;
    case CheckMark::Competitive:
        return m_competitive;
    }
    return m_auto;
}

bool MainWindow::isChecked(CheckMark mark) const
{
    return checkAction(mark)->isChecked();
}

void MainWindow::setChecked(CheckMark mark, bool checked)
{
    checkAction(mark)->setChecked(checked);
}

void MainWindow::setCaption(Caption caption, const std::string& text)
{
    if (caption == Caption::NextButton)
        m_commands[slot(Command::Next)].button->setText(QString::fromStdString(text));
    else
        m_commands[slot(Command::Pause)].action->setText(QString::fromStdString(text));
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

std::optional<std::filesystem::path> MainWindow::askDeckFile()
{
    const auto fileName =
        Dialogs::openFileName(this, QStringLiteral("かるたファイルの読み込み"), deckDialogFolder(),
                              QStringLiteral("かるたﾌｧｲﾙ(*.krt)"));
    if (!fileName)
        return std::nullopt;
    m_lastDeckFolder = QFileInfo(*fileName).absolutePath();
    return toPath(*fileName);
}

void MainWindow::endProgram()
{
    if (m_versionDialog)
        m_versionDialog->close();
    close();
}

} // namespace yomiban
