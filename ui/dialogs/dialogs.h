#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

class QDialog;
class QWidget;

namespace yomiban {

// The window's modal dialogs. Tests answer them in advance, so that no person
// has to: setNextFileName() answers the next file dialog, with
// answerMessagesAutomatically() message boxes are recorded instead of shown,
// and setModalAnswer() fills in and closes the next dialog of the program's own.
class Dialogs
{
public:
    // An empty name answers the next file dialog as cancelled.
    static void setNextFileName(const QString& fileName);
    static void answerMessagesAutomatically(bool automatic);
    static QStringList takeMessages();
    // The folder the last file dialog started in.
    static QString lastFolder() { return s_lastFolder; }

    // A path, or nothing when the user cancelled.
    static std::optional<QString> openFileName(QWidget* parent, const QString& title,
                                               const QString& folder, const QString& filter);
    static void showMessage(QWidget* parent, const QString& title, const QString& text);
    // Runs `dialog` modally and returns its result code.
    static int runModal(QDialog& dialog);
    // The next runModal() hands its dialog to `answer` instead of waiting for a person.
    static void setModalAnswer(std::function<void(QDialog&)> answer);

private:
    static std::optional<QString> s_nextFileName;
    static bool s_answerMessages;
    static QStringList s_messages;
    static QString s_lastFolder;
    static std::function<void(QDialog&)> s_modalAnswer;
};

} // namespace yomiban
