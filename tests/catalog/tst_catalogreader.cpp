// The load's one-pass reader held against the general reader: on each layout every value a load
// reads, and whether a load takes the file whole, must be what ProfileFile gives.
#include "catalog/CatalogReader.h"
#include "catalog/ProfileFile.h"

#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// The order counts: the comparison loop uses one index both for this array and for the cast to
// CatalogReader::Key, so entry 0, 1 and 2 must name the keys that the enum numbers 0, 1 and 2.
const QString Keys[] = {u"Type"_s, u"Prefix"_s, u"IsObject"_s};

// Shift_JIS bytes: デ (83 66), ソ (83 5C, its second byte "\"), ゾ (83 5D, its second byte "]").
const QByteArray De = QByteArrayLiteral("\x83\x66");
const QByteArray So = QByteArrayLiteral("\x83\x5c");
// A reader that goes byte by byte would take the second byte for the end of a section header, so
// the rows put this character both in a value and in a header.
const QByteArray Zo = QByteArrayLiteral("\x83\x5d");

} // namespace

class tst_catalogreader : public QObject {
    Q_OBJECT

private slots:
    void readsAsTheGeneralReader_data();
    void readsAsTheGeneralReader();
};

// The rows hold input only. No expected value is written down, because the test asks ProfileFile
// for it; a new layout needs nothing but its bytes.
void tst_catalogreader::readsAsTheGeneralReader_data() {
    QTest::addColumn<QByteArray>("bytes");
    const QByteArray saved =
        "[Parameter]\r\nParameter=vValue\r\n[0]\r\nType=String\r\nPrefix=str\r\nIsObject=0\r\n"
        "[1]\r\nType=Collection\r\nPrefix=col\r\nIsObject=1\r\n";
    QTest::newRow("as a save writes it") << saved;
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("letter case and blanks")
        << QByteArray("[ parameter ]\r\n  PARAMETER\t=  v \r\n[\t0 ]\r\n tYPE = String\t\r\nprefix=str\r\n"
                      "ISOBJECT =1\r\n");
    QTest::newRow("quotes") << QByteArray("[0]\r\nType=\"String\"\r\nPrefix='str\r\nIsObject=\"1'\r\n"
                                          "[Parameter]\r\nParameter=''\r\n");
    QTest::newRow("repeated sections and keys")
        << QByteArray("[0]\r\nType=A\r\nType=B\r\ntype=C\r\n[0]\r\nPrefix=x\r\n[Parameter]\r\nParameter=p\r\n"
                      "[PARAMETER]\r\nParameter=q\r\n[0]\r\nIsObject=1\r\n");
    QTest::newRow("keys before the first section")
        << QByteArray("Type=A\r\nPrefix=a\r\nIsObject=0\r\n[0]\r\n");
    QTest::newRow("headers cut short or followed")
        << QByteArray("[0\r\nType=A\r\n[1] trailing [2]\r\nType=B\r\n[Parameter\r\nParameter=p\r\n");
    QTest::newRow("comments and lines without an equals sign")
        << QByteArray("[0]\r\n;Type=A\r\n  ; Prefix=b\r\nType\r\nType=C;not a comment\r\n#Prefix=d\r\n");
    // Sections are asked for by their plain decimal names. A reader that turned 00, +1 or -0 into
    // a number would find a value here under 0 or 1 and differ from a lookup by name.
    QTest::newRow("names that are no record sections")
        << QByteArray("[00]\r\nType=A\r\n[+1]\r\nType=B\r\n[32767]\r\nType=C\r\nPrefix=c\r\nIsObject=0\r\n"
                      "[32768]\r\nType=D\r\n[99999]\r\nType=E\r\n[-0]\r\nType=F\r\n");
    QTest::newRow("line ends of every kind and none at the end")
        << QByteArray("[0]\rType=A\nPrefix=a\r\n\r\rIsObject=1\n[1]\r\nType=B");
    QTest::newRow("a UTF-8 byte-order mark") << QByteArray("\xEF\xBB\xBF[0]\r\nType=A\r\n");
    QTest::newRow("double-byte values") << "[0]\r\nType=" + De + So + "\r\nPrefix=" + Zo +
                                               "]\r\nIsObject=1\r\n[Parameter]\r\nParameter=" + So + "\r\n";
    QTest::newRow("double-byte names") << "[" + De + "]\r\nType=A\r\n[0]\r\n" + De + "=1\r\nType" + So +
                                              "=2\r\nType=3\r\n[" + Zo + "0]\r\nType=4\r\n";
    // The byte 83 opens a double-byte character, but =, CR and blank cannot be its second byte,
    // while ] can. So "[\x83]" holds one character and no closing bracket, whereas "Type\x83=A"
    // still has its equals sign.
    QTest::newRow("a lead byte before the marker") << QByteArray(
        "[0]\r\nType\x83=A\r\nPrefix=\x83\r\nIsObject=\x83 \r\n[\x83]\r\nType=B\r\n[1\x83]\r\n");
    QTest::newRow("control codes the code page swaps")
        << QByteArray("[0]\r\nType\x1a=A\r\nType=\x1c\x7f\r\n[\x1a]\r\nPrefix=p\r\n[0\x7f]\r\n");
    // The literal macro keeps the whole length. A QByteArray built from a plain char pointer would
    // end at the first NUL, and the row would test only "Type=A".
    QTest::newRow("NUL bytes") << QByteArrayLiteral("[0]\r\nType=A\0B\r\nPre\0fix=c\r\n[\0]\r\n");
    // The prefix is one byte followed by pairs, so byte 254 is the first half of a pair and a cut
    // there splits a character. In IsObject the 1 is byte 254 of the quoted text but byte 255
    // counted from the quote, so cutting before or after unquoting gives different values.
    QTest::newRow("values beyond 254 bytes") << "[0]\r\nType=" + QByteArray(300, 'x') + "\r\nPrefix=a" +
                                                    De.repeated(200) + "\r\nIsObject=\"" +
                                                    QByteArray(253, ' ') + "1\"\r\n";
    QTest::newRow("fullwidth digits and a double-byte key")
        << QByteArray("[\x82\x4f]\r\nType=A\r\n[0]\r\nType=B\r\n\x81\x8e\x81\x8e=1\r\n");
    // The lines a save writes are taken without the general reading: each edge of that shape.
    QTest::newRow("a save's shapes at their edges")
        << "[0]\r\nType=a \r\nPrefix=\tb\r\nIsObject=\"1\"\r\n[1] \r\nType=c\r\n[2]x\r\nType=d\r\n"
           "[3]\r\nType='e'\r\nPrefix=f=g]h\r\nIsObject=\r\n[4]\r\nType=" +
               QByteArray(254, 'x') + "\r\nPrefix=" + QByteArray(255, 'y') +
               "\r\nIsObject=1\r\n[5]\r\nType=" + QByteArray(253, 'z') +
               " \r\n[]\r\nType=i\r\n[6]]\r\nType=j\r\n[7]\r\nType=k\rPrefix=l\nIsObject=0\r\n[8]xType=m\r\n["
               "9]\r\n[10]Prefix=n";
    QTest::newRow("records with a gap") << saved + "[3]\r\nType=D\r\nPrefix=d\r\nIsObject=0\r\n";
    QTest::newRow("another section after the records") << saved + "[Notes]\r\nText=1\r\n";
}

// Both readers get the same bytes, and the general one supplies the expected values. A key that is
// not there gives the default, a null string, which QString compares equal to an empty one, so the
// test does not tell a missing key from an empty value.
void tst_catalogreader::readsAsTheGeneralReader() {
    QFETCH(QByteArray, bytes);
    const ProfileFile general(bytes);
    const CatalogReader reader(bytes);

    // The sections a load can reach here, and the last one it can reach at all.
    std::vector<std::int32_t> sections;
    for (std::int32_t section = 0; section < 40; ++section)
        sections.push_back(section);
    sections.push_back(CatalogReader::RecordSections - 1);
    for (const std::int32_t section : sections) {
        for (int key = 0; key < 3; ++key) {
            const QString expected = general.readValue(QString::number(section), Keys[key], QString());
            QCOMPARE(reader.value(section, CatalogReader::Key(key)), expected);
        }
    }
    QCOMPARE(reader.parameter(), general.readValue(u"Parameter"_s, u"Parameter"_s, QString()));
    // Asked separately because the value cannot show it: a file with an empty [Parameter] section
    // and a file without one both read as an empty parameter.
    QCOMPARE(reader.hasParameterSection(), general.hasSection(u"Parameter"_s));
}

// No application object is created, so both readers have to work without one.
QTEST_APPLESS_MAIN(tst_catalogreader)
#include "tst_catalogreader.moc"
