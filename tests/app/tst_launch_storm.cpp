#include "app/basMain.h"
#include "common/PlatformFiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLockFile>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <memory>
#include <vector>

using namespace Qt::StringLiterals;

// Many starts of the real program at once leave exactly one running; the others end by themselves
// with no window. Each start runs on Qt's minimal platform with its backing store dumped: every
// window the program shows becomes an image file in the start's own working directory.

namespace {

constexpr int Starts = 50;
constexpr int Timeout = 30000;

class Storm {
public:
    Storm() { ready = runtime.isValid() && work.isValid(); }

    // Starts count programs at once, each in a fresh working directory.
    void start(int count) {
        const qsizetype first = starts.size();
        for (int i = 0; i < count; ++i) {
            const QString directory = work.filePath(QString::number(starts.size()));
            QDir().mkpath(directory);
            auto process = std::make_unique<QProcess>();
            QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
            environment.insert(u"QT_QPA_PLATFORM"_s, u"minimal"_s);
            environment.insert(u"QT_DEBUG_BACKINGSTORE"_s, u"1"_s);
            environment.insert(u"XDG_RUNTIME_DIR"_s, runtime.path());
            process->setProcessEnvironment(environment);
            process->setWorkingDirectory(directory);
            process->setProgram(QStringLiteral(TOLVANE_PROGRAM));
            starts.push_back({std::move(process), directory});
        }
        // Started only once all are set up, so that they meet at the lock.
        for (qsizetype i = first; i < qsizetype(starts.size()); ++i)
            starts[i].process->start();
    }

    int running() const {
        return static_cast<int>(std::count_if(starts.begin(), starts.end(), [](const Start& start) {
            return start.process->state() != QProcess::NotRunning;
        }));
    }

    // The one start still running, nullptr when there is not exactly one.
    QProcess* survivor() const {
        QProcess* found = nullptr;
        for (const Start& start : starts) {
            if (start.process->state() != QProcess::NotRunning) {
                if (found)
                    return nullptr;
                found = start.process.get();
            }
        }
        return found;
    }

    static bool showedWindow(const QString& directory) {
        return !QDir(directory).entryList({u"output*.png"_s}, QDir::Files).isEmpty();
    }

    // The lock of the program in the build tree, where the user's own instances lock it.
    static QString lockPath() {
        return basMain::lockFilePath(PlatformFiles::lockDirectoryFor(PlatformFiles::currentUserId()),
                                     QFileInfo(QStringLiteral(TOLVANE_PROGRAM)).canonicalPath());
    }

    qint64 lockHolder() const {
        QLockFile lock(lockPath());
        qint64 pid = 0;
        QString host;
        QString application;
        return lock.getLockInfo(&pid, &host, &application) ? pid : 0;
    }

    void killAll() {
        for (Start& start : starts) {
            if (start.process->state() != QProcess::NotRunning) {
                start.process->kill();
                start.process->waitForFinished();
            }
        }
    }

    struct Start {
        std::unique_ptr<QProcess> process;
        QString directory;
    };
    std::vector<Start> starts;
    QTemporaryDir runtime;
    QTemporaryDir work;
    bool ready = false;
};

} // namespace

class tst_launch_storm : public QObject {
    Q_OBJECT

private slots:
    void stormLeavesOneRunning();
};

void tst_launch_storm::stormLeavesOneRunning() {
    Storm storm;
    QVERIFY(storm.ready);
    const auto cleanUp = qScopeGuard([&] { storm.killAll(); });

    // Twice: on a free lock, then on the lock that the first survivor leaves when it is killed.
    for (int round = 0; round < 2; ++round) {
        const qsizetype first = storm.starts.size();
        storm.start(Starts);
        QTRY_COMPARE_WITH_TIMEOUT(storm.running(), 1, Timeout);
        QProcess* survivor = storm.survivor();
        QVERIFY(survivor);
        QTRY_COMPARE_WITH_TIMEOUT(storm.lockHolder(), survivor->processId(), Timeout);
        for (qsizetype i = first; i < qsizetype(storm.starts.size()); ++i) {
            const Storm::Start& start = storm.starts[i];
            if (start.process.get() == survivor) {
                QTRY_VERIFY_WITH_TIMEOUT(Storm::showedWindow(start.directory), Timeout);
                continue;
            }
            QCOMPARE(start.process->error(), QProcess::UnknownError); // started, not crashed
            QCOMPARE(start.process->exitStatus(), QProcess::NormalExit);
            QCOMPARE(start.process->exitCode(), 0);
            QCOMPARE(start.process->readAllStandardError(), QByteArray());
            QCOMPARE(start.process->readAllStandardOutput(), QByteArray());
            QVERIFY2(!Storm::showedWindow(start.directory), qPrintable(u"start %1 showed a window"_s.arg(i)));
        }
        // Still the one running, the others all gone.
        QCOMPARE(storm.survivor(), survivor);
        QCOMPARE(survivor->state(), QProcess::Running);

        survivor->kill();
        QVERIFY(survivor->waitForFinished(Timeout));
        QCOMPARE(survivor->exitStatus(), QProcess::CrashExit);
        QVERIFY(QFile::exists(Storm::lockPath()));
    }

    // After the kill, the next single start runs.
    storm.start(1);
    QProcess* next = storm.starts.back().process.get();
    QTRY_COMPARE_WITH_TIMEOUT(storm.lockHolder(), next->processId(), Timeout);
    QTRY_VERIFY_WITH_TIMEOUT(Storm::showedWindow(storm.starts.back().directory), Timeout);
    QCOMPARE(next->state(), QProcess::Running);
}

QTEST_GUILESS_MAIN(tst_launch_storm)
#include "tst_launch_storm.moc"
