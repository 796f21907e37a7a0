#pragma once

#include <QObject>

class QSocketNotifier;

namespace yomiban {

// Turns a request to end the program (SIGTERM from a session that ends or a
// service manager, SIGINT from Ctrl+C in a terminal, SIGHUP from a closed
// terminal) into a signal on the GUI thread, so that the program can end as
// on a normal close instead of dying wherever it was. A signal handler may do
// next to nothing: it writes a byte to a socket this object watches. One at a
// time; the default handling comes back when it is destroyed.
class TerminationRequests : public QObject
{
    Q_OBJECT

public:
    explicit TerminationRequests(QObject* parent = nullptr);
    ~TerminationRequests() override;

signals:
    void requested();

private:
    void drain();

    QSocketNotifier* m_notifier = nullptr;
};

} // namespace yomiban
