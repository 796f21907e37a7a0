#include "ui/test_support/program_folder.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QSettings>
#include <QtGlobal>
#include <array>

namespace yomiban::testing {

namespace {

const std::array<std::pair<const char*, QRgb>, 10> pictures = {{
    {"題", 0xff101010},
    {"始", 0xff00aa00},
    {"終", 0xffaa0000},
    {"、", 0xffffffff},
    {"壱", 0xff0000aa},
    {"弐", 0xff00aaaa},
    {"次", 0xffaaaa00},
    {"あ", 0xffff8000},
    {"い", 0xff8000ff},
    {"て", 0xff808080},
}};

} // namespace

std::span<const std::pair<const char*, QRgb>> solidPictures()
{
    return pictures;
}

QRgb colourOf(const char* frame)
{
    for (const auto& [name, colour] : pictures) {
        if (QString::fromUtf8(name) == QString::fromUtf8(frame))
            return colour;
    }
    qFatal("no test picture for %s", frame);
}

ProgramFolder::ProgramFolder()
{
    clearSettings();
    QDir(m_folder.path()).mkdir(QStringLiteral("50"));
    for (const auto& [name, colour] : pictures) {
        QImage picture(32, 32, QImage::Format_RGB32);
        picture.fill(colour);
        const QString file =
            m_folder.filePath(QStringLiteral("50/%1.bmp").arg(QString::fromUtf8(name)));
        if (!picture.save(file, "BMP"))
            qFatal("cannot write %s", qPrintable(file));
    }
    QFile test(m_folder.filePath(QStringLiteral("50/TEST.krt")));
    if (!test.open(QIODevice::WriteOnly))
        qFatal("cannot write the test deck");
    test.write("\x82\xC4\r\n"); // て
}

std::filesystem::path ProgramFolder::programFolder() const
{
    return std::filesystem::path(m_folder.path().toStdU16String());
}

QString ProgramFolder::writeDeck(const QByteArray& bytes, const QString& name) const
{
    QFile deck(m_folder.filePath(name));
    if (!deck.open(QIODevice::WriteOnly))
        qFatal("cannot write %s", qPrintable(deck.fileName()));
    deck.write(bytes);
    return deck.fileName();
}

void ProgramFolder::clearSettings()
{
    QSettings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("yomiban"),
              QStringLiteral("yomiban"))
        .clear();
}

} // namespace yomiban::testing
