#include "catalog/clsDataTypes.h"
#include "support/Recorders.h"
#include "support/TestFiles.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

// Damaged, foreign and oversized data files: each loads without a crash, to what the loader's rules
// make of it, and what was loaded is either saved again or refused whole with the old file kept.

namespace {

const QString Before = u"vBefore"_s;

QByteArray cp932(const QString& text) {
    QStringEncoder encoder("windows-31j");
    QByteArray bytes = encoder.encode(text);
    if (encoder.hasError())
        qFatal("no code page 932 form");
    return bytes;
}

QByteArray record(int section, const QByteArray& type, const QByteArray& prefix, const QByteArray& isObject,
                  const QByteArray& end = "\r\n") {
    return '[' + QByteArray::number(section) + ']' + end + "Type=" + type + end + "Prefix=" + prefix + end +
           "IsObject=" + isObject + end;
}

QByteArray parameter(const QByteArray& name, const QByteArray& end = "\r\n") {
    return "[Parameter]" + end + "Parameter=" + name + end;
}

// String/str/0, Long/lng/0, Object/obj/1 and the parameter vValue, with the given line end.
QByteArray catalog(const QByteArray& end) {
    return parameter("vValue", end) + record(0, "String", "str", "0", end) +
           record(1, "Long", "lng", "0", end) + record(2, "Object", "obj", "1", end);
}

const QStringList CatalogRecords{u"String/str/0"_s, u"Long/lng/0"_s, u"Object/obj/1"_s};

QByteArray utf16(const QString& text, bool bigEndian) {
    QByteArray bytes;
    for (const QChar c : QString(QChar(0xFEFF)) + text) {
        const char high = static_cast<char>(c.unicode() >> 8);
        const char low = static_cast<char>(c.unicode() & 0xFF);
        bytes += bigEndian ? QByteArray{&high, 1} + QByteArray{&low, 1}
                           : QByteArray{&low, 1} + QByteArray{&high, 1};
    }
    return bytes;
}

QStringList recordsOf(const clsDataTypes& types) {
    QStringList records;
    for (std::int32_t i = 0; i < types.DataTypeCount(); ++i) {
        const auto found = types.DataType(i);
        records << found->TypeName() + u'/' + found->Prefix() + u'/' + QString::number(found->IsObject());
    }
    return records;
}

bool writeAll(const QString& fileName, const QByteArray& bytes) {
    QFile file(fileName);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

using TestFiles::readAll;

} // namespace

class tst_malformed_files : public QObject {
    Q_OBJECT

private slots:
    void loads_data();
    void loads();
    void directoryInPlaceOfTheFile();
};

void tst_malformed_files::loads_data() {
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<bool>("loaded");
    QTest::addColumn<QStringList>("records");
    QTest::addColumn<QString>("parameterName");
    // Whether the loaded catalog can be written again; a value without a code page 932 form or
    // holding a NUL is refused by the writer, and the save then keeps the old file.
    QTest::addColumn<bool>("savable");

    QTest::newRow("empty file") << QByteArray("") << true << QStringList() << QString() << true;
    QTest::newRow("only comments, blanks and line ends")
        << "; a comment\r\n\r\n \t \r\n;[0]\r\n\n\r"_ba << true << QStringList() << QString() << true;
    QTest::newRow("lone CR line ends") << catalog("\r") << true << CatalogRecords << u"vValue"_s << true;
    QTest::newRow("lone LF line ends") << catalog("\n") << true << CatalogRecords << u"vValue"_s << true;
    QTest::newRow("line ends mixed, last line without one")
        << parameter("vValue", "\n") + record(0, "String", "str", "0", "\r") + "\r\n\r\n" +
               record(1, "Long", "lng", "0", "\r\n") + "[2]\nType=Object\rPrefix=obj\r\nIsObject=1"
        << true << CatalogRecords << u"vValue"_s << true;
    // The mark is skipped on purpose: Windows would hide the [Parameter] header behind it.
    QTest::newRow("UTF-8 byte-order mark")
        << "\xEF\xBB\xBF"_ba + catalog("\r\n") << true << CatalogRecords << u"vValue"_s << true;
    // Read as code page 932 bytes, every header starts with a NUL or the mark: no section at all.
    QTest::newRow("UTF-16LE file") << utf16(QString::fromLatin1(catalog("\r\n")), false) << true
                                   << QStringList() << QString() << true;
    QTest::newRow("UTF-16BE file") << utf16(QString::fromLatin1(catalog("\r\n")), true) << true
                                   << QStringList() << QString() << true;
    // The decoder drops a lead byte that has no second byte before the end of its line.
    QTest::newRow("truncated double-byte character at the end of the file")
        << parameter("v") + "[0]\r\nType=String\r\nIsObject=0\r\nPrefix=st"_ba + cp932(u"ア"_s).left(1)
        << true << QStringList{u"String/st/0"_s} << u"v"_s << true;
    QTest::newRow("truncated double-byte character as a whole value ends the records")
        << parameter("v") + record(0, "A", "a", "0") + record(1, "B", cp932(u"ア"_s).left(1), "0") << true
        << QStringList{u"A/a/0"_s} << u"v"_s << true;
    // ICU reads an invalid byte as U+001A, which code page 932 writes as 0x7F.
    QTest::newRow("bytes that are no character")
        << parameter("v") + record(0, "A\xFF\x80", "\xA0\xFD", "0") << true
        << QStringList{u"A\u001A\u001A/\u001A\u001A/0"_s} << u"v"_s << true;
    // A lead and second byte in the unassigned area: U+FFFD, which code page 932 cannot write.
    QTest::newRow("unassigned double-byte pair") << parameter("v") + record(0, "A\xEF\xBB", "a", "0") << true
                                                 << QStringList{u"A\uFFFD/a/0"_s} << u"v"_s << false;
    // A value ends at a NUL, as the platform's functions give it; a NUL before a header hides the
    // header.
    QTest::newRow("NUL bytes") << parameter("v\0w"_ba) + record(0, "Str\0ing"_ba, "s", "0") + "\0"_ba +
                                      record(1, "B", "b", "0")
                               << true << QStringList{u"Str/s/0"_s} << u"v"_s << true;
    QTest::newRow("10 MB line of double-byte characters")
        << parameter("v") + record(0, cp932(QString(5 * 1024 * 1024, u'長')), "a", "0") << true
        << QStringList{QString(127, u'長') + u"/a/0"_s} << u"v"_s << true;
    QTest::newRow("10 MB comment line before the catalog")
        << "; "_ba + QByteArray(10 * 1024 * 1024, 'c') + "\r\n" + catalog("\r\n") << true << CatalogRecords
        << u"vValue"_s << true;
    {
        QByteArray many;
        for (int i = 0; i < 40000; ++i)
            many += "[x" + QByteArray::number(i) + "]\r\nk=" + QByteArray::number(i) + "\r\n";
        QTest::newRow("40,000 sections before the catalog")
            << many + catalog("\r\n") << true << CatalogRecords << u"vValue"_s << true;
        QByteArray copies = record(0, "First", "f", "0");
        for (int i = 0; i < 40000; ++i)
            copies += record(0, "Copy" + QByteArray::number(i), "c", "1");
        QTest::newRow("40,000 copies of section 0: the first is read")
            << copies + parameter("v") << true << QStringList{u"First/f/0"_s} << u"v"_s << true;
    }
    QTest::newRow("gap: no section 0") << parameter("v") + record(1, "B", "b", "0") + record(2, "C", "c", "0")
                                       << true << QStringList() << u"v"_s << true;
    QTest::newRow("gap: section 01 is not section 1")
        << parameter("v") + record(0, "A", "a", "0") + "[01]\r\nType=B\r\nPrefix=b\r\nIsObject=0\r\n"
        << true << QStringList{u"A/a/0"_s} << u"v"_s << true;
    QTest::newRow("keys before the first section cannot be read")
        << "Type=Orphan\r\nPrefix=o\r\nIsObject=0\r\nParameter=vOrphan\r\n"_ba + record(0, "A", "a", "0")
        << true << QStringList{u"A/a/0"_s} << QString() << true;
    QTest::newRow("duplicated sections and keys: the first wins")
        << parameter("vFirst") + "[0]\r\nType=A\r\nType=Z\r\nPrefix=a\r\nIsObject=0\r\n" +
               parameter("vSecond") + record(1, "B", "b", "1") + record(1, "Y", "y", "0")
        << true << QStringList{u"A/a/0"_s, u"B/b/1"_s} << u"vFirst"_s << true;
    QTest::newRow("headers without ], in other case, with blanks and text after them")
        << "[ PARAMETER \r\n parameter\t= vValue \r\n[ 0 ] rest\r\nTYPE = A\r\nprefix=a\r\nisobject=1\r\n"_ba
        << true << QStringList{u"A/a/1"_s} << u"vValue"_s << true;
    QTest::newRow("quoted values lose one pair; empty quotes end the records")
        << parameter("\"vQuoted\"") + record(0, "'String'", "\"\"s\"\"", "'1'") + record(1, "B", "''", "0")
        << true << QStringList{u"String/\"s\"/1"_s} << u"vQuoted"_s << true;
    QTest::newRow("IsObject of -0.5 and \" 2.5 \"")
        << parameter("v") + record(0, "A", "a", "-0.5") + record(1, "B", "b", " \t2.5 ") << true
        << QStringList{u"A/a/0"_s, u"B/b/2"_s} << u"v"_s << true;
    // The records before it are not kept: the page lists none after a failed load.
    QTest::newRow("IsObject of 1e10 fails the load, and no record stays")
        << parameter("vNew") + record(0, "A", "a", "1") + record(1, "B", "b", "1e10") +
               record(2, "C", "c", "0")
        << false << QStringList() << Before << true;
    {
        QRandomGenerator random(7);
        QByteArray noise(4096, Qt::Uninitialized);
        for (char& byte : noise)
            byte = static_cast<char>(0x80 + random.bounded(0x80));
        QTest::newRow("binary noise without line ends")
            << noise << true << QStringList() << QString() << true;
    }
}

void tst_malformed_files::loads() {
    QFETCH(QByteArray, file);
    QFETCH(bool, loaded);
    QFETCH(QStringList, records);
    QFETCH(QString, parameterName);
    QFETCH(bool, savable);

    QTemporaryDir directory;
    QVERIFY(directory.isValid());
    clsDataTypes types;
    types.setDataFilePath(directory.path() + u'/');
    QVERIFY(writeAll(types.DataFileName(), file));
    types.setParameter(Before);
    ErrorRecorder errors;
    BusyPointerRecorder pointer;
    QSignalSpy changed(&types, &clsDataTypes::ParameterChanged);

    QCOMPARE(types.LoadDataType(), loaded);

    QCOMPARE(recordsOf(types), records);
    QCOMPARE(types.Parameter(), parameterName);
    QCOMPARE(changed.count(), loaded ? 1 : 0);
    BusyPointerRecorder::returnToEventLoop();
    QCOMPARE(pointer.depth, 0);
    if (loaded) {
        QVERIFY(errors.errors.isEmpty());
    } else {
        QCOMPARE(errors.places(), QStringList{u"clsDataTypes LoadDataType"_s});
        QCOMPARE(errors.errors[0].number, 6);
    }
    QVERIFY(readAll(types.DataFileName()) == file);

    // Saved again over the damaged file, as the data type page saves.
    errors.errors.clear();
    QVERIFY(types.KillDataFile());
    bool written = types.WriteParameter();
    for (std::int32_t i = 0; written && i < types.DataTypeCount(); ++i)
        written = types.WriteDataType(i, QString::number(i));
    QCOMPARE(types.commitDataFile(), savable);
    BusyPointerRecorder::returnToEventLoop();
    QCOMPARE(pointer.depth, 0);
    if (savable) {
        QVERIFY(written);
        QVERIFY(errors.errors.isEmpty());
        clsDataTypes reloaded;
        reloaded.setDataFileName(types.DataFileName());
        QVERIFY(reloaded.LoadDataType());
        QCOMPARE(reloaded.DataTypeCount(), types.DataTypeCount());
    } else {
        QVERIFY(!written);
        QCOMPARE(errors.places(), QStringList{u"clsDataTypes msb_WriteIni"_s});
        QCOMPARE(errors.errors[0].number, 5);
        QVERIFY(readAll(types.DataFileName()) == file);
    }
    // Whatever of the old file the save did not write back is kept beside it.
    const bool backedUp = savable && !file.isEmpty() && readAll(types.DataFileName()) != file;
    QStringList left{u"datatype.dat"_s};
    if (backedUp) {
        left << u"datatype.dat.bak"_s;
        QVERIFY(readAll(types.DataFileName() + u".bak"_s) == file);
    }
    QCOMPARE(QDir(directory.path()).entryList(QDir::Files | QDir::Hidden), left);
}

void tst_malformed_files::directoryInPlaceOfTheFile() {
    QTemporaryDir directory;
    QVERIFY(QDir(directory.path()).mkdir(u"datatype.dat"_s));
    clsDataTypes types;
    types.setDataFilePath(directory.path() + u'/');
    types.AddDataType();
    types.DataType(0)->setTypeName(u"Kept"_s);
    types.setParameter(Before);
    ErrorRecorder errors;

    QVERIFY(!types.LoadDataType());

    QCOMPARE(errors.places(), QStringList{u"clsDataTypes LoadDataType"_s});
    QCOMPARE(errors.errors[0].number, 75);
    // As after any failed load, no record is left for the page to miss.
    QCOMPARE(types.DataTypeCount(), 0);
    QCOMPARE(types.Parameter(), Before);
}

QTEST_GUILESS_MAIN(tst_malformed_files)
#include "tst_malformed_files.moc"
