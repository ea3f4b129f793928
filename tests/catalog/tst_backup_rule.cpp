#include "catalog/CatalogStore.h"
#include "catalog/clsDataTypes.h"
#include "common/FileIo.h"
#include "support/Recorders.h"
#include "support/TestFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

// The backup rule against what only a comparison of every byte tells, the flush of each file a save
// puts in place, and a catalog beyond what a load reads.

namespace {

using TestFiles::readAll;
using TestFiles::writeAll;

QByteArray catalogBytes(int records) {
    QByteArray bytes = "[Parameter]\r\nParameter=vOld\r\n";
    for (int i = 0; i < records; ++i)
        bytes += "[" + QByteArray::number(i) + "]\r\nType=T" + QByteArray::number(i) +
                 "\r\nPrefix=t\r\nIsObject=0\r\n";
    return bytes;
}

bool save(clsDataTypes& types) {
    if (!types.KillDataFile() || !types.WriteParameter())
        return false;
    for (std::int32_t i = 0; i < types.DataTypeCount(); ++i) {
        if (!types.WriteDataType(i, QString::number(i)))
            return false;
    }
    return types.commitDataFile();
}

// The most memory the process has held at once, in kilobytes.
qint64 peakResidentKilobytes() {
    QFile status(u"/proc/self/status"_s);
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    }
    return -1;
}

} // namespace

class tst_backup_rule : public QObject {
    Q_OBJECT

private slots:
    void changeOfTheSameLengthIsKept_data();
    void changeOfTheSameLengthIsKept();
    void everyFileIsFlushedBeforeItTakesItsPlace_data();
    void everyFileIsFlushedBeforeItTakesItsPlace();
    void catalogBeyondTheLimitIsSavedAndKeptWhole();
};

void tst_backup_rule::changeOfTheSameLengthIsKept_data() {
    QTest::addColumn<QByteArray>("from");
    QTest::addColumn<QByteArray>("to");
    QTest::newRow("an object flag") << "IsObject=0"_ba
                                    << "IsObject=1"_ba;
    QTest::newRow("a letter of a name") << "Type=T1"_ba
                                        << "Type=U1"_ba;
    QTest::newRow("nothing") << QByteArray() << QByteArray();
}

// Another program's edit that keeps the file's length is a change like any other: it is kept as the
// backup before the save replaces it. A file as it was loaded is not.
void tst_backup_rule::changeOfTheSameLengthIsKept() {
    QFETCH(QByteArray, from);
    QFETCH(QByteArray, to);
    QTemporaryDir directory;
    const QString file = directory.filePath(u"datatype.dat"_s);
    writeAll(file, catalogBytes(3));
    clsDataTypes types;
    types.setDataFileName(file);
    QVERIFY(types.LoadDataType());
    QByteArray theirs = catalogBytes(3);
    theirs.replace(from, to);
    QCOMPARE(theirs.size(), catalogBytes(3).size());
    if (!from.isEmpty())
        writeAll(file, theirs);

    QVERIFY(save(types));
    const QString backup = file + u".bak"_s;
    QCOMPARE(types.KeptBackup(), from.isEmpty() ? QString() : backup);
    QCOMPARE(QFileInfo::exists(backup), !from.isEmpty());
    if (!from.isEmpty())
        QCOMPARE(readAll(backup), theirs);
}

void tst_backup_rule::everyFileIsFlushedBeforeItTakesItsPlace_data() {
    QTest::addColumn<bool>("changed");
    QTest::newRow("the catalog alone") << false;
    QTest::newRow("the backup, then the catalog") << true;
}

// A file renamed into place before its bytes reach the disk can be empty after a power cut: each file
// a save puts in place, the backup too, is flushed first.
void tst_backup_rule::everyFileIsFlushedBeforeItTakesItsPlace() {
    QFETCH(bool, changed);
    QTemporaryDir directory;
    const QString file = directory.filePath(u"datatype.dat"_s);
    writeAll(file, catalogBytes(2));
    clsDataTypes types;
    types.setDataFileName(file);
    QVERIFY(types.LoadDataType());
    if (changed)
        writeAll(file, catalogBytes(2) + "; theirs\r\n");
    QStringList flushed;
    const FileIo::FlushObserver previous =
        FileIo::installFlushObserver([&](const QString& name) { flushed.append(name); });
    const auto restore = qScopeGuard([&] { FileIo::installFlushObserver(previous); });

    QVERIFY(save(types));
    QCOMPARE(flushed, changed ? (QStringList{file + u".bak"_s, file}) : QStringList{file});
    QCOMPARE(readAll(file), catalogBytes(2));
}

// A catalog beyond the limit is refused by the load, yet the user's new catalog can be saved: the old
// file is kept whole as the backup, copied piece by piece, never held in memory.
void tst_backup_rule::catalogBeyondTheLimitIsSavedAndKeptWhole() {
    QTemporaryDir directory;
    const QString file = directory.filePath(u"datatype.dat"_s);
    const QByteArray head = catalogBytes(2);
    writeAll(file, head);
    {
        // Sparse: the size is there without the blocks.
        QFile grown(file);
        QVERIFY(grown.open(QIODevice::ReadWrite));
        QVERIFY(grown.resize(CatalogStore::MaxFileSize + 1));
    }
    ErrorRecorder errors;
    clsDataTypes types;
    types.setDataFileName(file);
    QVERIFY(!types.LoadDataType());
    QCOMPARE(errors.places(), QStringList{u"clsDataTypes LoadDataType"_s});
    QCOMPARE(errors.errors[0].number, 7);
    errors.errors.clear();

    QVERIFY(types.AddDataType());
    types.DataType(0)->setTypeName(u"New"_s);
    types.DataType(0)->setPrefix(u"n"_s);
    types.setParameter(u"vNew"_s);
    const qint64 before = peakResidentKilobytes();
    QVERIFY(save(types));
    const qint64 after = peakResidentKilobytes();
    QVERIFY(errors.errors.isEmpty());
    const QString backup = file + u".bak"_s;
    QCOMPARE(types.KeptBackup(), backup);
    QCOMPARE(QFileInfo(backup).size(), CatalogStore::MaxFileSize + 1);
    QFile kept(backup);
    QVERIFY(kept.open(QIODevice::ReadOnly));
    QCOMPARE(kept.read(head.size()), head);
    QVERIFY(kept.seek(CatalogStore::MaxFileSize));
    QCOMPARE(kept.read(8), QByteArray(1, '\0'));
    if (before >= 0)
        QVERIFY2(after - before < 16 * 1024, qPrintable(u"the peak grew by %1 kB"_s.arg(after - before)));
    QCOMPARE(readAll(file),
             "[Parameter]\r\nParameter=vNew\r\n[0]\r\nType=New\r\nPrefix=n\r\nIsObject=0\r\n"_ba);
    QVERIFY(types.LoadDataType());
    QCOMPARE(types.DataTypeCount(), 1);
}

QTEST_GUILESS_MAIN(tst_backup_rule)
#include "tst_backup_rule.moc"
