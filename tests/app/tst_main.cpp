#include "app/basMain.h"
#include "common/FileIo.h"
#include "common/PlatformFiles.h"
#include "common/VbError.h"
#include "controls/CommandButton.h"
#include "controls/ListBox.h"
#include "data/clsConsoleData.h"
#include "pages/datatype/DataTypePage.h"
#include "pages/property/PropertyPage.h"
#include "shell/frmMain.h"
#include "support/OtherUser.h"
#include "support/Recorders.h"
#include "support/TestFiles.h"

#include <QApplication>
#include <QComboBox>
#include <QCursor>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLineEdit>
#include <QLockFile>
#include <QMap>
#include <QProcess>
#include <QScopeGuard>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <functional>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {
const QByteArray CatalogFile = QByteArrayLiteral("[Parameter]\r\nParameter=vValue\r\n"
                                                 "[0]\r\nType=String\r\nPrefix=str\r\nIsObject=0\r\n"
                                                 "[1]\r\nType=Long\r\nPrefix=lng\r\nIsObject=0\r\n"
                                                 "[2]\r\nType=Object\r\nPrefix=obj\r\nIsObject=1\r\n");

bool writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

// What the test saw of the running program once its main window was up.
struct Running {
    QStringList comboItems;
    QString dataFileName;
    QString letProcedure;
};

// Runs Main; once its event loop runs, looks at the main window and closes it as the user would.
std::optional<Running> runMain(const QString& programDirectory, const QString& lockDirectory, int* exitCode,
                               const std::function<void(frmMain&)>& look = {}) {
    std::optional<Running> seen;
    // A start that ends at once runs no event loop; the look must not outlive this call.
    QObject context;
    QTimer::singleShot(0, &context, [&] {
        for (QWidget* top : QApplication::topLevelWidgets()) {
            auto* window = qobject_cast<frmMain*>(top);
            if (!window || !window->isVisible())
                continue;
            Running running;
            QComboBox* combo = window->pctMain->cmbDataType;
            for (int i = 0; i < combo->count(); ++i)
                running.comboItems << combo->itemText(i);
            clsConsoleData* data = window->ConsoleData();
            running.dataFileName = data->DataTypes().DataFileName();
            // The first property made after start-up, straight through the list.
            clsProperties& list = data->Properties();
            list.AddProperty();
            const auto property = list.Property(std::int16_t(0));
            property->setPropertyName(u"Name"_s);
            property->setDataType(u"String"_s);
            property->setMemberName(u"mName"_s);
            property->setLetProcedureFlg(1);
            running.letProcedure = property->LetProcedure();
            if (look)
                look(*window);
            seen = running;
            window->close();
            break;
        }
    });
    *exitCode = basMain::Main(programDirectory, lockDirectory);
    return seen;
}

// The real program, copied out of the build tree so that it finds no catalog beside it, started
// headless with its own runtime directory.
class Program {
public:
    Program() {
        const QString copy = programDir.filePath(u"tolvane"_s);
        ready = programDir.isValid() && runtimeDir.isValid() &&
                QFile::copy(QStringLiteral(TOLVANE_PROGRAM), copy) &&
                QFile::setPermissions(copy, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        path = copy;
        // A folder made now may have the inode of one an earlier test killed its program in.
        QFile::remove(lockPath());
    }
    ~Program() {
        // What the test's killed instances leave in the user's own lock folder.
        QFile::remove(lockPath());
        QFile::remove(QString(lockPath()).replace(u".lock"_s, u".socket"_s));
    }
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    std::unique_ptr<QProcess> start(const QStringList& arguments = {},
                                    const QString& platform = u"offscreen"_s) const {
        auto process = std::make_unique<QProcess>();
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(u"QT_QPA_PLATFORM"_s, platform);
        environment.insert(u"XDG_RUNTIME_DIR"_s, runtimeDir.path());
        process->setProcessEnvironment(environment);
        process->start(path, arguments);
        process->waitForStarted();
        return process;
    }

    QString lockPath() const {
        try {
            return basMain::lockFilePath(PlatformFiles::lockDirectoryFor(PlatformFiles::currentUserId()),
                                         programDir.path());
        } catch (const VbError&) {
            return QString(); // no folder, so no lock either
        }
    }

    // The process id written into the lock, 0 when there is none.
    qint64 lockHolder() const {
        QLockFile lock(lockPath());
        qint64 pid = 0;
        QString host;
        QString application;
        return lock.getLockInfo(&pid, &host, &application) ? pid : 0;
    }

    QTemporaryDir programDir;
    QTemporaryDir runtimeDir;
    QString path;
    bool ready = false;
};

void stop(QProcess& process) {
    process.kill();
    process.waitForFinished();
}

// One start of a program on Qt's minimal platform, its windows dumped as images into a working
// directory of its own: what it shows is seen without asking the program anything.
struct Start {
    std::unique_ptr<QProcess> process;
    QString directory;

    bool showedWindow() const {
        return !QDir(directory).entryList({u"output*.png"_s}, QDir::Files).isEmpty();
    }
    // Ran on: its window is up and it still runs.
    bool runs() const { return showedWindow() && process->state() == QProcess::Running; }
    // Refused: ended by itself at once, with no window.
    bool refused() const {
        return process->state() == QProcess::NotRunning && process->exitStatus() == QProcess::NormalExit &&
               process->exitCode() == 0 && !showedWindow();
    }
};

// Starts program with the environment changed as given (a null value removes the variable),
// as the other user when one is given.
Start startProgram(const QString& program, const QString& directory, const QMap<QString, QString>& changes,
                   const OtherUser* user = nullptr) {
    Start start{std::make_unique<QProcess>(), directory};
    QDir().mkpath(directory);
    QFile::setPermissions(directory, QFileDevice::Permissions(0x7777));
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(u"QT_QPA_PLATFORM"_s, u"minimal"_s);
    environment.insert(u"QT_DEBUG_BACKINGSTORE"_s, u"1"_s);
    for (auto change = changes.begin(); change != changes.end(); ++change) {
        if (change.value().isNull())
            environment.remove(change.key());
        else
            environment.insert(change.key(), change.value());
    }
    start.process->setProcessEnvironment(environment);
    start.process->setWorkingDirectory(directory);
    if (user)
        start.process->start(OtherUser::launcher(), user->command(program));
    else
        start.process->start(program, {});
    start.process->waitForStarted();
    return start;
}

// A copy of the real program that every user may start.
bool shareWithAll(const QString& directory, const QString& program) {
    const auto all = QFileDevice::Permissions(0x7555);
    return QFile::setPermissions(directory, all) && QFile::setPermissions(program, all);
}

// The path's bytes as the shell would write them, for names that are no valid text.
QByteArray bytesOf(const QString& asciiPath, const QByteArray& tail) {
    return QFile::encodeName(asciiPath) + tail;
}
} // namespace

class tst_main : public QObject {
    Q_OBJECT

private slots:
    void startsOnWhateverTheDataFileHolds_data();
    void startsOnWhateverTheDataFileHolds();
    void startUpReadsTheCatalogOnce_data();
    void startUpReadsTheCatalogOnce();
    void busyPointerOnceTheWindowIsUp();
    void directoryWithTrailingSeparatorGetsNoSecond();
    void heldLockEndsStartUpAtOnce();
    void unusableLockLocationIsReportedUnderMain();

    void secondInstanceEndsAtOnceWithNoWindow();
    void lockOfAKilledInstanceIsTakenOver();
    void oldLockOfARunningInstanceStillRefuses();
    void toolkitOptionsOnTheCommandLineChangeNothing_data();
    void toolkitOptionsOnTheCommandLineChangeNothing();
    void toolkitEnvironmentStillApplies();

    void startUpRemovesLeftoversOfASave();
    void startUpRemovesLeftoversBesideTheLinksTarget();
    void startUpGoesOnPastANodeThatIsNoFile_data();
    void startUpGoesOnPastANodeThatIsNoFile();
    void programDirectoryKeepsEveryByte_data();
    void programDirectoryKeepsEveryByte();
    void programDirectoryIsNeverTheRootByAccident_data();
    void programDirectoryIsNeverTheRootByAccident();
    void programInAFolderNamedInShiftJisFindsItsCatalog();
    void oneInstancePerUserWhateverTheEnvironment_data();
    void oneInstancePerUserWhateverTheEnvironment();
    void otherUsersNeitherBlockNorAreBlocked_data();
    void otherUsersNeitherBlockNorAreBlocked();
    void namesTakenInTheTemporaryDirectoryChangeNothing_data();
    void namesTakenInTheTemporaryDirectoryChangeNothing();
    void bindMountedFolderRefusesTheSecondInstance();
    void unheldLockOfALiveProcessIsNotTakenOver();
};

void tst_main::startsOnWhateverTheDataFileHolds_data() {
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QStringList>("types");
    QTest::addColumn<QString>("parameter");
    QTest::newRow("missing file") << QByteArray() << QStringList() << QString();
    QTest::newRow("empty file") << QByteArray("") << QStringList() << QString();
    QTest::newRow("catalog file") << CatalogFile << QStringList{u"String"_s, u"Long"_s, u"Object"_s}
                                  << u"vValue"_s;
}

void tst_main::startsOnWhateverTheDataFileHolds() {
    QFETCH(QByteArray, file);
    QFETCH(QStringList, types);
    QFETCH(QString, parameter);
    MessageBoxRecorder boxes;
    QTemporaryDir program;
    QTemporaryDir runtime;
    if (!file.isNull())
        QVERIFY(writeFile(program.filePath(u"datatype.dat"_s), file));

    int exitCode = -1;
    const std::optional<Running> seen = runMain(program.path(), runtime.path(), &exitCode);

    QVERIFY2(seen, "the main window opened");
    QCOMPARE(exitCode, 0);
    QCOMPARE(seen->dataFileName, program.path() + u"/datatype.dat"_s);
    QCOMPARE(seen->comboItems, types);
    QCOMPARE(seen->letProcedure, u"Public Property Let Name("_s + parameter + u" As String)\r\n\tmName = "_s +
                                     parameter + u"\r\nEnd Property\r\n"_s);
    QVERIFY(boxes.boxes.isEmpty());
    // The run's lock goes with it.
    QVERIFY(!QFile::exists(basMain::lockFilePath(runtime.path(), program.path())));
}

// What the data type page shows.
struct PageState {
    QStringList lines;
    QString parameter;
    bool operator==(const PageState&) const = default;
};

PageState pageState(const frmMain& window) {
    PageState state;
    const ListBox* list = window.pctDataType->lstDataType;
    for (int i = 0; i < list->count(); ++i)
        state.lines << list->text(i);
    state.parameter = window.pctDataType->txtParameter->text();
    return state;
}

void tst_main::startUpReadsTheCatalogOnce_data() {
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QStringList>("errors");
    const QByteArray head = QByteArrayLiteral("[Parameter]\r\nParameter=vValue\r\n"
                                              "[0]\r\nType=String\r\nPrefix=str\r\nIsObject=0\r\n");
    QTest::newRow("whole") << CatalogFile << QStringList{u"String"_s, u"Long"_s, u"Object"_s}
                           << QStringList();
    QTest::newRow("a gap after the first record") << head + "[2]\r\nType=Long\r\nPrefix=lng\r\nIsObject=0\r\n"
                                                  << QStringList{u"String"_s} << QStringList();
    // The load fails after the first record: the page's list stays empty, as a restore leaves it.
    QTest::newRow("a flag beyond 16 bits in the second record")
        << head + "[1]\r\nType=Long\r\nPrefix=lng\r\nIsObject=40000\r\n"
        << QStringList() << QStringList{u"6 : \r\n"_s};
}

// The file is read once before the window is up; the page shows what a restore shows, and a load
// error is reported once.
void tst_main::startUpReadsTheCatalogOnce() {
    QFETCH(QByteArray, file);
    QFETCH(QStringList, lines);
    QFETCH(QStringList, errors);
    MessageBoxRecorder boxes;
    QTemporaryDir program;
    QTemporaryDir runtime;
    const QString dataFile = program.filePath(u"datatype.dat"_s);
    QVERIFY(writeFile(dataFile, file));
    int reads = 0;
    const auto previousHook = FileIo::installFaultHook([&](FileIo::Step step, const QString& name) {
        if (step == FileIo::Step::Read && name == dataFile)
            ++reads;
        return FileIo::Fault::None;
    });
    const auto restoreHook = qScopeGuard([&] { FileIo::installFaultHook(previousHook); });

    std::optional<PageState> atStart;
    std::optional<PageState> restored;
    QStringList reportedAtStart;
    int readsAtStart = -1;
    int exitCode = -1;
    const std::optional<Running> seen =
        runMain(program.path(), runtime.path(), &exitCode, [&](frmMain& window) {
            readsAtStart = reads;
            for (const ShownMessageBox& box : boxes.boxes) {
                QCOMPARE(box.caption, u"警告 [clsDataTypes LoadDataType]"_s);
                reportedAtStart << box.text.left(6);
            }
            atStart = pageState(window);
            window.pctDataType->cmdUndoType->click();
            restored = pageState(window);
        });

    QVERIFY2(seen, "the main window opened");
    QCOMPARE(exitCode, 0);
    QCOMPARE(readsAtStart, 1);
    QCOMPARE(reportedAtStart, errors);
    QVERIFY(atStart && restored);
    QCOMPARE(atStart->lines, lines);
    QCOMPARE(atStart->parameter, file.contains("40000") ? QString() : u"vValue"_s);
    QCOMPARE(*atStart, *restored);
}

// The busy pointer's hook comes with the icon, right after the first frame; from then on a load
// shows the hourglass.
void tst_main::busyPointerOnceTheWindowIsUp() {
    QTemporaryDir program;
    QTemporaryDir runtime;
    QVERIFY(writeFile(program.filePath(u"datatype.dat"_s), CatalogFile));
    bool iconShown = false;
    std::optional<Qt::CursorShape> duringRestore;
    int exitCode = -1;
    const std::optional<Running> seen =
        runMain(program.path(), runtime.path(), &exitCode, [&](frmMain& window) {
            iconShown = QTest::qWaitFor([&] { return !window.windowIcon().isNull(); });
            window.pctDataType->cmdUndoType->click();
            // The pointer goes back to the default once the event loop runs again.
            if (const QCursor* cursor = QGuiApplication::overrideCursor())
                duringRestore = cursor->shape();
            QCoreApplication::processEvents();
        });
    QVERIFY2(seen, "the main window opened");
    QCOMPARE(exitCode, 0);
    QVERIFY(iconShown);
    QCOMPARE(duringRestore, std::optional<Qt::CursorShape>(Qt::WaitCursor));
    QCOMPARE(QGuiApplication::overrideCursor(), nullptr);
}

void tst_main::directoryWithTrailingSeparatorGetsNoSecond() {
    QTemporaryDir program;
    QTemporaryDir runtime;
    QVERIFY(writeFile(program.filePath(u"datatype.dat"_s), CatalogFile));

    int exitCode = -1;
    const std::optional<Running> seen = runMain(program.path() + u'/', runtime.path(), &exitCode);

    QVERIFY(seen);
    QCOMPARE(seen->dataFileName, program.path() + u"/datatype.dat"_s);
    QCOMPARE(seen->comboItems.size(), 3);
}

void tst_main::heldLockEndsStartUpAtOnce() {
    MessageBoxRecorder boxes;
    QTemporaryDir program;
    QTemporaryDir runtime;
    QLockFile running(basMain::lockFilePath(runtime.path(), program.path()));
    QVERIFY(running.tryLock());

    int exitCode = -1;
    const std::optional<Running> seen = runMain(program.path(), runtime.path(), &exitCode);

    QVERIFY2(!seen, "no window");
    QCOMPARE(exitCode, 0);
    QVERIFY(boxes.boxes.isEmpty());
    // The running instance keeps its lock.
    QVERIFY(running.isLocked());
    qint64 pid = 0;
    QString host;
    QString application;
    QVERIFY(running.getLockInfo(&pid, &host, &application));
    QCOMPARE(pid, QCoreApplication::applicationPid());
}

void tst_main::unusableLockLocationIsReportedUnderMain() {
    MessageBoxRecorder boxes;
    QTemporaryDir program;
    QTemporaryDir scratch;
    // A plain file where the lock's directory should be.
    const QString notADirectory = scratch.filePath(u"file"_s);
    QVERIFY(writeFile(notADirectory, "x"));

    int exitCode = -1;
    const std::optional<Running> seen = runMain(program.path(), notADirectory, &exitCode);

    QVERIFY(!seen);
    QVERIFY(exitCode != 0);
    QCOMPARE(boxes.boxes.size(), 1);
    QCOMPARE(boxes.boxes[0].caption, u"警告 [Main]"_s);
    QVERIFY(boxes.boxes[0].text.startsWith(u"75 : \r\n"_s));
    QCOMPARE(boxes.boxes[0].style, 16);
}

void tst_main::secondInstanceEndsAtOnceWithNoWindow() {
    Program program;
    QVERIFY(program.ready);
    const auto first = program.start();
    QVERIFY(first->state() == QProcess::Running);
    QTRY_COMPARE_WITH_TIMEOUT(program.lockHolder(), first->processId(), 20000);

    const auto second = program.start();
    QVERIFY(second->waitForFinished(20000));

    QCOMPARE(second->exitStatus(), QProcess::NormalExit);
    QCOMPARE(second->exitCode(), 0);
    // No window and no message: a window would have made the offscreen platform speak.
    QCOMPARE(second->readAllStandardError(), QByteArray());
    QCOMPARE(second->readAllStandardOutput(), QByteArray());
    QCOMPARE(first->state(), QProcess::Running);
    QCOMPARE(program.lockHolder(), first->processId());
    stop(*first);
}

void tst_main::lockOfAKilledInstanceIsTakenOver() {
    Program program;
    QVERIFY(program.ready);
    const auto first = program.start();
    QTRY_COMPARE_WITH_TIMEOUT(program.lockHolder(), first->processId(), 20000);
    stop(*first);
    QVERIFY(QFile::exists(program.lockPath()));

    const auto next = program.start();

    QTRY_COMPARE_WITH_TIMEOUT(program.lockHolder(), next->processId(), 20000);
    QCOMPARE(next->state(), QProcess::Running);
    stop(*next);
}

void tst_main::oldLockOfARunningInstanceStillRefuses() {
    Program program;
    QVERIFY(program.ready);
    const auto first = program.start();
    QTRY_COMPARE_WITH_TIMEOUT(program.lockHolder(), first->processId(), 20000);
    // Open for a day: age alone makes no lock stale.
    QFile lock(program.lockPath());
    QVERIFY(lock.open(QIODevice::ReadWrite));
    QVERIFY(lock.setFileTime(QDateTime::currentDateTime().addDays(-1), QFileDevice::FileModificationTime));
    lock.close();

    const auto second = program.start();
    QVERIFY(second->waitForFinished(20000));

    QCOMPARE(second->exitCode(), 0);
    QCOMPARE(first->state(), QProcess::Running);
    QCOMPARE(program.lockHolder(), first->processId());
    stop(*first);
}

void tst_main::toolkitOptionsOnTheCommandLineChangeNothing_data() {
    QTest::addColumn<QStringList>("arguments");
    // A platform that does not exist would end the program before its window, were it taken.
    QTest::newRow("-platform") << QStringList{u"-platform"_s, u"nosuchplatform"_s};
    QTest::newRow("--platform") << QStringList{u"--platform"_s, u"nosuchplatform"_s};
    QTest::newRow("-reverse among them") << QStringList{u"-reverse"_s, u"-platform"_s, u"nosuchplatform"_s};
}

// The program takes no command line: the toolkit's own options must not reach it.
void tst_main::toolkitOptionsOnTheCommandLineChangeNothing() {
    QFETCH(QStringList, arguments);
    Program program;
    QVERIFY(program.ready);
    const auto process = program.start(arguments);
    QTRY_COMPARE_WITH_TIMEOUT(program.lockHolder(), process->processId(), 20000);
    QCOMPARE(process->state(), QProcess::Running);
    stop(*process);
    QVERIFY2(!process->readAllStandardError().contains("nosuchplatform"), "the option reached the toolkit");
}

// Whoever needs the toolkit's settings still has its environment variables.
void tst_main::toolkitEnvironmentStillApplies() {
    Program program;
    QVERIFY(program.ready);
    const auto process = program.start({u"-platform"_s, u"offscreen"_s}, u"nosuchplatform"_s);
    QVERIFY(process->waitForFinished(20000));
    QVERIFY(process->exitStatus() != QProcess::NormalExit || process->exitCode() != 0);
    QVERIFY(process->readAllStandardError().contains("nosuchplatform"));
    QCOMPARE(program.lockHolder(), 0);
}

void tst_main::startUpRemovesLeftoversOfASave() {
    QTemporaryDir program;
    QTemporaryDir runtime;
    QVERIFY(writeFile(program.filePath(u"datatype.dat"_s), CatalogFile));
    // Two saves killed before their rename, and the copies people make under names of their own.
    const QStringList leftovers{u"datatype.dat.tolvane-save-k3mq9x0a7b2c"_s,
                                u"datatype.dat.tolvane-save-000000000000"_s};
    const QStringList kept{u"datatype.dat.bak"_s,
                           u"datatype.dat.backup"_s,
                           u"datatype.dat.240101"_s,
                           u"datatype.dat.old001"_s,
                           u"datatype.dat.Xk3mQ9"_s,
                           u"datatype.dat.tolvane-save-k3mq9x0a7b2"_s,
                           u"notes.txt.tolvane-save-k3mq9x0a7b2c"_s};
    for (const QString& name : leftovers + kept)
        QVERIFY(writeFile(program.filePath(name), CatalogFile));

    int exitCode = -1;
    const std::optional<Running> seen = runMain(program.path(), runtime.path(), &exitCode);

    QVERIFY(seen);
    QCOMPARE(seen->comboItems.size(), 3);
    for (const QString& name : leftovers)
        QVERIFY2(!QFile::exists(program.filePath(name)), qPrintable(name));
    for (const QString& name : kept)
        QVERIFY2(QFile::exists(program.filePath(name)) &&
                     TestFiles::readAll(program.filePath(name)) == CatalogFile,
                 qPrintable(name));
}

// A catalog reached through a link (as the package links the program folder's name to /etc) is
// saved beside the link's target: what a killed save left stands there and is removed there.
void tst_main::startUpRemovesLeftoversBesideTheLinksTarget() {
    QTemporaryDir program;
    QTemporaryDir real;
    QTemporaryDir runtime;
    QVERIFY(writeFile(real.filePath(u"datatype.dat"_s), CatalogFile));
    QVERIFY(QFile::link(real.filePath(u"datatype.dat"_s), program.filePath(u"datatype.dat"_s)));
    const QString leftover = u"datatype.dat.tolvane-save-k3mq9x0a7b2c"_s;
    QVERIFY(writeFile(real.filePath(leftover), CatalogFile));
    QVERIFY(writeFile(program.filePath(leftover), CatalogFile));

    int exitCode = -1;
    const std::optional<Running> seen = runMain(program.path(), runtime.path(), &exitCode);

    QVERIFY(seen);
    QCOMPARE(seen->comboItems.size(), 3);
    QVERIFY(!QFile::exists(real.filePath(leftover)));
    // No save writes beside the link itself; what is there is nobody's leftover.
    QVERIFY(QFile::exists(program.filePath(leftover)));
}

void tst_main::startUpGoesOnPastANodeThatIsNoFile_data() {
    QTest::addColumn<QString>("kind");
    QTest::newRow("FIFO") << u"FIFO"_s;
    QTest::newRow("link to a FIFO") << u"link to a FIFO"_s;
    QTest::newRow("directory") << u"directory"_s;
}

void tst_main::startUpGoesOnPastANodeThatIsNoFile() {
    QFETCH(QString, kind);
    MessageBoxRecorder boxes;
    QTemporaryDir program;
    QTemporaryDir runtime;
    QTemporaryDir elsewhere;
    const QString dataFile = program.filePath(u"datatype.dat"_s);
    if (kind == u"directory"_s) {
        QVERIFY(QDir().mkdir(dataFile));
    } else {
        const QString fifo = kind == u"FIFO"_s ? dataFile : elsewhere.filePath(u"fifo"_s);
        QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
        if (fifo != dataFile)
            QVERIFY(QFile::link(fifo, dataFile));
    }
    // A blocking open would never return: the alarm ends the test program instead.
    alarm(60);
    int exitCode = -1;
    const std::optional<Running> seen = runMain(program.path(), runtime.path(), &exitCode);
    alarm(0);

    QVERIFY2(seen, "the main window opened");
    QCOMPARE(exitCode, 0);
    QVERIFY(seen->comboItems.isEmpty());
    QVERIFY(!boxes.boxes.isEmpty());
    for (const ShownMessageBox& box : boxes.boxes) {
        QCOMPARE(box.caption, u"警告 [clsDataTypes LoadDataType]"_s);
        QVERIFY2(box.text.startsWith(u"75 : \r\n"_s), qPrintable(box.text));
    }
}

void tst_main::programDirectoryKeepsEveryByte_data() {
    QTest::addColumn<QByteArray>("folder");
    QTest::addColumn<bool>("byHandle");
    QTest::newRow("ASCII") << QByteArray("/tolvane") << false;
    QTest::newRow("Japanese in UTF-8") << QByteArray("/\xe3\x83\x84\xe3\x83\xbc\xe3\x83\xab") << false;
    // ツール in Shift_JIS; the ソ of ソフト ends in 0x5C, the byte of "\".
    QTest::newRow("Shift_JIS") << QByteArray("/\x83\x63\x81\x5b\x83\x8b") << true;
    QTest::newRow("Shift_JIS with a backslash byte") << QByteArray("/\x83\x5c\x83\x74\x83\x67") << true;
}

void tst_main::programDirectoryKeepsEveryByte() {
    QFETCH(QByteArray, folder);
    QFETCH(bool, byHandle);
    QTemporaryDir scratch;
    // Qt cannot name what is inside; the shell's tools can.
    const auto removed = qScopeGuard([&] { QProcess::execute(u"rm"_s, {u"-rf"_s, scratch.path()}); });
    const QByteArray directory = QFile::encodeName(scratch.path()) + folder;
    QCOMPARE(::mkdir(directory.constData(), 0700), 0);
    const QByteArray marker = directory + "/datatype.dat";
    QVERIFY(writeFile(scratch.filePath(u"marker"_s), CatalogFile));
    QCOMPARE(::rename(QFile::encodeName(scratch.filePath(u"marker"_s)).constData(), marker.constData()), 0);

    const QString found = basMain::programDirectory(directory + "/tolvane");

    QVERIFY(found.endsWith(u'/'));
    QCOMPARE(found.startsWith(u"/proc/self/fd/"_s), byHandle);
    if (!byHandle)
        QCOMPARE(QFile::encodeName(found), directory + '/');
    // The catalog beside the program is the one reached, byte for byte.
    QFile catalog(found + u"datatype.dat"_s);
    QVERIFY(catalog.open(QIODevice::ReadOnly));
    QCOMPARE(catalog.readAll(), CatalogFile);
}

void tst_main::programDirectoryIsNeverTheRootByAccident_data() {
    QTest::addColumn<QByteArray>("executable");
    QTest::addColumn<QString>("directory"); // empty: refused as a path not found
    QTest::newRow("unknown executable") << QByteArray() << QString();
    QTest::newRow("no folder in the path") << QByteArray("tolvane") << QString();
    QTest::newRow("relative path") << QByteArray("bin/tolvane") << QString();
    QTest::newRow("executable in the root") << QByteArray("/tolvane") << u"/"_s;
}

void tst_main::programDirectoryIsNeverTheRootByAccident() {
    QFETCH(QByteArray, executable);
    QFETCH(QString, directory);
    int number = 0;
    QString found;
    try {
        found = basMain::programDirectory(executable);
    } catch (const VbError& error) {
        number = error.number();
    }
    QCOMPARE(found, directory);
    QCOMPARE(number, directory.isEmpty() ? 76 : 0);
}

void tst_main::programInAFolderNamedInShiftJisFindsItsCatalog() {
    QTemporaryDir scratch;
    QVERIFY(scratch.isValid());
    const auto removed = qScopeGuard([&] { QProcess::execute(u"rm"_s, {u"-rf"_s, scratch.path()}); });
    // ソフト: a folder as unzipping a Windows archive leaves it, holding the program, its catalog
    // and what a killed save left; the program is started through a link named in ASCII.
    const QByteArray folder = bytesOf(scratch.path(), "/\x83\x5c\x83\x74\x83\x67");
    QCOMPARE(::mkdir(folder.constData(), 0700), 0);
    const auto moveIn = [&](const QString& name, const QByteArray& target) {
        return ::rename(QFile::encodeName(scratch.filePath(name)).constData(),
                        (folder + target).constData()) == 0;
    };
    QVERIFY(QFile::copy(QStringLiteral(TOLVANE_PROGRAM), scratch.filePath(u"tolvane"_s)));
    QVERIFY(QFile::setPermissions(scratch.filePath(u"tolvane"_s), QFileDevice::Permissions(0x7700)));
    QVERIFY(moveIn(u"tolvane"_s, "/tolvane"));
    QVERIFY(writeFile(scratch.filePath(u"catalog"_s), CatalogFile));
    QVERIFY(moveIn(u"catalog"_s, "/datatype.dat"));
    QVERIFY(writeFile(scratch.filePath(u"leftover"_s), CatalogFile));
    QVERIFY(moveIn(u"leftover"_s, "/datatype.dat.tolvane-save-k3mq9x0a7b2c"));
    const QString link = scratch.filePath(u"start"_s);
    QCOMPARE(::symlink((folder + "/tolvane").constData(), QFile::encodeName(link).constData()), 0);

    const Start start = startProgram(link, scratch.filePath(u"work"_s), {});
    const auto stopped = qScopeGuard([&] { stop(*start.process); });

    // The start-up cleaned the program's own folder, so it looked there and nowhere else.
    QTRY_VERIFY_WITH_TIMEOUT(
        ::access((folder + "/datatype.dat.tolvane-save-k3mq9x0a7b2c").constData(), F_OK) != 0, 20000);
    QTRY_VERIFY_WITH_TIMEOUT(start.runs(), 20000);
    QCOMPARE(::access((folder + "/datatype.dat").constData(), F_OK), 0);
}

void tst_main::oneInstancePerUserWhateverTheEnvironment_data() {
    using Changes = QMap<QString, QString>;
    QTest::addColumn<Changes>("first");
    QTest::addColumn<Changes>("second");
    // "A" and "B" stand for two private directories of the test.
    QTest::newRow("another runtime directory")
        << Changes{{u"XDG_RUNTIME_DIR"_s, u"A"_s}} << Changes{{u"XDG_RUNTIME_DIR"_s, u"B"_s}};
    QTest::newRow("no runtime directory, another temporary directory")
        << Changes{{u"XDG_RUNTIME_DIR"_s, u"A"_s}}
        << Changes{{u"XDG_RUNTIME_DIR"_s, QString()}, {u"TMPDIR"_s, u"B"_s}};
}

void tst_main::oneInstancePerUserWhateverTheEnvironment() {
    using Changes = QMap<QString, QString>;
    QFETCH(Changes, first);
    QFETCH(Changes, second);
    Program program;
    QVERIFY(program.ready);
    QTemporaryDir work;
    QTemporaryDir a;
    QTemporaryDir b;
    for (Changes* changes : {&first, &second}) {
        for (QString& value : *changes) {
            if (value == u"A"_s)
                value = a.path();
            else if (value == u"B"_s)
                value = b.path();
        }
    }

    const Start running = startProgram(program.path, work.filePath(u"first"_s), first);
    const auto stopped = qScopeGuard([&] { stop(*running.process); });
    QTRY_VERIFY_WITH_TIMEOUT(running.runs(), 20000);
    const Start next = startProgram(program.path, work.filePath(u"second"_s), second);
    const auto stoppedToo = qScopeGuard([&] { stop(*next.process); });

    QTRY_VERIFY_WITH_TIMEOUT(next.runs() || next.process->state() == QProcess::NotRunning, 20000);
    QVERIFY2(next.refused(), "a second instance runs");
    QVERIFY(running.runs());
}

void tst_main::otherUsersNeitherBlockNorAreBlocked_data() {
    QTest::addColumn<bool>("nobodyFirst");
    QTest::newRow("the user starts, then another user") << false;
    QTest::newRow("another user starts, then the user") << true;
}

void tst_main::otherUsersNeitherBlockNorAreBlocked() {
    QFETCH(bool, nobodyFirst);
    if (!canStartAsOtherUser())
        QSKIP(OtherUserSkip);
    Program program;
    QVERIFY(program.ready);
    QVERIFY(shareWithAll(program.programDir.path(), program.path));
    const OtherUser nobody(Nobody);
    QVERIFY(nobody.ready);
    QTemporaryDir work;
    // A damaged environment that both share: no usable runtime directory, and a temporary directory
    // where everyone may put files.
    QTemporaryDir shared;
    QVERIFY(QFile::setPermissions(shared.path(), QFileDevice::Permissions(0x7777)));
    ::chmod(QFile::encodeName(shared.path()).constData(), 01777);
    for (const QString& name : {u"not-a-directory"_s, u"runtime-root"_s, u"runtime-nobody"_s})
        QVERIFY(writeFile(shared.filePath(name), "x"));
    const QMap<QString, QString> environment{{u"XDG_RUNTIME_DIR"_s, shared.filePath(u"not-a-directory"_s)},
                                             {u"TMPDIR"_s, shared.path()}};
    // Each start has taken its own lock: an error box would also show a window.
    const auto holds = [&](const Start& start, bool asNobody) {
        const qint64 holder = asNobody ? nobody.lockHolder(program.programDir.path()) : program.lockHolder();
        return start.runs() && holder == start.process->processId();
    };

    const Start one =
        startProgram(program.path, work.filePath(u"one"_s), environment, nobodyFirst ? &nobody : nullptr);
    const auto stopped = qScopeGuard([&] { stop(*one.process); });
    QTRY_VERIFY_WITH_TIMEOUT(holds(one, nobodyFirst), 20000);
    const Start other =
        startProgram(program.path, work.filePath(u"other"_s), environment, nobodyFirst ? nullptr : &nobody);
    const auto stoppedToo = qScopeGuard([&] { stop(*other.process); });

    QTRY_VERIFY_WITH_TIMEOUT(holds(other, !nobodyFirst) || other.process->state() == QProcess::NotRunning,
                             20000);
    QVERIFY2(holds(other, !nobodyFirst), "the other user's start was refused");
    QVERIFY(holds(one, nobodyFirst));
}

void tst_main::namesTakenInTheTemporaryDirectoryChangeNothing_data() {
    QTest::addColumn<QString>("command");
    // Run by the other user; $1 is the name the lock once fell back to.
    QTest::newRow("directory anyone may write") << u"mkdir -m 777 \"$1\""_s;
    QTest::newRow("directory of the other user's") << u"mkdir -m 700 \"$1\""_s;
    QTest::newRow("file") << u"echo x > \"$1\""_s;
    QTest::newRow("FIFO") << u"mkfifo \"$1\""_s;
    QTest::newRow("link to the other user's folder")
        << u"mkdir -m 700 \"$1.real\" && ln -s \"$1.real\" \"$1\""_s;
    QTest::newRow("link to nowhere") << u"ln -s /nonexistent/tolvane \"$1\""_s;
}

// Another local user can put any name into the shared temporary directory first; the lock lives in
// the owner's home, so the owner's start meets none of it.
void tst_main::namesTakenInTheTemporaryDirectoryChangeNothing() {
    QFETCH(QString, command);
    if (!canStartAsOtherUser())
        QSKIP(OtherUserSkip);
    Program program;
    QVERIFY(program.ready);
    QVERIFY(shareWithAll(program.programDir.path(), program.path));
    const OtherUser owner(unusedUserId());
    QVERIFY(owner.ready);
    const QString taken = u"/tmp/tolvane-%1"_s.arg(owner.uid);
    const auto removed = qScopeGuard([&] {
        QProcess::execute(u"rm"_s, {u"-rf"_s, taken, taken + u".real"_s});
    });
    QCOMPARE(QProcess::execute(u"/usr/bin/setpriv"_s,
                               {u"--reuid=%1"_s.arg(Nobody), u"--regid=%1"_s.arg(Nobody), u"--clear-groups"_s,
                                u"/bin/sh"_s, u"-c"_s, command, u"sh"_s, taken}),
             0);
    const PlatformFiles::Status before = PlatformFiles::statusOf(taken, false);
    QVERIFY(before.kind != PlatformFiles::Kind::Missing);
    QTemporaryDir work;

    const Start start =
        startProgram(program.path, work.filePath(u"owner"_s), {{u"XDG_RUNTIME_DIR"_s, QString()}}, &owner);
    const auto stopped = qScopeGuard([&] { stop(*start.process); });

    QTRY_VERIFY_WITH_TIMEOUT(owner.lockHolder(program.programDir.path()) == start.process->processId() ||
                                 start.process->state() == QProcess::NotRunning,
                             20000);
    QCOMPARE(owner.lockHolder(program.programDir.path()), start.process->processId());
    QTRY_VERIFY_WITH_TIMEOUT(start.runs(), 20000);
    // The lock's folder is the owner's alone; the name in /tmp is as the other user left it.
    const PlatformFiles::Status folder =
        PlatformFiles::statusOf(owner.home + u"/.local/state/tolvane"_s, false);
    QCOMPARE(folder.kind, PlatformFiles::Kind::Directory);
    QCOMPARE(folder.owner, owner.uid);
    QCOMPARE(folder.mode, 0700u);
    QCOMPARE(PlatformFiles::statusOf(taken, false).kind, before.kind);
    QCOMPARE(PlatformFiles::statusOf(taken, false).owner, Nobody);
}

void tst_main::bindMountedFolderRefusesTheSecondInstance() {
    if (!canStartAsOtherUser())
        QSKIP("a bind mount needs root and unshare");
    Program program;
    QVERIFY(program.ready);
    QTemporaryDir mountPoint;
    const auto first = program.start();
    const auto stopped = qScopeGuard([&] { stop(*first); });
    QTRY_COMPARE_WITH_TIMEOUT(program.lockHolder(), first->processId(), 20000);

    // The same folder under another path, in a mount namespace of the second start alone.
    QProcess second;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
    environment.insert(u"XDG_RUNTIME_DIR"_s, program.runtimeDir.path());
    second.setProcessEnvironment(environment);
    second.start(u"/usr/bin/unshare"_s, {u"--mount"_s, u"--"_s, u"/bin/sh"_s, u"-c"_s,
                                         u"mount --bind \"$1\" \"$2\" && exec \"$2/tolvane\""_s, u"sh"_s,
                                         program.programDir.path(), mountPoint.path()});
    QVERIFY(second.waitForFinished(20000));

    QCOMPARE(second.exitStatus(), QProcess::NormalExit);
    QCOMPARE(second.exitCode(), 0);
    QCOMPARE(second.readAllStandardError(), QByteArray());
    QCOMPARE(first->state(), QProcess::Running);
    QCOMPARE(program.lockHolder(), first->processId());
}

// A lock file that names a live process of the program's name but that no one holds, as on a file
// system without native locks, is not taken over, however old it is.
void tst_main::unheldLockOfALiveProcessIsNotTakenOver() {
    Program program;
    QVERIFY(program.ready);
    QTemporaryDir elsewhere;
    const QString lookalike = elsewhere.filePath(u"tolvane"_s);
    QVERIFY(QFile::copy(u"/bin/sleep"_s, lookalike));
    QProcess live;
    live.start(lookalike, {u"60"_s});
    QVERIFY(live.waitForStarted());
    const auto stoppedLive = qScopeGuard([&] { stop(live); });
    const QByteArray contents = QByteArray::number(live.processId()) + "\ntolvane\n" +
                                QSysInfo::machineHostName().toUtf8() + '\n' + QSysInfo::machineUniqueId() +
                                '\n' + QSysInfo::bootUniqueId() + '\n';
    QVERIFY(QDir().mkpath(QFileInfo(program.lockPath()).path()));
    QVERIFY(writeFile(program.lockPath(), contents));
    QFile lock(program.lockPath());
    QVERIFY(lock.open(QIODevice::ReadWrite));
    QVERIFY(lock.setFileTime(QDateTime::currentDateTime().addDays(-30), QFileDevice::FileModificationTime));
    lock.close();
    QCOMPARE(program.lockHolder(), live.processId());

    const auto start = program.start();
    QVERIFY(start->waitForFinished(20000));

    QCOMPARE(start->exitStatus(), QProcess::NormalExit);
    QCOMPARE(start->exitCode(), 0);
    QCOMPARE(start->readAllStandardError(), QByteArray());
    QVERIFY(lock.open(QIODevice::ReadOnly));
    QCOMPARE(lock.readAll(), contents);
}

QTEST_MAIN(tst_main)
#include "tst_main.moc"
