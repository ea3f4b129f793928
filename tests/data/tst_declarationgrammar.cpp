#include "data/DeclarationGrammar.h"

#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// One statement in a line: kind and lines, then for a variable its scope, name, written type and
// the words of its declarator that matter; the reason of an ignored or refused one.
QString describe(const DeclarationGrammar::Statement& s) {
    using Kind = DeclarationGrammar::Statement::Kind;
    const QString lines = s.firstLine == s.lastLine ? QString::number(s.firstLine)
                                                    : u"%1-%2"_s.arg(s.firstLine).arg(s.lastLine);
    if (s.kind == Kind::Ignored)
        return u"ignored "_s + lines + u' ' + s.reason;
    if (s.kind == Kind::Refused)
        return u"refused "_s + lines + u' ' + s.reason;
    const DeclarationGrammar::Declarator& d = s.declarator;
    QString text = u"variable "_s + lines + u' ' + (s.scope.isEmpty() ? u"-"_s : s.scope) + u' ' + d.name +
                   u' ' + (s.writtenType.isEmpty() ? u"?"_s : s.writtenType);
    if (d.withEvents)
        text += u" WithEvents"_s;
    if (d.isNew)
        text += u" New"_s;
    if (d.array)
        text += u" array"_s;
    if (d.initialiser)
        text += u" initialiser"_s;
    if (d.malformed)
        text += u" malformed"_s;
    return text;
}

} // namespace

// The grammar alone, with no catalog: what each statement is and what each declarator says.
class TestDeclarationGrammar : public QObject {
    Q_OBJECT

private slots:
    void statements_data();
    void statements();
    void moduleFacts();
    void limitsOfTheLanguage_data();
    void limitsOfTheLanguage();
};

void TestDeclarationGrammar::statements_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("statements");
    QTest::newRow("declarators of one statement")
        << u"Private WithEvents mclsA As clsA, mcol As New Collection, mstrB$, mlngC(3) As Long"_s
        << QStringList{u"variable 1 Private mclsA clsA WithEvents"_s,
                       u"variable 1 Private mcol Collection New"_s, u"variable 1 Private mstrB String"_s,
                       u"variable 1 Private mlngC Long array"_s};
    QTest::newRow("DefType gives the type of a bare name")
        << u"DefStr S\r\nDim sName, xTag"_s
        << QStringList{u"ignored 1 既定のデータ型の指定"_s, u"variable 2 Dim sName String"_s,
                       u"variable 2 Dim xTag ?"_s};
    QTest::newRow("bare declaration and initialiser")
        << u"mstrA As String\r\nPublic mlngB As Long = 1"_s
        << QStringList{u"variable 1 - mstrA String"_s, u"variable 2 Public mlngB Long initialiser"_s};
    QTest::newRow("blocks and header")
        << u"VERSION 1.0 CLASS\r\nBEGIN\r\n  MultiUse = -1  'True\r\nEND\r\nPrivate Sub A()\r\n"
           u"    Dim x As Long\r\nEnd Sub"_s
        << QStringList{u"ignored 1 モジュールのヘッダー"_s, u"ignored 2 モジュールのヘッダー"_s,
                       u"ignored 3 モジュールのヘッダー"_s, u"ignored 4 モジュールのヘッダー"_s,
                       u"ignored 5 プロシージャ"_s,         u"ignored 6 プロシージャ"_s,
                       u"ignored 7 プロシージャ"_s};
    QTest::newRow("refusals") << u"ReDim a(3)\r\nStatic b As Long\r\nHello world"_s
                              << QStringList{u"refused 1 ReDim は取り込めません。"_s,
                                             u"refused 2 Static の変数は取り込めません。"_s,
                                             u"refused 3 宣言として読めません。"_s};
    QTest::newRow("missing type after As")
        << u"Private a As"_s << QStringList{u"variable 1 Private a ? malformed"_s};
}

void TestDeclarationGrammar::statements() {
    QFETCH(QString, text);
    QFETCH(QStringList, statements);
    QStringList read;
    for (const DeclarationGrammar::Statement& s : DeclarationGrammar::read(text).statements)
        read << describe(s);
    QCOMPARE(read, statements);
}

// Types, enumerations and Property procedures are remembered with what the reader needs of them.
void TestDeclarationGrammar::moduleFacts() {
    const DeclarationGrammar::Module module = DeclarationGrammar::read(
        u"Private Type tPoint\r\n    X As Long\r\nEnd Type\r\nPublic Enum eColour\r\n    Red\r\nEnd Enum\r\n"
        u"Public Property Get Name() As String\r\nEnd Property\r\n"
        u"Public Property Let Name(ByVal v As String)\r\nEnd Property\r\n"
        u"Public Property Set Owner(ByVal v As Object)\r\nEnd Property"_s);
    QCOMPARE(module.types.value(u"TPOINT"_s, false), true);
    QCOMPARE(module.enums.value(u"ECOLOUR"_s, true), false);
    QCOMPARE(module.properties.value(u"NAME"_s),
             int(DeclarationGrammar::PropertyGet | DeclarationGrammar::PropertyLet));
    QCOMPARE(module.properties.value(u"OWNER"_s), int(DeclarationGrammar::PropertySet));
}

// What the editor of the language cannot hold is refused, and a paste far beyond what a list can
// take costs no more than the list's worth of statements.
void TestDeclarationGrammar::limitsOfTheLanguage_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("last");
    const QString declaration = u"Private mstrA As String '"_s;
    QTest::newRow("line of 1023 characters")
        << declaration.leftJustified(1023, u'x') << 1 << u"variable 1 Private mstrA String"_s;
    QTest::newRow("line of 1024 characters")
        << declaration.leftJustified(1024, u'x') << 1 << u"refused 1 1 行は 1023 文字までです。"_s;
    QString names = u"Private "_s;
    for (int i = 0; i < 100000; ++i)
        names += u"n%1, "_s.arg(i);
    QTest::newRow("100,000 names on one line") << names << 1 << u"refused 1 1 行は 1023 文字までです。"_s;
    QString variables;
    for (int i = 0; i < 32767; ++i)
        variables += u"Private n%1\r\n"_s.arg(i);
    QTest::newRow("as many variables as a list holds")
        << variables << 32767 << u"variable 32767 Private n32766 ?"_s;
    variables.clear();
    for (int i = 0; i < 32770; ++i)
        variables += u"Private n%1\r\n"_s.arg(i);
    QTest::newRow("more variables than a list holds")
        << variables << 32768 << u"refused 32768-32771 変数が 32767 個を超えます。ここから先は読みません。"_s;
    QTest::newRow("more lines than a module holds")
        << QString(u"'\n"_s).repeated(65535) << 65535
        << u"refused 65535-65536 モジュールは 65534 行までです。ここから先は読みません。"_s;
}

void TestDeclarationGrammar::limitsOfTheLanguage() {
    QFETCH(QString, text);
    QFETCH(int, count);
    QFETCH(QString, last);
    const DeclarationGrammar::Module module = DeclarationGrammar::read(text);
    QCOMPARE(int(module.statements.size()), count);
    QCOMPARE(describe(module.statements.back()), last);
}

QTEST_GUILESS_MAIN(TestDeclarationGrammar)
#include "tst_declarationgrammar.moc"
