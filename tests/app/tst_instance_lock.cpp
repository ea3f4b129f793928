#include "app/InstanceLock.h"
#include "app/basMain.h"
#include "common/PlatformFiles.h"
#include "common/PlatformSockets.h"
#include "controls/CommandButton.h"
#include "pages/datatype/DataTypePage.h"
#include "shell/frmMain.h"
#include "support/OtherUser.h"
#include "support/Recorders.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QLockFile>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

// One running instance per catalog and user: what the lock is keyed to, what a refused start leaves
// alone, what a start clears of instances that no longer run, and the folders it will not use.

namespace {

const QByteArray CatalogFile = QByteArrayLiteral("[Parameter]\r\nParameter=vValue\r\n"
                                                 "[0]\r\nType=String\r\nPrefix=str\r\nIsObject=0\r\n");

bool writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

QString userLockDirectory() {
    return PlatformFiles::lockDirectoryFor(PlatformFiles::currentUserId());
}

// A copy of the real program in a folder of its own, started on Qt's minimal platform with its
// windows dumped as images into a working directory of its own.
struct Program {
    QTemporaryDir folder;
    QTemporaryDir work;
    QString path;
    bool ready = false;

    Program() {
        path = folder.filePath(u"tolvane"_s);
        ready = folder.isValid() && work.isValid() && QFile::copy(QStringLiteral(TOLVANE_PROGRAM), path) &&
                QFile::setPermissions(path, QFileDevice::Permissions(0x7555)) &&
                QFile::setPermissions(folder.path(), QFileDevice::Permissions(0x7755)) &&
                // Where the other user's start puts the images of its windows.
                ::chmod(QFile::encodeName(work.path()).constData(), 0777) == 0;
    }

    std::unique_ptr<QProcess> start(const QMap<QString, QString>& changes = {},
                                    const OtherUser* user = nullptr) const {
        auto process = std::make_unique<QProcess>();
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(u"QT_QPA_PLATFORM"_s, u"minimal"_s);
        environment.insert(u"QT_DEBUG_BACKINGSTORE"_s, u"1"_s);
        // Another user finds their own copy where their home gives it.
        if (user)
            environment.remove(u"XDG_CONFIG_HOME"_s);
        for (auto change = changes.begin(); change != changes.end(); ++change)
            environment.insert(change.key(), change.value());
        process->setProcessEnvironment(environment);
        process->setWorkingDirectory(work.path());
        if (user)
            process->start(OtherUser::launcher(), user->command(path));
        else
            process->start(path, {});
        process->waitForStarted();
        return process;
    }
    bool showedWindow() const {
        return !QDir(work.path()).entryList({u"output*.png"_s}, QDir::Files).isEmpty();
    }
};

qint64 holderOf(const QString& lockFile) {
    QLockFile lock(lockFile);
    qint64 pid = 0;
    QString host;
    QString application;
    return lock.getLockInfo(&pid, &host, &application) ? pid : 0;
}

void stop(QProcess& process) {
    if (process.state() != QProcess::NotRunning) {
        process.kill();
        process.waitForFinished();
    }
}

// Only root can give a folder to another user, as a shared installation's is.
bool canGiveAway() {
    return PlatformFiles::currentUserId() == 0;
}

} // namespace

class tst_instance_lock : public QObject {
    Q_OBJECT

private slots:
    void lockNameTellsCatalogsApart_data();
    void lockNameTellsCatalogsApart();
    void refusedStartLeavesTheRunningSaveAlone();
    void installationsSharingACatalogRunOnce_data();
    void installationsSharingACatalogRunOnce();
    void startRemovesWhatKilledInstancesLeft();
    void lockFolderOpenToOthers_data();
    void lockFolderOpenToOthers();
    void ownCopyFolderOthersCanWriteIsRefused();
    void restoreRefusesACopyInAFolderOthersCanWrite();
};

// Two folders on two file systems may carry the same inode number; one folder has one name.
void tst_instance_lock::lockNameTellsCatalogsApart_data() {
    QTest::addColumn<quint64>("device");
    QTest::addColumn<quint64>("inode");
    QTest::addColumn<QString>("file");
    QTest::addColumn<bool>("same");
    // Against device 0x803, inode 0x1234, "datatype.dat".
    QTest::newRow("the same folder") << quint64(0x803) << quint64(0x1234) << u"datatype.dat"_s << true;
    QTest::newRow("same inode on another file system")
        << quint64(0x804) << quint64(0x1234) << u"datatype.dat"_s << false;
    QTest::newRow("same device, another folder")
        << quint64(0x803) << quint64(0x1235) << u"datatype.dat"_s << false;
    QTest::newRow("device and inode swapped")
        << quint64(0x1234) << quint64(0x803) << u"datatype.dat"_s << false;
    QTest::newRow("a catalog of another name in the folder")
        << quint64(0x803) << quint64(0x1234) << u"other.dat"_s << false;
}

void tst_instance_lock::lockNameTellsCatalogsApart() {
    QFETCH(quint64, device);
    QFETCH(quint64, inode);
    QFETCH(QString, file);
    QFETCH(bool, same);
    const QString one = InstanceLock::lockNameFor({0x803, 0x1234, 0}, u"datatype.dat"_s);
    const QString other = InstanceLock::lockNameFor({device, inode, 0}, file);
    QCOMPARE(one == other, same);
    QVERIFY(other.startsWith(u"tolvane-"_s) && other.endsWith(u".lock"_s));
}

// A second start while the first is in the middle of a save must not take the save's temporary
// file away: the leftovers are cleared only by the instance that holds the lock.
void tst_instance_lock::refusedStartLeavesTheRunningSaveAlone() {
    MessageBoxRecorder boxes;
    QTemporaryDir program;
    QTemporaryDir locks;
    QVERIFY(writeFile(program.filePath(u"datatype.dat"_s), CatalogFile));
    const QString saving = program.filePath(u"datatype.dat.tolvane-save-k3mq9x0a7b2c"_s);
    QVERIFY(writeFile(saving, CatalogFile));
    QLockFile running(basMain::lockFilePath(locks.path(), program.path()));
    QVERIFY(running.tryLock());

    QCOMPARE(basMain::Main(program.path(), locks.path()), 0);

    QVERIFY(boxes.boxes.isEmpty());
    QVERIFY2(QFile::exists(saving), "the running instance's save lost its temporary file");
    QVERIFY(running.isLocked());
}

void tst_instance_lock::installationsSharingACatalogRunOnce_data() {
    QTest::addColumn<bool>("shared");
    // Two copies whose catalogs are links to one file, as a user who keeps one catalog for both.
    QTest::newRow("two program folders linking one catalog") << false;
    // Two installations of another user's: each user's own copy is one file for both.
    QTest::newRow("two shared installations, one own copy") << true;
}

void tst_instance_lock::installationsSharingACatalogRunOnce() {
    QFETCH(bool, shared);
    if (shared && !canGiveAway())
        QSKIP("a shared installation is a folder of another user's: needs root to make one");
    Program one;
    Program two;
    QVERIFY(one.ready && two.ready);
    QTemporaryDir config;
    QMap<QString, QString> environment{{u"XDG_CONFIG_HOME"_s, config.path()}};
    QString catalogFolder;
    if (shared) {
        for (const Program* program : {&one, &two})
            QCOMPARE(::chown(QFile::encodeName(program->folder.path()).constData(), Nobody, Nobody), 0);
        catalogFolder = config.filePath(u"tolvane"_s);
    } else {
        catalogFolder = config.path();
        QVERIFY(writeFile(config.filePath(u"datatype.dat"_s), CatalogFile));
        for (const Program* program : {&one, &two})
            QVERIFY(
                QFile::link(config.filePath(u"datatype.dat"_s), program->folder.filePath(u"datatype.dat"_s)));
    }
    const auto first = one.start(environment);
    const auto stopped = qScopeGuard([&] { stop(*first); });
    // The own copy's folder is made by the start, before it locks.
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(catalogFolder), 20000);
    const QString lock =
        basMain::lockFilePath(userLockDirectory(), one.folder.path(), shared ? catalogFolder : QString());
    QTRY_COMPARE_WITH_TIMEOUT(holderOf(lock), first->processId(), 20000);
    QCOMPARE(
        basMain::lockFilePath(userLockDirectory(), two.folder.path(), shared ? catalogFolder : QString()),
        lock);

    const auto second = two.start(environment);
    const auto stoppedToo = qScopeGuard([&] { stop(*second); });
    QVERIFY(second->waitForFinished(20000));

    QCOMPARE(second->exitStatus(), QProcess::NormalExit);
    QCOMPARE(second->exitCode(), 0);
    QVERIFY2(!two.showedWindow(), "the second installation opened a window on the same catalog");
    QCOMPARE(first->state(), QProcess::Running);
    QCOMPARE(holderOf(lock), first->processId());
}

// Killed instances leave their lock and socket in the user's lock folder; the next start of any
// installation clears those, and keeps those of instances that still run.
void tst_instance_lock::startRemovesWhatKilledInstancesLeft() {
    Program killed;
    Program alive;
    Program next;
    QVERIFY(killed.ready && alive.ready && next.ready);
    const QString killedLock = basMain::lockFilePath(userLockDirectory(), killed.folder.path());
    const QString killedSocket = InstanceLock(killedLock).socketPath();
    const QString aliveLock = basMain::lockFilePath(userLockDirectory(), alive.folder.path());
    const auto victim = killed.start();
    QTRY_COMPARE_WITH_TIMEOUT(holderOf(killedLock), victim->processId(), 20000);
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(killedSocket), 20000);
    stop(*victim);
    QVERIFY(QFileInfo::exists(killedLock) && QFileInfo::exists(killedSocket));
    const auto running = alive.start();
    const auto stopped = qScopeGuard([&] { stop(*running); });
    QTRY_COMPARE_WITH_TIMEOUT(holderOf(aliveLock), running->processId(), 20000);
    const QString aliveSocket = InstanceLock(aliveLock).socketPath();
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(aliveSocket), 20000);

    const auto started = next.start();
    const auto stoppedToo = qScopeGuard([&] { stop(*started); });
    QTRY_COMPARE_WITH_TIMEOUT(holderOf(basMain::lockFilePath(userLockDirectory(), next.folder.path())),
                              started->processId(), 20000);

    QTRY_VERIFY_WITH_TIMEOUT(!QFileInfo::exists(killedLock) && !QFileInfo::exists(killedSocket), 20000);
    QCOMPARE(holderOf(aliveLock), running->processId());
    QVERIFY(QFileInfo::exists(aliveSocket));
    // The running instance still answers a later start of its own.
    const int connection = PlatformSockets::connectTo(aliveSocket);
    QVERIFY(connection >= 0);
    PlatformSockets::closeSocket(connection);
}

void tst_instance_lock::lockFolderOpenToOthers_data() {
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("starts");
    // Others may look in but put nothing there: closed and used.
    QTest::newRow("0755") << 0755 << true;
    QTest::newRow("0711") << 0711 << true;
    // Others may have put anything there: refused with what to do.
    QTest::newRow("0775") << 0775 << false;
    QTest::newRow("0777") << 0777 << false;
}

// The lock folder under the home the password database gives, as the real start-up makes it.
void tst_instance_lock::lockFolderOpenToOthers() {
    QFETCH(int, mode);
    QFETCH(bool, starts);
    if (!canStartAsOtherUser())
        QSKIP(OtherUserSkip);
    Program program;
    QVERIFY(program.ready);
    const OtherUser user(unusedUserId());
    QVERIFY(user.ready);
    const QString folder = user.home + u"/.local/state/tolvane"_s;
    QVERIFY(QDir().mkpath(folder));
    for (const QString& made : {user.home + u"/.local"_s, user.home + u"/.local/state"_s, folder})
        QCOMPARE(::chown(QFile::encodeName(made).constData(), user.uid, user.uid), 0);
    QCOMPARE(::chmod(QFile::encodeName(folder).constData(), mode_t(mode)), 0);

    const auto started = program.start({}, &user);
    const auto stopped = qScopeGuard([&] { stop(*started); });

    if (starts) {
        QTRY_COMPARE_WITH_TIMEOUT(user.lockHolder(program.folder.path()), started->processId(), 20000);
        QCOMPARE(PlatformFiles::statusOf(folder, false).mode, 0700u);
        QTRY_VERIFY_WITH_TIMEOUT(program.showedWindow(), 20000);
    } else {
        // The error box is the one window; nothing goes into the folder.
        QTRY_VERIFY_WITH_TIMEOUT(program.showedWindow() || started->state() == QProcess::NotRunning, 20000);
        QVERIFY(program.showedWindow());
        QCOMPARE(PlatformFiles::statusOf(folder, false).mode, std::uint32_t(mode));
        QCOMPARE(QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System),
                 QStringList());
    }
}

// The user's own copy in a folder others can put a file into: the start says which folder and what
// to do, and reads nothing from it.
void tst_instance_lock::ownCopyFolderOthersCanWriteIsRefused() {
    MessageBoxRecorder boxes;
    QTemporaryDir program;
    QTemporaryDir locks;
    QTemporaryDir config;
    QVERIFY(writeFile(program.filePath(u"datatype.dat"_s), CatalogFile));
    const QString own = config.filePath(u"tolvane"_s);
    QVERIFY(QDir().mkdir(own));
    QCOMPARE(::chmod(QFile::encodeName(own).constData(), 0777), 0);
    QVERIFY(writeFile(own + u"/datatype.dat"_s, "[Parameter]\r\nParameter=EVIL\r\n"));

    QVERIFY(basMain::Main(program.path(), locks.path(), own) != 0);

    QCOMPARE(boxes.boxes.size(), 1);
    QCOMPARE(boxes.boxes[0].caption, u"警告 [Main]"_s);
    const QString text = boxes.boxes[0].text;
    QVERIFY2(text.startsWith(u"75 : \r\n"_s) && text.contains(own) && text.contains(u"モード 0777"_s) &&
                 text.contains(u"chmod 700"_s),
             qPrintable(text));
    QCOMPARE(QDir(locks.path()).entryList(QDir::Files), QStringList());
}

// A folder opened to others after the start: a restore reads no catalog planted there.
void tst_instance_lock::restoreRefusesACopyInAFolderOthersCanWrite() {
    MessageBoxRecorder boxes;
    QTemporaryDir program;
    QTemporaryDir locks;
    QTemporaryDir config;
    QVERIFY(writeFile(program.filePath(u"datatype.dat"_s), CatalogFile));
    const QString own = config.filePath(u"tolvane"_s);
    QString parameterAfterRestore;
    QObject context;
    QTimer::singleShot(0, &context, [&] {
        for (QWidget* top : QApplication::topLevelWidgets()) {
            auto* window = qobject_cast<frmMain*>(top);
            if (!window || !window->isVisible())
                continue;
            ::chmod(QFile::encodeName(own).constData(), 0777);
            writeFile(own + u"/datatype.dat"_s, "[Parameter]\r\nParameter=EVIL\r\n");
            QTest::mouseClick(window->pctDataType->cmdUndoType, Qt::LeftButton);
            parameterAfterRestore = window->pctDataType->txtParameter->text();
            window->close();
            break;
        }
    });

    QCOMPARE(basMain::Main(program.path(), locks.path(), own), 0);

    QVERIFY(parameterAfterRestore != u"EVIL"_s);
    QCOMPARE(boxes.boxes.size(), 1);
    QVERIFY2(boxes.boxes[0].text.contains(own) && boxes.boxes[0].text.contains(u"モード 0777"_s),
             qPrintable(boxes.boxes[0].text));
}

QTEST_MAIN(tst_instance_lock)
#include "tst_instance_lock.moc"
