#include "catalog/CatalogStore.h"
#include "catalog/clsDataTypes.h"
#include "common/FileIo.h"
#include "support/Recorders.h"
#include "support/TestFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <atomic>
#include <cerrno>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using namespace Qt::StringLiterals;

// What a save replaces, and what it keeps: exactly the regular file it checked, the real rename's
// result, the backup's identity and place, a size limit that reads nothing, the backup rule against
// what only a comparison of every byte tells, and the flush of each file a save puts in place.

namespace {

using TestFiles::readAll;
using TestFiles::writeAll;

QByteArray catalogBytes(int records, const QByteArray& note = {}) {
    QByteArray bytes = "[Parameter]\r\nParameter=vOld\r\n" + note;
    for (int i = 0; i < records; ++i)
        bytes += "[" + QByteArray::number(i) + "]\r\nType=T" + QByteArray::number(i) +
                 "\r\nPrefix=t\r\nIsObject=0\r\n";
    return bytes;
}

// The data type page's save: every record in catalog order, then the commit.
bool save(clsDataTypes& types) {
    if (!types.KillDataFile() || !types.WriteParameter())
        return false;
    for (std::int32_t i = 0; i < types.DataTypeCount(); ++i) {
        if (!types.WriteDataType(i, QString::number(i)))
            return false;
    }
    return types.commitDataFile();
}

bool isFifo(const QString& path) {
    struct stat info {};
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 && S_ISFIFO(info.st_mode);
}

// The bytes this process has read through system calls so far.
qint64 bytesRead() {
    QFile io(u"/proc/self/io"_s);
    if (!io.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : io.readAll().split('\n')) {
        if (line.startsWith("rchar:"))
            return line.mid(6).trimmed().toLongLong();
    }
    return -1;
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

QStringList entries(const QString& directory) {
    return QDir(directory).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

} // namespace

class tst_save_target : public QObject {
    Q_OBJECT

private slots:
    void backupTakesTheCatalogsIdentityAndPlace_data();
    void backupTakesTheCatalogsIdentityAndPlace();
    void fifoSwappedInAfterAGoodLoadIsRefused_data();
    void fifoSwappedInAfterAGoodLoadIsRefused();
    void linkSwappedDuringSavesNeverReplacesTheFifo();
    void refusedRenameIsReported();
    void backupThatCannotBeMadeReplacesNothing_data();
    void backupThatCannotBeMadeReplacesNothing();
    void sizeLimitRefusesBeforeReading();
    void changeOfTheSameLengthIsKept_data();
    void changeOfTheSameLengthIsKept();
    void everyFileIsFlushedBeforeItTakesItsPlace_data();
    void everyFileIsFlushedBeforeItTakesItsPlace();
    void catalogBeyondTheLimitIsSavedAndKeptWhole();
};

void tst_save_target::backupTakesTheCatalogsIdentityAndPlace_data() {
    QTest::addColumn<uint>("owner");
    QTest::addColumn<uint>("group");
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("throughLink");
    QTest::newRow("own file, private") << uint(::geteuid()) << uint(::getegid()) << 0600 << false;
    QTest::newRow("own file, readable by all") << uint(::geteuid()) << uint(::getegid()) << 0644 << false;
    // Root saving a user's catalog: the user can still read what was kept of it.
    QTest::newRow("another user's file") << 65534u << 65534u << 0640 << false;
    // As the package links /usr/lib/tolvane/datatype.dat to /etc/tolvane/datatype.dat.
    QTest::newRow("another user's file behind a link") << 65534u << 65534u << 0600 << true;
    QTest::newRow("own file behind a link") << uint(::geteuid()) << uint(::getegid()) << 0644 << true;
}

void tst_save_target::backupTakesTheCatalogsIdentityAndPlace() {
    QFETCH(uint, owner);
    QFETCH(uint, group);
    QFETCH(int, mode);
    QFETCH(bool, throughLink);
    if ((owner != ::geteuid() || group != ::getegid()) && ::geteuid() != 0)
        QSKIP("only root can save a file that belongs to another user");
    QTemporaryDir program;
    QTemporaryDir etc;
    const QString link = program.filePath(u"datatype.dat"_s);
    const QString real = throughLink ? etc.filePath(u"datatype.dat"_s) : link;
    const QByteArray old = catalogBytes(2, "; a note kept by hand\r\n");
    writeAll(real, old);
    if (throughLink)
        QVERIFY(QFile::link(real, link));
    const QByteArray name = QFile::encodeName(real);
    QCOMPARE(::chown(name.constData(), owner, group), 0);
    QCOMPARE(::chmod(name.constData(), mode_t(mode)), 0);

    clsDataTypes types;
    types.setDataFileName(link);
    QVERIFY(types.LoadDataType());
    ErrorRecorder errors;
    QVERIFY(save(types));
    QCOMPARE(errors.places(), QStringList());

    const QString backup = QFileInfo(real).absolutePath() + u"/datatype.dat.bak"_s;
    QCOMPARE(types.KeptBackup(), backup);
    QCOMPARE(readAll(backup), old);
    struct stat kept {};
    QCOMPARE(::lstat(QFile::encodeName(backup).constData(), &kept), 0);
    QVERIFY(S_ISREG(kept.st_mode));
    QCOMPARE(uint(kept.st_uid), owner);
    QCOMPARE(uint(kept.st_gid), group);
    QCOMPARE(int(kept.st_mode & 07777), mode);
    // Beside the real file only; the link stays a link to it, and no temporary file is left.
    QCOMPARE(entries(QFileInfo(real).absolutePath()),
             (QStringList{u"datatype.dat"_s, u"datatype.dat.bak"_s}));
    if (throughLink) {
        QCOMPARE(entries(program.path()), QStringList{u"datatype.dat"_s});
        QCOMPARE(QFileInfo(link).symLinkTarget(), real);
    }
}

void tst_save_target::fifoSwappedInAfterAGoodLoadIsRefused_data() {
    QTest::addColumn<bool>("throughLink");
    QTest::newRow("FIFO in the catalog's place") << false;
    QTest::newRow("link to a FIFO in the catalog's place") << true;
}

// The load was good, so nothing before the save has looked at the node: the save's own check
// must refuse it.
void tst_save_target::fifoSwappedInAfterAGoodLoadIsRefused() {
    QFETCH(bool, throughLink);
    QTemporaryDir directory;
    const QString file = directory.filePath(u"datatype.dat"_s);
    const QString fifo = throughLink ? directory.filePath(u"pipe"_s) : file;
    writeAll(file, catalogBytes(2));
    clsDataTypes types;
    types.setDataFileName(file);
    QVERIFY(types.LoadDataType());
    QVERIFY(QFile::remove(file));
    if (::mkfifo(QFile::encodeName(fifo).constData(), 0600) != 0)
        QSKIP("this file system makes no FIFO");
    if (throughLink)
        QVERIFY(QFile::link(fifo, file));
    const QStringList before = entries(directory.path());
    ErrorRecorder errors;
    // A blocking open of a FIFO with no writer never returns: the alarm ends the test instead.
    alarm(20);
    QVERIFY(!save(types));
    alarm(0);
    QCOMPARE(errors.places(), QStringList{u"clsDataTypes commitDataFile"_s});
    QCOMPARE(errors.errors[0].number, 75);
    QVERIFY(isFifo(fifo));
    QCOMPARE(QFileInfo(file).isSymLink(), throughLink);
    QCOMPARE(entries(directory.path()), before);
}

// Another program swaps datatype.dat between a link to the catalog and a link to a FIFO while this
// one saves again and again. Each save replaces the file it checked or none: the FIFO stays a FIFO.
void tst_save_target::linkSwappedDuringSavesNeverReplacesTheFifo() {
    QTemporaryDir directory;
    const QString file = directory.filePath(u"datatype.dat"_s);
    const QString real = directory.filePath(u"real.dat"_s);
    const QString fifo = directory.filePath(u"pipe"_s);
    writeAll(real, catalogBytes(3000));
    if (::mkfifo(QFile::encodeName(fifo).constData(), 0600) != 0)
        QSKIP("this file system makes no FIFO");
    QVERIFY(QFile::link(real, file));
    clsDataTypes types;
    types.setDataFileName(file);
    QVERIFY(types.LoadDataType());
    QCOMPARE(types.DataTypeCount(), 3000);

    std::atomic<bool> stop{false};
    std::thread swapper([&] {
        const QByteArray name = QFile::encodeName(file);
        const QByteArray next = QFile::encodeName(directory.filePath(u"next"_s));
        for (bool toFifo = true; !stop; toFifo = !toFifo) {
            // Swapped in one step, as rename does, so the name always stands for one of the two.
            ::unlink(next.constData());
            if (::symlink(toFifo ? "pipe" : "real.dat", next.constData()) == 0)
                ::rename(next.constData(), name.constData());
            std::this_thread::yield();
        }
    });
    const auto joined = qScopeGuard([&] {
        stop = true;
        if (swapper.joinable())
            swapper.join();
    });
    ErrorRecorder errors; // saves that meet the FIFO are refused and reported
    alarm(60);
    int saved = 0;
    for (int round = 0; round < 60; ++round)
        saved += save(types) ? 1 : 0;
    alarm(0);
    stop = true;
    swapper.join();
    QVERIFY2(isFifo(fifo), "a save replaced the FIFO");
    QVERIFY2(saved > 0, "no save went through");
    QCOMPARE(readAll(real), catalogBytes(3000));
    for (const QString& name : entries(directory.path()))
        QVERIFY2(!name.contains(u"tolvane-save-"_s), qPrintable(name));
}

// The system itself refuses the rename (an append-only directory): the save says so and the old
// file stays as it was. No fault hook stands in for the call here.
void tst_save_target::refusedRenameIsReported() {
    if (::geteuid() != 0)
        QSKIP("only root can make a directory append-only");
    QTemporaryDir directory;
    const QString file = directory.filePath(u"datatype.dat"_s);
    const QByteArray old = catalogBytes(2);
    writeAll(file, old);
    clsDataTypes types;
    types.setDataFileName(file);
    QVERIFY(types.LoadDataType());
    QVERIFY(types.AddDataType());
    types.DataType(2)->setTypeName(u"Mine"_s);
    types.DataType(2)->setPrefix(u"m"_s);
    if (QProcess::execute(u"chattr"_s, {u"+a"_s, directory.path()}) != 0)
        QSKIP("this file system has no append-only directories");
    const auto lifted = qScopeGuard([&] { QProcess::execute(u"chattr"_s, {u"-a"_s, directory.path()}); });

    ErrorRecorder errors;
    QVERIFY(!save(types));
    QCOMPARE(errors.places(), QStringList{u"clsDataTypes commitDataFile"_s});
    QCOMPARE(errors.errors[0].number, 70);
    QCOMPARE(readAll(file), old);
    QVERIFY(QFileInfo(file).isFile() && !QFileInfo(file).isSymLink());
}

void tst_save_target::backupThatCannotBeMadeReplacesNothing_data() {
    QTest::addColumn<int>("refused");
    QTest::newRow("its temporary file cannot be made") << int(FileIo::Step::Open);
    QTest::newRow("its bytes cannot be written") << int(FileIo::Step::Write);
    QTest::newRow("it cannot be flushed to disk") << int(FileIo::Step::Flush);
    QTest::newRow("it cannot be put in its place") << int(FileIo::Step::Commit);
}

// The old bytes are kept before anything is replaced: when any step of keeping them fails, the
// catalog stays as it was and nothing is left beside it.
void tst_save_target::backupThatCannotBeMadeReplacesNothing() {
    QFETCH(int, refused);
    QTemporaryDir directory;
    const QString file = directory.filePath(u"datatype.dat"_s);
    const QString backup = file + u".bak"_s;
    const QByteArray old = catalogBytes(2, "; a note kept by hand\r\n");
    writeAll(file, old);
    clsDataTypes types;
    types.setDataFileName(file);
    QVERIFY(types.LoadDataType());
    const FileIo::FaultHook previous = FileIo::installFaultHook([&](FileIo::Step step, const QString& name) {
        return name == backup && int(step) == refused ? FileIo::Fault::DiskFull : FileIo::Fault::None;
    });
    const auto restored = qScopeGuard([&] { FileIo::installFaultHook(previous); });
    ErrorRecorder errors;
    QVERIFY(!save(types));
    QCOMPARE(errors.places(), QStringList{u"clsDataTypes commitDataFile"_s});
    QCOMPARE(errors.errors[0].number, 61);
    QCOMPARE(readAll(file), old);
    QCOMPARE(entries(directory.path()), QStringList{u"datatype.dat"_s});
    QVERIFY(types.KeptBackup().isEmpty());
}

// A file beyond the limit is refused by the load by its size, before its bytes are read. (A save
// still replaces it, keeping it whole as the backup: catalogBeyondTheLimitIsSavedAndKeptWhole.)
void tst_save_target::sizeLimitRefusesBeforeReading() {
    QTemporaryDir directory;
    const QString file = directory.filePath(u"datatype.dat"_s);
    writeAll(file, catalogBytes(2));
    clsDataTypes types;
    types.setDataFileName(file);
    QVERIFY(types.LoadDataType());
    {
        // Sparse: the size is there without the blocks, yet reading it would still count every byte.
        QFile grown(file);
        QVERIFY(grown.open(QIODevice::ReadWrite));
        QVERIFY(grown.resize(CatalogStore::MaxFileSize + 1));
    }
    if (bytesRead() < 0)
        QSKIP("this system does not count the bytes a process reads");
    ErrorRecorder errors;
    const qint64 before = bytesRead();
    QVERIFY(!types.LoadDataType());
    const qint64 read = bytesRead() - before;
    QVERIFY2(read < CatalogStore::MaxFileSize / 64, qPrintable(u"%1 bytes read"_s.arg(read)));
    QCOMPARE(errors.places(), (QStringList{u"clsDataTypes LoadDataType"_s}));
    QCOMPARE(errors.errors[0].number, 7);
    QCOMPARE(QFileInfo(file).size(), CatalogStore::MaxFileSize + 1);
}

void tst_save_target::changeOfTheSameLengthIsKept_data() {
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
void tst_save_target::changeOfTheSameLengthIsKept() {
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

void tst_save_target::everyFileIsFlushedBeforeItTakesItsPlace_data() {
    QTest::addColumn<bool>("changed");
    QTest::newRow("the catalog alone") << false;
    QTest::newRow("the backup, then the catalog") << true;
}

// A file renamed into place before its bytes reach the disk can be empty after a power cut: each file
// a save puts in place, the backup too, is flushed first.
void tst_save_target::everyFileIsFlushedBeforeItTakesItsPlace() {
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
void tst_save_target::catalogBeyondTheLimitIsSavedAndKeptWhole() {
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

QTEST_GUILESS_MAIN(tst_save_target)
#include "tst_save_target.moc"
