#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

class QSocketNotifier;
class QWidget;

// A later start on the same catalog by the same user, which ends at once, first asks the running
// instance to bring its window to the front: the desktop then shows the user where the program is.
// The two meet at a local socket beside the lock, in the user's private lock folder, so no other
// user can reach it. A plain socket watched by the event loop: nothing is loaded for it, and the
// running side holds a few bytes per connection, a few connections, each for a second at most.
class LaterStarts : public QObject {
    Q_OBJECT

public:
    // The running instance listens at socketPath for as long as this lives, whatever the length of
    // the path. Requests wait until the event loop runs; the window is given once it exists.
    explicit LaterStarts(const QString& socketPath);
    ~LaterStarts() override;

    void setWindow(QWidget* window);
    bool listening() const { return m_listening >= 0; }

    // The later start's part: asks whoever listens at socketPath to show its window and waits for
    // the answer a few seconds at most. False when no one listens there.
    static bool askToShow(const QString& socketPath);

    // The socket beside a lock file.
    static QString socketFor(const QString& lockFile);

    // What the running side takes: connections open at once, and how long one may stay idle.
    static constexpr int MaxConnections = 4;
    static constexpr int IdleMilliseconds = 1000;

private:
    void acceptWaiting();
    void showWindow();

    QString m_socketPath;
    int m_listening = -1;
    QSocketNotifier* m_notifier = nullptr;
    int m_open = 0;
    QPointer<QWidget> m_window;
};
