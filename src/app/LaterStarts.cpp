#include "LaterStarts.h"

#include "common/PlatformSockets.h"

#include <QApplication>
#include <QSocketNotifier>
#include <QTimer>
#include <QWidget>
#include <array>

namespace {
constexpr char ShowRequest[] = "show\n";
constexpr std::int64_t ShowRequestSize = sizeof ShowRequest - 1;
// How long a later start waits for the running one, which may still be loading its catalog.
constexpr int AnswerTime = 5000;

// One connection of a later start: read until the request is whole, then closed. Anything longer
// than the request, or a connection that stays idle, is closed without an answer.
class Connection : public QObject {
public:
    Connection(int descriptor, QObject* parent, std::function<void()> onShow, std::function<void()> onClosed)
        : QObject(parent), m_descriptor(descriptor), m_onShow(std::move(onShow)),
          m_onClosed(std::move(onClosed)), m_notifier(descriptor, QSocketNotifier::Read, this) {
        connect(&m_notifier, &QSocketNotifier::activated, this, &Connection::readWaiting);
        m_idle.setSingleShot(true);
        connect(&m_idle, &QTimer::timeout, this, &Connection::finish);
        m_idle.start(LaterStarts::IdleMilliseconds);
    }
    ~Connection() override { PlatformSockets::closeSocket(m_descriptor); }

private:
    void readWaiting() {
        // One byte more than the request: a longer one is no request of ours.
        const std::int64_t got =
            PlatformSockets::readSome(m_descriptor, m_received.data() + m_size, ShowRequestSize + 1 - m_size);
        if (got == -1)
            return;
        if (got <= 0)
            return finish();
        m_size += got;
        if (m_size < ShowRequestSize)
            return;
        if (m_size == ShowRequestSize &&
            std::equal(ShowRequest, ShowRequest + ShowRequestSize, m_received.data()))
            m_onShow();
        finish();
    }
    void finish() {
        if (m_finished)
            return;
        m_finished = true;
        m_notifier.setEnabled(false);
        m_idle.stop();
        m_onClosed();
        deleteLater();
    }

    int m_descriptor;
    std::function<void()> m_onShow;
    std::function<void()> m_onClosed;
    QSocketNotifier m_notifier;
    QTimer m_idle;
    std::array<char, ShowRequestSize + 1> m_received{};
    std::int64_t m_size = 0;
    bool m_finished = false;
};
} // namespace

LaterStarts::LaterStarts(const QString& socketPath) : m_socketPath(socketPath) {
    // Only this user's instance on this catalog holds the lock beside it: a socket left there is
    // of one that was killed, and is replaced.
    m_listening = PlatformSockets::listenAt(socketPath, MaxConnections);
    if (m_listening < 0)
        return;
    m_notifier = new QSocketNotifier(m_listening, QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &LaterStarts::acceptWaiting);
}

LaterStarts::~LaterStarts() {
    if (m_listening < 0)
        return;
    delete m_notifier;
    PlatformSockets::closeSocket(m_listening);
    PlatformSockets::removeSocket(m_socketPath);
}

void LaterStarts::setWindow(QWidget* window) {
    m_window = window;
}

void LaterStarts::acceptWaiting() {
    while (m_open < MaxConnections) {
        const int connection = PlatformSockets::acceptOwn(m_listening);
        if (connection < 0)
            return;
        ++m_open;
        new Connection(
            connection, this, [this] { showWindow(); }, [this] { --m_open; });
    }
    // Full: further connections wait in the system's short queue, and beyond it are refused, until
    // one of the open ones ends.
    m_notifier->setEnabled(false);
    QTimer::singleShot(IdleMilliseconds / 4, this, [this] {
        m_notifier->setEnabled(true);
        acceptWaiting();
    });
}

bool LaterStarts::askToShow(const QString& socketPath) {
    const int socket = PlatformSockets::connectTo(socketPath, AnswerTime);
    if (socket < 0)
        return false;
    // The running instance answers by closing the connection once the window is in front.
    if (PlatformSockets::sendAll(socket, ShowRequest, ShowRequestSize) &&
        PlatformSockets::waitReadable(socket, AnswerTime)) {
        char ignored[16];
        (void)PlatformSockets::readSome(socket, ignored, sizeof ignored);
    }
    PlatformSockets::closeSocket(socket);
    return true;
}

QString LaterStarts::socketFor(const QString& lockFile) {
    QString name = lockFile;
    if (name.endsWith(QStringLiteral(".lock")))
        name.chop(5);
    return name + QStringLiteral(".socket");
}

void LaterStarts::showWindow() {
    // A modal box of the window's (an error report during the load) is what the user has to
    // answer first.
    QWidget* target = QApplication::activeModalWidget() ? QApplication::activeModalWidget() : m_window.data();
    if (!target)
        return;
    if (m_window && m_window->isMinimized())
        m_window->setWindowState(m_window->windowState() & ~Qt::WindowMinimized);
    target->show();
    target->raise();
    target->activateWindow();
    // Where the desktop refuses to hand the focus over, the window at least asks for attention.
    QApplication::alert(target);
}
