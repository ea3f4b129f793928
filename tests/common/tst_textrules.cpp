/*
 * Pins down which blanks are trimmed, how text maps to code page 932 bytes and back, what a name
 * may look like, and how guarded() turns a thrown VbError into one report and a fallback value.
 * Most tests are tables with one case per row. The code page rows put encode, decode and
 * byteLength against the same pair of text and bytes, so the three must agree with each other.
 */
#include "common/CodePage.h"
#include "common/Guard.h"
#include "common/NamingRule.h"
#include "common/TextRules.h"
#include "support/Recorders.h"

#include <QTest>

class TestTextRules : public QObject {
    Q_OBJECT

private slots:
    void trimBlanks_data();
    void trimBlanks();
    void codePage_data();
    void codePage();
    void unencodableCharacterIsRefused();
    void namingRule_data();
    void namingRule();
    void guardReportsAndGivesFallback();
};

// Only the ordinary space is trimmed, and only at the ends. QString::trimmed() would not do, since
// it also takes tabs and the ideographic space.
void TestTextRules::trimBlanks_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    QTest::newRow("both ends") << u"  Name  "_qs << u"Name"_qs;
    QTest::newRow("inner blank stays") << u" a b "_qs << u"a b"_qs;
    QTest::newRow("tab stays") << u"\tName\t"_qs << u"\tName\t"_qs;
    QTest::newRow("ideographic space stays") << u"\u3000Name"_qs << u"\u3000Name"_qs;
    QTest::newRow("blanks only") << u"   "_qs << QString();
    QTest::newRow("empty") << QString() << QString();
}

void TestTextRules::trimBlanks() {
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(TextRules::trimBlanks(text), expected);
}

void TestTextRules::codePage_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("ascii") << u"Name_1"_qs << QByteArray("Name_1");
    QTest::newRow("backslash stays a backslash") << u"a\\b"_qs << QByteArray("a\\b");
    QTest::newRow("hiragana") << u"あ"_qs << QByteArray("\x82\xa0");
    // The second byte 0x5D is also the ASCII code of ], so a search for ] among encoded bytes
    // could hit the middle of this character. The next row has the same trap with A.
    QTest::newRow("second byte is ]") << u"ゾ"_qs << QByteArray("\x83\x5d");
    QTest::newRow("second byte is A") << u"ア"_qs << QByteArray("\x83\x41");
    QTest::newRow("half-width katakana") << u"ｱ"_qs << QByteArray("\xb1");
    QTest::newRow("kanji") << u"型"_qs << QByteArray("\x8c\x5e");
}

void TestTextRules::codePage() {
    QFETCH(QString, text);
    QFETCH(QByteArray, bytes);
    // Starts as false, so the check below also fails if encode leaves it untouched.
    bool ok = false;
    QCOMPARE(CodePage::encode(text, &ok), bytes);
    QVERIFY(ok);
    QCOMPARE(CodePage::decode(bytes), text);
    QCOMPARE(CodePage::byteLength(text), bytes.size());
}

void TestTextRules::unencodableCharacterIsRefused() {
    QVERIFY(!CodePage::canEncode(u"a\u00e9"_qs)); // é has no code page 932 form
    QVERIFY(!CodePage::canEncode(u"\U0001F600"_qs));
    QVERIFY(!CodePage::canEncode(u"\uF86F"_qs)); // encodes to bytes that read back as another character
    // Text that cannot be encoded still has a length, here 2 for one surrogate pair, so byteLength
    // cannot stand in for canEncode.
    QCOMPARE(CodePage::byteLength(u"\U0001F600"_qs), 2);
    QVERIFY(CodePage::canEncode(u"プロパティ名"_qs));
}

void TestTextRules::namingRule_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("passes");
    QTest::newRow("one letter") << u"a"_qs << true;
    QTest::newRow("letter underscore digit") << u"a_1"_qs << true;
    QTest::newRow("upper and digit") << u"Z9"_qs << true;
    QTest::newRow("leading digit") << u"1abc"_qs << false;
    QTest::newRow("leading underscore") << u"_abc"_qs << false;
    QTest::newRow("hyphen") << u"a-b"_qs << false;
    QTest::newRow("inner blank") << u"a b"_qs << false;
    QTest::newRow("japanese") << u"a名前"_qs << false;
    QTest::newRow("full-width letter") << u"Ａ"_qs << false;
    QTest::newRow("non-ascii digit") << u"a\u0663"_qs << false;
    // In a regular expression $ also matches before a final line break, so a pattern that ends
    // with it would let this name pass.
    QTest::newRow("trailing line break") << u"abc\n"_qs << false;
    QTest::newRow("empty") << QString() << false;
}

void TestTextRules::namingRule() {
    QFETCH(QString, text);
    QFETCH(bool, passes);
    QCOMPARE(NamingRule().Test(text), passes);
}

void TestTextRules::guardReportsAndGivesFallback() {
    ErrorRecorder recorder;
    int reached = 0;
    // The body only throws, so its return type is spelled out; it would otherwise be deduced as
    // void. The body never returns -7, so that value can only be the fallback.
    const int result = guarded(u"clsSample Let Value"_qs, -7, [&]() -> int {
        ++reached;
        throw VbError::overflow();
    });
    QCOMPARE(result, -7);
    QCOMPARE(reached, 1);
    QCOMPARE(recorder.errors.size(), 1);
    QCOMPARE(recorder.errors[0].number, 6);
    QCOMPARE(recorder.errors[0].place, u"clsSample Let Value"_qs);
    QCOMPARE(ErrorReport::title(u"Main"_qs), u"警告 [Main]"_qs);
    QCOMPARE(ErrorReport::text(VbError::overflow()), u"6 : \r\nオーバーフローしました。"_qs);
}

QTEST_GUILESS_MAIN(TestTextRules)
#include "tst_textrules.moc"
