#include "catalog/ProfileFile.h"
#include "catalog/SaveDocument.h"
#include "common/VbError.h"
#include "support/TestFiles.h"

#include <QDir>
#include <QFile>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTest>
#include <array>
#include <malloc.h>

using namespace Qt::StringLiterals;

namespace {

// Gives the raw, undecoded bytes of a fixture. A missing one ends the whole run through qFatal,
// because an empty document would otherwise surface as many misleading mismatches.
QByteArray fixture(const QString& name) {
    // CATALOG_FIXTURES has to expand to a string literal, since it is joined with "/" at compile
    // time.
    QFile file(QStringLiteral(CATALOG_FIXTURES "/") + name);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("missing fixture %s", qPrintable(name));
    return file.readAll();
}

// The expectations' own encoder, so that they do not lean on the code under test.
QByteArray cp932(const QString& text) {
    QStringEncoder encoder("windows-31j");
    // encode() only returns a lazy object; the conversion to QByteArray does the encoding.
    // hasError() therefore has to be asked after this line, not before.
    QByteArray bytes = encoder.encode(text);
    if (encoder.hasError())
        qFatal("no code page 932 form");
    return bytes;
}

using TestFiles::readAll;

using TestFiles::writeAll;

} // namespace

class TestProfileFile : public QObject {
    Q_OBJECT

private slots:
    void readValue_data();
    void readValue();
    void handmadeFile_data();
    void handmadeFile();
    void valueCutToBufferSize_data();
    void valueCutToBufferSize();
    void writeValue_data();
    void writeValue();
    void writesIntoHandmadeFileKeepEverythingElse();
    void refusedWriteChangesNothing_data();
    void refusedWriteChangesNothing();
    void writtenValueReadsAsTheFileWould();
    void sectionWithManyKeys();
    void startedEmptyWritesAsTheGeneralWay_data();
    void startedEmptyWritesAsTheGeneralWay();
    void manyShortLinesTakeLittleMemory();
};

// The file column holds bytes and the others hold text, so decoding is part of what each row
// tests. Rows that must tell a miss from an empty value use the default "d": "d" comes back only
// if the key was not found.
void TestProfileFile::readValue_data() {
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("defaultValue");
    QTest::addColumn<QString>("expected");

    const QByteArray basic = "[Sec]\r\nkey=value\r\n"_ba;
    QTest::newRow("names ignore letter case") << basic << u"sEC"_s << u"KEY"_s << u"d"_s << u"value"_s;
    QTest::newRow("value keeps its case")
        << "[s]\r\nk=MiXeD\r\n"_ba << u"S"_s << u"K"_s << QString() << u"MiXeD"_s;
    // For the names a caller passes in, only spaces are trimmed. Compare the next row, where a
    // leading tab makes the name differ from "key" and the default is returned.
    QTest::newRow("spaces around the names asked for go")
        << basic << u"  Sec "_s << u" key  "_s << u"d"_s << u"value"_s;
    QTest::newRow("a tab in the name asked for stays") << basic << u"Sec"_s << u"\tkey"_s << u"d"_s << u"d"_s;
    // In the file's own lines the blanks are wider than in the names asked for: space, tab and
    // vertical tab all go around the key, the "=" and the value.
    QTest::newRow("blanks around key, = and value")
        << "[Sec]\r\n \t\vkey \t= \v value \t\r\n"_ba << u"Sec"_s << u"key"_s << u"d"_s << u"value"_s;
    QTest::newRow("blanks inside the brackets")
        << "[ \tSec\v ]\r\nkey=v\r\n"_ba << u"Sec"_s << u"key"_s << u"d"_s << u"v"_s;
    QTest::newRow("inner blanks of a value stay")
        << "[s]\r\nk= a \t b \r\n"_ba << u"s"_s << u"k"_s << QString() << u"a \t b"_s;
    QTest::newRow("double quotes go")
        << "[s]\r\nk=\"a b\"\r\n"_ba << u"s"_s << u"k"_s << QString() << u"a b"_s;
    QTest::newRow("single quotes go") << "[s]\r\nk='a'\r\n"_ba << u"s"_s << u"k"_s << QString() << u"a"_s;
    // Just the outer pair is taken off: ""a"" becomes "a" with its quotes still on. Stripping in a
    // loop would lose quotes that belong to the value.
    QTest::newRow("only one pair of quotes goes")
        << "[s]\r\nk=\"\"a\"\"\r\n"_ba << u"s"_s << u"k"_s << QString() << u"\"a\""_s;
    // Trimming comes before unquoting and is not repeated after it. The outer blanks go first,
    // then the quotes, and the blanks that the quotes protected remain.
    QTest::newRow("blanks inside quotes stay")
        << "[s]\r\nk= \" 2.5 \" \r\n"_ba << u"s"_s << u"k"_s << QString() << u" 2.5 "_s;
    QTest::newRow("mixed quotes stay")
        << "[s]\r\nk=\"a'\r\n"_ba << u"s"_s << u"k"_s << QString() << u"\"a'"_s;
    QTest::newRow("one-sided quote stays")
        << "[s]\r\nk=\"abc\r\n"_ba << u"s"_s << u"k"_s << QString() << u"\"abc"_s;
    // One character cannot serve as both the opening and the closing quote, so unquoting needs at
    // least two characters.
    QTest::newRow("a lone quote stays") << "[s]\r\nk=\"\r\n"_ba << u"s"_s << u"k"_s << QString() << u"\""_s;
    QTest::newRow("empty quotes give empty")
        << "[s]\r\nk=\"\"\r\n"_ba << u"s"_s << u"k"_s << u"d"_s << QString();
    QTest::newRow("names keep their quotes")
        << "[s]\r\n\"k\"=v\r\n"_ba << u"s"_s << u"k"_s << u"d"_s << u"d"_s;
    QTest::newRow("a quoted name is found as written")
        << "[s]\r\n\"k\"=v\r\n"_ba << u"s"_s << u"\"k\""_s << u"d"_s << u"v"_s;
    QTest::newRow("comment line is never matched")
        << "[s]\r\n;k=v\r\n"_ba << u"s"_s << u";k"_s << u"d"_s << u"d"_s;
    QTest::newRow("indented comment line")
        << "[s]\r\n \t;k=v\r\nk=w\r\n"_ba << u"s"_s << u"k"_s << u"d"_s << u"w"_s;
    QTest::newRow("hash is not a comment") << "[s]\r\n#k=v\r\n"_ba << u"s"_s << u"#k"_s << u"d"_s << u"v"_s;
    QTest::newRow("semicolon inside a value is literal")
        << "[s]\r\nk=a ; b\r\n"_ba << u"s"_s << u"k"_s << QString() << u"a ; b"_s;
    QTest::newRow("line without = is no key") << "[s]\r\nk\r\n"_ba << u"s"_s << u"k"_s << u"d"_s << u"d"_s;
    // A present key with nothing after "=" counts as found. The default is for keys that are
    // missing, not for empty values.
    QTest::newRow("key= is empty, not the default")
        << "[s]\r\nk=\r\n"_ba << u"s"_s << u"k"_s << u"d"_s << QString();
    QTest::newRow("first of duplicate keys wins")
        << "[s]\r\nk=1\r\nK=2\r\n"_ba << u"s"_s << u"k"_s << QString() << u"1"_s;
    // Names ignore case, so [S] is a second [s]. The lookup stops at the first section even though
    // b is present in the second one.
    QTest::newRow("only the first of duplicate sections is searched")
        << "[s]\r\na=1\r\n[S]\r\nb=2\r\n"_ba << u"s"_s << u"b"_s << u"d"_s << u"d"_s;
    // An empty section name does not stand for the text ahead of the first header, so k stays out
    // of reach.
    QTest::newRow("keys before the first section cannot be read")
        << "k=v\r\n[s]\r\n"_ba << u""_s << u"k"_s << u"d"_s << u"d"_s;
    // The name ends at the first "]". Neither x=1 nor [t] on the same line opens anything, and k
    // still belongs to s.
    QTest::newRow("rest of a header line is ignored")
        << "[s] x=1 [t]\r\nk=v\r\n"_ba << u"s"_s << u"k"_s << u"d"_s << u"v"_s;
    QTest::newRow("header without ] runs to the end, trimmed")
        << "[my sec \t\r\nk=v\r\n"_ba << u"my sec"_s << u"k"_s << u"d"_s << u"v"_s;
    QTest::newRow("missing section") << basic << u"Other"_s << u"key"_s << u"d"_s << u"d"_s;
    QTest::newRow("missing key") << basic << u"Sec"_s << u"other"_s << u"d"_s << u"d"_s;
    // The default loses trailing spaces only. Cutting from the right stops at the tab, so the two
    // last spaces go and the space and tab before them stay.
    QTest::newRow("default loses trailing spaces, keeps leading blanks")
        << basic << u"Sec"_s << u"other"_s << u" \tdef \t  "_s << u" \tdef \t"_s;
    QTest::newRow("lone LF ends lines") << "[s]\nk=v\nj=w\n"_ba << u"s"_s << u"j"_s << QString() << u"w"_s;
    // The last line has no line end at all, so this row covers a lone CR as a separator as well as
    // an unterminated end of file.
    QTest::newRow("lone CR ends lines") << "[s]\rk=v\rj=w"_ba << u"s"_s << u"k"_s << QString() << u"v"_s;
    QTest::newRow("no final line break") << "[s]\r\nk=v"_ba << u"s"_s << u"k"_s << QString() << u"v"_s;
    QTest::newRow("UTF-8 byte-order mark does not hide the first section")
        << "\xEF\xBB\xBF[s]\r\nk=v\r\n"_ba << u"s"_s << u"k"_s << u"d"_s << u"v"_s;
    QTest::newRow("CP932 value") << "[s]\r\nk="_ba + cp932(u"文字列"_s) + "\r\n"_ba << u"s"_s << u"k"_s
                                 << QString() << u"文字列"_s;
    // ゾ is the bytes 83 5D in code page 932, and 5D alone is "]". A search byte by byte would end
    // the section name in the middle of the character.
    QTest::newRow("second byte ] inside a section name")
        << "["_ba + cp932(u"ゾ"_s) + "]\r\nk=v\r\n"_ba << u"ゾ"_s << u"k"_s << u"d"_s << u"v"_s;
    // ア is 83 41 and ヂ is 83 61, whose second bytes are "A" and "a". Folding case on bytes would
    // make the two keys equal; it has to be done on characters.
    QTest::newRow("second byte A is no letter: ア is not ヂ")
        << "[s]\r\n"_ba + cp932(u"ア=1\r\n"_s) << u"s"_s << u"ヂ"_s << u"d"_s << u"d"_s;
    // ソ is 83 5C, and 5C alone is a backslash. If it were taken as an escape or a line
    // continuation, the following line j=2 would be lost.
    QTest::newRow("second byte \\ escapes nothing")
        << "[s]\r\nk="_ba + cp932(u"ソ"_s) + "\r\nj=2\r\n"_ba << u"s"_s << u"j"_s << QString() << u"2"_s;
    // Ignoring case is not limited to ASCII: the full-width capital in the file matches the
    // full-width small letter asked for.
    QTest::newRow("full-width letters ignore case too")
        << "[s]\r\n"_ba + cp932(u"Ａ=1\r\n"_s) << u"s"_s << u"ａ"_s << QString() << u"1"_s;
    // Every letter, on a line read as its bytes and on one that is decoded (it holds a Japanese value).
    const QByteArray upper = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    const QString lower = u"abcdefghijklmnopqrstuvwxyz"_s;
    QTest::newRow("every letter A-Z ignores case, plain lines") << "[" + upper + "]\r\n" + upper + "=all\r\n"
                                                                << lower << lower << u"d"_s << u"all"_s;
    QTest::newRow("every letter a-z ignores case, plain lines")
        << "[" + lower.toLatin1() + "]\r\n" + lower.toLatin1() + "=all\r\n"
        << QString::fromLatin1(upper) << QString::fromLatin1(upper) << u"d"_s << u"all"_s;
    // The character 表 in the header and the Japanese value put bytes beyond ASCII on both lines,
    // so the names go through decoding. The key itself is still plain letters and must match as it
    // does on plain lines.
    QTest::newRow("every letter A-Z ignores case, decoded lines")
        << "[" + upper + cp932(u"表"_s) + "]\r\n" + upper + "=" + cp932(u"全部"_s) + "\r\n"
        << lower + u"表"_s << lower << u"d"_s << u"全部"_s;
}

// The document is parsed afresh for each row, and the buffer size is left to its default;
// valueCutToBufferSize covers other sizes.
void TestProfileFile::readValue() {
    QFETCH(QByteArray, file);
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(QString, defaultValue);
    QFETCH(QString, expected);
    QCOMPARE(ProfileFile(file).readValue(section, key, defaultValue), expected);
}

// A file as a person might have written it by hand, in code page 932 with Japanese values, comments,
// all three line ends and the second-byte traps.
void TestProfileFile::handmadeFile_data() {
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("expected");
    QTest::newRow("blanks around =") << u"Parameter"_s << u"Parameter"_s << u"vValue"_s;
    QTest::newRow("section after a lone LF, key case") << u"0"_s << u"Type"_s << u"String"_s;
    QTest::newRow("key ending in a lone CR") << u"0"_s << u"Prefix"_s << u"str"_s;
    QTest::newRow("line after a lone CR") << u"0"_s << u"IsObject"_s << u"0"_s;
    QTest::newRow("hash line is a key") << u"0"_s << u"# not a comment"_s << u"kept"_s;
    QTest::newRow("quoted Japanese value") << u"1"_s << u"Type"_s << u"文字列"_s;
    QTest::newRow("quoted ソ") << u"1"_s << u"Prefix"_s << u"ソ"_s;
    QTest::newRow("semicolon kept, comment skipped") << u"1"_s << u"IsObject"_s << u"1 ; trailing"_s;
    QTest::newRow("section ゾ and key ア") << u"ゾ"_s << u"ア"_s << u"カタカナ"_s;
    // "none" is the default that handmadeFile() passes, so this row and the next expect the key
    // not to be found.
    QTest::newRow("ヂ is not ア") << u"ゾ"_s << u"ヂ"_s << u"none"_s;
    QTest::newRow("key before any section") << u"Parameter"_s << u"Orphan"_s << u"none"_s;
}

void TestProfileFile::handmadeFile() {
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(QString, expected);
    // The fixture is loaded and parsed again for each row, so no lookup can profit from an earlier
    // one.
    const ProfileFile file(fixture(u"handmade.dat"_s));
    QCOMPARE(file.readValue(section, key, u"none"_s), expected);
}

// Sizes count code page 932 bytes, not characters, and a value may fill one byte less than the
// buffer. 300 letters are cut to 254 with the default size, and 127 double-byte characters make
// 254 bytes and just fit.
void TestProfileFile::valueCutToBufferSize_data() {
    QTest::addColumn<QString>("value");
    QTest::addColumn<qsizetype>("bufferSize");
    QTest::addColumn<QString>("expected");
    const qsizetype program = ProfileFile::DefaultBufferSize;
    QTest::newRow("254 bytes whole") << QString(254, u'a') << program << QString(254, u'a');
    QTest::newRow("300 bytes cut to 254") << QString(300, u'a') << program << QString(254, u'a');
    QTest::newRow("127 double-byte characters whole")
        << QString(127, u'あ') << program << QString(127, u'あ');
    // 253 letters leave room for one byte, but あ needs two. It is dropped whole rather than split,
    // so the result is 253 bytes and not 254.
    QTest::newRow("a double-byte character across the cut is dropped")
        << QString(253, u'a') + u"あいう"_s << program << QString(253, u'a');
    // These katakana take one byte each in code page 932, so 254 of them fit where only 127
    // double-byte characters would.
    QTest::newRow("half-width katakana count one byte")
        << QString(300, u'ｱ') << program << QString(254, u'ｱ');
    // Three bytes are usable: あ takes two, and the next character would need a fourth.
    QTest::newRow("buffer of 4 holds one double-byte character") << u"あいう"_s << qsizetype(4) << u"あ"_s;
    QTest::newRow("buffer of 1 holds nothing") << u"abc"_s << qsizetype(1) << QString();
}

void TestProfileFile::valueCutToBufferSize() {
    QFETCH(QString, value);
    QFETCH(qsizetype, bufferSize);
    QFETCH(QString, expected);
    const ProfileFile file("[s]\r\nk="_ba + cp932(value) + "\r\n"_ba);
    // The value sits between the header and a line end, so the cut is made by the buffer size and
    // not by the end of the file.
    QCOMPARE(file.readValue(u"s"_s, u"k"_s, QString(), bufferSize), expected);
    // The default is cut alike.
    QCOMPARE(file.readValue(u"s"_s, u"missing"_s, value, bufferSize), expected);
}

// The after column is the whole document as bytes. A row therefore fails not only on a wrong value
// but also on any change to line ends, comments or spacing elsewhere.
void TestProfileFile::writeValue_data() {
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QByteArray>("after");

    QTest::newRow("new file") << QByteArray() << u"Sec"_s << u"key"_s << u"value"_s
                              << "[Sec]\r\nkey=value\r\n"_ba;
    QTest::newRow("missing section appended, no blank line")
        << "[A]\r\na=1\r\n"_ba << u"B"_s << u"b"_s << u"2"_s << "[A]\r\na=1\r\n[B]\r\nb=2\r\n"_ba;
    QTest::newRow("CR LF first when the file does not end in a line break")
        << "[A]\r\na=1"_ba << u"B"_s << u"b"_s << u"2"_s << "[A]\r\na=1\r\n[B]\r\nb=2\r\n"_ba;
    // A new key goes right behind the last key line. The comment and the blank line that lead up
    // to [B] stay where they are instead of ending up in the middle of section A's keys.
    QTest::newRow("new key after the section's last key line")
        << "[A]\r\na=1\r\n; note\r\n\r\n[B]\r\nb=2\r\n"_ba << u"A"_s << u"c"_s << u"3"_s
        << "[A]\r\na=1\r\nc=3\r\n; note\r\n\r\n[B]\r\nb=2\r\n"_ba;
    QTest::newRow("a line without = is no key line") << "[A]\r\na=1\r\njunk\r\n[B]\r\n"_ba << u"A"_s << u"c"_s
                                                     << u"3"_s << "[A]\r\na=1\r\nc=3\r\njunk\r\n[B]\r\n"_ba;
    QTest::newRow("new key in a section without keys goes after its header")
        << "[A]\r\n; note\r\n[B]\r\n"_ba << u"A"_s << u"c"_s << u"3"_s
        << "[A]\r\nc=3\r\n; note\r\n[B]\r\n"_ba;
    // The old last line first gets a CR LF. Without it the new text would join the old value as
    // a=1c=3.
    QTest::newRow("new key after a last line without line break")
        << "[A]\r\na=1"_ba << u"A"_s << u"c"_s << u"3"_s << "[A]\r\na=1\r\nc=3\r\n"_ba;
    QTest::newRow("every letter: replaced in place under the file's spelling")
        << "[ABCDEFGHIJKLMNOPQRSTUVWXYZ]\r\nABCDEFGHIJKLMNOPQRSTUVWXYZ=old\r\n"_ba
        << u"abcdefghijklmnopqrstuvwxyz"_s << u"abcdefghijklmnopqrstuvwxyz"_s << u"new"_s
        << "[ABCDEFGHIJKLMNOPQRSTUVWXYZ]\r\nABCDEFGHIJKLMNOPQRSTUVWXYZ=new\r\n"_ba;
    // The line is rebuilt as key=value: the indent and the blanks around "=" go, while the name
    // keeps the spelling KeY found in the file rather than the one passed in.
    QTest::newRow("key replaced in place under the file's spelling")
        << "[sEc]\r\n \tKeY = old \r\nz=1\r\n"_ba << u"SEC"_s << u"key"_s << u"new"_s
        << "[sEc]\r\nKeY=new\r\nz=1\r\n"_ba;
    // The replaced line keeps its own LF, so a file with LF line ends does not turn into a mixed
    // one through a replacement.
    QTest::newRow("replaced line keeps its line end")
        << "[A]\nk=1\nz=2\n"_ba << u"A"_s << u"k"_s << u"9"_s << "[A]\nk=9\nz=2\n"_ba;
    // Replacing the last line adds no line break, unlike inserting behind it.
    QTest::newRow("replaced last line stays without line break")
        << "[A]\r\nk=1"_ba << u"A"_s << u"k"_s << u"9"_s << "[A]\r\nk=9"_ba;
    // Reading also takes the first duplicate, so changing the second one would leave the new value
    // invisible to readValue().
    QTest::newRow("first of duplicate keys replaced")
        << "[A]\r\nk=1\r\nk=2\r\n"_ba << u"A"_s << u"K"_s << u"9"_s << "[A]\r\nk=9\r\nk=2\r\n"_ba;
    // The new key goes into the first [A], the only one a lookup searches. b in the second section
    // is neither found nor changed.
    QTest::newRow("first of duplicate sections written")
        << "[A]\r\na=1\r\n[a]\r\nb=2\r\n"_ba << u"A"_s << u"b"_s << u"9"_s
        << "[A]\r\na=1\r\nb=9\r\n[a]\r\nb=2\r\n"_ba;
    // Nothing is quoted or trimmed on writing, although a later read trims the outer blanks.
    QTest::newRow("value written exactly")
        << QByteArray() << u"s"_s << u"k"_s << u" \"x\" ; y "_s << "[s]\r\nk= \"x\" ; y \r\n"_ba;
    QTest::newRow("empty value writes key=")
        << "[s]\r\nk=1\r\n"_ba << u"s"_s << u"k"_s << QString() << "[s]\r\nk=\r\n"_ba;
    QTest::newRow("names lose the spaces around them")
        << QByteArray() << u" s "_s << u" k "_s << u"v"_s << "[s]\r\nk=v\r\n"_ba;
    QTest::newRow("text before the first section and comments kept")
        << "junk\nk=before\n; c\n[A]\nk=1\n; after\n"_ba << u"A"_s << u"k"_s << u"2"_s
        << "junk\nk=before\n; c\n[A]\nk=2\n; after\n"_ba;
    QTest::newRow("UTF-8 byte-order mark kept")
        << "\xEF\xBB\xBF[A]\r\nk=1\r\n"_ba << u"A"_s << u"k"_s << u"2"_s << "\xEF\xBB\xBF[A]\r\nk=2\r\n"_ba;
    QTest::newRow("Japanese names and value in code page 932")
        << QByteArray() << u"型"_s << u"ア"_s << u"ソゾ"_s << cp932(u"[型]\r\nア=ソゾ\r\n"_s);
    // Their low seven bits are "]", "=", LF, CR and NUL: none of them is a marker.
    QTest::newRow("characters beyond ASCII that end in a marker's bits")
        << QByteArray() << u"ポ"_s << u"ソ"_s << u"ﾊﾍ\u3000"_s << cp932(u"[ポ]\r\nソ=ﾊﾍ\u3000\r\n"_s);
    // Lines that are not written are carried over as bytes instead of being decoded and encoded
    // again, because that round trip need not give back the same bytes.
    QTest::newRow("untouched bytes stay even where decoding would change them")
        << "; \xED\x40\r\n[A]\r\nk=1\r\n"_ba << u"A"_s << u"k"_s << u"2"_s
        << "; \xED\x40\r\n[A]\r\nk=2\r\n"_ba;
}

void TestProfileFile::writeValue() {
    QFETCH(QByteArray, before);
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(QString, value);
    QFETCH(QByteArray, after);
    // writeValue() changes only the document in memory; toBytes() gives the result, and no file is
    // involved.
    ProfileFile file(before);
    file.writeValue(section, key, value);
    QCOMPARE(file.toBytes(), after);
}

// Runs several writes on one document, so positions shifted by an earlier insertion must still be
// right for the later ones. The expected bytes are a second fixture, which has to be changed
// together with handmade.dat or with the writes below.
void TestProfileFile::writesIntoHandmadeFileKeepEverythingElse() {
    ProfileFile file(fixture(u"handmade.dat"_s));
    file.writeValue(u"PARAMETER"_s, u"parameter"_s, u"vNew"_s);
    file.writeValue(u"1"_s, u"Extra"_s, u"値"_s);
    file.writeValue(u"ゾ"_s, u"ア"_s, u"ゾ"_s);
    file.writeValue(u"New"_s, u"Key"_s, u"v"_s);
    QCOMPARE(file.toBytes(), fixture(u"handmade_written.dat"_s));
}

void TestProfileFile::refusedWriteChangesNothing_data() {
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    // Written as it stands, this value would end the line after k=a and add a key b of its own.
    QTest::newRow("value with CR LF") << u"A"_s << u"k"_s << u"a\r\nb=c"_s;
    QTest::newRow("value with LF") << u"A"_s << u"k"_s << u"a\nb"_s;
    QTest::newRow("value with lone CR") << u"A"_s << u"k"_s << u"a\rb"_s;
    QTest::newRow("value without CP932 form") << u"A"_s << u"k"_s << u"caf\u00e9"_s;
    QTest::newRow("value with an emoji") << u"A"_s << u"k"_s << u"\U0001F600"_s;
    QTest::newRow("new section's name without CP932 form") << u"\u00e9"_s << u"k"_s << u"v"_s;
    QTest::newRow("new key's name without CP932 form") << u"A"_s << u"\u00e9"_s << u"v"_s;
    // The header [a]b] would be read as section a, so the key could not be found again under the
    // name given.
    QTest::newRow("section name with ]") << u"a]b"_s << u"k"_s << u"v"_s;
    // The line a=b=v would be read as key a with value b=v.
    QTest::newRow("key with =") << u"A"_s << u"a=b"_s << u"v"_s;
    // The spaces around the name are trimmed first, which leaves nothing to stand before the "=".
    QTest::newRow("empty key") << u"A"_s << u"  "_s << u"v"_s;
    QTest::newRow("key that reads as a comment") << u"A"_s << u";k"_s << u"v"_s;
    // A header loses a trailing tab when it is read, but a name asked for keeps its tab. Such a
    // section could be written but not found again; the leading vertical tab in the next row is
    // the same trap for a key.
    QTest::newRow("section name ending in a tab") << u"A\t"_s << u"k"_s << u"v"_s;
    QTest::newRow("key starting with a vertical tab") << u"A"_s << u"\vk"_s << u"v"_s;
    QTest::newRow("value with a one-way character") << u"A"_s << u"k"_s << u"\uF86F"_s;
}

void TestProfileFile::refusedWriteChangesNothing() {
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(QString, value);
    // The missing final line break is deliberate: a write that added its CR LF before checking the
    // names and the value would leave a visible trace here.
    const QByteArray before = "[A]\r\nk=1"_ba;
    ProfileFile file(before);
    int number = 0;
    try {
        file.writeValue(section, key, value);
    } catch (const VbError& error) {
        number = error.number();
    }
    QCOMPARE(number, 5);
    QCOMPARE(file.toBytes(), before);
    QCOMPARE(file.readValue(u"A"_s, u"k"_s, QString()), u"1"_s);
    // The document is still sound for the next write.
    file.writeValue(u"A"_s, u"j"_s, u"2"_s);
    QCOMPARE(file.toBytes(), "[A]\r\nk=1\r\nj=2\r\n"_ba);
}

// What the document answers after a write must be what a reader of the written file finds.
void TestProfileFile::writtenValueReadsAsTheFileWould() {
    ProfileFile file(fixture(u"handmade.dat"_s));
    // The values hold quotes and blanks that reading removes. The second write to New under
    // another letter case must replace the first, and Orphan, which the file has only ahead of any
    // section, must become a real key of Parameter.
    const QList<std::array<QString, 3>> writes = {
        {u"1"_s, u"Type"_s, u" \"quoted\" "_s}, {u"0"_s, u"TYPE"_s, u"'x'"_s},
        {u"ゾ"_s, u"新"_s, u"\t値 "_s},         {u"New"_s, u"k"_s, u"a\"b"_s},
        {u"new"_s, u"K"_s, u"second"_s},        {u"Parameter"_s, u"Orphan"_s, u"o"_s},
    };
    for (const auto& [section, key, value] : writes)
        file.writeValue(section, key, value);
    const ProfileFile reread(file.toBytes());
    // The two documents are compared with each other and not with the values written, since
    // reading may trim or unquote them and New/k is overwritten by a later entry.
    for (const auto& [section, key, value] : writes) {
        const QString inMemory = file.readValue(section, key, u"none"_s);
        QCOMPARE(inMemory, reread.readValue(section, key, u"none"_s));
    }
    // Fixed expectations are needed as well: the loop above would pass if both documents gave the
    // same wrong answer.
    QCOMPARE(file.readValue(u"1"_s, u"Type"_s, QString()), u"quoted"_s);
    QCOMPARE(file.readValue(u"new"_s, u"k"_s, QString()), u"second"_s);
    QCOMPARE(file.readValue(u"ゾ"_s, u"新"_s, QString()), u"値"_s);
}

// Sections with more keys than a few are indexed differently; they must answer the same.
void TestProfileFile::sectionWithManyKeys() {
    QByteArray bytes = "[Big]\r\n"_ba;
    for (int i = 0; i < 40; ++i)
        bytes += "Key" + QByteArray::number(i) + "=" + QByteArray::number(i * 7) + "\r\n";
    // Two traps for an index: a repeated key in the same section, which must not displace the
    // first Key5, and the same name in another section.
    bytes += "key5=duplicate\r\n[Other]\r\nKey5=other\r\n";
    ProfileFile file(bytes);
    // For i = 5 the answer must be 35 from the first line, not "duplicate".
    for (int i = 0; i < 40; ++i)
        QCOMPARE(file.readValue(u"big"_s, u"KEY"_s + QString::number(i), QString()), QString::number(i * 7));
    QCOMPARE(file.readValue(u"Other"_s, u"key5"_s, QString()), u"other"_s);
    for (int i = 40; i < 60; ++i)
        file.writeValue(u"Big"_s, u"Key"_s + QString::number(i), QString::number(i));
    file.writeValue(u"Big"_s, u"key3"_s, u"changed"_s);
    const ProfileFile reread(file.toBytes());
    for (int i = 0; i < 60; ++i) {
        // Key3 was replaced, Key0 to Key39 otherwise keep seven times their number, and the added
        // Key40 to Key59 hold their own number.
        const QString expected = i == 3 ? u"changed"_s : QString::number(i < 40 ? i * 7 : i);
        QCOMPARE(file.readValue(u"Big"_s, u"Key"_s + QString::number(i), QString()), expected);
        QCOMPARE(reread.readValue(u"Big"_s, u"Key"_s + QString::number(i), QString()), expected);
    }
    // Shows where the additions went: behind the last key line, which is the duplicate, and not
    // behind Key39, whose value is 39 * 7 = 273.
    QVERIFY(file.toBytes().contains("Key39=273\r\nkey5=duplicate\r\nKey40=40\r\n"));
}

using Write = std::array<QString, 3>; // section, key, value

void TestProfileFile::startedEmptyWritesAsTheGeneralWay_data() {
    QTest::addColumn<QList<Write>>("writes");
    // Builds one leading section and then three keys per numbered section, so save(20) gives 1 +
    // 20 * 3 = 61 writes. Sections come one after another, which lets a document started empty
    // append throughout.
    const auto save = [](int records) {
        QList<Write> writes{{u"Parameter"_s, u"Parameter"_s, u"vValue"_s}};
        for (int i = 0; i < records; ++i) {
            const QString section = QString::number(i);
            writes << Write{section, u"Type"_s, u"T"_s + section} << Write{section, u"Prefix"_s, u"t"_s}
                   << Write{section, u"IsObject"_s, QString::number(i % 2)};
        }
        return writes;
    };
    QTest::newRow("a save") << save(20);
    QTest::newRow("a key written twice") << save(3) + QList<Write>{{u"2"_s, u"TYPE"_s, u"again"_s}};
    // Section 0 is no longer the last one when it comes up again. Type has to be replaced and
    // Extra inserted in the middle, where appending at the end would be wrong.
    QTest::newRow("an earlier section written again")
        << save(3) + QList<Write>{{u"0"_s, u"Type"_s, u"X"_s}, {u"0"_s, u"Extra"_s, u"e"_s}};
    // The names differ as text but mean one section. The test therefore hands them over as
    // separate records, and the document has to recognise them as the same.
    QTest::newRow("a section in other letter case and spaces") << QList<Write>{{u"Sec"_s, u"a"_s, u"1"_s},
                                                                               {u" SEC "_s, u"b"_s, u"2"_s},
                                                                               {u"other"_s, u"a"_s, u"3"_s},
                                                                               {u"sec"_s, u"c"_s, u"4"_s}};
    QTest::newRow("Japanese names and values") << QList<Write>{{u"表示"_s, u"ゾ"_s, u"ア"_s},
                                                               {u"表示"_s, u"ソ"_s, u"\\"_s},
                                                               {u"ｶﾅ"_s, u"ゾ"_s, u""_s},
                                                               {u"表示"_s, u"ゾ"_s, u"二度目"_s}};
    // In the record comparison the three writes to s form one record: a is stored, b is refused
    // and c is not reached. In the write-by-write comparison c is tried as well and must be
    // refused alike.
    QTest::newRow("a refused value in the middle") << QList<Write>{{u"s"_s, u"a"_s, u"1"_s},
                                                                   {u"s"_s, u"b"_s, u"bad\nline"_s},
                                                                   {u"s"_s, u"c"_s, u"\U0001F600"_s},
                                                                   {u"t"_s, u"a"_s, u"2"_s}};
    // The section just appended, given a key it already holds: the first line is replaced.
    QTest::newRow("the only key of the last section written twice")
        << QList<Write>{{u"s"_s, u"k"_s, u"1"_s}, {u"s"_s, u"k"_s, u"2"_s}};
    QTest::newRow("a key of the last section written again after another")
        << QList<Write>{{u"t"_s, u"x"_s, u"0"_s},
                        {u"s"_s, u"k"_s, u"1"_s},
                        {u"s"_s, u"j"_s, u"2"_s},
                        {u"s"_s, u"k"_s, u"3"_s}};
    QTest::newRow("the same key twice in other letter case")
        << QList<Write>{{u"s"_s, u"Key"_s, u"1"_s}, {u"S"_s, u"KEY"_s, u"2"_s}};
    QTest::newRow("every letter in both cases, names of section and key")
        << QList<Write>{{u"ABCDEFGHIJKLMNOPQRSTUVWXYZ"_s, u"ABCDEFGHIJKLMNOPQRSTUVWXYZ"_s, u"1"_s},
                        {u"abcdefghijklmnopqrstuvwxyz"_s, u"abcdefghijklmnopqrstuvwxyz"_s, u"2"_s},
                        {u"other"_s, u"k"_s, u"3"_s},
                        {u"abcdefghijklmnopqrstuvwxyz"_s, u"New"_s, u"4"_s}};
    QList<Write> many;
    // i % 20 gives 20 different keys. The last ten writes hit k0 to k9 again, so k0 ends as 20 and
    // k9 as 29.
    for (int i = 0; i < 30; ++i)
        many << Write{u"big"_s, u"k"_s + QString::number(i % 20), QString::number(i)};
    QTest::newRow("a section of many keys, some written twice") << many;
    QTest::newRow("quotes and blanks in values")
        << QList<Write>{{u"q"_s, u"a"_s, u"\"x\""_s}, {u"q"_s, u"b"_s, u" y "_s}, {u"q"_s, u"a"_s, u"'z'"_s}};
    // Numbered sections are told apart by their numbers, not by their texts alone.
    QTest::newRow("numbers written with leading zeros, far out and again")
        << save(2) + QList<Write>{{u"01"_s, u"Type"_s, u"z"_s},    {u"1"_s, u"Type"_s, u"again"_s},
                                  {u"1048576"_s, u"k"_s, u"1"_s},  {u"1048576"_s, u"k"_s, u"2"_s},
                                  {u"99999999"_s, u"k"_s, u"3"_s}, {u" 0 "_s, u"Prefix"_s, u"p"_s}};
    QTest::newRow("a record with a key twice")
        << QList<Write>{{u"5"_s, u"Type"_s, u"a"_s}, {u"5"_s, u"TYPE"_s, u"b"_s}, {u"5"_s, u"k"_s, u"c"_s}};
}

// A save's new content is written in the save's layout while the writes come as a save makes them,
// and goes the general way from the first write of any other kind; a document made from bytes, even
// none, always takes the general way. Whatever the writes, both give the same bytes and the same
// reads.
void TestProfileFile::startedEmptyWritesAsTheGeneralWay() {
    QFETCH(QList<Write>, writes);
    // The writes to one section in a row, given to one document as one record, as a save does, and
    // to another key by key up to the first refused one.
    SaveDocument recorded;
    ProfileFile oneByOne;
    for (qsizetype first = 0; first < writes.size();) {
        std::vector<QString> keys;
        std::vector<QStringView> values;
        qsizetype end = first;
        for (; end < writes.size() && writes[end][0] == writes[first][0]; ++end) {
            keys.push_back(writes[end][1]);
            values.push_back(writes[end][2]);
        }
        int refusedOneByOne = 0;
        for (qsizetype i = first; i < end && refusedOneByOne == 0; ++i) {
            try {
                oneByOne.writeValue(writes[i][0], writes[i][1], writes[i][2]);
            } catch (const VbError& error) {
                refusedOneByOne = error.number();
            }
        }
        int refusedAtOnce = 0;
        try {
            recorded.writeValues(writes[first][0], keys, values);
        } catch (const VbError& error) {
            refusedAtOnce = error.number();
        }
        QCOMPARE(refusedAtOnce, refusedOneByOne);
        QCOMPARE(recorded.toBytes(), oneByOne.toBytes());
        first = end;
    }

    SaveDocument appended;
    ProfileFile general{QByteArray()};
    for (const auto& [section, key, value] : writes) {
        int refusedAppended = 0;
        int refusedGeneral = 0;
        try {
            appended.writeValue(section, key, value);
        } catch (const VbError& error) {
            refusedAppended = error.number();
        }
        try {
            general.writeValue(section, key, value);
        } catch (const VbError& error) {
            refusedGeneral = error.number();
        }
        QCOMPARE(refusedAppended, refusedGeneral);
        QCOMPARE(appended.toBytes(), general.toBytes());
    }
    const ProfileFile appendedRead(appended.toBytes());
    for (const auto& [section, key, value] : writes)
        QCOMPARE(appendedRead.readValue(section, key, u"none"_s), general.readValue(section, key, u"none"_s));
    // Written on, either way, it still writes the same.
    appended.writeValue(u"0"_s, u"Type"_s, u"last"_s);
    general.writeValue(u"0"_s, u"Type"_s, u"last"_s);
    appended.writeValue(u"new"_s, u"k"_s, u"v"_s);
    general.writeValue(u"new"_s, u"k"_s, u"v"_s);
    QCOMPARE(appended.toBytes(), general.toBytes());
    QCOMPARE(ProfileFile(appended.toBytes()).toBytes(), general.toBytes());
}

// Lines that are neither sections nor keys cost no more than their bytes: 8 MB of blank lines,
// comments and lines without "=" are parsed well within twice their size.
void TestProfileFile::manyShortLinesTakeLittleMemory() {
    QByteArray bytes = "[s]\r\nk=v\r\n"_ba;
    bytes.reserve(8 << 20);
    // Each round adds 8 bytes and four lines, so the text ends with about four million lines. Even
    // 4 bytes of bookkeeping for each of them would take 16 MB and break the limit below.
    while (bytes.size() < (8 << 20))
        bytes += "\n\r\n;c\nx\n"_ba;
    // Uses glibc's heap statistics. uordblks counts the blocks in use within the heap, and hblkhd
    // those mapped separately; large allocations usually go to the latter, so either figure alone
    // could miss the document.
    const auto heapInUse = [] {
        const struct mallinfo2 info = mallinfo2();
        return info.uordblks + info.hblkhd;
    };
    // The text is already allocated at this point, so the difference covers only what building the
    // document adds.
    const std::size_t before = heapInUse();
    const ProfileFile file(bytes);
    // Taken before the first read, so that nothing allocated by a lookup is counted.
    const std::size_t after = heapInUse();
    QCOMPARE(file.readValue(u"s"_s, u"k"_s, QString()), u"v"_s);
    // The figures are unsigned: a drop in heap use between them would wrap to a huge number and
    // fail the check instead of passing it.
    QVERIFY2(after - before < static_cast<std::size_t>(bytes.size()),
             qPrintable(u"%1 bytes of memory for a file of %2"_s.arg(after - before).arg(bytes.size())));
}

QTEST_GUILESS_MAIN(TestProfileFile)
#include "tst_profilefile.moc"
