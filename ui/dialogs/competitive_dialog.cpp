#include "ui/dialogs/competitive_dialog.h"

#include "core/countdown.h"
#include "core/number_text.h"
#include "ui/dialogs/dialogs.h"
#include "ui/system/object_names.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace yomiban {

namespace {

// The two timings: lower verse, 余韻, 間 and upper verse in seconds.
constexpr struct
{
    const char* name;
    const char* caption;
    int upperVerseMs;
} presets[] = {
    {"cmdPreset5316", "5-3-1-6", 6000},
    {"cmdPreset4315", "4-3-1-5", 5000},
};
constexpr int presetLingerMs = 3000;
constexpr int presetPauseMs = 1000;

QString seconds(double milliseconds)
{
    return QString::number(milliseconds / 1000, 'f', 1);
}

} // namespace

CompetitiveDialog::CompetitiveDialog(const CompetitiveSettings& settings,
                                     std::optional<VerseLengths> deck, int speed, QWidget* parent)
    : QDialog(parent), m_settings(settings), m_deck(deck), m_speed(speed)
{
    setObjectName(QLatin1String(objectName::competitiveDialog));
    setWindowTitle(QStringLiteral("競技の読み方の設定"));
    setModal(true);

    auto* form = new QFormLayout;
    m_linger = addNumberBox("txtLinger", settings.lingerMs);
    m_pause = addNumberBox("txtPause", settings.pauseMs);
    m_turnGap = addNumberBox("txtTurnGap", settings.turnGapMs);
    form->addRow(QStringLiteral("余韻（ミリ秒）"), m_linger);
    form->addRow(QStringLiteral("間（ミリ秒）"), m_pause);
    form->addRow(QStringLiteral("自動で次の札まで（ミリ秒）"), m_turnGap);
    // Kept in seconds, set in whole minutes.
    m_memorise = addNumberBox("txtMemorise", std::max(1, (settings.memoriseSeconds + 30) / 60));
    form->addRow(QStringLiteral("暗記時間（分）"), m_memorise);
    m_openingPoem = new QCheckBox(QStringLiteral("序歌を読む"), this);
    m_openingPoem->setObjectName(QStringLiteral("chkOpeningPoem"));
    m_openingPoem->setChecked(settings.openingPoem);
    form->addRow(QString(), m_openingPoem);

    auto* presetRow = new QHBoxLayout;
    for (const auto& preset : presets) {
        auto* button = new QPushButton(QString::fromLatin1(preset.caption), this);
        button->setObjectName(QString::fromLatin1(preset.name));
        button->setAutoDefault(false);
        const int upperVerseMs = preset.upperVerseMs;
        connect(button, &QPushButton::clicked, this,
                [this, upperVerseMs] { choosePreset(upperVerseMs); });
        presetRow->addWidget(button);
    }
    form->addRow(QStringLiteral("読み方（下の句-余韻-間-上の句 秒）"), presetRow);

    m_durations = new QLabel(this);
    m_durations->setObjectName(QStringLiteral("lblDurations"));
    // Its lines are not wrapped: a wrapped label's height is not known to the
    // dialog, which would cut its lines off. The dialog grows to hold them.
    m_durations->setWordWrap(false);
    form->addRow(m_durations);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &CompetitiveDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CompetitiveDialog::reject);
    form->addRow(buttons);
    setLayout(form);
    showDurations();
}

QLineEdit* CompetitiveDialog::addNumberBox(const char* name, int value)
{
    auto* box = new QLineEdit(QString::number(value), this);
    box->setObjectName(QString::fromLatin1(name));
    box->setAlignment(Qt::AlignRight);
    return box;
}

void CompetitiveDialog::choosePreset(int upperVerseMs)
{
    m_linger->setText(QString::number(presetLingerMs));
    m_pause->setText(QString::number(presetPauseMs));
    const std::optional<int> speed =
        m_deck ? speedForUpperVerse(m_deck->upper, upperVerseMs) : std::nullopt;
    if (!speed) {
        showDurations(QStringLiteral("札が読み込まれていないため、読み上げ速度は変わりません。"));
        return;
    }
    m_chosenSpeed = *speed;
    showDurations(QStringLiteral("読み上げ速度を %1 にします。").arg(*speed));
}

void CompetitiveDialog::showDurations(const QString& note)
{
    QString text;
    if (m_deck && m_deck->upper > 0) {
        // One picture and one blank per mora.
        const int speed = m_chosenSpeed.value_or(m_speed);
        text = QStringLiteral("読み込んだ札の平均（読み上げ速度 %1）: 上の句 %2 秒、下の句 %3 秒")
                   .arg(speed)
                   .arg(seconds(2 * m_deck->upper * speed), seconds(2 * m_deck->lower * speed));
    } else {
        text = QStringLiteral("札が読み込まれていません。");
    }
    if (!note.isEmpty())
        text += QStringLiteral("\n") + note;
    m_durations->setText(text);
}

void CompetitiveDialog::accept()
{
    const struct
    {
        QLineEdit* box;
        const char* name;
        int CompetitiveSettings::*value;
        int highest;
        int unit; // what one typed unit is in the setting's own unit
        const char* unitName;
    } fields[] = {
        {m_linger, "余韻", &CompetitiveSettings::lingerMs, CompetitiveSettings::maxMilliseconds, 1,
         "ミリ秒"},
        {m_pause, "間", &CompetitiveSettings::pauseMs, CompetitiveSettings::maxMilliseconds, 1,
         "ミリ秒"},
        {m_turnGap, "自動で次の札までの時間", &CompetitiveSettings::turnGapMs,
         CompetitiveSettings::maxMilliseconds, 1, "ミリ秒"},
        {m_memorise, "暗記時間", &CompetitiveSettings::memoriseSeconds, Countdown::maxSeconds / 60,
         60, "分"},
    };
    CompetitiveSettings typed = m_settings;
    for (const auto& field : fields) {
        const int lowest = field.unit == 1 ? 0 : 1;
        const auto number = parseWholeNumber(field.box->text().trimmed().toStdString());
        if (!number || *number < lowest || *number > field.highest) {
            Dialogs::showMessage(this, windowTitle(),
                                 QStringLiteral("%1は %2 から %3 までの%4の数値で入力して下さい。")
                                     .arg(QString::fromUtf8(field.name))
                                     .arg(lowest)
                                     .arg(field.highest)
                                     .arg(QString::fromUtf8(field.unitName)));
            const int old = m_settings.*field.value;
            field.box->setText(
                QString::number(field.unit == 1 ? old : std::max(1, (old + 30) / 60)));
            field.box->setFocus();
            return;
        }
        typed.*field.value = static_cast<int>(*number) * field.unit;
    }
    typed.openingPoem = m_openingPoem->isChecked();
    m_settings = typed;
    QDialog::accept();
}

} // namespace yomiban
