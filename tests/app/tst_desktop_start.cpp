#include "app/basMain.h"
#include "common/PlatformFiles.h"
#include "common/VbError.h"
#include "support/OtherUser.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QPoint>
#include <QProcess>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

using namespace Qt::StringLiterals;

// The real program as a command on a Debian desktop: its two options without a display, a start
// without one, and a second start that brings the running window to the front.

namespace {

// A copy of the real program in a folder of its own (it keeps its catalog beside itself).
struct Program {
    QTemporaryDir folder;
    QTemporaryDir runtime;
    QString path;
    bool ready = false;

    Program() {
        path = folder.filePath(u"tolvane"_s);
        ready = folder.isValid() && runtime.isValid() && QFile::copy(QStringLiteral(TOLVANE_PROGRAM), path) &&
                QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QFile::remove(lockPath());
    }
    ~Program() {
        // What the test's killed instances leave in the user's own lock folder.
        QFile::remove(lockPath());
        QFile::remove(QString(lockPath()).replace(u".lock"_s, u".socket"_s));
    }
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    QString lockPath() const {
        try {
            return basMain::lockFilePath(PlatformFiles::lockDirectoryFor(PlatformFiles::currentUserId()),
                                         folder.path());
        } catch (const VbError&) {
            return QString();
        }
    }
    qint64 lockHolder() const {
        QLockFile lock(lockPath());
        qint64 pid = 0;
        QString host;
        QString application;
        return lock.getLockInfo(&pid, &host, &application) ? pid : 0;
    }

    // The environment of a start with no display of any kind, changed as given.
    QProcessEnvironment environment(const QMap<QString, QString>& changes = {}) const {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "XAUTHORITY"})
            environment.remove(QString::fromLatin1(name));
        environment.insert(u"XDG_RUNTIME_DIR"_s, runtime.path());
        for (auto change = changes.begin(); change != changes.end(); ++change)
            environment.insert(change.key(), change.value());
        return environment;
    }

    std::unique_ptr<QProcess> start(const QStringList& arguments,
                                    const QProcessEnvironment& environment) const {
        auto process = std::make_unique<QProcess>();
        process->setProcessEnvironment(environment);
        process->start(path, arguments);
        process->waitForStarted();
        return process;
    }
};

void stop(QProcess& process) {
    if (process.state() != QProcess::NotRunning) {
        process.kill();
        process.waitForFinished();
    }
}

// A virtual X display of the test's own, with no window manager.
class XServer {
public:
    XServer() {
        if (QStandardPaths::findExecutable(u"Xvfb"_s).isEmpty() ||
            QStandardPaths::findExecutable(u"xdotool"_s).isEmpty())
            return;
        // -displayfd: the server picks a free display and writes its number to standard output.
        m_server.start(u"Xvfb"_s, {u"-displayfd"_s, u"1"_s, u"-nolisten"_s, u"tcp"_s, u"-screen"_s, u"0"_s,
                                   u"1024x768x24"_s});
        if (!m_server.waitForStarted() || !QTest::qWaitFor([&] { return m_server.canReadLine(); }, 20000))
            return;
        display = u":"_s + QString::fromLatin1(m_server.readLine().trimmed());
    }
    ~XServer() { stop(m_server); }
    XServer(const XServer&) = delete;
    XServer& operator=(const XServer&) = delete;

    bool ready() const { return display.size() > 1; }

    // xdotool on this display; its output, empty on failure.
    QString xdotool(const QStringList& arguments) const {
        QProcess tool;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(u"DISPLAY"_s, display);
        tool.setProcessEnvironment(environment);
        tool.start(u"xdotool"_s, arguments);
        if (!tool.waitForFinished(10000) || tool.exitCode() != 0)
            return QString();
        return QString::fromLatin1(tool.readAllStandardOutput()).trimmed();
    }
    // The visible window of that process, empty until there is one.
    QString windowOf(qint64 pid) const {
        return xdotool({u"search"_s, u"--onlyvisible"_s, u"--pid"_s, QString::number(pid)})
            .section(u'\n', 0, 0);
    }
    QString focusedWindow() const { return xdotool({u"getwindowfocus"_s}); }
    // The window the user sees at that point of the screen: the topmost one there.
    QString windowAt(int x, int y) const {
        const QString shell = xdotool(
            {u"mousemove"_s, QString::number(x), QString::number(y), u"getmouselocation"_s, u"--shell"_s});
        for (const QString& line : shell.split(u'\n'))
            if (line.startsWith(u"WINDOW="_s))
                return line.mid(7);
        return QString();
    }
    // The middle of a window.
    QPoint middleOf(const QString& window) const {
        int x = -1, y = -1, width = 0, height = 0;
        for (const QString& line : xdotool({u"getwindowgeometry"_s, u"--shell"_s, window}).split(u'\n')) {
            const QString value = line.section(u'=', 1);
            if (line.startsWith(u"X="_s))
                x = value.toInt();
            else if (line.startsWith(u"Y="_s))
                y = value.toInt();
            else if (line.startsWith(u"WIDTH="_s))
                width = value.toInt();
            else if (line.startsWith(u"HEIGHT="_s))
                height = value.toInt();
        }
        return QPoint(x + width / 2, y + height / 2);
    }

    QString display;

private:
    QProcess m_server;
};
} // namespace

class tst_desktop_start : public QObject {
    Q_OBJECT

private slots:
    void optionsNeedNoDisplay_data();
    void optionsNeedNoDisplay();
    void startWithoutDisplaySaysSoInOneLine_data();
    void startWithoutDisplaySaysSoInOneLine();
    void secondStartBringsTheRunningWindowToTheFront_data();
    void secondStartBringsTheRunningWindowToTheFront();
    void sharedInstallationKeepsACatalogForEachUser();
    void helpNamesTheCatalogBehindTheLink();
};

void tst_desktop_start::optionsNeedNoDisplay_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("output"); // "*" at the end: the output starts so
    QTest::newRow("--version") << QStringList{u"--version"_s} << u"tolvane 2.0.1\n"_s;
    QTest::newRow("--version after an ignored argument")
        << QStringList{u"-x"_s, u"--version"_s} << u"tolvane 2.0.1\n"_s;
    QTest::newRow("--help") << QStringList{u"--help"_s} << u"Usage: tolvane [--help | --version]\n*"_s;
}

void tst_desktop_start::optionsNeedNoDisplay() {
    QFETCH(QStringList, arguments);
    QFETCH(QString, output);
    Program program;
    QVERIFY(program.ready);

    const auto process = program.start(arguments, program.environment());
    QVERIFY(process->waitForFinished(20000));

    QCOMPARE(process->exitStatus(), QProcess::NormalExit);
    QCOMPARE(process->exitCode(), 0);
    QCOMPARE(process->readAllStandardError(), QByteArray());
    const QString printed = QString::fromUtf8(process->readAllStandardOutput());
    if (output.endsWith(u'*')) {
        QVERIFY2(printed.startsWith(output.chopped(1)), qPrintable(printed));
        // What it is, that it takes nothing else, where its catalog is, and the manual page.
        QVERIFY2(printed.contains(u"Visual\nBasic class modules"_s), qPrintable(printed));
        QVERIFY2(printed.contains(u"takes no other\narguments"_s), qPrintable(printed));
        QVERIFY2(printed.contains(program.folder.filePath(u"datatype.dat"_s)), qPrintable(printed));
        QVERIFY2(printed.contains(u"man tolvane"_s), qPrintable(printed));
    } else {
        QCOMPARE(printed, output);
    }
    // No instance ran.
    QCOMPARE(program.lockHolder(), 0);
}

void tst_desktop_start::startWithoutDisplaySaysSoInOneLine_data() {
    QTest::addColumn<QString>("variable");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("reason");
    QTest::newRow("no DISPLAY") << QString() << QString() << u"could not connect to display"_s;
    // Display 199 has no server: no socket of that number.
    QTest::newRow("DISPLAY of no server")
        << u"DISPLAY"_s << u":199"_s << u"could not connect to display :199"_s;
    QTest::newRow("a window system that does not exist")
        << u"QT_QPA_PLATFORM"_s << u"nosuchplatform"_s << u"nosuchplatform"_s;
}

void tst_desktop_start::startWithoutDisplaySaysSoInOneLine() {
    QFETCH(QString, variable);
    QFETCH(QString, value);
    QFETCH(QString, reason);
    if (QFileInfo::exists(u"/tmp/.X11-unix/X199"_s))
        QSKIP("display :199 exists on this machine");
    Program program;
    QVERIFY(program.ready);
    QMap<QString, QString> changes;
    if (!variable.isEmpty())
        changes.insert(variable, value);

    const auto process = program.start({}, program.environment(changes));
    QVERIFY(process->waitForFinished(20000));

    QCOMPARE(process->exitStatus(), QProcess::NormalExit);
    QCOMPARE(process->exitCode(), 1);
    QCOMPARE(process->readAllStandardOutput(), QByteArray());
    const QString said = QString::fromLocal8Bit(process->readAllStandardError());
    QVERIFY2(said.startsWith(u"tolvane: cannot open the window, no display: "_s), qPrintable(said));
    QVERIFY2(said.endsWith(u'\n') && said.count(u'\n') == 1, qPrintable(said));
    QVERIFY2(said.contains(reason), qPrintable(said));
}

void tst_desktop_start::secondStartBringsTheRunningWindowToTheFront_data() {
    QTest::addColumn<bool>("afterAKill");
    QTest::newRow("the first start") << false;
    // A killed instance leaves its lock and hand-off socket; the next one takes both over.
    QTest::newRow("a start after a killed instance") << true;
}

void tst_desktop_start::secondStartBringsTheRunningWindowToTheFront() {
    QFETCH(bool, afterAKill);
    const XServer x;
    if (!x.ready())
        QSKIP("needs Xvfb and xdotool (packages xvfb xdotool)");
    Program program;
    Program other;
    QVERIFY(program.ready && other.ready);
    const QProcessEnvironment environment =
        program.environment({{u"DISPLAY"_s, x.display}, {u"QT_QPA_PLATFORM"_s, u"xcb"_s}});
    if (afterAKill) {
        const auto killed = program.start({}, environment);
        QTRY_VERIFY_WITH_TIMEOUT(!x.windowOf(killed->processId()).isEmpty(), 20000);
        stop(*killed);
        QVERIFY(QFileInfo::exists(QString(program.lockPath()).replace(u".lock"_s, u".socket"_s)));
    }
    const auto running = program.start({}, environment);
    const auto stopped = qScopeGuard([&] { stop(*running); });
    QTRY_VERIFY_WITH_TIMEOUT(!x.windowOf(running->processId()).isEmpty(), 20000);
    const QString window = x.windowOf(running->processId());
    // Another program's window, mapped later in the same place, covers it.
    const auto elsewhere = other.start({}, environment);
    const auto stoppedToo = qScopeGuard([&] { stop(*elsewhere); });
    QTRY_VERIFY_WITH_TIMEOUT(!x.windowOf(elsewhere->processId()).isEmpty(), 20000);
    const QString otherWindow = x.windowOf(elsewhere->processId());
    const QPoint middle = x.middleOf(window);
    QTRY_COMPARE_WITH_TIMEOUT(x.windowAt(middle.x(), middle.y()), otherWindow, 10000);
    QVERIFY(x.focusedWindow() != window);

    const auto second = program.start({}, environment);
    QVERIFY(second->waitForFinished(20000));

    // The second start ended at once and silently; the running window is in front, with the focus.
    QCOMPARE(second->exitStatus(), QProcess::NormalExit);
    QCOMPARE(second->exitCode(), 0);
    QCOMPARE(second->readAllStandardError(), QByteArray());
    QCOMPARE(second->readAllStandardOutput(), QByteArray());
    QTRY_COMPARE_WITH_TIMEOUT(x.windowAt(middle.x(), middle.y()), window, 10000);
    QTRY_COMPARE_WITH_TIMEOUT(x.focusedWindow(), window, 10000);
    QCOMPARE(running->state(), QProcess::Running);
    QCOMPARE(program.lockHolder(), running->processId());
}

namespace {
QByteArray bytesOf(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
} // namespace

// Installed as the package installs it: a folder of root's holding the program and a link to the
// catalog in /etc. Another user adds a type by keyboard and saves; the type is in their own copy,
// still there after a restart, and the shared catalog is untouched. The administrator's save still
// writes the shared catalog.
void tst_desktop_start::sharedInstallationKeepsACatalogForEachUser() {
    const XServer x;
    if (!x.ready())
        QSKIP("needs Xvfb and xdotool (packages xvfb xdotool)");
    if (!canStartAsOtherUser())
        QSKIP(OtherUserSkip);
    QTemporaryDir root;
    QVERIFY(QFile::setPermissions(root.path(), QFileDevice::Permissions(0x7555)));
    const QString programFolder = root.filePath(u"usr/lib/tolvane"_s);
    const QString shared = root.filePath(u"etc/tolvane/datatype.dat"_s);
    QVERIFY(QDir().mkpath(programFolder) && QDir().mkpath(QFileInfo(shared).path()));
    const QString program = programFolder + u"/tolvane"_s;
    QVERIFY(QFile::copy(QStringLiteral(TOLVANE_PROGRAM), program));
    QVERIFY(QFile::setPermissions(program, QFileDevice::Permissions(0x7555)));
    const QByteArray starter =
        "[Parameter]\r\nParameter=vNewValue\r\n[0]\r\nType=String\r\nPrefix=str\r\nIsObject=0\r\n";
    {
        QFile file(shared);
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write(starter) == starter.size());
    }
    QVERIFY(QFile::link(shared, programFolder + u"/datatype.dat"_s));
    const OtherUser user(unusedUserId());
    QVERIFY(user.ready);
    const QString copy = user.home + u"/.config/tolvane/datatype.dat"_s;

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(u"DISPLAY"_s, x.display);
    environment.insert(u"QT_QPA_PLATFORM"_s, u"xcb"_s);
    environment.remove(u"XDG_CONFIG_HOME"_s);
    // One run: start, switch to the data type page, add the types given, save with Alt+S once the
    // file shows what is expected, close from the menu.
    const auto session = [&](const OtherUser* as, const QStringList& types, const QString& file,
                             const QByteArray& expected) {
        QProcess process;
        process.setProcessEnvironment(environment);
        if (as)
            process.start(OtherUser::launcher(), as->command(program));
        else
            process.start(program, {});
        const auto stopped = qScopeGuard([&] { stop(process); });
        if (!process.waitForStarted() ||
            !QTest::qWaitFor([&] { return !x.windowOf(process.processId()).isEmpty(); }, 20000))
            return false;
        const QString window = x.windowOf(process.processId());
        x.xdotool({u"windowfocus"_s, u"--sync"_s, window});
        x.xdotool({u"key"_s, u"ctrl+Tab"_s});
        for (const QString& type : types) {
            x.xdotool({u"type"_s, type.section(u'/', 0, 0)});
            x.xdotool({u"key"_s, u"Tab"_s});
            x.xdotool({u"type"_s, type.section(u'/', 1, 1)});
            x.xdotool({u"key"_s, u"alt+e"_s});
        }
        const QDateTime before = QFileInfo(file).lastModified();
        x.xdotool({u"key"_s, u"alt+s"_s});
        if (!QTest::qWaitFor(
                [&] { return QFileInfo(file).lastModified() != before && bytesOf(file).contains(expected); },
                20000))
            return false;
        x.xdotool({u"key"_s, u"alt+f"_s, u"x"_s});
        return process.waitForFinished(20000) && process.exitCode() == 0;
    };

    QVERIFY2(session(&user, {u"Worksheet/wks"_s}, copy, "Type=Worksheet"), "the user's save");
    QCOMPARE(bytesOf(shared), starter);
    const PlatformFiles::Status made = PlatformFiles::statusOf(copy, false);
    QCOMPARE(made.kind, PlatformFiles::Kind::Regular);
    QCOMPARE(made.owner, user.uid);
    QCOMPARE(made.mode, 0600u);
    QCOMPARE(PlatformFiles::statusOf(QFileInfo(copy).path(), false).mode, 0700u);

    // Restarted, the page shows the user's copy: a save with nothing added keeps the type.
    QVERIFY2(session(&user, {}, copy, "Type=String\r\nPrefix=str\r\nIsObject=0\r\n[1]\r\nType=Worksheet"),
             "the user's second save");
    QCOMPARE(bytesOf(shared), starter);

    // The administrator owns the folder and saves the shared catalog, through the link. Their lock
    // lies in the lock folder every test of this user shares, keyed to a folder this test just made:
    // one there is left by an earlier test's killed instance in a folder of the same inode, whose
    // process id (pid_max 32768) may by now be another running instance's, which would refuse this
    // start. (The cause of this test's rare failures beside a parallel suite.)
    QFile::remove(basMain::lockFilePath(PlatformFiles::lockDirectoryFor(PlatformFiles::currentUserId()),
                                        programFolder));
    const QByteArray usersCopy = bytesOf(copy);
    QVERIFY2(session(nullptr, {u"Range/rng"_s}, shared, "Type=Range"), "the administrator's save");
    QVERIFY(QFileInfo(programFolder + u"/datatype.dat"_s).isSymLink());
    QVERIFY(!bytesOf(shared).contains("Worksheet"));
    QCOMPARE(bytesOf(copy), usersCopy);
}

// As the package installs it, the catalog beside the program is a link to the one in /etc that the
// administrator edits: --help says so.
void tst_desktop_start::helpNamesTheCatalogBehindTheLink() {
    Program program;
    QVERIFY(program.ready);
    QTemporaryDir etc;
    const QString shared = etc.filePath(u"datatype.dat"_s);
    QVERIFY(QFile(shared).open(QIODevice::WriteOnly));
    QVERIFY(QFile::link(shared, program.folder.filePath(u"datatype.dat"_s)));

    const auto process = program.start({u"--help"_s}, program.environment());
    QVERIFY(process->waitForFinished(20000));

    const QString printed = QString::fromUtf8(process->readAllStandardOutput());
    QVERIFY2(printed.contains(u"%1 is a link to %2, the shared catalog\nthe administrator edits."_s.arg(
                 program.folder.filePath(u"datatype.dat"_s), shared)),
             qPrintable(printed));
}

QTEST_GUILESS_MAIN(tst_desktop_start)
#include "tst_desktop_start.moc"
