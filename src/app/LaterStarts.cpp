#include "LaterStarts.h"

#include <QApplication>
#include <QLocalServer>
#include <QLocalSocket>
#include <QWidget>

namespace {
const QByteArray ShowRequest = QByteArrayLiteral("show\n");
constexpr int AnswerTime = 1000;
} // namespace

LaterStarts::LaterStarts(const QString& socketPath, QWidget* window)
    : m_server(new QLocalServer(this)), m_window(window) {
    // Only this user's instance of this installation holds the lock beside it: a socket left
    // there is of one that was killed.
    // No socket options: the lock folder lets no one else in already, and Qt would make a
    // temporary folder beside the socket for them, which a killed start leaves behind.
    QLocalServer::removeServer(socketPath);
    connect(m_server, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* connection = m_server->nextPendingConnection()) {
            connect(connection, &QLocalSocket::disconnected, connection, &QObject::deleteLater);
            connect(connection, &QLocalSocket::readyRead, this, [this, connection] {
                if (!connection->canReadLine())
                    return;
                if (connection->readLine(ShowRequest.size() + 1) == ShowRequest)
                    showWindow();
                connection->disconnectFromServer();
            });
        }
    });
    m_server->listen(socketPath);
}

LaterStarts::~LaterStarts() {
    m_server->close();
}

void LaterStarts::askToShow(const QString& socketPath) {
    QLocalSocket socket;
    socket.connectToServer(socketPath);
    if (!socket.waitForConnected(AnswerTime))
        return;
    socket.write(ShowRequest);
    if (socket.waitForBytesWritten(AnswerTime) && socket.state() == QLocalSocket::ConnectedState)
        socket.waitForDisconnected(AnswerTime);
}

QString LaterStarts::socketFor(const QString& lockFile) {
    QString name = lockFile;
    if (name.endsWith(QStringLiteral(".lock")))
        name.chop(5);
    return name + QStringLiteral(".socket");
}

void LaterStarts::showWindow() {
    if (!m_window)
        return;
    // A modal box of the window's is what the user has to answer first.
    QWidget* target = QApplication::activeModalWidget() ? QApplication::activeModalWidget() : m_window.data();
    if (m_window->isMinimized())
        m_window->setWindowState(m_window->windowState() & ~Qt::WindowMinimized);
    target->show();
    target->raise();
    target->activateWindow();
    // Where the desktop refuses to hand the focus over, the window at least asks for attention.
    QApplication::alert(target);
}
