#include "catalog/clsDataTypes.h"
#include "common/ErrorReport.h"
#include "support/Recorders.h"
#include "support/TestFiles.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using namespace Qt::StringLiterals;

// A save killed at any moment leaves the file holding the complete old catalog or the complete new
// one. The child that saves in a loop is forked from the test with both catalogs already built, so
// that each of the hundred kills costs no start-up.

namespace {

// Two large catalogs of different sizes that the child saves in turn, the old one first on disk.
struct Catalog {
    QString parameter;
    QString typePrefix;
    QString prefix;
    int count;
    int objectOffset;

    QString typeName(int i) const { return typePrefix + QString::number(i); }
    std::int16_t isObject(int i) const { return static_cast<std::int16_t>((i + objectOffset) % 2); }

    // The file a save of it writes, built here without the code under test.
    QByteArray bytes() const {
        QByteArray file = "[Parameter]\r\nParameter=" + parameter.toLatin1() + "\r\n";
        for (int i = 0; i < count; ++i) {
            file += '[' + QByteArray::number(i) + "]\r\nType=" + typeName(i).toLatin1() +
                    "\r\nPrefix=" + prefix.toLatin1() + "\r\nIsObject=" + QByteArray::number(isObject(i)) +
                    "\r\n";
        }
        return file;
    }

    void fill(clsDataTypes& types) const {
        types.setParameter(parameter);
        for (int i = 0; i < count; ++i) {
            types.AddDataType();
            const auto record = types.DataType(i);
            record->setTypeName(typeName(i));
            record->setPrefix(prefix);
            record->setIsObject(isObject(i));
        }
    }

    bool holds(const clsDataTypes& types) const {
        if (types.Parameter() != parameter || types.DataTypeCount() != count)
            return false;
        for (int i = 0; i < count; ++i) {
            const auto record = types.DataType(i);
            if (record->TypeName() != typeName(i) || record->Prefix() != prefix ||
                record->IsObject() != isObject(i))
                return false;
        }
        return true;
    }
};

const Catalog Old{u"vOld"_s, u"OldType"_s, u"old"_s, 2000, 0};
const Catalog New{u"vNew"_s, u"NewType"_s, u"nw"_s, 2200, 1};

bool save(clsDataTypes& types) {
    if (!types.KillDataFile() || !types.WriteParameter())
        return false;
    for (std::int32_t i = 0; i < types.DataTypeCount(); ++i) {
        if (!types.WriteDataType(i, QString::number(i)))
            return false;
    }
    return types.commitDataFile();
}

// The child: saves the new and the old catalog in turn until it is killed.
[[noreturn]] void saveLoop(clsDataTypes& newer, clsDataTypes& older) {
    ErrorReport::install([](const VbError& error, const QString& place) {
        std::fprintf(stderr, "%s: %d\n", qPrintable(place), error.number());
        std::_Exit(3);
    });
    for (unsigned saves = 0;; ++saves) {
        if (!save(saves % 2 == 0 ? newer : older))
            std::_Exit(2);
    }
}

bool writeAll(const QString& fileName, const QByteArray& bytes) {
    QFile file(fileName);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

using TestFiles::readAll;

} // namespace

class tst_kill_save : public QObject {
    Q_OBJECT

private slots:
    void killedSaveLeavesOldOrNewCatalog();
};

void tst_kill_save::killedSaveLeavesOldOrNewCatalog() {
    QTemporaryDir directory;
    QVERIFY(directory.isValid());
    const QString fileName = directory.filePath(u"datatype.dat"_s);
    const QByteArray oldBytes = Old.bytes();
    const QByteArray newBytes = New.bytes();
    QVERIFY(writeAll(fileName, oldBytes));
    clsDataTypes newer;
    clsDataTypes older;
    New.fill(newer);
    Old.fill(older);

    // How long one save takes here: the kills are spread over three of them, the new catalog's, the
    // old one's and the new one's again. Timed as the child saves, each catalog over the other's
    // file, which it did not write and so keeps as the backup first.
    std::chrono::microseconds saveTime{};
    {
        QTemporaryDir scratch;
        clsDataTypes timedNew;
        clsDataTypes timedOld;
        New.fill(timedNew);
        Old.fill(timedOld);
        timedNew.setDataFilePath(scratch.path() + u'/');
        timedOld.setDataFilePath(scratch.path() + u'/');
        QVERIFY(writeAll(timedNew.DataFileName(), oldBytes));
        QElapsedTimer timer;
        timer.start();
        for (int i = 0; i < 3; ++i)
            QVERIFY(save(i % 2 == 0 ? timedNew : timedOld));
        saveTime = std::chrono::microseconds(timer.nsecsElapsed() / 3000);
    }
    newer.setDataFilePath(directory.path() + u'/');
    older.setDataFilePath(directory.path() + u'/');

    const quint32 seed = QRandomGenerator::global()->generate();
    QRandomGenerator random(seed);
    int oldFound = 0;
    int newFound = 0;
    for (int kill = 0; kill < 100; ++kill) {
        const pid_t child = fork();
        QVERIFY(child >= 0);
        if (child == 0)
            saveLoop(newer, older);
        std::this_thread::sleep_for(saveTime * random.bounded(3000) / 1000);
        QCOMPARE(::kill(child, SIGKILL), 0);
        int status = 0;
        QCOMPARE(waitpid(child, &status, 0), child);
        QVERIFY2(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL, "the child saved until it was killed");

        const QByteArray bytes = readAll(fileName);
        const bool isOld = bytes == oldBytes;
        const bool isNew = bytes == newBytes;
        QVERIFY2(
            isOld || isNew,
            qPrintable(u"kill %1 (seed %2) left %3 bytes that are neither catalog"_s.arg(kill).arg(seed).arg(
                bytes.size())));
        clsDataTypes types;
        types.setDataFileName(fileName);
        ErrorRecorder errors;
        QVERIFY(types.LoadDataType());
        QVERIFY(errors.errors.isEmpty());
        QVERIFY((isOld ? Old : New).holds(types));
        ++(isOld ? oldFound : newFound);
    }
    const QStringList leftovers = QDir(directory.path()).entryList(QDir::Files | QDir::Hidden);
    qInfo("100 kills, seed %u, one save about %lld us: %d old and %d new catalogs; %lld temporary files left",
          seed, static_cast<long long>(saveTime.count()), oldFound, newFound,
          static_cast<long long>(leftovers.size() - 1));
    // Kills before and after a save's last step both happened, or the test showed nothing.
    QVERIFY(oldFound > 0);
    QVERIFY(newFound > 0);
}

// No application object: the test forks, and a process without one has no threads to lose.
QTEST_APPLESS_MAIN(tst_kill_save)
#include "tst_kill_save.moc"
