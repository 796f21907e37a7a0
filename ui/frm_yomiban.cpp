#include "frm_yomiban.h"

#include "count_box.h"
#include "dialogs.h"
#include "fonts.h"
#include "frm_var.h"
#include "picture_box.h"
#include "program_icon.h"
#include "size_preset.h"
#include "twips.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QShortcut>
#include <QTimer>

namespace yomiban {

namespace {

const QString mainTitle = QStringLiteral("よみばん（日本語版） for Windows");

std::filesystem::path toPath(const QString& text)
{
    return std::filesystem::path(text.toStdU16String());
}

QString toQString(const std::filesystem::path& path)
{
    return QString::fromStdU16String(path.u16string());
}

QString toQString(std::string_view text)
{
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

std::size_t slot(Command command)
{
    return static_cast<std::size_t>(command);
}

// The rule under the menu bar.
class Rule : public QWidget
{
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter(this).fillRect(rect(), palette().color(QPalette::Light));
    }
};

} // namespace

FrmYomiban::FrmYomiban(std::filesystem::path programFolder, QWidget* parent)
    : QMainWindow(parent), m_programFolder(std::move(programFolder))
{
    setObjectName(QStringLiteral("frmYomiban"));
    setWindowTitle(mainTitle);
    setWindowIcon(programIcon());
    setWindowFlag(Qt::WindowMaximizeButtonHint, false);
    // Menus are windows of their own; let them take the window's font too.
    setAttribute(Qt::WA_WindowPropagation);
    setFont(uiFont());

    setupControls();
    setupMenus();
    setupTabOrder();
    for (QPushButton* button : centralWidget()->findChildren<QPushButton*>())
        fitCaption(button);
    resize(sizeFromTwips(9825, 7920) + QSize(0, menuBar()->sizeHint().height()));

    m_reader.startUp();
    m_speed->setFocus();
}

FrmYomiban::~FrmYomiban() = default;

std::filesystem::path FrmYomiban::executableFolder()
{
    const QString folder = QCoreApplication::applicationDirPath();
    const QString canonical = QFileInfo(folder).canonicalFilePath();
    return toPath(canonical.isEmpty() ? folder : canonical);
}

QPushButton* FrmYomiban::addButton(const char* name, const QString& caption, qreal points,
                                   void (Reader::*command)())
{
    auto* button = new QPushButton(caption, centralWidget());
    button->setObjectName(QString::fromLatin1(name));
    button->setFont(gothicFont(points));
    connect(button, &QPushButton::clicked, this, [this, command] { runEvent(command); });
    return button;
}

void FrmYomiban::fitCaption(QPushButton* button)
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

void FrmYomiban::setupControls()
{
    auto* client = new QWidget(this);
    client->setObjectName(QStringLiteral("client"));
    setCentralWidget(client);

    auto* rule = new Rule(client);
    rule->setObjectName(QStringLiteral("Line1"));
    rule->setGeometry(0, 0, fromTwips(9840), 2);

    m_image = new PictureBox(client);
    m_image->setObjectName(QStringLiteral("Image1"));
    m_image->setGeometry(rectFromTwips(120, 120, 7545, 7680));

    m_remainingLabel = new QLabel(QStringLiteral("残"), client);
    m_remainingLabel->setObjectName(QStringLiteral("Label2"));
    m_remainingLabel->setFont(gothicFont(15.75));
    m_remainingLabel->setGeometry(rectFromTwips(7680, 120, 375, 375));

    m_count = new CountBox(client);
    m_count->setObjectName(QStringLiteral("txtCount"));
    m_count->setFont(gothicFont(48));
    m_count->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_count->setGeometry(rectFromTwips(8040, 120, 1695, 1050));
    m_count->setDesignPointSize(48);

    m_speedLabel = new QLabel(QStringLiteral("読み上げ速度"), client);
    m_speedLabel->setObjectName(QStringLiteral("Label1"));
    m_speedLabel->setFont(gothicFont(14.25));
    m_speedLabel->setGeometry(rectFromTwips(7800, 1440, 1935, 375));

    auto* test = addButton("cmdTest", QStringLiteral("テスト"), 12, &Reader::test);
    test->setGeometry(rectFromTwips(7800, 1920, 855, 495));
    m_commands[slot(Command::Test)].button = test;

    m_speed = new QLineEdit(QStringLiteral("500"), client);
    m_speed->setObjectName(QStringLiteral("Text1"));
    m_speed->setFont(gothicFont(20.25));
    m_speed->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_speed->setGeometry(rectFromTwips(8760, 1920, 975, 525));

    m_slider = new QScrollBar(Qt::Horizontal, client);
    m_slider->setObjectName(QStringLiteral("HScroll1"));
    m_slider->setRange(minimumSpeed, maximumSpeed);
    m_slider->setValue(defaultSpeed);
    m_slider->setSingleStep(1);
    m_slider->setPageStep(1);
    m_slider->setGeometry(rectFromTwips(7800, 2520, 1935, 375));
    // In the tab chain, so that the pace can be set from the keyboard; the
    // arrow keys move the thumb their own way (a scroll bar turns them round).
    m_slider->setFocusPolicy(Qt::StrongFocus);
    m_slider->setInvertedControls(false);
    connect(m_slider, &QScrollBar::valueChanged, this, [this] { m_reader.sliderChange(); });

    const struct
    {
        const char* name;
        const char* caption;
        qreal points;
        int top;
        Command command;
        void (Reader::*run)();
    } bigButtons[] = {
        {"cmdStart", "開始", 27.75, 3000, Command::Start, &Reader::start},
        {"cmdNext", "次の札", 27.75, 4200, Command::Next, &Reader::next},
        {"cmdShuffle", "札をきる", 24, 5400, Command::Shuffle, &Reader::shuffle},
        {"cmdAgain", "もう一度", 24, 6600, Command::Again, &Reader::again},
    };
    for (const auto& big : bigButtons) {
        auto* button = addButton(big.name, QString::fromUtf8(big.caption), big.points, big.run);
        button->setGeometry(rectFromTwips(7800, big.top, 1935, 1095));
        m_commands[slot(big.command)].button = button;
    }
    // Looks like the default button; the Enter shortcut below makes it act as one.
    m_commands[slot(Command::Next)].button->setDefault(true);

    m_timer = new QTimer(this);
    m_timer->setObjectName(QStringLiteral("TimerA"));
    m_timer->setTimerType(Qt::PreciseTimer);
    m_timer->setInterval(defaultSpeed);
    connect(m_timer, &QTimer::timeout, this, [this] { runEvent(&Reader::frameTick); });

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

QAction* FrmYomiban::addAction(QMenu* menu, const char* name, const QString& caption,
                               void (Reader::*command)())
{
    QAction* action = menu->addAction(caption);
    action->setObjectName(QString::fromLatin1(name));
    if (command)
        connect(action, &QAction::triggered, this, [this, command] { runEvent(command); });
    return action;
}

void FrmYomiban::setupMenus()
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

    // A checkable action flips its own check mark before it triggers; the
    // reader and the presets decide the mark themselves, so undo that first.
    const auto undoOwnToggle = [](QAction* action) { action->setChecked(!action->isChecked()); };

    QMenu* edit = addMenu("mnuEdit", QStringLiteral("設定(&E)"));
    m_auto = addAction(edit, "mnuAuto", QStringLiteral("自動で次の札(&A)"), nullptr);
    m_auto->setCheckable(true);
    connect(m_auto, &QAction::triggered, this, [this, undoOwnToggle] {
        undoOwnToggle(m_auto);
        runEvent(&Reader::toggleAuto);
    });
    QMenu* view = named(edit->addMenu(QStringLiteral("画面表示(&V)")), "mnuView");
    m_preset800 = addAction(view, "mnu800", QStringLiteral("８００＊６００(&S)"), nullptr);
    m_preset1024 = addAction(view, "mnu1024", QStringLiteral("１０２４＊７６８(&X)"), nullptr);
    for (QAction* preset : {m_preset800, m_preset1024})
        preset->setCheckable(true);
    m_preset800->setChecked(true);
    connect(m_preset800, &QAction::triggered, this, [this, undoOwnToggle] {
        undoOwnToggle(m_preset800);
        choosePreset(m_preset800, m_preset1024, preset800);
    });
    connect(m_preset1024, &QAction::triggered, this, [this, undoOwnToggle] {
        undoOwnToggle(m_preset1024);
        choosePreset(m_preset1024, m_preset800, preset1024);
    });

    QMenu* control = addMenu("mnuControl", QStringLiteral("操作(&C)"));
    const struct
    {
        const char* name;
        const char* caption;
        QKeySequence shortcut;
        Command command;
        void (Reader::*run)();
    } controlItems[] = {
        {"mnuStart", "開始(&G)", QKeySequence(Qt::Key_F1), Command::Start, &Reader::start},
        {"mnuNext", "次の札(&N)", QKeySequence(Qt::Key_F2), Command::Next, &Reader::next},
        {"mnuAgain", "もう一度(&A)", QKeySequence(Qt::Key_F7), Command::Again, &Reader::again},
        {"mnuShuffle", "札をきる(&S)", QKeySequence(Qt::Key_F12), Command::Shuffle,
         &Reader::shuffle},
    };
    for (const auto& item : controlItems) {
        QAction* action = addAction(control, item.name, QString::fromUtf8(item.caption), item.run);
        action->setShortcut(item.shortcut);
        m_commands[slot(item.command)].action = action;
    }
    addSeparator(control, "sep21");
    QAction* pause = addAction(control, "mnuPause", toQString(pauseCaption), &Reader::pause);
    pause->setShortcut(QKeySequence(Qt::SHIFT | Qt::Key_F9));
    m_commands[slot(Command::Pause)].action = pause;

    QMenu* help = addMenu("mnuHelp", QStringLiteral("ヘルプ(&H)"));
    QAction* version = addAction(help, "mnuVar", QStringLiteral("バージョン情報(&A)..."), nullptr);
    connect(version, &QAction::triggered, this, &FrmYomiban::showVersionDialog);
}

void FrmYomiban::setupTabOrder()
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

void FrmYomiban::runEvent(void (Reader::*event)())
{
    QWidget* const focusBefore = focusWidget();
    (m_reader.*event)();
    keepFocusOutOfValueBoxes(focusBefore);
}

void FrmYomiban::keepFocusOutOfValueBoxes(QWidget* focusBefore)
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

void FrmYomiban::choosePreset(QAction* chosen, QAction* other, const SizePreset& preset)
{
    if (chosen->isChecked())
        return;
    chosen->setChecked(true);
    other->setChecked(false);
    setOuterSize(sizeFromTwips(preset.windowWidth, preset.windowHeight));
    m_image->resize(sizeFromTwips(preset.imageWidth, preset.imageHeight));
    for (const auto& [name, left] : preset.lefts) {
        auto* control = centralWidget()->findChild<QWidget*>(QString::fromLatin1(name));
        control->move(fromTwips(left), control->y());
    }
}

void FrmYomiban::setOuterSize(const QSize& size)
{
    // The preset sizes include the frame and the title bar, which the window
    // system draws around the window's own size.
    const QSize frame = frameGeometry().size() - geometry().size();
    resize(size - frame);
}

void FrmYomiban::showVersionDialog()
{
    // No parent: the dialog may outlive the main window until the user closes it.
    if (!m_versionDialog)
        m_versionDialog = std::make_unique<FrmVar>();
    m_versionDialog->setFont(uiFont());
    m_versionDialog->show();
    m_versionDialog->raise();
    m_versionDialog->activateWindow();
}

void FrmYomiban::closeEvent(QCloseEvent* event)
{
    m_timer->stop();
    event->accept();
}

void FrmYomiban::showPicture(const std::string& path)
{
    m_image->showFrame(path);
}

void FrmYomiban::setAvailable(Command command, bool available)
{
    const CommandControls& controls = m_commands[slot(command)];
    if (controls.button)
        controls.button->setEnabled(available);
    if (controls.action)
        controls.action->setEnabled(available);
}

std::string FrmYomiban::countText() const
{
    return m_count->text().toStdString();
}

void FrmYomiban::setCountText(const std::string& text)
{
    m_count->setCount(QString::fromStdString(text));
}

std::string FrmYomiban::speedText() const
{
    return m_speed->text().toStdString();
}

void FrmYomiban::setSpeedText(const std::string& text)
{
    m_speed->setText(QString::fromStdString(text));
}

int FrmYomiban::sliderValue() const
{
    return m_slider->value();
}

void FrmYomiban::setSliderValue(int value)
{
    // valueChanged runs the slider change before setValue returns.
    m_slider->setValue(value);
}

void FrmYomiban::startTimer()
{
    m_timer->start();
}

void FrmYomiban::stopTimer()
{
    m_timer->stop();
}

bool FrmYomiban::timerRunning() const
{
    return m_timer->isActive();
}

void FrmYomiban::setTimerInterval(int milliseconds)
{
    // A running timer starts its interval anew.
    m_timer->setInterval(milliseconds);
}

QAction* FrmYomiban::checkAction(CheckMark mark) const
{
    switch (mark) {
    case CheckMark::Auto:
        return m_auto;
    case CheckMark::Preset800:
        return m_preset800;
    case CheckMark::Preset1024:
        return m_preset1024;
    }
    return m_auto;
}

bool FrmYomiban::isChecked(CheckMark mark) const
{
    return checkAction(mark)->isChecked();
}

void FrmYomiban::setChecked(CheckMark mark, bool checked)
{
    checkAction(mark)->setChecked(checked);
}

void FrmYomiban::setCaption(Caption caption, const std::string& text)
{
    if (caption == Caption::NextButton)
        m_commands[slot(Command::Next)].button->setText(QString::fromStdString(text));
    else
        m_commands[slot(Command::Pause)].action->setText(QString::fromStdString(text));
}

void FrmYomiban::showMessage(const std::string& text)
{
    Dialogs::showMessage(this, mainTitle, QString::fromStdString(text));
}

QString FrmYomiban::deckDialogFolder() const
{
    if (!m_lastDeckFolder.isEmpty())
        return m_lastDeckFolder;
    // The decks that come with the program, in the build tree or installed.
    const QDir programDir(toQString(m_programFolder));
    for (const QString& candidate :
         {QStringLiteral("decks"), QStringLiteral("../../share/yomiban/decks")}) {
        const QString folder = QDir::cleanPath(programDir.filePath(candidate));
        if (QFileInfo(folder).isDir())
            return folder;
    }
    return QDir::homePath();
}

std::optional<std::filesystem::path> FrmYomiban::askDeckFile()
{
    const auto fileName =
        Dialogs::openFileName(this, QStringLiteral("かるたファイルの読み込み"), deckDialogFolder(),
                              QStringLiteral("かるたﾌｧｲﾙ(*.krt)"));
    if (!fileName)
        return std::nullopt;
    m_lastDeckFolder = QFileInfo(*fileName).absolutePath();
    return toPath(*fileName);
}

void FrmYomiban::endProgram()
{
    if (m_versionDialog)
        m_versionDialog->close();
    close();
}

} // namespace yomiban
