#include "ui/dialogs/version_dialog.h"

#include "ui/system/object_names.h"
#include "ui/system/program_icon.h"
#include "ui/system/twips.h"

#include <QLabel>
#include <QPushButton>

namespace yomiban {

namespace {

QLabel* addLabel(QWidget* parent, const char* name, const QRect& geometry, const QString& text)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setGeometry(geometry);
    return label;
}

} // namespace

QString VersionDialog::versionLine()
{
    // The build's version MAJOR.MINOR.PATCH shows as "Var MAJOR.MM", the minor
    // version in two digits (1.0.0 is "Var 1.00", 1.2.0 "Var 1.02"); the patch
    // level is not shown. Four full-width spaces and one ordinary space lead.
    return QStringLiteral("　　　　 For Windows Var %1.%2")
        .arg(YOMIBAN_VERSION_MAJOR)
        .arg(YOMIBAN_VERSION_MINOR, 2, 10, QLatin1Char('0'));
}

VersionDialog::VersionDialog(QWidget* parent)
    : QDialog(parent,
              Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint)
{
    setObjectName(QLatin1String(objectName::versionDialog));
    setWindowTitle(QStringLiteral("バージョン情報"));
    setWindowIcon(programIcon());
    setModal(false);
    // Qt leaves tool windows out when it decides whether the last window has
    // closed; this one counts, so that it outlives the main window until the
    // user closes it too.
    setAttribute(Qt::WA_QuitOnClose, true);
    setFixedSize(sizeFromTwips(4680, 2535));

    auto* icon = addLabel(this, objectName::pictureBox, rectFromTwips(240, 360, 480, 480), {});
    icon->setPixmap(programIcon().pixmap(icon->size()));
    addLabel(this, objectName::speedLabel, rectFromTwips(1080, 480, 3495, 255),
             QStringLiteral("よみばん（日本語版）"));
    addLabel(this, "Label4", rectFromTwips(1080, 720, 3495, 255), versionLine());
    addLabel(this, objectName::remainingLabel, rectFromTwips(1080, 1080, 3375, 255),
             QStringLiteral("Copyright (C) 2026 よみばん開発チーム"));
    addLabel(this, "Label3", rectFromTwips(1080, 1440, 3375, 255),
             QStringLiteral("MIT ライセンスで配布しています"));

    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("cmdOk"));
    ok->setGeometry(rectFromTwips(1080, 1800, 2775, 495));
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::close);
}

} // namespace yomiban
