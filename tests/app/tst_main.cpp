#include "app/basMain.h"
#include "data/clsConsoleData.h"
#include "pages/property/PropertyPage.h"
#include "shell/frmMain.h"
#include "support/Recorders.h"

#include <QApplication>
#include <QComboBox>
#include <QDateTime>
#include <QFile>
#include <QLockFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <functional>
#include <optional>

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
std::optional<Running> runMain(const QString& programDirectory, const QString& lockDirectory, int* exitCode) {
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
    }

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

    QString lockPath() const { return basMain::lockFilePath(runtimeDir.path()); }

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
} // namespace

class tst_main : public QObject {
    Q_OBJECT

private slots:
    void startsOnWhateverTheDataFileHolds_data();
    void startsOnWhateverTheDataFileHolds();
    void directoryWithTrailingSeparatorGetsNoSecond();
    void heldLockEndsStartUpAtOnce();
    void unusableLockLocationIsReportedUnderMain();

    void secondInstanceEndsAtOnceWithNoWindow();
    void lockOfAKilledInstanceIsTakenOver();
    void oldLockOfARunningInstanceStillRefuses();
    void toolkitOptionsOnTheCommandLineChangeNothing_data();
    void toolkitOptionsOnTheCommandLineChangeNothing();
    void toolkitEnvironmentStillApplies();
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
    QVERIFY(!QFile::exists(basMain::lockFilePath(runtime.path())));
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
    QLockFile running(basMain::lockFilePath(runtime.path()));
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

QTEST_MAIN(tst_main)
#include "tst_main.moc"
