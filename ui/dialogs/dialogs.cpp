#include "ui/dialogs/dialogs.h"

#include "ui/system/object_names.h"

#include <QFileDialog>
#include <QMessageBox>

namespace yomiban {

namespace {

QString askForFile(QWidget* parent, const QString& title, const QString& folder,
                   const QString& filter)
{
    QFileDialog dialog(parent, title, folder, filter);
    dialog.setObjectName(QLatin1String(objectName::fileDialog));
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    // Only a file that exists can be chosen.
    dialog.setFileMode(QFileDialog::ExistingFile);
    // Loading a deck changes no file: without this, F2 (次の札 in the main
    // window) renames the chosen file and Delete removes it.
    dialog.setOption(QFileDialog::ReadOnly);
    if (Dialogs::runModal(dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}

} // namespace

std::optional<QString> Dialogs::s_nextFileName;
bool Dialogs::s_answerMessages = false;
QStringList Dialogs::s_messages;
QString Dialogs::s_lastFolder;
std::function<void(QDialog&)> Dialogs::s_modalAnswer;

void Dialogs::setNextFileName(const QString& fileName)
{
    s_nextFileName = fileName;
}

void Dialogs::answerMessagesAutomatically(bool automatic)
{
    s_answerMessages = automatic;
}

QStringList Dialogs::takeMessages()
{
    return std::exchange(s_messages, {});
}

std::optional<QString> Dialogs::openFileName(QWidget* parent, const QString& title,
                                             const QString& folder, const QString& filter)
{
    s_lastFolder = folder;
    QString fileName;
    if (s_nextFileName)
        fileName = *std::exchange(s_nextFileName, std::nullopt);
    else
        fileName = askForFile(parent, title, folder, filter);
    if (fileName.isEmpty())
        return std::nullopt;
    return fileName;
}

void Dialogs::showMessage(QWidget* parent, const QString& title, const QString& text)
{
    if (s_answerMessages) {
        s_messages.append(text);
        return;
    }
    QMessageBox box(QMessageBox::NoIcon, title, text, QMessageBox::Ok, parent);
    box.exec();
}

} // namespace yomiban

namespace yomiban {

int Dialogs::runModal(QDialog& dialog)
{
    if (auto answer = std::exchange(s_modalAnswer, {})) {
        answer(dialog);
        return dialog.result();
    }
    return dialog.exec();
}

void Dialogs::setModalAnswer(std::function<void(QDialog&)> answer)
{
    s_modalAnswer = std::move(answer);
}

} // namespace yomiban
