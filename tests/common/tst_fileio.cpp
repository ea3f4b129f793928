#include "catalog/CatalogStore.h"
#include "catalog/ProfileFile.h"
#include "common/FileIo.h"
#include "common/VbError.h"
#include "support/TestFiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

// The file module: a missing file reads as nothing, a replacement is whole or nothing, and a
// write-protected file is refused.

namespace {

using TestFiles::readAll;
using TestFiles::writeAll;

// Installs a fault hook for its lifetime.
class FaultInjection {
public:
    explicit FaultInjection(FileIo::FaultHook hook) : m_previous(FileIo::installFaultHook(std::move(hook))) {}
    ~FaultInjection() { FileIo::installFaultHook(std::move(m_previous)); }

private:
    FileIo::FaultHook m_previous;
};

} // namespace

class TestFileIo : public QObject {
    Q_OBJECT

private slots:
    void missingFileIsEmpty();
    void saveReplacesTheFile();
    void failedSaveLeavesTheOldFile_data();
    void failedSaveLeavesTheOldFile();
    void writeProtectedFileIsRefused();
};

void TestFileIo::missingFileIsEmpty() {
    QTemporaryDir directory;
    const ProfileFile file =
        ProfileFile(FileIo::readRegularFile(directory.filePath(u"none.dat"_s), CatalogStore::MaxFileSize)
                        .value_or(QByteArray()));
    QCOMPARE(file.readValue(u"s"_s, u"k"_s, u"d"_s), u"d"_s);
    QCOMPARE(file.toBytes(), QByteArray());
}

void TestFileIo::saveReplacesTheFile() {
    QTemporaryDir directory;
    const QString fileName = directory.filePath(u"datatype.dat"_s);
    writeAll(fileName, "old"_ba);
    FileIo::replaceFile(fileName, "[s]\r\nk=v\r\n"_ba);
    QCOMPARE(readAll(fileName), "[s]\r\nk=v\r\n"_ba);
    QCOMPARE(ProfileFile(FileIo::readRegularFile(fileName, CatalogStore::MaxFileSize).value_or(QByteArray()))
                 .readValue(u"s"_s, u"k"_s, QString()),
             u"v"_s);
    QCOMPARE(QDir(directory.path()).entryList(QDir::Files), QStringList{u"datatype.dat"_s});
}

void TestFileIo::failedSaveLeavesTheOldFile_data() {
    QTest::addColumn<FileIo::Step>("step");
    QTest::addColumn<FileIo::Fault>("fault");
    QTest::addColumn<int>("number");
    QTest::newRow("read-only directory: open refused")
        << FileIo::Step::Open << FileIo::Fault::PermissionDenied << 70;
    QTest::newRow("disk full while writing") << FileIo::Step::Write << FileIo::Fault::DiskFull << 61;
    QTest::newRow("disk full at the flush") << FileIo::Step::Flush << FileIo::Fault::DiskFull << 61;
    QTest::newRow("rename refused") << FileIo::Step::Commit << FileIo::Fault::PermissionDenied << 70;
    QTest::newRow("other failure at the commit") << FileIo::Step::Commit << FileIo::Fault::Other << 75;
}

void TestFileIo::failedSaveLeavesTheOldFile() {
    QFETCH(FileIo::Step, step);
    QFETCH(FileIo::Fault, fault);
    QFETCH(int, number);
    QTemporaryDir directory;
    const QString fileName = directory.filePath(u"datatype.dat"_s);
    writeAll(fileName, "[s]\r\nk=old\r\n"_ba);
    QList<FileIo::Step> steps;
    QStringList names;
    const FaultInjection injection([&](FileIo::Step reached, const QString& name) {
        steps.append(reached);
        names.append(name);
        return reached == step ? fault : FileIo::Fault::None;
    });
    int reported = 0;
    try {
        FileIo::replaceFile(fileName, "[s]\r\nk=new\r\n"_ba);
    } catch (const VbError& error) {
        reported = error.number();
    }
    QCOMPARE(reported, number);
    QCOMPARE(steps.last(), step);
    QCOMPARE(names.first(), fileName);
    QCOMPARE(readAll(fileName), "[s]\r\nk=old\r\n"_ba);
    // No half-written temporary file is left behind.
    QCOMPARE(QDir(directory.path()).entryList(QDir::Files | QDir::Hidden), QStringList{u"datatype.dat"_s});
}

void TestFileIo::writeProtectedFileIsRefused() {
    QTemporaryDir directory;
    const QString fileName = directory.filePath(u"datatype.dat"_s);
    writeAll(fileName, "keep"_ba);
    QFile::setPermissions(fileName, QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther);
    QVERIFY(FileIo::isWriteProtected(fileName));
    int reported = 0;
    try {
        FileIo::replaceFile(fileName, "new"_ba);
    } catch (const VbError& error) {
        reported = error.number();
    }
    QCOMPARE(reported, 70);
    QCOMPARE(readAll(fileName), "keep"_ba);
    QVERIFY(!FileIo::isWriteProtected(directory.filePath(u"missing.dat"_s)));
}

QTEST_GUILESS_MAIN(TestFileIo)
#include "tst_fileio.moc"
