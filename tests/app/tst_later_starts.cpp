#include "app/LaterStarts.h"
#include "common/PlatformSockets.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>
#include <sys/socket.h>
#include <vector>

using namespace Qt::StringLiterals;

// The running instance's side of the hand-off: a later start's request brings the window to the
// front; anything else, however much of it and however many connections, costs the running
// instance a few bytes, a few descriptors and a second at most.

namespace {

int openDescriptors() {
    return int(
        QDir(u"/proc/self/fd"_s).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System).size());
}

// True once the other side has closed the connection (the end of the stream, or a reset).
bool closedByServer(int connection) {
    char byte;
    return PlatformSockets::readSome(connection, &byte, 1) == 0 ||
           PlatformSockets::readSome(connection, &byte, 1) == -2;
}

struct Fixture {
    QTemporaryDir folder;
    QString path;
    QWidget window;

    explicit Fixture(const QString& name = u"tolvane-1-2.socket"_s) { path = folder.filePath(name); }
};

} // namespace

class tst_later_starts : public QObject {
    Q_OBJECT

private slots:
    void requestsFromALaterStart_data();
    void requestsFromALaterStart();
    void idleConnectionIsClosed();
    void manyConnectionsHoldFewDescriptors();
    void pathLongerThanASocketAddressStillServes();
    void socketOfAKilledInstanceIsReplaced();
};

void tst_later_starts::requestsFromALaterStart_data() {
    QTest::addColumn<QByteArray>("request");
    QTest::addColumn<bool>("shows");
    QTest::newRow("the request") << QByteArray("show\n") << true;
    QTest::newRow("the request with more after it") << QByteArray("show\nshow\n") << false;
    QTest::newRow("a megabyte without a line end") << QByteArray(1 << 20, 'x') << false;
    QTest::newRow("another word") << QByteArray("hide\n") << false;
    QTest::newRow("the request without its line end, then closed") << QByteArray("show") << false;
}

void tst_later_starts::requestsFromALaterStart() {
    QFETCH(QByteArray, request);
    QFETCH(bool, shows);
    Fixture f;
    LaterStarts server(f.path);
    QVERIFY(server.listening());
    server.setWindow(&f.window);
    const int connection = PlatformSockets::connectTo(f.path);
    QVERIFY(connection >= 0);
    // What does not fit the socket's buffer is not the server's to hold: the send may stop early.
    (void)PlatformSockets::sendAll(connection, request.constData(),
                                   std::min<qsizetype>(request.size(), 65536));
    if (!request.endsWith('\n') && request.size() < 16)
        ::shutdown(connection, SHUT_WR);

    QTRY_VERIFY_WITH_TIMEOUT(closedByServer(connection), 3000);
    PlatformSockets::closeSocket(connection);
    QCOMPARE(f.window.isVisible(), shows);
}

void tst_later_starts::idleConnectionIsClosed() {
    Fixture f;
    LaterStarts server(f.path);
    server.setWindow(&f.window);
    const int connection = PlatformSockets::connectTo(f.path);
    QVERIFY(connection >= 0);
    QVERIFY(PlatformSockets::sendAll(connection, "sh", 2));
    QElapsedTimer held;
    held.start();

    QTRY_VERIFY_WITH_TIMEOUT(closedByServer(connection), 5000);

    QVERIFY(held.elapsed() >= LaterStarts::IdleMilliseconds - 100);
    QVERIFY(!f.window.isVisible());
    PlatformSockets::closeSocket(connection);
}

// Idle connections by the hundred: the running side holds a few, and a later start's request still
// gets through once they time out.
void tst_later_starts::manyConnectionsHoldFewDescriptors() {
    Fixture f;
    LaterStarts server(f.path);
    server.setWindow(&f.window);
    const int before = openDescriptors();
    std::vector<int> idle;
    for (int i = 0; i < 200; ++i) {
        const int connection = PlatformSockets::connectTo(f.path);
        if (connection < 0)
            break; // the system's queue is full: refused, which is what a flood gets
        idle.push_back(connection);
    }
    QVERIFY(idle.size() >= std::size_t(LaterStarts::MaxConnections));
    const int clients = int(idle.size());
    QTest::qWait(300);
    QVERIFY2(openDescriptors() <= before + clients + LaterStarts::MaxConnections,
             qPrintable(u"%1 descriptors for %2 clients"_s.arg(openDescriptors() - before).arg(clients)));
    for (int connection : idle)
        PlatformSockets::closeSocket(connection);

    const int later = PlatformSockets::connectTo(f.path);
    QVERIFY(later >= 0);
    QVERIFY(PlatformSockets::sendAll(later, "show\n", 5));
    QTRY_VERIFY_WITH_TIMEOUT(f.window.isVisible(), 5000);
    PlatformSockets::closeSocket(later);
}

// A home folder deep enough that the socket's path passes what a socket address holds.
void tst_later_starts::pathLongerThanASocketAddressStillServes() {
    Fixture f(QString(120, u'x') + u"/tolvane-803-1234abcd.socket"_s);
    QVERIFY(QDir().mkdir(QFileInfo(f.path).path()));
    QVERIFY(QFile::encodeName(f.path).size() > 108);
    LaterStarts server(f.path);
    QVERIFY(server.listening());
    server.setWindow(&f.window);
    QVERIFY(QFileInfo(f.path).exists());

    const int connection = PlatformSockets::connectTo(f.path);
    QVERIFY(connection >= 0);
    QVERIFY(PlatformSockets::sendAll(connection, "show\n", 5));

    QTRY_VERIFY_WITH_TIMEOUT(f.window.isVisible(), 3000);
    PlatformSockets::closeSocket(connection);
}

// A killed instance leaves its socket; the next one listens in its place, and serves.
void tst_later_starts::socketOfAKilledInstanceIsReplaced() {
    Fixture f;
    const int dead = PlatformSockets::listenAt(f.path, 1);
    QVERIFY(dead >= 0);
    PlatformSockets::closeSocket(dead); // the socket file stays, as after a kill
    QVERIFY(QFileInfo(f.path).exists());
    QVERIFY(PlatformSockets::connectTo(f.path) < 0);

    LaterStarts server(f.path);
    QVERIFY(server.listening());
    server.setWindow(&f.window);
    const int connection = PlatformSockets::connectTo(f.path);
    QVERIFY(connection >= 0);
    QVERIFY(PlatformSockets::sendAll(connection, "show\n", 5));
    QTRY_VERIFY_WITH_TIMEOUT(f.window.isVisible(), 3000);
    PlatformSockets::closeSocket(connection);
}

QTEST_MAIN(tst_later_starts)
#include "tst_later_starts.moc"
