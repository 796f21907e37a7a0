#pragma once

#include "core/command.h"

#include <QHostAddress>
#include <QObject>
#include <QString>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

class QWidget;

namespace yomiban {

class FramePresenter;
class FrameTimer;

// 会場の端末に表示 as the main window sees it: the reading served to the
// phones, tablets and PCs in the hall, and the operator's phone paired as a
// clicker. The program puts the window and whatever serves the hall together
// (app/), so the window knows only this.
class HallLink : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    // False, with a message in Japanese, when it cannot listen.
    virtual bool start(const QHostAddress& address, quint16 port, QString* error) = 0;
    virtual void stop() = 0;
    virtual bool isRunning() const = 0;
    virtual quint16 port() const = 0;
    // How many pages watch now.
    virtual int viewerCount() const = 0;
    // How long before its time a page is told a frame; a card a click starts
    // begins that long after the click while pages watch.
    virtual int leadMs() const = 0;
    virtual void setLead(int milliseconds) = 0;

    // The display window's blank (B) on the pages too.
    virtual void showBlank(bool on) = 0;
    // The frames the reading can show (Reader::frameNames()): the pages fetch
    // their pictures before any is due.
    virtual void showDeckFrames(const std::vector<std::string>& names) = 0;

    // What the paired phone's buttons may do now, as the main window offers
    // it. While a dialog of the program waits for an answer, nothing.
    struct Controls
    {
        bool next = false;
        bool again = false;
        bool pause = false;
        bool paused = false;
        bool blank = false;
        QString count;
        // A dialog of the program waits for an answer.
        bool waiting = false;
        friend bool operator==(const Controls&, const Controls&) = default;
    };
    virtual void showControls(const Controls& controls) = 0;

    // The dialog with the pages' addresses and the pairing code (objectName
    // frmServer), a child of `parent`; opened, or brought up again.
    virtual void showDialog(QWidget* parent) = 0;
    virtual void closeDialog() = 0;

signals:
    void runningChanged(bool running);
    void viewersChanged(int count);
    // The paired phone pressed a button, on the program's thread.
    void pressed(yomiban::ControllerButton button);
    // The operator chose another port in the dialog.
    void portChosen(quint16 port);
    // The operator chose another lead in the dialog.
    void leadChosen(int milliseconds);
};

// Makes the hall's link for a window, as a child of `parent`: its frames come
// from `presenter`, its clock from `timer`, its pictures from the program's
// folder.
using HallLinkMaker =
    std::function<HallLink*(FramePresenter& presenter, FrameTimer& timer,
                            const std::filesystem::path& programFolder, QObject* parent)>;

} // namespace yomiban

Q_DECLARE_METATYPE(yomiban::ControllerButton)
