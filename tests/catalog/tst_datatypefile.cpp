#include "catalog/CatalogStore.h"
#include "catalog/ProfileFile.h"
#include "catalog/clsDataTypes.h"
#include "common/FileIo.h"
#include "support/Recorders.h"
#include "support/TestFiles.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTest>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

// A plain copy of one catalog entry, so that whole catalogs can be compared as lists. The
// defaulted comparison covers all three fields, and the text comparison is exact, letter case
// included.
struct Record {
    QString typeName;
    QString prefix;
    std::int16_t isObject;
    bool operator==(const Record&) const = default;
};

// A missing fixture ends the program. Returning empty bytes instead would let a test go on with an
// empty file or an empty expected value and fail somewhere misleading.
QByteArray fixtureBytes(const QString& name) {
    QFile file(QStringLiteral(CATALOG_FIXTURES "/") + name);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("missing fixture %s", qPrintable(name));
    return file.readAll();
}

using TestFiles::readAll;

using TestFiles::writeAll;

// Copies the entries in catalog order. Entries marked as deleted are included, since
// DeleteDataType only sets their flag and the count still covers them;
// refusedDiskWriteKeepsTheOldFile relies on seeing such a record here.
QList<Record> recordsOf(const clsDataTypes& types) {
    QList<Record> records;
    for (std::int32_t i = 0; i < types.DataTypeCount(); ++i) {
        const auto record = types.DataType(i);
        records.append({record->TypeName(), record->Prefix(), record->IsObject()});
    }
    return records;
}

// AddDataType puts a blank entry at the end, so the one to fill is found at count - 1. The fields
// are set one after the other through the handle.
void add(clsDataTypes& types, const Record& record) {
    types.AddDataType();
    const auto added = types.DataType(types.DataTypeCount() - 1);
    added->setTypeName(record.typeName);
    added->setPrefix(record.prefix);
    added->setIsObject(record.isObject);
}

// The data type page's save, up to its last step, which the caller chooses.
bool writeCatalog(clsDataTypes& types, const QString& parameter, const QStringList& listed) {
    // This has to come first: it makes the save start from empty content. Without it the writes
    // edit the text of the existing file, and sections that are no longer listed stay in it.
    if (!types.KillDataFile())
        return false;
    types.setParameter(parameter);
    if (!types.WriteParameter())
        return false;
    // The line's position becomes the section name, whatever place the record has in the catalog:
    // with {"string", "Collection"} listed, String goes to [0] and Collection to [1]. The first
    // record that cannot be written ends the save, and the caller's commit is then refused.
    for (qsizetype line = 0; line < listed.size(); ++line) {
        if (!types.WriteDataType(listed[line], QString::number(line)))
            return false;
    }
    return true;
}

class FaultInjection {
public:
    explicit FaultInjection(FileIo::FaultHook hook) : m_previous(FileIo::installFaultHook(std::move(hook))) {}
    ~FaultInjection() { FileIo::installFaultHook(std::move(m_previous)); }

private:
    FileIo::FaultHook m_previous;
};

// A catalog pointed at datatype.dat in a fresh directory.
struct Fixture {
    // Declared before the catalog, so it is destroyed after it: the directory is still there for
    // as long as the catalog exists.
    QTemporaryDir directory;
    clsDataTypes types;
    // The separator is added here because the catalog joins directory and file name unchanged, as
    // dataFilePath checks.
    Fixture() { types.setDataFilePath(directory.path() + u'/'); }
    QString fileName() const { return types.DataFileName(); }
    // Hidden files are listed too, so a temporary file left by a save shows up whatever its name.
    // FIFOs, sockets and devices are not listed, because QDir gives those only with its System
    // filter.
    QStringList files() const { return QDir(directory.path()).entryList(QDir::Files | QDir::Hidden); }
};

} // namespace

// Lets a data row carry a list of records in a column and QFETCH take it out again.
Q_DECLARE_METATYPE(QList<Record>)

namespace QTest {
// Gives QCOMPARE a readable text for a record when a comparison fails, such as String/str/0. QTest
// frees the result with delete[], so it has to come from qstrdup and not from a buffer owned by a
// temporary.
template <> char* toString(const Record& record) {
    return qstrdup(qPrintable(u"%1/%2/%3"_s.arg(record.typeName, record.prefix).arg(record.isObject)));
}
} // namespace QTest

class TestDataTypeFile : public QObject {
    Q_OBJECT

private slots:
    void dataFilePath_data();
    void dataFilePath();
    void missingFileLoadsEmpty();
    void load_data();
    void load();
    void isObjectIsReadAsANumber_data();
    void isObjectIsReadAsANumber();
    void isObjectOutOfRangeFailsTheLoad_data();
    void isObjectOutOfRangeFailsTheLoad();
    void loadStopsAtTheLimitOf32767();
    void loadedRecordsAreEachTheirOwn();
    void busyPointerAlwaysRestored();
    void busyPointerOncePerSave();
    void saveWritesTheFileByteForByte();
    void loadCommitsPendingWrites();
    void loadAfterASaveReadsWhatTheFileHolds_data();
    void loadAfterASaveReadsWhatTheFileHolds();
    void reloadGivesTheFileWhateverChangedSince_data();
    void reloadGivesTheFileWhateverChangedSince();
    void saveDropsWhatIsNoLongerListed();
    void writeWithoutKillStartsFromTheFile();
    void recordNotFoundWritesNothing_data();
    void recordNotFoundWritesNothing();
    void refusedValueKeepsTheOldFile_data();
    void refusedValueKeepsTheOldFile();
    void refusedDiskWriteKeepsTheOldFile_data();
    void refusedDiskWriteKeepsTheOldFile();
    void failedCommitInsideLoadEmptiesTheCatalog();
    void unreadableFileEmptiesTheCatalog_data();
    void unreadableFileEmptiesTheCatalog();
    void onlyARegularFileIsReadOrReplaced_data();
    void onlyARegularFileIsReadOrReplaced();
    void linkToARegularFileIsFollowedAndStays();
    void fileTooLargeIsRefusedUnread();
    void saveKeepsOwnerGroupAndMode_data();
    void saveKeepsOwnerGroupAndMode();
    void leftoversOfASaveAreRemoved_data();
    void leftoversOfASaveAreRemoved();
    void writeProtectedFileStopsTheSaveAtOnce();
    void killWithoutFileGivesTrue();
};

// The second row fixes the rule that no separator is ever supplied: a directory given without one
// runs into the file name. Callers have to bring their own.
void TestDataTypeFile::dataFilePath_data() {
    QTest::addColumn<QString>("directory");
    QTest::addColumn<QString>("fileName");
    QTest::newRow("with separator") << u"/opt/tolvane/"_s << u"/opt/tolvane/datatype.dat"_s;
    QTest::newRow("without separator, joined unchanged")
        << u"/opt/tolvane"_s << u"/opt/tolvanedatatype.dat"_s;
    QTest::newRow("Windows separator") << u"C:\\Tools\\"_s << u"C:\\Tools\\datatype.dat"_s;
}

void TestDataTypeFile::dataFilePath() {
    QFETCH(QString, directory);
    QFETCH(QString, fileName);
    clsDataTypes types;
    types.setDataFilePath(directory);
    QCOMPARE(types.DataFileName(), fileName);
}

// A missing file counts as an empty catalog and not as an error. The old record and parameter are
// put in first to show that the load clears them, announces the parameter once and creates no
// file.
void TestDataTypeFile::missingFileLoadsEmpty() {
    Fixture fixture;
    add(fixture.types, {u"Old"_s, u"o"_s, 0});
    fixture.types.setParameter(u"vOld"_s);
    QSignalSpy changed(&fixture.types, &clsDataTypes::ParameterChanged);
    ErrorRecorder errors;
    QVERIFY(fixture.types.LoadDataType());
    QCOMPARE(fixture.types.DataTypeCount(), 0);
    QCOMPARE(fixture.types.Parameter(), QString());
    QCOMPARE(changed.count(), 1);
    QVERIFY(errors.errors.isEmpty());
    QVERIFY(fixture.files().isEmpty());
}

void TestDataTypeFile::load_data() {
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QList<Record>>("records");
    QTest::addColumn<QString>("parameter");

    QTest::newRow("file written by a save")
        << fixtureBytes(u"two_types.dat"_s)
        << QList<Record>{{u"String"_s, u"str"_s, 0}, {u"Collection"_s, u"col"_s, 1}} << u"Value"_s;
    QTest::newRow("sections in any order, Parameter last")
        << "[1]\r\nIsObject=1\r\nPrefix=col\r\nType=Collection\r\n[0]\r\nType=String\r\nPrefix="
           "str\r\nIsObject=0\r\n"
           "[Parameter]\r\nParameter=Value\r\n"_ba
        << QList<Record>{{u"String"_s, u"str"_s, 0}, {u"Collection"_s, u"col"_s, 1}} << u"Value"_s;
    // Records are read from section 0 upwards until one is missing. Here 0 and 1 load, 2 does not
    // exist, and so D in section 3 stays out although it is complete.
    QTest::newRow("a gap ends the records: 3 is never read")
        << "[0]\r\nType=A\r\nPrefix=a\r\nIsObject=0\r\n[1]\r\nType=B\r\nPrefix=b\r\nIsObject=0\r\n"
           "[3]\r\nType=D\r\nPrefix=d\r\nIsObject=0\r\n[Parameter]\r\nParameter=p\r\n"_ba
        << QList<Record>{{u"A"_s, u"a"_s, 0}, {u"B"_s, u"b"_s, 0}} << u"p"_s;
    // B in section 1 lacks its prefix, so the reading stops there and C in section 2 is not
    // reached. The parameter does not depend on where the records end.
    QTest::newRow("empty Prefix ends the records; the parameter is still read")
        << "[Parameter]\r\nParameter=p\r\n[0]\r\nType=A\r\nPrefix=a\r\nIsObject=0\r\n[1]\r\nType=B\r\nPrefix="
           "\r\n"
           "IsObject=0\r\n[2]\r\nType=C\r\nPrefix=c\r\nIsObject=0\r\n"_ba
        << QList<Record>{{u"A"_s, u"a"_s, 0}} << u"p"_s;
    // An incomplete record ends the list before itself: A in section 0 has no IsObject, so not
    // even A is taken, and the complete B behind it is not looked at.
    QTest::newRow("missing IsObject ends the records")
        << "[0]\r\nType=A\r\nPrefix=a\r\n[1]\r\nType=B\r\nPrefix=b\r\nIsObject=0\r\n"_ba << QList<Record>{}
        << QString();
    QTest::newRow("no Parameter key reads empty") << "[0]\r\nType=A\r\nPrefix=a\r\nIsObject=0\r\n"_ba
                                                  << QList<Record>{{u"A"_s, u"a"_s, 0}} << QString();
    QTest::newRow("names and prefixes unchanged, case kept")
        << "[0]\r\nTYPE=myType\r\nprefix=MT_\r\nisobject=0\r\n"_ba
        << QList<Record>{{u"myType"_s, u"MT_"_s, 0}} << QString();
    QTest::newRow("300-byte type name arrives as its first 254 bytes")
        << "[0]\r\nType="_ba + QByteArray(300, 'T') + "\r\nPrefix=t\r\nIsObject=0\r\n"_ba
        << QList<Record>{{QString(254, u'T'), u"t"_s, 0}} << QString();
    QTest::newRow("a hand-made file in code page 932")
        << fixtureBytes(u"handmade.dat"_s)
        << QList<Record>{{u"String"_s, u"str"_s, 0}, {u"文字列"_s, u"ソ"_s, 0}}
        << u"vValue"_s; // "1 ; trailing" is no number
}

// Checks one layout: the records, the parameter, a single change signal, no error report and an
// unchanged file.
void TestDataTypeFile::load() {
    QFETCH(QByteArray, file);
    QFETCH(QList<Record>, records);
    QFETCH(QString, parameter);
    Fixture fixture;
    writeAll(fixture.fileName(), file);
    // Put in before the load so that a load which added to the catalog, instead of replacing its
    // content, would show this record in the comparison.
    add(fixture.types, {u"Old"_s, u"o"_s, 0});
    QSignalSpy changed(&fixture.types, &clsDataTypes::ParameterChanged);
    ErrorRecorder errors;
    QVERIFY(fixture.types.LoadDataType());
    QCOMPARE(recordsOf(fixture.types), records);
    QCOMPARE(fixture.types.Parameter(), parameter);
    // The signal comes exactly once in every row, also in those where the file gives no parameter
    // and the text ends up empty.
    QCOMPARE(changed.count(), 1);
    QVERIFY(errors.errors.isEmpty());
    QCOMPARE(readAll(fixture.fileName()), file); // a load writes nothing
}

// The records of a load share their storage, and none of that may show: each record is written on
// its own, a handed-out record and every name taken from one outlive the reload that drops them.
void TestDataTypeFile::loadedRecordsAreEachTheirOwn() {
    Fixture fixture;
    writeAll(fixture.fileName(), "[0]\r\nType=String\r\nPrefix=str\r\nIsObject=0\r\n"
                                 "[1]\r\nType=Long\r\nPrefix=lng\r\nIsObject=0\r\n"
                                 "[2]\r\nType=\x83\x66\x81\x5b\x83\x5e\r\nPrefix=dat\r\nIsObject=1\r\n"_ba);
    clsDataTypes& types = fixture.types;
    QVERIFY(types.LoadDataType());
    // These two handles are kept across the reload below, which takes their records out of the
    // catalog.
    const auto first = types.DataType(0);
    const auto second = types.DataType(1);
    QString name = first->TypeName();
    const QString prefix = second->Prefix();
    // Texts handed out end as the toolkit's own do.
    for (const QString& text :
         {first->TypeName(), first->Prefix(), second->TypeName(), types.DataType(2)->TypeName()})
        QCOMPARE(text.utf16()[text.size()], u'\0');

    // Changes a copy of the name, then the record it came from, then a neighbour. If any of them
    // still shared writable text, one change would appear in another: the copy must become
    // StringGrown while the record becomes Changed.
    name += u"Grown"_s;
    first->setTypeName(u"Changed"_s);
    second->setPrefix(second->Prefix() + u"x"_s);
    QCOMPARE(
        recordsOf(types),
        (QList<Record>{{u"Changed"_s, u"str"_s, 0}, {u"Long"_s, u"lngx"_s, 0}, {u"データ"_s, u"dat"_s, 1}}));
    // The lookup ignores letter case and follows a rename at once: CHANGED finds the first record,
    // and its former name finds nothing.
    QCOMPARE(types.DataType(u"CHANGED"_s), first);
    QCOMPARE(types.DataType(u"String"_s), nullptr);
    QCOMPARE(types.DataType(u"データ"_s), types.DataType(2));

    // A reload drops the records; what was handed out stays and can still be written.
    QVERIFY(types.LoadDataType());
    QCOMPARE(
        recordsOf(types),
        (QList<Record>{{u"String"_s, u"str"_s, 0}, {u"Long"_s, u"lng"_s, 0}, {u"データ"_s, u"dat"_s, 1}}));
    // The load made a new record for position 0. The old handle now stands for a record outside
    // the catalog, so writing its prefix below changes that record alone, and its name is still
    // the one set before the reload.
    QVERIFY(types.DataType(0) != first);
    first->setPrefix(u"p"_s);
    QCOMPARE(first->TypeName(), u"Changed"_s);
    QCOMPARE(first->Prefix(), u"p"_s);
    QCOMPARE(second->TypeName(), u"Long"_s);
    QCOMPARE(name, u"StringGrown"_s);
    QCOMPARE(prefix, u"lng"_s);
    // The catalog grows without moving what it handed out.
    const auto loaded = types.DataType(1);
    // A hundred additions are meant to outgrow whatever room the load left. The handle taken
    // before them must still be the catalog's own record 1, not a copy left behind by a move.
    for (int i = 0; i < 100; ++i)
        QVERIFY(types.AddDataType());
    QCOMPARE(types.DataType(1), loaded);
    QCOMPARE(loaded->TypeName(), u"Long"_s);
}

// Two rules run through the rows. Halves round to the even neighbour, so 1.5 and 2.5 both give 2
// and 3.5 gives 4. A text that is not a number from end to end gives 0 and no error, so "1a" is 0
// and not 1.
void TestDataTypeFile::isObjectIsReadAsANumber_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<int>("isObject");
    QTest::newRow("1") << "1"_ba << 1;
    QTest::newRow("0") << "0"_ba << 0;
    QTest::newRow("1.5 rounds to 2") << "1.5"_ba << 2;
    QTest::newRow("2.5 rounds to 2") << "2.5"_ba << 2;
    QTest::newRow("3.5 rounds to 4") << "3.5"_ba << 4;
    QTest::newRow("0.5 rounds to 0") << "0.5"_ba << 0;
    QTest::newRow("point first") << ".6"_ba << 1;
    QTest::newRow("-0.5 rounds to 0") << "-0.5"_ba << 0;
    QTest::newRow("-1.5 rounds to -2") << "-1.5"_ba << -2;
    QTest::newRow("1.4999 rounds down") << "1.4999"_ba << 1;
    // The quotes go when the value is read from the file, which leaves the blanks inside them for
    // the number reading to skip.
    QTest::newRow("blanks around inside quotes") << "\" 2.5 \""_ba << 2;
    QTest::newRow("explicit plus") << "+3"_ba << 3;
    QTest::newRow("trailing point") << "7."_ba << 7;
    QTest::newRow("exponent") << "1e2"_ba << 100;
    // 25E-1 is 2.5, so the exponent has to be applied before the rounding to 2. Rounding the
    // digits first would give another result.
    QTest::newRow("negative exponent") << "25E-1"_ba << 2;
    QTest::newRow("tiny") << "1e-999"_ba << 0;
    // The digits are all zero, so the size of the exponent must not count as an overflow. The row
    // before it is the opposite case, a value too small to hold, which becomes 0 without an error.
    QTest::newRow("zero with huge exponent") << "0e999"_ba << 0;
    QTest::newRow("leading zeros") << "000042"_ba << 42;
    QTest::newRow("upper limit") << "32767"_ba << 32767;
    QTest::newRow("lower limit") << "-32768"_ba << -32768;
    // Halfway between -32768 and -32769; the even one is -32768, which still fits 16 bits. At the
    // upper end the same rule leads out of the range: 32767.5 becomes 32768, which is a row of the
    // failing loads.
    QTest::newRow("-32768.5 rounds to the even -32768") << "-32768.5"_ba << -32768;
    QTest::newRow("letters") << "abc"_ba << 0;
    QTest::newRow("number then letters") << "1a"_ba << 0;
    QTest::newRow("exponent without digits") << "1e"_ba << 0;
    QTest::newRow("sign alone") << "-"_ba << 0;
    QTest::newRow("point alone") << "."_ba << 0;
    QTest::newRow("hexadecimal") << "0x10"_ba << 0;
    QTest::newRow("inner blank") << "1 2"_ba << 0;
    QTest::newRow("full-width digit") << QByteArray(QStringEncoder("windows-31j").encode(u"１"_s)) << 0;
}

// The other keys are complete, so the record itself must load for every text. A text that is no
// number gives the flag 0, unlike a missing IsObject key, which ends the records.
void TestDataTypeFile::isObjectIsReadAsANumber() {
    QFETCH(QByteArray, text);
    QFETCH(int, isObject);
    Fixture fixture;
    writeAll(fixture.fileName(), "[0]\r\nType=T\r\nPrefix=t\r\nIsObject="_ba + text + "\r\n"_ba);
    ErrorRecorder errors;
    QVERIFY(fixture.types.LoadDataType());
    QCOMPARE(fixture.types.DataTypeCount(), 1);
    QCOMPARE(fixture.types.DataType(0)->IsObject(), isObject);
    QVERIFY(errors.errors.isEmpty());
}

// These are numbers, but their rounded value does not fit 16 bits, and that fails the load instead
// of giving 0. The last row is beyond the range of a double as well and must be refused in the
// same way.
void TestDataTypeFile::isObjectOutOfRangeFailsTheLoad_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::newRow("40000") << "40000"_ba;
    QTest::newRow("32767.5 rounds beyond") << "32767.5"_ba;
    QTest::newRow("-32769") << "-32769"_ba;
    QTest::newRow("1e5") << "1e5"_ba;
    QTest::newRow("1e400") << "1e400"_ba;
}

// The bad value sits in the middle record, with a good record on each side and a new parameter in
// front. A load that kept what it had read up to the failure would be seen in either the records
// or the parameter.
void TestDataTypeFile::isObjectOutOfRangeFailsTheLoad() {
    QFETCH(QByteArray, text);
    Fixture fixture;
    writeAll(fixture.fileName(),
             "[Parameter]\r\nParameter=vNew\r\n[0]\r\nType=A\r\nPrefix=a\r\nIsObject=1\r\n"
             "[1]\r\nType=B\r\nPrefix=b\r\nIsObject="_ba +
                 text + "\r\n[2]\r\nType=C\r\nPrefix=c\r\nIsObject=0\r\n"_ba);
    add(fixture.types, {u"Old"_s, u"o"_s, 0});
    fixture.types.setParameter(u"vOld"_s);
    QSignalSpy changed(&fixture.types, &clsDataTypes::ParameterChanged);
    ErrorRecorder errors;
    BusyPointerRecorder pointer;
    QVERIFY(!fixture.types.LoadDataType());
    QCOMPARE(errors.places(), QStringList{u"clsDataTypes LoadDataType"_s});
    QCOMPARE(errors.errors[0].number, 6);
    // Not even the records before the failure stay: the page lists none of them.
    QCOMPARE(recordsOf(fixture.types), QList<Record>());
    // A failed load empties the records but leaves the parameter alone and sends no signal,
    // although the file's [Parameter] section is readable and stands before the bad record.
    QCOMPARE(fixture.types.Parameter(), u"vOld"_s);
    QCOMPARE(changed.count(), 0);
    // The pointer is switched back only when control returns to the event loop, so the loop has to
    // be entered before the switches are compared.
    BusyPointerRecorder::returnToEventLoop();
    QCOMPARE(pointer.switches, (QList<bool>{true, false}));
}

void TestDataTypeFile::loadStopsAtTheLimitOf32767() {
    Fixture fixture;
    QByteArray file = "[Parameter]\r\nParameter=vNew\r\n"_ba;
    // The loop includes MaxCount itself, so the file holds one record more than the catalog takes.
    // The load must then fail as a whole, with an empty catalog, and not stop quietly with the
    // first MaxCount records.
    for (int i = 0; i <= clsDataTypes::MaxCount; ++i)
        file += "[" + QByteArray::number(i) + "]\r\nType=T" + QByteArray::number(i) +
                "\r\nPrefix=t\r\nIsObject=0\r\n";
    writeAll(fixture.fileName(), file);
    fixture.types.setParameter(u"vOld"_s);
    ErrorRecorder errors;
    QVERIFY(!fixture.types.LoadDataType());
    QCOMPARE(errors.places(), QStringList{u"clsDataTypes LoadDataType"_s});
    QCOMPARE(errors.errors[0].number, 6);
    QCOMPARE(fixture.types.DataTypeCount(), 0);
    QCOMPARE(fixture.types.Parameter(), u"vOld"_s);
}

// Checks the pointer's switches for each catalog operation by itself. The steps share one catalog
// and build on each other: the two failed writes are what makes the commit further down fail.
void TestDataTypeFile::busyPointerAlwaysRestored() {
    Fixture fixture;
    add(fixture.types, {u"String"_s, u"str"_s, 0});
    BusyPointerRecorder pointer;
    ErrorRecorder errors;
    // Each operation on its own, control back in the event loop after it: busy, then the default,
    // on the failing paths too.
    const auto spell = [&](auto&& operation) {
        // Clearing first limits the result to the switches of this one operation, and the return
        // to the event loop completes them. A QVERIFY that fails inside the operation leaves only
        // that lambda, not the test.
        pointer.switches.clear();
        operation();
        BusyPointerRecorder::returnToEventLoop();
        return pointer.switches;
    };
    const QList<bool> once{true, false};
    // KillDataFile does not touch the pointer at all, so it is the one operation here that expects
    // an empty list.
    QVERIFY(spell([&] { QVERIFY(fixture.types.KillDataFile()); }).isEmpty());
    QCOMPARE(spell([&] { QVERIFY(fixture.types.WriteParameter()); }), once);
    QCOMPARE(spell([&] { QVERIFY(fixture.types.WriteDataType(0, u"0"_s)); }), once);
    // A name that is not found makes the write fail without a report, unlike the position out of
    // range in the next step, which is reported.
    QCOMPARE(spell([&] { QVERIFY(!fixture.types.WriteDataType(u"Missing"_s, u"1"_s)); }), once);
    // Reported, and the pointer still comes back.
    QCOMPARE(spell([&] { QVERIFY(!fixture.types.WriteDataType(5, u"1"_s)); }), once);
    // The commit fails because the writes before it did, and the gathered content is dropped. No
    // further report is made, so the list at the end holds just the one for position 5.
    QCOMPARE(spell([&] { QVERIFY(!fixture.types.commitDataFile()); }), once);
    QCOMPARE(spell([&] { QVERIFY(fixture.types.LoadDataType()); }), once);
    QCOMPARE(pointer.depth, 0);
    QCOMPARE(errors.places(), QStringList{u"clsDataTypes Get DataType"_s});
}

// A save writes the parameter and every record, commits and reloads within one event: the pointer
// turns busy at the first write and back once control returns to the event loop, not per record.
void TestDataTypeFile::busyPointerOncePerSave() {
    Fixture fixture;
    // Two hundred records make a pointer that switches for each record stand out from one that
    // switches once for the save.
    for (int i = 0; i < 200; ++i)
        add(fixture.types, {u"T"_s + QString::number(i), u"t"_s, 0});
    fixture.types.setParameter(u"vNew"_s);
    BusyPointerRecorder pointer;
    QVERIFY(fixture.types.KillDataFile());
    QVERIFY(fixture.types.WriteParameter());
    for (std::int32_t i = 0; i < fixture.types.DataTypeCount(); ++i)
        QVERIFY(fixture.types.WriteDataType(i, QString::number(i)));
    QVERIFY(fixture.types.commitDataFile());
    QVERIFY(fixture.types.LoadDataType());
    // Control has not gone back to the event loop yet, so only the switch to busy may have
    // happened, and the depth of 1 shows that the writes, the commit and the load did not stack up
    // further ones.
    QCOMPARE(pointer.switches, QList<bool>{true});
    QCOMPARE(pointer.depth, 1);
    BusyPointerRecorder::returnToEventLoop();
    QCOMPARE(pointer.switches, (QList<bool>{true, false}));
    QCOMPARE(pointer.depth, 0);
    QCOMPARE(fixture.types.DataTypeCount(), 200);
}

void TestDataTypeFile::saveWritesTheFileByteForByte() {
    Fixture fixture;
    const QByteArray old = "[Parameter]\r\nParameter=vOld\r\n"_ba;
    writeAll(fixture.fileName(), old);
    QVERIFY(fixture.types.LoadDataType());
    // Added in the opposite order to the one saved. The lines are found by name regardless of
    // letter case, so "string" finds String, and the file gets the record's own spelling and the
    // order of the lines.
    add(fixture.types, {u"Collection"_s, u"col"_s, 1});
    add(fixture.types, {u"String"_s, u"str"_s, 0});
    ErrorRecorder errors;
    // The page lists the types in its own order, by name.
    QVERIFY(writeCatalog(fixture.types, u"Value"_s, {u"string"_s, u"Collection"_s}));
    QCOMPARE(readAll(fixture.fileName()), old); // untouched until the new content is complete
    QVERIFY(fixture.types.commitDataFile());
    QCOMPARE(readAll(fixture.fileName()), fixtureBytes(u"two_types.dat"_s));
    // The only file left is the catalog itself: the commit leaves no temporary file beside it.
    QCOMPARE(fixture.files(), QStringList{u"datatype.dat"_s});
    QVERIFY(fixture.types.LoadDataType());
    QCOMPARE(recordsOf(fixture.types),
             (QList<Record>{{u"String"_s, u"str"_s, 0}, {u"Collection"_s, u"col"_s, 1}}));
    QCOMPARE(fixture.types.Parameter(), u"Value"_s);
    QVERIFY(errors.errors.isEmpty());
    // Nothing is pending any more: a second commit writes nothing and succeeds.
    QVERIFY(fixture.types.commitDataFile());
    QCOMPARE(readAll(fixture.fileName()), fixtureBytes(u"two_types.dat"_s));
}

// Leaves out commitDataFile on purpose. The file must not exist after the writes and must be
// complete after the load, which shows that the load commits first and then reads what it wrote.
void TestDataTypeFile::loadCommitsPendingWrites() {
    Fixture fixture;
    add(fixture.types, {u"String"_s, u"str"_s, 0});
    add(fixture.types, {u"Collection"_s, u"col"_s, 1});
    QVERIFY(writeCatalog(fixture.types, u"Value"_s, {u"String"_s, u"Collection"_s}));
    QVERIFY(!QFile::exists(fixture.fileName()));
    QSignalSpy changed(&fixture.types, &clsDataTypes::ParameterChanged);
    QVERIFY(fixture.types.LoadDataType());
    QCOMPARE(readAll(fixture.fileName()), fixtureBytes(u"two_types.dat"_s));
    QCOMPARE(fixture.types.DataTypeCount(), 2);
    QCOMPARE(changed.count(), 1);
}

void TestDataTypeFile::loadAfterASaveReadsWhatTheFileHolds_data() {
    QTest::addColumn<QList<Record>>("records");
    QTest::addColumn<QString>("parameter");
    // "order" the page's lines by position, "reversed" the lines the other way round, "twice" a
    // record written again at the end, "byName" every record found by its name, "changed" another
    // program's change between the save and the load, "sections" the sections numbered the other
    // way round, "gap" a number left out.
    QTest::addColumn<QString>("writes");
    const QList<Record> plain{
        {u"String"_s, u"str"_s, 0}, {u"Collection"_s, u"col"_s, 1}, {u"Long"_s, u"lng"_s, 0}};
    QTest::newRow("plain") << plain << u"vNewValue"_s << u"order"_s;
    QTest::newRow("nothing") << QList<Record>{} << u"v"_s << u"order"_s;
    // Each kind of text a load reads back otherwise, alone in its catalog.
    QTest::newRow("a blank at a name's end")
        << QList<Record>{{u"Name "_s, u"n"_s, 0}, {u"B"_s, u"b"_s, 1}} << u"v"_s << u"order"_s;
    QTest::newRow("a blank in front of a name")
        << QList<Record>{{u"A"_s, u"a"_s, 0}, {u" Lead"_s, u"l"_s, 1}} << u"v"_s << u"order"_s;
    QTest::newRow("a tab and a vertical tab at a prefix's ends")
        << QList<Record>{{u"A"_s, u"\ta"_s, 0}, {u"B"_s, u"b\v"_s, 1}} << u"v"_s << u"order"_s;
    QTest::newRow("blanks around the parameter")
        << QList<Record>{{u"A"_s, u"a"_s, 0}} << u" v "_s << u"order"_s;
    QTest::newRow("quotes around a name") << QList<Record>{{u"'x'"_s, u"x"_s, 0}} << u"v"_s << u"order"_s;
    QTest::newRow("quotes around a prefix") << QList<Record>{{u"A"_s, u"\"y\""_s, 0}} << u"v"_s << u"order"_s;
    QTest::newRow("a quote in front only") << QList<Record>{{u"'z"_s, u"q'"_s, 1}} << u"'v"_s << u"order"_s;
    QTest::newRow("quotes around the parameter")
        << QList<Record>{{u"A"_s, u"a"_s, 0}} << u"\"v\""_s << u"order"_s;
    QTest::newRow("an empty name or prefix ends the load") << QList<Record>{{u"A"_s, u"a"_s, 0},
                                                                            {u"B"_s, QString(), 0},
                                                                            {u"C"_s, u"c"_s, 0},
                                                                            {QString(), u"d"_s, 1}}
                                                           << QString() << u"order"_s;
    QTest::newRow("254 and 255 bytes")
        << QList<Record>{{QString(254, u'x'), u"x"_s, 0}, {QString(255, u'y'), QString(255, u'p'), 1}}
        << u"v"_s << u"order"_s;
    QTest::newRow("double-byte texts")
        << QList<Record>{{u"表示"_s, u"hyo"_s, 0}, {u"B"_s, u"b"_s, 0}} << u"値"_s << u"order"_s;
    // 200 characters, 400 bytes: a load cuts the name at 254 bytes.
    QTest::newRow("double-byte texts beyond the buffer")
        << QList<Record>{{QString(200, u'表'), u"a"_s, 0}, {u"B"_s, QString(128, u'ア'), 1}} << u"v"_s
        << u"order"_s;
    QTest::newRow("control codes the code page swaps")
        << QList<Record>{{u"A\x1a"_s, u"\x7f"_s, 1}, {u"B"_s, u"b\x1c"_s, 0}} << u"v"_s << u"order"_s;
    QTest::newRow("flags at the ends of 16 bits")
        << QList<Record>{{u"A"_s, u"a"_s, -1}, {u"B"_s, u"b"_s, 32767}, {u"C"_s, u"c"_s, -32768}} << u"v"_s
        << u"order"_s;
    QTest::newRow("names in other letter case")
        << QList<Record>{{u"Item"_s, u"i"_s, 0}, {u"ITEM"_s, u"j"_s, 1}, {u"item"_s, u"k"_s, 0}} << u"v"_s
        << u"order"_s;
    QTest::newRow("lines the other way round") << plain << u"v"_s << u"reversed"_s;
    QTest::newRow("a record written again") << plain << u"v"_s << u"twice"_s;
    QTest::newRow("sections numbered the other way round") << plain << u"v"_s << u"sections"_s;
    QTest::newRow("a section number left out") << plain << u"v"_s << u"gap"_s;
    QTest::newRow("records found by name") << plain << u"v"_s << u"byName"_s;
    QTest::newRow("another program's change since the save") << plain << u"v"_s << u"changed"_s;
    // This program's change of a record, or of the parameter, after it was written and before the load.
    QTest::newRow("a record renamed after its write") << plain << u"v"_s << u"renamed"_s;
    QTest::newRow("a prefix and a flag changed after the write") << plain << u"v"_s << u"edited"_s;
    QTest::newRow("the parameter changed after its write") << plain << u"v"_s << u"parameter"_s;
}

// The load right after a save gives what a fresh reading of the file gives, whatever the save wrote
// and whoever changed the file since.
void TestDataTypeFile::loadAfterASaveReadsWhatTheFileHolds() {
    QFETCH(QList<Record>, records);
    QFETCH(QString, parameter);
    QFETCH(QString, writes);
    ErrorRecorder errors;
    Fixture f;
    for (const Record& record : records)
        add(f.types, record);
    QVERIFY(f.types.KillDataFile());
    f.types.setParameter(parameter);
    QVERIFY(f.types.WriteParameter());
    const auto count = static_cast<std::int32_t>(records.size());
    for (std::int32_t line = 0; line < count; ++line) {
        const std::int32_t position = writes == u"reversed"_s ? count - 1 - line : line;
        const std::int32_t section = writes == u"sections"_s          ? count - 1 - line
                                     : writes == u"gap"_s && line > 0 ? line + 1
                                                                      : line;
        if (writes == u"byName"_s)
            QVERIFY(f.types.WriteDataType(records[position].typeName, QString::number(section)));
        else
            QVERIFY(f.types.WriteDataType(position, QString::number(section)));
    }
    if (writes == u"twice"_s && count > 0)
        QVERIFY(f.types.WriteDataType(0, QString::number(count)));
    if (writes == u"renamed"_s)
        f.types.DataType(0)->setTypeName(u"Renamed"_s);
    if (writes == u"edited"_s) {
        f.types.DataType(1)->setPrefix(u"other"_s);
        f.types.DataType(2)->setIsObject(1);
    }
    if (writes == u"parameter"_s)
        f.types.setParameter(u"vOther"_s);
    QVERIFY(f.types.commitDataFile());
    if (writes == u"changed"_s) {
        QByteArray bytes = readAll(f.fileName());
        bytes.replace("Type=String", "Type=Theirs");
        writeAll(f.fileName(), bytes);
    }
    QVERIFY(f.types.LoadDataType());

    clsDataTypes fresh;
    fresh.setDataFileName(f.fileName());
    QVERIFY(fresh.LoadDataType());
    QCOMPARE(recordsOf(f.types), recordsOf(fresh));
    QCOMPARE(f.types.Parameter(), fresh.Parameter());
    for (std::int32_t position = 0; position < fresh.DataTypeCount(); ++position) {
        QCOMPARE(f.types.DataType(position)->upperTypeName(), fresh.DataType(position)->upperTypeName());
        QCOMPARE(f.types.DataType(position)->DeleteFlg(), 0);
        const QString name = fresh.DataType(position)->TypeName();
        QCOMPARE(f.types.DataType(name) == f.types.DataType(position),
                 fresh.DataType(name) == fresh.DataType(position));
    }
    QCOMPARE(errors.places(), QStringList());
}

void TestDataTypeFile::reloadGivesTheFileWhateverChangedSince_data() {
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("change");
    // Whether a record of the load is still held by someone when the catalog reloads.
    QTest::addColumn<bool>("held");
    const QByteArray saved =
        "[Parameter]\r\nParameter=v\r\n[0]\r\nType=String\r\nPrefix=str\r\nIsObject=0\r\n"
        "[1]\r\nType=Collection\r\nPrefix=col\r\nIsObject=1\r\n"_ba;
    const QByteArray handMade = "; mine\r\n[0]\r\nType = String \r\nPrefix=\"str\"\r\nIsObject=0.4\r\n"
                                "[Parameter]\r\nParameter=v\r\n"_ba;
    for (const auto& [name, file] : {std::pair{"saved", saved}, std::pair{"hand-made", handMade}}) {
        for (const char* change :
             {"nothing", "renamed", "prefix", "flag", "deleted", "added", "parameter", "file"}) {
            for (const bool held : {false, true})
                QTest::addRow("%s file, %s%s", name, change, held ? ", a record held" : "")
                    << file << QString::fromLatin1(change) << held;
        }
    }
}

// A reload gives what a fresh reading of the file gives, whatever changed in memory or in the file
// since the load, and a record held from before stays the holder's.
void TestDataTypeFile::reloadGivesTheFileWhateverChangedSince() {
    QFETCH(QByteArray, file);
    QFETCH(QString, change);
    QFETCH(bool, held);
    Fixture f;
    writeAll(f.fileName(), file);
    QVERIFY(f.types.LoadDataType());
    std::shared_ptr<clsDataType> first = held ? f.types.DataType(0) : nullptr;
    if (change == u"renamed"_s)
        f.types.DataType(0)->setTypeName(u"Renamed"_s);
    else if (change == u"prefix"_s)
        f.types.DataType(0)->setPrefix(u"other"_s);
    else if (change == u"flag"_s)
        f.types.DataType(0)->setIsObject(5);
    else if (change == u"deleted"_s)
        QVERIFY(f.types.DeleteDataType(0));
    else if (change == u"added"_s)
        add(f.types, {u"Added"_s, u"a"_s, 1});
    else if (change == u"parameter"_s)
        f.types.setParameter(u"vChanged"_s);
    else if (change == u"file"_s)
        writeAll(f.fileName(), file + "[9]\r\nType=Nine\r\nPrefix=n\r\nIsObject=0\r\n[Parameter]\r\n");
    const QString heldName = first ? first->TypeName() : QString();
    // Twice: a reload of the bytes just reloaded too.
    for (int reload = 0; reload < 2; ++reload) {
        QVERIFY(f.types.LoadDataType());
        clsDataTypes fresh;
        fresh.setDataFileName(f.fileName());
        QVERIFY(fresh.LoadDataType());
        QCOMPARE(recordsOf(f.types), recordsOf(fresh));
        QCOMPARE(f.types.Parameter(), fresh.Parameter());
        QCOMPARE(f.types.DataType(0)->DeleteFlg(), 0);
        QCOMPARE(f.types.DataType(u"string"_s), f.types.DataType(0));
        QCOMPARE(f.types.DataType(u"Added"_s), nullptr);
    }
    if (first) {
        // A new record, not the one handed out before, which keeps what its holder made of it.
        QVERIFY(f.types.DataType(0) != first);
        QCOMPARE(first->TypeName(), heldName);
        first->setTypeName(u"Mine"_s);
        QCOMPARE(f.types.DataType(u"Mine"_s), nullptr);
    }
}

// What stays in the file is decided by the list alone. A is marked as deleted, B is merely not
// listed, and both go, as does the note line at the top; C moves from section 2 to section 0.
void TestDataTypeFile::saveDropsWhatIsNoLongerListed() {
    Fixture fixture;
    writeAll(fixture.fileName(),
             "; note\r\n[0]\r\nType=A\r\nPrefix=a\r\nIsObject=0\r\n[1]\r\nType=B\r\nPrefix=b\r\n"
             "IsObject=0\r\n[2]\r\nType=C\r\nPrefix=c\r\nIsObject=0\r\n[Parameter]\r\nParameter=p\r\n"_ba);
    QVERIFY(fixture.types.LoadDataType());
    fixture.types.DeleteDataType(u"A"_s);
    QVERIFY(writeCatalog(fixture.types, u"p"_s, {u"C"_s}));
    QVERIFY(fixture.types.commitDataFile());
    QCOMPARE(readAll(fixture.fileName()),
             "[Parameter]\r\nParameter=p\r\n[0]\r\nType=C\r\nPrefix=c\r\nIsObject=0\r\n"_ba);
}

// Without KillDataFile a write edits the text already in the file. Only the parameter's line is
// written anew, which also loses the blanks around its equals sign; the note, the empty line and
// the missing line end at the bottom stay.
void TestDataTypeFile::writeWithoutKillStartsFromTheFile() {
    Fixture fixture;
    writeAll(fixture.fileName(),
             "; kept\r\n[Parameter]\r\nParameter = vOld\r\n\r\n[0]\r\nType=A\r\nPrefix=a\r\nIsObject=0"_ba);
    fixture.types.setParameter(u"vNew"_s);
    QVERIFY(fixture.types.WriteParameter());
    QVERIFY(fixture.types.commitDataFile());
    QCOMPARE(readAll(fixture.fileName()),
             "; kept\r\n[Parameter]\r\nParameter=vNew\r\n\r\n[0]\r\nType=A\r\nPrefix=a\r\nIsObject=0"_ba);
}

void TestDataTypeFile::recordNotFoundWritesNothing_data() {
    QTest::addColumn<QString>("name");
    QTest::newRow("name not in the catalog") << u"Integer"_s;
    QTest::newRow("name only on a deleted record") << u"Long"_s;
}

// Covers a failed lookup twice: alone, where it leaves nothing to commit, and in the middle of a
// save, where it must hold back the records written before it.
void TestDataTypeFile::recordNotFoundWritesNothing() {
    QFETCH(QString, name);
    Fixture fixture;
    add(fixture.types, {u"String"_s, u"str"_s, 0});
    add(fixture.types, {u"Long"_s, u"lng"_s, 0});
    fixture.types.DeleteDataType(u"Long"_s);
    ErrorRecorder errors;
    QVERIFY(!fixture.types.WriteDataType(name, u"0"_s));
    QVERIFY(errors.errors.isEmpty());
    // The write gathered nothing, so this commit has nothing to do: it succeeds and does not
    // create the file.
    QVERIFY(fixture.types.commitDataFile());
    QVERIFY(!QFile::exists(fixture.fileName()));

    // Inside a save, the missing record stops it: a file without that record is never committed.
    const QByteArray old = fixtureBytes(u"two_types.dat"_s);
    writeAll(fixture.fileName(), old);
    QVERIFY(!writeCatalog(fixture.types, u"Value"_s, {u"String"_s, name}));
    QVERIFY(!fixture.types.commitDataFile());
    QCOMPARE(readAll(fixture.fileName()), old);
    QVERIFY(fixture.types.LoadDataType()); // the dropped content is not written by the load either
    QCOMPARE(readAll(fixture.fileName()), old);
    // Both records come from the fixture, not from the catalog, which also held two before the
    // load, one of them deleted.
    QCOMPARE(fixture.types.DataTypeCount(), 2);
}

void TestDataTypeFile::refusedValueKeepsTheOldFile_data() {
    QTest::addColumn<QString>("typeName");
    // The file is in code page 932, which has no é. The write must be refused, not made with a
    // substitute character.
    QTest::newRow("character without CP932 form") << u"caf\u00e9"_s;
    // Written as it is, this name would put a second line into the file, which a load would read
    // as an IsObject key of its own.
    QTest::newRow("line break") << u"Bad\r\nIsObject=1"_s;
}

// One refused value spoils the whole save, although the record before it was written without
// trouble. The old file and the catalog must both come through unchanged.
void TestDataTypeFile::refusedValueKeepsTheOldFile() {
    QFETCH(QString, typeName);
    Fixture fixture;
    const QByteArray old = fixtureBytes(u"two_types.dat"_s);
    writeAll(fixture.fileName(), old);
    add(fixture.types, {u"Good"_s, u"g"_s, 0});
    add(fixture.types, {typeName, u"b"_s, 0});
    ErrorRecorder errors;
    QVERIFY(fixture.types.KillDataFile());
    QVERIFY(fixture.types.WriteParameter());
    QVERIFY(fixture.types.WriteDataType(0, u"0"_s));
    QVERIFY(!fixture.types.WriteDataType(1, u"1"_s));
    // The refused value is reported where it was written; the record's other keys went on.
    QCOMPARE(errors.places(), QStringList{u"clsDataTypes msb_WriteIni"_s});
    QCOMPARE(errors.errors[0].number, 5);
    // The commit refuses without a second report, because the refused value has already been
    // reported; the error count stays at 1.
    QVERIFY(!fixture.types.commitDataFile());
    QCOMPARE(errors.errors.size(), 1);
    QCOMPARE(readAll(fixture.fileName()), old);
    QCOMPARE(fixture.types.DataTypeCount(), 2);
    QCOMPARE(fixture.types.DataType(1)->TypeName(), typeName);
}

void TestDataTypeFile::refusedDiskWriteKeepsTheOldFile_data() {
    QTest::addColumn<FileIo::Step>("step");
    QTest::addColumn<FileIo::Fault>("fault");
    QTest::addColumn<int>("number");
    QTest::newRow("read-only directory") << FileIo::Step::Open << FileIo::Fault::PermissionDenied << 70;
    QTest::newRow("open refused otherwise") << FileIo::Step::Open << FileIo::Fault::Other << 75;
    QTest::newRow("disk full while writing") << FileIo::Step::Write << FileIo::Fault::DiskFull << 61;
    QTest::newRow("write refused") << FileIo::Step::Write << FileIo::Fault::Other << 75;
    QTest::newRow("disk full at the flush") << FileIo::Step::Flush << FileIo::Fault::DiskFull << 61;
    QTest::newRow("rename refused") << FileIo::Step::Commit << FileIo::Fault::PermissionDenied << 70;
    QTest::newRow("rename failed") << FileIo::Step::Commit << FileIo::Fault::Other << 75;
}

void TestDataTypeFile::refusedDiskWriteKeepsTheOldFile() {
    QFETCH(FileIo::Step, step);
    QFETCH(FileIo::Fault, fault);
    QFETCH(int, number);
    Fixture fixture;
    const QByteArray old = fixtureBytes(u"handmade.dat"_s);
    writeAll(fixture.fileName(), old);
    add(fixture.types, {u"String"_s, u"str"_s, 0});
    add(fixture.types, {u"Collection"_s, u"col"_s, 1});
    fixture.types.DeleteDataType(u"Collection"_s);
    const FaultInjection injection(
        [&](FileIo::Step reached, const QString&) { return reached == step ? fault : FileIo::Fault::None; });
    ErrorRecorder errors;
    BusyPointerRecorder pointer;
    QVERIFY(writeCatalog(fixture.types, u"Value"_s, {u"String"_s}));
    QVERIFY(!fixture.types.commitDataFile());
    QCOMPARE(errors.places(), QStringList{u"clsDataTypes commitDataFile"_s});
    QCOMPARE(errors.errors[0].number, number);
    QCOMPARE(readAll(fixture.fileName()), old);
    QCOMPARE(fixture.files(), QStringList{u"datatype.dat"_s});
    BusyPointerRecorder::returnToEventLoop();
    QCOMPARE(pointer.depth, 0);
    // Nothing the user has in memory is lost: the save can simply be made again.
    QCOMPARE(recordsOf(fixture.types),
             (QList<Record>{{u"String"_s, u"str"_s, 0}, {u"Collection"_s, u"col"_s, 1}}));
    QCOMPARE(fixture.types.DataType(1)->DeleteFlg(), -1);
    QCOMPARE(fixture.types.Parameter(), u"Value"_s);
    // The failed content is not retried behind the user's back: a restore loads the old file.
    Fixture restore;
    QVERIFY(QFile::copy(fixture.fileName(), restore.fileName()));
    add(restore.types, {u"Unsaved"_s, u"u"_s, 0});
    QVERIFY(writeCatalog(restore.types, u"vUnsaved"_s, {u"Unsaved"_s}));
    QVERIFY(!restore.types.commitDataFile());
    QVERIFY(restore.types.LoadDataType());
    QCOMPARE(restore.types.Parameter(), u"vValue"_s);
    QCOMPARE(readAll(restore.fileName()), old);
    FileIo::installFaultHook({});
    QVERIFY(writeCatalog(fixture.types, u"Value"_s, {u"String"_s}));
    QVERIFY(fixture.types.commitDataFile());
    QCOMPARE(readAll(fixture.fileName()),
             "[Parameter]\r\nParameter=Value\r\n[0]\r\nType=String\r\nPrefix=str\r\nIsObject=0\r\n"_ba);
}

void TestDataTypeFile::failedCommitInsideLoadEmptiesTheCatalog() {
    Fixture fixture;
    const QByteArray old = fixtureBytes(u"two_types.dat"_s);
    writeAll(fixture.fileName(), old);
    add(fixture.types, {u"Mine"_s, u"m"_s, 0});
    QVERIFY(writeCatalog(fixture.types, u"vMine"_s, {u"Mine"_s}));
    const FaultInjection injection([](FileIo::Step reached, const QString&) {
        return reached == FileIo::Step::Write ? FileIo::Fault::DiskFull : FileIo::Fault::None;
    });
    QSignalSpy changed(&fixture.types, &clsDataTypes::ParameterChanged);
    ErrorRecorder errors;
    QVERIFY(!fixture.types.LoadDataType());
    QCOMPARE(errors.places(), QStringList{u"clsDataTypes LoadDataType"_s});
    QCOMPARE(errors.errors[0].number, 61);
    QCOMPARE(recordsOf(fixture.types), QList<Record>());
    QCOMPARE(fixture.types.Parameter(), u"vMine"_s);
    QCOMPARE(changed.count(), 0);
    QCOMPARE(readAll(fixture.fileName()), old);
}

void TestDataTypeFile::unreadableFileEmptiesTheCatalog_data() {
    QTest::addColumn<int>("fault");
    QTest::addColumn<int>("number");
    // A read failure is reported as the read error it is, never as a refused write (70).
    QTest::newRow("access refused") << int(FileIo::Fault::PermissionDenied) << 75;
    QTest::newRow("device fault") << int(FileIo::Fault::Other) << 57;
}

void TestDataTypeFile::unreadableFileEmptiesTheCatalog() {
    QFETCH(int, fault);
    QFETCH(int, number);
    Fixture fixture;
    writeAll(fixture.fileName(), fixtureBytes(u"two_types.dat"_s));
    add(fixture.types, {u"Mine"_s, u"m"_s, 0});
    fixture.types.setParameter(u"vMine"_s);
    const FaultInjection injection([fault](FileIo::Step reached, const QString&) {
        return reached == FileIo::Step::Read ? FileIo::Fault(fault) : FileIo::Fault::None;
    });
    ErrorRecorder errors;
    QVERIFY(!fixture.types.LoadDataType());
    QCOMPARE(errors.places(), QStringList{u"clsDataTypes LoadDataType"_s});
    QCOMPARE(errors.errors[0].number, number);
    QCOMPARE(recordsOf(fixture.types), QList<Record>());
    QCOMPARE(fixture.types.Parameter(), u"vMine"_s);
}

namespace {

// Makes at path a node of the named kind; false when this system does not allow it here.
bool makeNode(const QString& kind, const QString& path, const QString& scratch) {
    const QByteArray name = QFile::encodeName(path);
    // Makes the target first and then a link to it. "link to " has 8 characters, so "link to FIFO"
    // calls makeNode again with "FIFO". The target goes into the scratch directory, which keeps
    // the catalog's directory free of anything but the link.
    const auto linkTo = [&](const QString& target) {
        return makeNode(kind.mid(8), target, scratch) &&
               ::symlink(QFile::encodeName(target).constData(), name.constData()) == 0;
    };
    if (kind.startsWith(u"link to "_s))
        return linkTo(QDir(scratch).filePath(u"target"_s));
    if (kind == u"FIFO"_s)
        return ::mkfifo(name.constData(), 0666) == 0;
    if (kind == u"device"_s) // the null device's numbers, on a node of our own
        return ::mknod(name.constData(), S_IFCHR | 0666, makedev(1, 3)) == 0;
    if (kind == u"directory"_s)
        return QDir().mkdir(path);
    if (kind == u"socket"_s) {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        // The path has to fit the fixed array together with its closing NUL, so a length equal to
        // the array's size is already too long. The caller then skips the row.
        if (name.size() >= qsizetype(sizeof address.sun_path))
            return false;
        qstrcpy(address.sun_path, name.constData());
        const int socket = ::socket(AF_UNIX, SOCK_STREAM, 0);
        // Binding is what creates the node in the file system. It stays there after the descriptor
        // is closed, so the test has a socket file that nothing listens on.
        const bool bound =
            socket >= 0 && ::bind(socket, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
        if (socket >= 0)
            ::close(socket);
        return bound;
    }
    return false;
}

} // namespace

// Each kind comes twice, directly and behind a link, since a check that looked only at the link
// would let its target through.
void TestDataTypeFile::onlyARegularFileIsReadOrReplaced_data() {
    QTest::addColumn<QString>("kind");
    for (const char* kind : {"FIFO", "device", "socket", "directory"}) {
        QTest::newRow(kind) << QString::fromLatin1(kind);
        QTest::addRow("link to %s", kind) << u"link to "_s + QString::fromLatin1(kind);
    }
}

// Neither a load nor a save may touch anything but a regular file. The load must fail without
// waiting on the node, and the save must not put a regular file in its place.
void TestDataTypeFile::onlyARegularFileIsReadOrReplaced() {
    QFETCH(QString, kind);
    Fixture fixture;
    QTemporaryDir scratch;
    if (!makeNode(kind, fixture.fileName(), scratch.path()))
        QSKIP(qPrintable(u"this system does not let the test make a %1 here"_s.arg(kind)));
    const QFileInfo before(fixture.fileName());
    add(fixture.types, {u"Mine"_s, u"m"_s, 0});
    fixture.types.setParameter(u"vMine"_s);
    ErrorRecorder errors;
    // A FIFO with no writer holds a blocking open forever: the alarm ends the test program instead.
    alarm(20);

    QVERIFY(!fixture.types.LoadDataType());
    QCOMPARE(errors.places(), QStringList{u"clsDataTypes LoadDataType"_s});
    QCOMPARE(errors.errors[0].number, 75);
    QCOMPARE(recordsOf(fixture.types), QList<Record>());
    // The failed load emptied the catalog, so the record has to be added again for the save to
    // find it by name.
    add(fixture.types, {u"Mine"_s, u"m"_s, 0});

    // The save is refused and leaves the node as it was, with nothing beside it.
    const QStringList filesBefore = fixture.files();
    // Gathering the content succeeds, because the refusal comes only with the commit.
    QVERIFY(writeCatalog(fixture.types, u"vMine"_s, {u"Mine"_s}));
    QVERIFY(!fixture.types.commitDataFile());
    // Takes back the alarm now that no call on the node is left; otherwise it would end the
    // program in the middle of a later test.
    alarm(0);
    QCOMPARE(errors.places().last(), u"clsDataTypes commitDataFile"_s);
    QCOMPARE(errors.errors.last().number, 75);
    const QFileInfo after(fixture.fileName());
    QCOMPARE(after.isSymLink(), before.isSymLink());
    QCOMPARE(after.isFile(), false);
    QCOMPARE(after.isDir(), before.isDir());
    QCOMPARE(after.exists(), true);
    QCOMPARE(fixture.files(), filesBefore);
    // The file list does not show special files, so the link's target is looked at by itself: it
    // must not have become a regular file.
    if (before.isSymLink())
        QCOMPARE(QFileInfo(after.symLinkTarget()).isFile(), false);
}

// A save puts a finished file in the old one's place. Done under the link's own name, that would
// replace the link and leave its target with the old content, so the save has to work on the
// target.
void TestDataTypeFile::linkToARegularFileIsFollowedAndStays() {
    Fixture fixture;
    QTemporaryDir elsewhere;
    const QString target = elsewhere.filePath(u"catalog.dat"_s);
    writeAll(target, fixtureBytes(u"two_types.dat"_s));
    QVERIFY(QFile::link(target, fixture.fileName()));
    QVERIFY(fixture.types.LoadDataType());
    QCOMPARE(fixture.types.DataTypeCount(), 2);

    add(fixture.types, {u"Mine"_s, u"m"_s, 0});
    QVERIFY(writeCatalog(fixture.types, u"vMine"_s, {u"Mine"_s}));
    QVERIFY(fixture.types.commitDataFile());

    const QByteArray saved =
        "[Parameter]\r\nParameter=vMine\r\n[0]\r\nType=Mine\r\nPrefix=m\r\nIsObject=0\r\n";
    QVERIFY(QFileInfo(fixture.fileName()).isSymLink());
    QCOMPARE(QFileInfo(fixture.fileName()).symLinkTarget(), target);
    QCOMPARE(readAll(target), saved);
    // The temporary file of the save must be gone from the target's directory as well.
    QCOMPARE(QDir(elsewhere.path()).entryList(QDir::Files | QDir::Hidden), QStringList{u"catalog.dat"_s});
}

void TestDataTypeFile::fileTooLargeIsRefusedUnread() {
    Fixture fixture;
    writeAll(fixture.fileName(), fixtureBytes(u"two_types.dat"_s));
    {
        // Sparse: the size is there without the bytes, so only a read would cost anything.
        QFile file(fixture.fileName());
        QVERIFY(file.open(QIODevice::ReadWrite));
        QVERIFY(file.resize(CatalogStore::MaxFileSize + 1));
    }
    add(fixture.types, {u"Mine"_s, u"m"_s, 0});
    ErrorRecorder errors;
    QVERIFY(!fixture.types.LoadDataType());
    QCOMPARE(errors.places(), QStringList{u"clsDataTypes LoadDataType"_s});
    QCOMPARE(errors.errors[0].number, 7);
    QCOMPARE(recordsOf(fixture.types), QList<Record>());
}

// The first three rows need root and are skipped for other users; the last one uses the ids of the
// running process, so it runs for everyone.
void TestDataTypeFile::saveKeepsOwnerGroupAndMode_data() {
    QTest::addColumn<uint>("owner");
    QTest::addColumn<uint>("group");
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("throughLink");
    QTest::newRow("another user's file") << 65534u << 65534u << 0640 << false;
    QTest::newRow("another user's file, group kept apart") << 65534u << 0u << 0660 << false;
    QTest::newRow("another user's file behind a link") << 65534u << 65534u << 0600 << true;
    QTest::newRow("own file, readable by all") << uint(::geteuid()) << uint(::getegid()) << 0644 << false;
}

// The new content arrives in a newly made file, which would belong to the user running the save
// and have default permissions. The save has to carry over owner, group and mode from the old
// file.
void TestDataTypeFile::saveKeepsOwnerGroupAndMode() {
    QFETCH(uint, owner);
    QFETCH(uint, group);
    QFETCH(int, mode);
    QFETCH(bool, throughLink);
    if ((owner != ::geteuid() || group != ::getegid()) && ::geteuid() != 0)
        QSKIP("only root can save a file that belongs to another user");
    Fixture fixture;
    QTemporaryDir elsewhere;
    const QString file = throughLink ? elsewhere.filePath(u"catalog.dat"_s) : fixture.fileName();
    writeAll(file, fixtureBytes(u"two_types.dat"_s));
    if (throughLink)
        QVERIFY(QFile::link(file, fixture.fileName()));
    // This is the regular file even in the row with a link, so the changes and the later check act
    // on the file that holds the content.
    const QByteArray name = QFile::encodeName(file);
    QCOMPARE(::chown(name.constData(), owner, group), 0);
    // Set explicitly, because the mode of a newly created file also depends on the process's
    // umask.
    QCOMPARE(::chmod(name.constData(), mode_t(mode)), 0);

    QVERIFY(fixture.types.LoadDataType());
    QVERIFY(writeCatalog(fixture.types, u"vMine"_s, {u"String"_s}));
    QVERIFY(fixture.types.commitDataFile());

    struct stat saved {};
    QCOMPARE(::stat(name.constData(), &saved), 0);
    QCOMPARE(uint(saved.st_uid), owner);
    QCOMPARE(uint(saved.st_gid), group);
    // The mask removes the file type bits from st_mode and leaves the permissions, which are what
    // the row gives.
    QCOMPARE(int(saved.st_mode & 07777), mode);
    QVERIFY(readAll(file).startsWith("[Parameter]\r\nParameter=vMine\r\n"));
}

// A leftover is recognised by all of these together: the catalog's exact file name, the mark, then
// exactly twelve lower-case letters or digits, on a regular file of the user's own. Each row that
// expects the file to stay breaks one of these conditions or has another kind of name altogether.
void TestDataTypeFile::leftoversOfASaveAreRemoved_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("removed");
    const QString mark = u"datatype.dat.tolvane-save-"_s;
    QTest::newRow("a save's temporary file") << mark + u"k3mq9x0a7b2c"_s << u"file"_s << true;
    QTest::newRow("all digits") << mark + u"123456789012"_s << u"file"_s << true;
    // The names people give their own copies, and the names an older sweep took for its own.
    QTest::newRow("a copy named backup") << u"datatype.dat.backup"_s << u"file"_s << false;
    QTest::newRow("a copy named by its date") << u"datatype.dat.240101"_s << u"file"_s << false;
    QTest::newRow("a numbered copy") << u"datatype.dat.old001"_s << u"file"_s << false;
    QTest::newRow("six letters and digits") << u"datatype.dat.Ab3xY9"_s << u"file"_s << false;
    QTest::newRow("backup") << u"datatype.dat.bak"_s << u"file"_s << false;
    QTest::newRow("eleven characters") << mark + u"k3mq9x0a7b2"_s << u"file"_s << false;
    QTest::newRow("thirteen characters") << mark + u"k3mq9x0a7b2cd"_s << u"file"_s << false;
    QTest::newRow("upper case") << mark + u"K3MQ9X0A7B2C"_s << u"file"_s << false;
    QTest::newRow("punctuation") << mark + u"k3mq9x-a7b2c"_s << u"file"_s << false;
    QTest::newRow("other letter case of the name")
        << u"DataType.dat.tolvane-save-k3mq9x0a7b2c"_s << u"file"_s << false;
    QTest::newRow("another file's temporary file")
        << u"other.dat.tolvane-save-k3mq9x0a7b2c"_s << u"file"_s << false;
    QTest::newRow("directory") << mark + u"k3mq9x0a7b2c"_s << u"directory"_s << false;
    QTest::newRow("link to a file") << mark + u"k3mq9x0a7b2c"_s << u"link"_s << false;
    QTest::newRow("another user's file") << mark + u"k3mq9x0a7b2c"_s << u"another user's"_s << false;
}

void TestDataTypeFile::leftoversOfASaveAreRemoved() {
    QFETCH(QString, name);
    QFETCH(QString, kind);
    QFETCH(bool, removed);
    Fixture fixture;
    QTemporaryDir elsewhere;
    const QByteArray catalog = fixtureBytes(u"two_types.dat"_s);
    writeAll(fixture.fileName(), catalog);
    const QString path = QDir(fixture.directory.path()).filePath(name);
    const QString outside = elsewhere.filePath(u"kept"_s);
    writeAll(outside, catalog);
    if (kind == u"directory"_s) {
        QVERIFY(QDir().mkdir(path));
    } else if (kind == u"link"_s) {
        QVERIFY(QFile::link(outside, path));
    } else {
        writeAll(path, catalog);
        if (kind == u"another user's"_s && ::chown(QFile::encodeName(path).constData(), 65534, 65534) != 0)
            QSKIP("only root can give a file to another user");
    }

    QCOMPARE(FileIo::removeSaveLeftovers(fixture.fileName()), removed ? 1 : 0);

    QCOMPARE(QFileInfo::exists(path) || QFileInfo(path).isSymLink(), !removed);
    QCOMPARE(readAll(fixture.fileName()), catalog);
    QCOMPARE(readAll(outside), catalog);
}

void TestDataTypeFile::writeProtectedFileStopsTheSaveAtOnce() {
    Fixture fixture;
    const QByteArray old = fixtureBytes(u"two_types.dat"_s);
    writeAll(fixture.fileName(), old);
    // Only the file is protected, not its directory. Replacing a file by renaming needs write
    // access to the directory alone, so the system would allow it; the catalog has to look at the
    // file's own permissions.
    QFile::setPermissions(fixture.fileName(), QFileDevice::ReadOwner | QFileDevice::ReadGroup);
    add(fixture.types, {u"Mine"_s, u"m"_s, 0});
    ErrorRecorder errors;
    // The refusal comes at the first step, before any content is gathered, so a save that stops
    // here has written nothing.
    QVERIFY(!fixture.types.KillDataFile());
    QCOMPARE(errors.places(), QStringList{u"clsDataTypes KillDataFile"_s});
    QCOMPARE(errors.errors[0].number, 70);
    QCOMPARE(readAll(fixture.fileName()), old);
    // Writes made anyway, without KillDataFile, are refused at the commit too.
    QVERIFY(fixture.types.WriteDataType(u"Mine"_s, u"0"_s));
    QVERIFY(!fixture.types.commitDataFile());
    QCOMPARE(errors.places().last(), u"clsDataTypes commitDataFile"_s);
    QCOMPARE(errors.errors.last().number, 70);
    QCOMPARE(readAll(fixture.fileName()), old);
    // The refused content is gone: the load neither tries to write it again nor fails, and it
    // gives the two records of the protected file.
    QVERIFY(fixture.types.LoadDataType());
    QCOMPARE(fixture.types.DataTypeCount(), 2);
}

// With no file there is nothing to protect, so a first save can start. The call neither reports an
// error nor creates the file.
void TestDataTypeFile::killWithoutFileGivesTrue() {
    Fixture fixture;
    ErrorRecorder errors;
    QVERIFY(fixture.types.KillDataFile());
    QVERIFY(errors.errors.isEmpty());
    QVERIFY(fixture.files().isEmpty());
}

// The pointer tests need an event loop to return to, and so an application object, but no display.
QTEST_GUILESS_MAIN(TestDataTypeFile)
#include "tst_datatypefile.moc"
