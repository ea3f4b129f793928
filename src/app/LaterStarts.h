#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

class QLocalServer;
class QWidget;

// A later start of the same installation by the same user, which ends at once, first asks the
// running instance to bring its window to the front: the desktop then shows the user where the
// program is. The two meet at a local socket beside the lock, in the user's private lock folder,
// so no other user can reach it.
class LaterStarts : public QObject {
    Q_OBJECT

public:
    // The running instance listens at socketPath for as long as this lives. A name that cannot be
    // listened at (a path too long for a socket) leaves later starts ending as quietly as before.
    LaterStarts(const QString& socketPath, QWidget* window);
    ~LaterStarts() override;

    // The later start's part: asks whoever listens at socketPath to show its window; waits a
    // second at most and says nothing when no one answers.
    static void askToShow(const QString& socketPath);

    // The socket beside a lock file.
    static QString socketFor(const QString& lockFile);

private:
    void showWindow();

    QLocalServer* m_server;
    QPointer<QWidget> m_window;
};
