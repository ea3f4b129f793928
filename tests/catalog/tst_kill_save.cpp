#include "catalog/clsDataTypes.h"
#include "common/ErrorReport.h"
#include "support/Recorders.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

using namespace Qt::StringLiterals;

// A save killed at any moment leaves the file holding the complete old catalog or the complete new
// one. The same program runs as the child that saves in a loop (--save-loop <directory>).

namespace {

const char* const SaveLoop = "--save-loop";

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

const Catalog Old{u"vOld"_s, u"OldType"_s, u"old"_s, 12000, 0};
const Catalog New{u"vNew"_s, u"NewType"_s, u"nw"_s, 13000, 1};

bool save(clsDataTypes& types) {
    if (!types.KillDataFile() || !types.WriteParameter())
        return false;
    for (std::int32_t i = 0; i < types.DataTypeCount(); ++i) {
        if (!types.WriteDataType(i, QString::number(i)))
            return false;
    }
    return types.commitDataFile();
}

// The child: saves the new and the old catalog in turn until it is killed, one line per save done.
int saveLoop(const QString& directory) {
    ErrorReport::install([](const VbError& error, const QString& place) {
        std::fprintf(stderr, "%s: %d\n", qPrintable(place), error.number());
        std::_Exit(3);
    });
    clsDataTypes newer;
    clsDataTypes older;
    New.fill(newer);
    Old.fill(older);
    newer.setDataFilePath(directory + u'/');
    older.setDataFilePath(directory + u'/');
    std::fputs("ready\n", stdout);
    std::fflush(stdout);
    for (unsigned saves = 0;; ++saves) {
        if (!save(saves % 2 == 0 ? newer : older))
            return 2;
        std::fputs("saved\n", stdout);
        std::fflush(stdout);
    }
}

bool writeAll(const QString& fileName, const QByteArray& bytes) {
    QFile file(fileName);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

QByteArray readAll(const QString& fileName) {
    QFile file(fileName);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool waitForLine(QProcess& child, const QByteArray& line) {
    while (!child.canReadLine() || child.readLine() != line) {
        if (child.state() != QProcess::Running && !child.canReadLine())
            return false;
        child.waitForReadyRead(20000);
    }
    return true;
}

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

    const auto startChild = [&](QProcess& child) {
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(QCoreApplication::applicationFilePath(),
                    {QString::fromLatin1(SaveLoop), directory.path()});
        return child.waitForStarted(20000) && waitForLine(child, "ready\n");
    };

    // How long one save takes here: the kills are spread over a few of them.
    std::chrono::microseconds saveTime{};
    {
        QProcess child;
        QVERIFY(startChild(child));
        QElapsedTimer timer;
        timer.start();
        for (int i = 0; i < 4; ++i)
            QVERIFY2(waitForLine(child, "saved\n"), "the child saves");
        saveTime = std::chrono::microseconds(timer.nsecsElapsed() / 4000);
        child.kill();
        child.waitForFinished();
    }

    const quint32 seed = QRandomGenerator::global()->generate();
    QRandomGenerator random(seed);
    int oldFound = 0;
    int newFound = 0;
    for (int kill = 0; kill < 100; ++kill) {
        QProcess child;
        QVERIFY(startChild(child));
        std::this_thread::sleep_for(saveTime * random.bounded(3000) / 1000);
        child.kill();
        QVERIFY(child.waitForFinished(20000));
        QCOMPARE(child.exitStatus(), QProcess::CrashExit);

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

int main(int argc, char* argv[]) {
    if (argc == 3 && qstrcmp(argv[1], SaveLoop) == 0)
        return saveLoop(QString::fromLocal8Bit(argv[2]));
    QCoreApplication application(argc, argv);
    tst_kill_save test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_kill_save.moc"
