#include "catalog/clsDataTypes.h"
#include "common/VbError.h"
#include "common/clsVersion.h"
#include "data/DeclarationGrammar.h"
#include "data/DeclarationReader.h"
#include "model/clsProperties.h"
#include "model/clsProperty.h"
#include "support/Recorders.h"
#include "support/TestFiles.h"

#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>
#include <sys/stat.h>

using namespace Qt::StringLiterals;

namespace {

// The starter catalog, parameter vNewValue, and a list that already holds Title (member mstrTitle).
struct Context {
    Context() : version(6, 0, 0, 0) {
        // Each entry is type name, prefix and object flag. Only the first character of the flag is
        // tested, so "1" marks Object and Collection as object types and "0" leaves the other ten
        // as value types.
        const char* const starter[][3] = {
            {"String", "str", "0"},  {"Long", "lng", "0"},     {"Integer", "int", "0"},
            {"Boolean", "bln", "0"}, {"Byte", "byt", "0"},     {"Single", "sng", "0"},
            {"Double", "dbl", "0"},  {"Currency", "cur", "0"}, {"Date", "dtm", "0"},
            {"Variant", "var", "0"}, {"Object", "obj", "1"},   {"Collection", "col", "1"}};
        for (const auto& type : starter)
            addType(QString::fromLatin1(type[0]), QString::fromLatin1(type[1]), type[2][0] == '1');
        // Set before the first property is added, because a definition keeps the parameter name
        // that the list held when it was added. parameterNameIsNoMember depends on this exact
        // name.
        list.setParameter(u"vNewValue"_s);
        // Tests rely on this entry for clashes with the list: the property name Title refuses
        // "Private mstrTitle As String", and the member mstrTitle refuses "MstrTitle".
        addProperty(u"Title"_s, u"String"_s, u"mstrTitle"_s);
    }
    // AddDataType appends a blank record, which is then fetched as the last one and filled in.
    // With the twelve starter types present, the next one lands at index 12.
    void addType(const QString& name, const QString& prefix, bool object) {
        catalog.AddDataType();
        const auto record = catalog.DataType(catalog.DataTypeCount() - 1);
        record->setTypeName(name);
        record->setPrefix(prefix);
        record->setIsObject(object ? 1 : 0);
    }
    // The same append-then-fill pattern as addType. The index is narrowed to 16 bits, which is
    // enough because the list holds at most 32767 entries and the last index is therefore 32766.
    void addProperty(const QString& name, const QString& type, const QString& member) {
        list.AddProperty();
        const auto property = list.Property(static_cast<std::int16_t>(list.PropertyCount() - 1));
        property->setPropertyName(name);
        property->setDataType(type);
        property->setMemberName(member);
    }
    // Const, so a reading works out a plan without changing the catalog or the list. That lets
    // most tests share one const Context between readings.
    ImportPlan read(const QString& text) const {
        return DeclarationReader::read(text, catalog, list, version);
    }

    clsDataTypes catalog;
    clsProperties list;
    clsVersion version;
};

// There is no default label, so a compiler can warn when a new status is not handled. Ignored
// leaves the switch and takes the final return, which also gives every path a value.
QString statusText(ImportPlan::Status status) {
    switch (status) {
    case ImportPlan::Status::Ok:
        return u"可"_s;
    case ImportPlan::Status::Caution:
        return u"注意"_s;
    case ImportPlan::Status::Refused:
        return u"不可"_s;
    case ImportPlan::Status::Ignored:
        break;
    }
    return u"無視"_s;
}

// One row in a line: status, lines, then the property for a row that can be added (boxes as L, S,
// G, "obj" for an object, "-" when unticked), the message for a refused one, nothing more for an
// ignored one.
QString describe(const ImportPlan::Row& row) {
    // A statement on one line shows a single number; a continued one shows its range, such as
    // "1-25" for a statement with 24 continuations.
    QString lines = QString::number(row.firstLine);
    if (row.lastLine != row.firstLine)
        lines += u'-' + QString::number(row.lastLine);
    QString text = statusText(row.status) + u' ' + lines;
    if (row.status == ImportPlan::Status::Ignored)
        return text;
    // The message carries its own line number, so the number appears twice in the expected text:
    // "不可 1 1 行目: ...". The property fields are left out for a refused row.
    if (row.status == ImportPlan::Status::Refused)
        return text + u' ' + row.message;
    // The letters are added in a fixed order, so a value type reads "LG" and an object type "SG".
    // Expected rows must keep that order.
    QString boxes;
    if (row.let)
        boxes += u'L';
    if (row.set)
        boxes += u'S';
    if (row.get)
        boxes += u'G';
    text += u' ' + row.propertyName + u' ' + row.dataType + u' ' + row.memberName + u' ' + boxes;
    if (row.isObject == 1)
        text += u" obj"_s;
    // The dash comes last, after "obj", so an unticked object row ends in "SG obj -".
    if (!row.ticked)
        text += u" -"_s;
    return text;
}

// Keeps the plan's own order and includes ignored rows, so an expected list must account for each
// of them. A plan without rows gives an empty list.
QStringList describe(const ImportPlan& plan) {
    QStringList rows;
    for (const ImportPlan::Row& row : plan.rows())
        rows << describe(row);
    return rows;
}

const QString ExportedModule = u"VERSION 1.0 CLASS\r\n"
                               u"BEGIN\r\n"
                               u"  MultiUse = -1  'True\r\n"
                               u"  Persistable = 0  'NotPersistable\r\n"
                               u"END\r\n"
                               u"Attribute VB_Name = \"clsCustomer\"\r\n"
                               u"Attribute VB_Exposed = False\r\n"
                               u"Option Explicit\r\n"
                               u"\r\n"
                               u"Private mstrName As String\r\n"
                               u"Private mcolOrders As Collection\r\n"
                               u"\r\n"
                               u"Public Sub Reset()\r\n"
                               u"    Dim mlngIndex As Long\r\n"
                               u"    mstrName = \"\": Dim x As Long\r\n"
                               u"End Sub\r\n"
                               u"Private Function Count() As Long\r\n"
                               u"    Dim strTemp As String\r\n"
                               u"    If True Then\r\n"
                               u"    End If\r\n"
                               u"End Function\r\n"_s;

} // namespace

class TestDeclarationReader : public QObject {
    Q_OBJECT

private slots:
    void reads_data();
    void reads();
    void messagesFollowTheEditorsWords();
    void cellEditsRecheckTheRowsBelow();
    void editsOutliveARereading();
    void memberNamesCompareWithoutLetterCase();
    void parameterNameIsNoMember();
    void propertyNameTypedWhereNoneIsDerived();
    void deletedPropertyTakesNoName();
    void rowsBeyondTheListsRoomAreRefused();
    void additionsCarryTheSettledFields();
    void declarationLinesReadBack();
    void exportedModules_data();
    void exportedModules();
    void objectOfTheUsersClassKeepsSetInItsGet();
    void moduleFile_data();
    void moduleFile();
    void moduleFileFaults();
};

void TestDeclarationReader::reads_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("rows");

    // The examples a user meets first.
    QTest::newRow("string member") << u"Private mstrName As String"_s
                                   << QStringList{u"可 1 Name String mstrName LG"_s};
    QTest::newRow("object member, Dim")
        << u"Dim m_colItems As Collection"_s << QStringList{u"可 1 Items Collection m_colItems SG obj"_s};
    QTest::newRow("type character") << u"Private mlngCount&"_s
                                    << QStringList{u"可 1 Count Long mlngCount LG"_s};
    // The member keeps its name: with no property name that differs, the row waits for one.
    QTest::newRow("no property name differs from the member")
        << u"Public Total As Currency, Count As Long"_s
        << QStringList{u"注意 1  Currency Total LG -"_s, u"注意 1  Long Count LG -"_s};
    QTest::newRow("two statements on a line")
        << u"Private mstrA As String: Private mlngB As Long"_s
        << QStringList{u"可 1 A String mstrA LG"_s, u"可 1 B Long mlngB LG"_s};
    QTest::newRow("continued line") << u"Private mstrFirst As String, _\r\n    mstrLast As String"_s
                                    << QStringList{u"可 1-2 First String mstrFirst LG"_s,
                                                   u"可 1-2 Last String mstrLast LG"_s};
    QTest::newRow("array") << u"Private mlngItems(1 To 10) As Long"_s
                           << QStringList{u"不可 1 1 行目: 配列は取り込めません。"_s};
    QTest::newRow("constant") << u"Private Const mcstrApp As String = \"x\""_s << QStringList{u"無視 1"_s};
    QTest::newRow("name in the list") << u"Private mstrTitle As String"_s
                                      << QStringList{u"不可 1 1 行目: プロパティ名が重複しています。"_s};
    QTest::newRow("no prefix to strip")
        << u"Private mode As Long"_s << QStringList{u"注意 1  Long mode LG -"_s};
    QTest::newRow("no type") << u"Private mvarTag"_s << QStringList{u"注意 1 Tag Variant mvarTag LG"_s};
    QTest::newRow("word that only starts like a prefix")
        << u"Private strength As String"_s << QStringList{u"注意 1  String strength LG -"_s};
    QTest::newRow("scope part before the type's prefix")
        << u"Private mcol As New Collection"_s << QStringList{u"注意 1 Col Collection mcol SG obj"_s};
    QTest::newRow("type prefixes the catalog does not know")
        << u"Private mfrmOwner As Form, mclsOrder As clsOrder, mrsData As Recordset, mdic As Dictionary\r\n"
           u"DefStr S\r\nPrivate sName, lCount As Long, oParent As Object"_s
        << QStringList{u"注意 1 Owner Form mfrmOwner LG"_s,
                       u"注意 1 Order clsOrder mclsOrder LG"_s,
                       u"注意 1 Data Recordset mrsData LG"_s,
                       u"注意 1  Dictionary mdic LG -"_s,
                       u"無視 2"_s,
                       u"注意 3 Name String sName LG"_s,
                       u"注意 3 Count Long lCount LG"_s,
                       u"注意 3 Parent Object oParent SG obj"_s};
    QTest::newRow("exported module") << ExportedModule
                                     << QStringList{u"無視 1"_s,
                                                    u"無視 2"_s,
                                                    u"無視 3"_s,
                                                    u"無視 4"_s,
                                                    u"無視 5"_s,
                                                    u"無視 6"_s,
                                                    u"無視 7"_s,
                                                    u"無視 8"_s,
                                                    u"可 10 Name String mstrName LG"_s,
                                                    u"可 11 Orders Collection mcolOrders SG obj"_s,
                                                    u"無視 13"_s,
                                                    u"無視 14"_s,
                                                    u"無視 15"_s,
                                                    u"無視 15"_s,
                                                    u"無視 16"_s,
                                                    u"無視 17"_s,
                                                    u"無視 18"_s,
                                                    u"無視 19"_s,
                                                    u"無視 20"_s,
                                                    u"無視 21"_s};

    // Lines, comments and statements.
    QTest::newRow("CR, LF and CR LF")
        << u"Private mstrA As String\rPrivate mstrB As String\nDim mstrC$\r\n"_s
        << QStringList{u"可 1 A String mstrA LG"_s, u"可 2 B String mstrB LG"_s, u"可 3 C String mstrC LG"_s};
    QTest::newRow("quote and colon inside a string")
        << u"Const c = \"it's: here\": Private mlngC As Long ' note: Private mlngD As Long"_s
        << QStringList{u"無視 1"_s, u"可 1 C Long mlngC LG"_s};
    QTest::newRow("comment lines") << u"' Private mstrA As String\r\nRem Private mstrB As String\r\n"
                                      u"Private mstrC As String: Rem : Private mstrD As String"_s
                                   << QStringList{u"無視 1"_s, u"無視 2"_s, u"可 3 C String mstrC LG"_s};
    QTest::newRow("continued comment")
        << u"' first _\r\nPrivate mstrA As String"_s << QStringList{u"無視 1-2"_s};
    QTest::newRow("underscore without blank ends the line")
        << u"Private mstrA_\r\nPrivate mstrB As String"_s
        << QStringList{u"注意 1 A_ Variant mstrA_ LG"_s, u"可 2 B String mstrB LG"_s};
    QString continued = u"Private mstrA As String"_s;
    for (int i = 0; i < 24; ++i)
        continued += u", _\r\nmstrN"_s + QString::number(i) + u" As String"_s;
    QTest::newRow("24 continuations") << continued << [] {
        QStringList rows{u"可 1-25 A String mstrA LG"_s};
        for (int i = 0; i < 24; ++i)
            rows << u"可 1-25 N%1 String mstrN%1 LG"_s.arg(i);
        return rows;
    }();
    QTest::newRow("25 continuations")
        << continued + u", _\r\nmstrZ As String"_s
        << QStringList{u"不可 1-25 1 行目: 行継続は 24 個までです。"_s, u"注意 26 Z String mstrZ LG"_s};

    // Types.
    QTest::newRow("every type character")
        << u"Private mintA%, mlngB&, msngC!, mdblD#, mcurE@, mstrF$, mG^"_s
        << QStringList{u"可 1 A Integer mintA LG"_s,  u"可 1 B Long mlngB LG"_s,
                       u"可 1 C Single msngC LG"_s,   u"可 1 D Double mdblD LG"_s,
                       u"可 1 E Currency mcurE LG"_s, u"可 1 F String mstrF LG"_s,
                       u"可 1 G LongLong mG LG"_s};
    QTest::newRow("catalog spelling")
        << u"Private mstrName As STRING, mcolA As collection"_s
        << QStringList{u"可 1 Name String mstrName LG"_s, u"可 1 A Collection mcolA SG obj"_s};
    QTest::newRow("DefType ranges") << u"DefLng A-M: DefStr S, T\r\nPrivate mlngCount\r\nPrivate strName\r\n"
                                       u"Private zTag"_s
                                    << QStringList{
                                           u"無視 1"_s, u"無視 1"_s, u"可 2 Count Long mlngCount LG"_s,
                                           u"可 3 Name String strName LG"_s, u"注意 4 Tag Variant zTag LG"_s};
    QTest::newRow("As New and WithEvents make objects")
        << u"Private mobjConn As New Connection\r\nPrivate WithEvents mcolItems As Collection"_s
        << QStringList{u"注意 1 Conn Connection mobjConn SG obj"_s,
                       u"注意 2 Items Collection mcolItems SG obj"_s};
    QTest::newRow("fixed-length string")
        << u"Private mstrCode As String * 10"_s << QStringList{u"注意 1 Code String mstrCode LG"_s};
    QTest::newRow("prefix of another type")
        << u"Private mstrCount As Long"_s << QStringList{u"注意 1 Count Long mstrCount LG"_s};

    // Blocks.
    QTest::newRow("types and enumerations")
        << u"Private Type Point\r\n    X As Long\r\nEnd Type\r\nPublic Enum Colour\r\n    Red\r\nEnd Enum\r\n"
           u"Private Enum Hidden\r\n    A\r\nEnd Enum\r\nPrivate mpntAt As Point\r\nPrivate m_Colour As "
           u"Colour\r\n"
           u"Private m_Hidden As Hidden"_s
        << QStringList{u"無視 1"_s,
                       u"無視 2"_s,
                       u"無視 3"_s,
                       u"無視 4"_s,
                       u"無視 5"_s,
                       u"無視 6"_s,
                       u"無視 7"_s,
                       u"無視 8"_s,
                       u"無視 9"_s,
                       u"不可 10 10 行目: Private のユーザー定義型はプロパティの型にできません。"_s,
                       u"可 11 Colour Colour m_Colour LG"_s,
                       u"不可 12 12 行目: Private の列挙型はプロパティの型にできません。"_s};
    QTest::newRow("property procedure of the same name")
        << u"Private mstrName As String\r\nPublic Property Get Name() As String\r\n    Name = mstrName\r\n"
           u"End Property"_s
        << QStringList{u"注意 1 Name String mstrName L"_s, u"無視 2"_s, u"無視 3"_s, u"無視 4"_s};
    QTest::newRow("property procedures all there")
        << u"Private mcolItems As Collection\r\nPublic Property Set Items(ByVal v As Collection)\r\n"
           u"End Property\r\nPublic Property Get Items() As Collection\r\nEnd Property"_s
        << QStringList{u"注意 1 Items Collection mcolItems SG obj -"_s, u"無視 2"_s, u"無視 3"_s, u"無視 4"_s,
                       u"無視 5"_s};
    QTest::newRow("one-line procedure")
        << u"Sub A(): Dim mstrX As String: End Sub\r\nPrivate mstrB As String"_s
        << QStringList{u"無視 1"_s, u"無視 1"_s, u"無視 1"_s, u"可 2 B String mstrB LG"_s};
    QTest::newRow("ignored statements")
        << u"Option Explicit\r\nImplements IThing\r\nPublic Event Changed()\r\n"
           u"Private Declare Function GetTickCount Lib \"kernel32\" () As Long\r\n#If Win64 Then\r\n#Else\r\n"
           u"#End If\r\n#Const DEBUG_ON = 1\r\nAttribute mstrA.VB_VarUserMemId = 0"_s
        << QStringList{u"無視 1"_s, u"無視 2"_s, u"無視 3"_s, u"無視 4"_s, u"無視 5"_s,
                       u"無視 6"_s, u"無視 7"_s, u"無視 8"_s, u"無視 9"_s};
    QTest::newRow("form header with nested blocks")
        << u"VERSION 5.00\r\nBegin VB.Form frmA\r\n   Caption = \"A\"\r\n   Begin VB.CommandButton cmdOK\r\n"
           u"   End\r\nEnd\r\nPrivate mstrA As String"_s
        << QStringList{u"無視 1"_s,
                       u"無視 2"_s,
                       u"無視 3"_s,
                       u"無視 4"_s,
                       u"無視 5"_s,
                       u"無視 6"_s,
                       u"可 7 A String mstrA LG"_s};

    // What cannot be taken.
    QTest::newRow("WithEvents with New")
        << u"Private WithEvents mcolA As New Collection"_s
        << QStringList{u"不可 1 1 行目: WithEvents と New は一緒に使えません。"_s};
    QTest::newRow("type character and As")
        << u"Private mstrA$ As String"_s
        << QStringList{u"不可 1 1 行目: 型宣言文字と As は一緒に使えません。"_s};
    QTest::newRow("Decimal") << u"Private mdecA As Decimal"_s
                             << QStringList{u"不可 1 1 行目: Decimal 型の変数は宣言できません。"_s};
    QTest::newRow("decimal in lower case")
        << u"Private mdecA As decimal, mdecB As DECIMAL"_s
        << QStringList{u"不可 1 1 行目: Decimal 型の変数は宣言できません。"_s,
                       u"不可 1 1 行目: Decimal 型の変数は宣言できません。"_s};
    QTest::newRow("the same variable in other letter case")
        << u"Private mA As Long\r\nPrivate MA As Long\r\nPrivate mstrDup As String, mstrdup As String"_s
        << QStringList{u"可 1 A Long mA LG"_s, u"不可 2 2 行目: 変数 MA は 1 行目で宣言されています。"_s,
                       u"可 3 Dup String mstrDup LG"_s,
                       u"不可 3 3 行目: 変数 mstrdup は 3 行目で宣言されています。"_s};
    QTest::newRow("keywords as types") << u"Private mobjA As WithEvents, mB As Len, mC As Any"_s
                                       << QStringList{u"不可 1 1 行目: データ型に予約語は使えません。"_s,
                                                      u"不可 1 1 行目: データ型に予約語は使えません。"_s,
                                                      u"不可 1 1 行目: データ型に予約語は使えません。"_s};
    QTest::newRow("private and public user-defined types")
        << u"Private Type tPoint\r\n    X As Long\r\nEnd Type\r\nType tSize\r\n    W As Long\r\nEnd Type\r\n"
           u"Private mptOrigin As tPoint, m_Size As tSize"_s
        << QStringList{u"無視 1"_s,
                       u"無視 2"_s,
                       u"無視 3"_s,
                       u"無視 4"_s,
                       u"無視 5"_s,
                       u"無視 6"_s,
                       u"不可 7 7 行目: Private のユーザー定義型はプロパティの型にできません。"_s,
                       u"可 7 Size tSize m_Size LG"_s};
    QTest::newRow("Global in a class, Public and Global in a standard module")
        << u"VERSION 1.0 CLASS\r\nBEGIN\r\nEND\r\nGlobal gstrA As String\r\nPublic mstrB As String"_s
        << QStringList{u"無視 1"_s, u"無視 2"_s, u"無視 3"_s,
                       u"不可 4 4 行目: Global は標準モジュールでしか使えません。"_s,
                       u"注意 5 B String mstrB LG"_s};
    QTest::newRow("name against the naming rule")
        << u"Private m名前 As String"_s
        << QStringList{u"不可 1 1 行目: メンバ変数名を正しく入力してください。"_s};
    QTest::newRow("type against the naming rule")
        << u"Private mrsA As ADODB.Recordset"_s
        << QStringList{u"不可 1 1 行目: データ型を正しく入力してください。"_s};
    QTest::newRow("reserved word") << u"Private mdtmDate As Date, mstrEnd As String, m_Set As Object"_s
                                   << QStringList{u"不可 1 1 行目: プロパティ名に予約語は使えません。"_s,
                                                  u"不可 1 1 行目: プロパティ名に予約語は使えません。"_s,
                                                  u"不可 1 1 行目: プロパティ名に予約語は使えません。"_s};
    {
        // The names the language reserves beyond its keywords: functions, special forms, markers.
        QString paste;
        QStringList refused;
        for (const char* name : {"Len",    "Fix",    "Int",   "Abs",  "CStr", "DoEvents", "Array",
                                 "UBound", "LBound", "Input", "Open", "Spc",  "Any",      "Scale",
                                 "Debug",  "Print",  "CVErr", "LenB", "Sgn",  "Me",       "String"}) {
            paste += u"Private m_%1 As Long\r\n"_s.arg(QString::fromLatin1(name));
            refused << u"不可 %1 %1 行目: プロパティ名に予約語は使えません。"_s.arg(refused.size() + 1);
        }
        QTest::newRow("reserved names of the language") << paste << refused;
    }
    QTest::newRow("names that are not reserved")
        << u"Private m_Name As String, m_Width As Long, m_Error As Long, m_Text As String"_s
        << QStringList{u"可 1 Name String m_Name LG"_s, u"可 1 Width Long m_Width LG"_s,
                       u"可 1 Error Long m_Error LG"_s, u"可 1 Text String m_Text LG"_s};
    QTest::newRow("Static, Friend, ReDim")
        << u"Static mlngA As Long\r\nFriend mlngB As Long\r\nReDim mlngC(5)"_s
        << QStringList{u"不可 1 1 行目: Static の変数は取り込めません。"_s,
                       u"不可 2 2 行目: Friend の変数は取り込めません。"_s,
                       u"不可 3 3 行目: ReDim は取り込めません。"_s};
    QTest::newRow("initialiser") << u"Private mlngA As Long = 5"_s
                                 << QStringList{u"不可 1 1 行目: 初期値は指定できません。"_s};
    QTest::newRow("name twice in the paste")
        << u"Private mstrName As String\r\nPrivate m_strName As String"_s
        << QStringList{u"可 1 Name String mstrName LG"_s, u"不可 2 2 行目: プロパティ名が重複しています。"_s};
    QTest::newRow("bare declaration")
        << u"mstrName As String"_s << QStringList{u"注意 1 Name String mstrName LG"_s};
    QTest::newRow("unreadable") << u"Hello world\r\nEnd Sub\r\nPrivate"_s
                                << QStringList{u"不可 1 1 行目: 宣言として読めません。"_s,
                                               u"不可 2 2 行目: 宣言として読めません。"_s,
                                               u"不可 3 3 行目: 宣言として読めません。"_s};
    QTest::newRow("empty") << QString() << QStringList();
}

// A new Context for each table row keeps the cases independent. Comparing complete lists also
// catches rows that are missing or surplus.
void TestDeclarationReader::reads() {
    QFETCH(QString, text);
    QFETCH(QStringList, rows);
    const Context context;
    const ImportPlan plan = context.read(text);
    QCOMPARE(describe(plan), rows);
}

// Notes say what was read otherwise than written; a refusal is the editor's own message.
void TestDeclarationReader::messagesFollowTheEditorsWords() {
    const Context context;
    const ImportPlan plan =
        context.read(u"Public mcurTotal As Currency\r\nmstrA As String\r\nPrivate mobjX As New Thing\r\n"
                     u"Private mlngC, mstrB As String"_s);
    QCOMPARE(plan.rows().at(0).message, u"1 行目: Public の変数を Private として宣言行に書きます "
                                        u"(ほかのモジュールから使われていないか確かめてください)。"_s);
    QCOMPARE(plan.rows().at(1).message, u"2 行目: 宣言のキーワードがないため Private として読みました。"_s);
    QCOMPARE(plan.rows().at(2).message, u"3 行目: New は宣言行に含まれません。 "
                                        u"接頭語 obj はデータ型 Thing のものではありません。 "
                                        u"データ型 Thing はデータ型一覧にありません。"_s);
    // A missing As is Variant, whatever the prefix says.
    QCOMPARE(plan.rows().at(3).dataType, u"Variant"_s);
    QCOMPARE(plan.rows().at(3).propertyName, u"C"_s);
    QCOMPARE(plan.rows().at(4).message, QString());
    QCOMPARE(plan.count(ImportPlan::Status::Ok), 1);
    QCOMPARE(plan.count(ImportPlan::Status::Caution), 4);
}

void TestDeclarationReader::cellEditsRecheckTheRowsBelow() {
    const Context context;
    ImportPlan plan = context.read(u"Private mstrName As String\r\nPrivate m_strName As String\r\n"
                                   u"Private mstrOther As String"_s);
    QCOMPARE(plan.rows().at(1).status, ImportPlan::Status::Refused);

    // Unticking the first row frees its name for the second.
    plan.setTicked(0, false);
    QCOMPARE(plan.rows().at(1).status, ImportPlan::Status::Ok);
    // Two rows are added; the unticked one is counted as left out.
    QCOMPARE(plan.addedCount(), 2);
    QCOMPARE(plan.leftOutCount(), 1);

    plan.setTicked(0, true);
    QCOMPARE(plan.rows().at(1).status, ImportPlan::Status::Refused);
    // A refused row cannot be ticked, and adds nothing.
    plan.setTicked(1, true);
    // The tick is requested while the first row holds the name again, so the second must stay out
    // despite the request.
    QVERIFY(!plan.rows().at(1).added());

    // Renaming the second row takes it; the third now clashes with it.
    plan.setPropertyName(1, u"  Other "_s);
    // The typed name is trimmed before it is stored and compared.
    QCOMPARE(plan.rows().at(1).propertyName, u"Other"_s);
    QCOMPARE(plan.rows().at(1).status, ImportPlan::Status::Ok);
    QCOMPARE(describe(plan.rows().at(2)), u"不可 3 3 行目: プロパティ名が重複しています。"_s);

    // No procedure left is the editor's message; a box the type keeps disabled does not change.
    plan.setBox(0, ImportPlan::Box::Let, false);
    plan.setBox(0, ImportPlan::Box::Get, false);
    plan.setBox(0, ImportPlan::Box::Set, true);
    // String is not an object type, so the request to tick Set has no effect. With Let and Get
    // off, the row has no procedure left and is refused.
    QCOMPARE(plan.rows().at(0).set, 0);
    QCOMPARE(plan.rows().at(0).message, u"1 行目: プロシージャが選択されていません。"_s);
    plan.setMemberName(0, u"1abc"_s);
    // The row still has no procedure at this point, so the message shows that a malformed member
    // name is reported ahead of the missing procedures.
    QCOMPARE(plan.rows().at(0).message, u"1 行目: メンバ変数名を正しく入力してください。"_s);
    plan.setMemberName(0, u"Name"_s);
    // Ticking Get again removes the missing-procedure fault, which leaves the member equal to the
    // property as the one to report.
    plan.setBox(0, ImportPlan::Box::Get, true);
    QCOMPARE(plan.rows().at(0).message, u"1 行目: メンバ変数名がプロパティ名と同じです。"_s);
}

void TestDeclarationReader::editsOutliveARereading() {
    const Context context;
    ImportPlan first =
        context.read(u"Private mstrA As String\r\nPrivate mstrB As String, mstrB2 As String"_s);
    // One edit of each kind on three different rows: a name, a tick and a box. Each must find its
    // declaration again in the second reading.
    first.setPropertyName(0, u"Alpha"_s);
    first.setTicked(1, false);
    first.setBox(2, ImportPlan::Box::Let, false);

    // A line above, a comment, and the second row's type changed to an object type.
    ImportPlan second = context.read(u"Private mlngFresh As Long\r\n' x\r\nPrivate mstrA As String\r\n"
                                     u"Private mstrB As Collection, mstrB2 As String"_s);
    // Rows 0, 1 and 2 of the first plan have become 2, 3 and 4 of the second, so edits cannot be
    // matched by position. The row for mstrB stays unticked, but its boxes follow the new type and
    // become Set and Get. mstrB2 keeps Let switched off and shows only "G".
    second.keepEditsOf(first);
    QCOMPARE(describe(second),
             QStringList({u"可 1 Fresh Long mlngFresh LG"_s, u"無視 2"_s, u"可 3 Alpha String mstrA LG"_s,
                          u"注意 4 B Collection mstrB SG obj -"_s, u"可 4 B2 String mstrB2 G"_s}));
}

void TestDeclarationReader::memberNamesCompareWithoutLetterCase() {
    const Context context;
    ImportPlan plan = context.read(u"Private mstrA As String\r\nPrivate mstrB As String"_s);
    plan.setMemberName(1, u"MSTRA"_s);
    QCOMPARE(plan.rows().at(1).message, u"2 行目: メンバ変数名が重複しています。"_s);
    // This time the clash is with mstrTitle, which is in the list and not in the paste.
    plan.setMemberName(1, u"MstrTitle"_s);
    QCOMPARE(plan.rows().at(1).message, u"2 行目: メンバ変数名が重複しています。"_s);
    // Giving the row its own name back clears the refusal, so a verdict is worked out anew on each
    // edit.
    plan.setMemberName(1, u"mstrB"_s);
    QCOMPARE(plan.rows().at(1).status, ImportPlan::Status::Ok);
}

void TestDeclarationReader::parameterNameIsNoMember() {
    const Context context;
    ImportPlan plan = context.read(u"Private vNewValue As Long\r\nPrivate mlngCount As Long"_s);
    // The member keeps its name, the parameter's: no property can be made of it...
    QCOMPARE(describe(plan.rows().at(0)), u"不可 1 1 行目: メンバ変数名にパラメータ変数名は使えません。"_s);
    // ...nor of a member the user renames so.
    plan.setMemberName(1, u"vnewvalue"_s);
    QCOMPARE(plan.rows().at(1).message, u"2 行目: メンバ変数名にパラメータ変数名は使えません。"_s);
}

// A row with no property name of its own waits for the user's: it cannot be ticked until one is
// typed, and is then checked as any other.
void TestDeclarationReader::propertyNameTypedWhereNoneIsDerived() {
    const Context context;
    ImportPlan plan = context.read(u"Public Total As Currency"_s);
    QCOMPARE(plan.rows().at(0).message, u"1 行目: メンバ変数名と違うプロパティ名を入力してください。 "
                                        u"Public の変数を Private として宣言行に書きます "
                                        u"(ほかのモジュールから使われていないか確かめてください)。"_s);
    plan.setTicked(0, true);
    QVERIFY(!plan.rows().at(0).ticked);
    QCOMPARE(plan.addedCount(), 0);
    plan.setPropertyName(0, u"Total"_s);
    QCOMPARE(plan.rows().at(0).message, u"1 行目: メンバ変数名がプロパティ名と同じです。"_s);
    plan.setPropertyName(0, u"Sum"_s);
    plan.setTicked(0, true);
    QCOMPARE(describe(plan.rows().at(0)), u"注意 1 Sum Currency Total LG"_s);
    QCOMPARE(plan.additions().at(0).entry.memberName, u"Total"_s);
}

// A deleted property gives its names back: they are not taken.
void TestDeclarationReader::deletedPropertyTakesNoName() {
    Context context;
    context.addProperty(u"Name"_s, u"String"_s, u"mstrName"_s);
    QCOMPARE(context.read(u"Private mstrName As String"_s).rows().at(0).status, ImportPlan::Status::Refused);
    ImportPlan renamed = context.read(u"Private mstrName As String"_s);
    renamed.setPropertyName(0, u"Other"_s);
    QCOMPARE(renamed.rows().at(0).message, u"1 行目: メンバ変数名が重複しています。"_s);
    context.list.DeleteProperty(std::int16_t(1));
    QCOMPARE(describe(context.read(u"Private mstrName As String"_s)),
             QStringList{u"可 1 Name String mstrName LG"_s});
}

void TestDeclarationReader::rowsBeyondTheListsRoomAreRefused() {
    // Not const, unlike in most tests, because the list has to be filled first. It grows from one
    // entry to MaxCount - 2, and using the current count in the names keeps them distinct: P1 with
    // m1, P2 with m2 and so on.
    Context context;
    // Deleted entries take room as well.
    while (context.list.PropertyCount() < clsProperties::MaxCount - 2)
        context.addProperty(u"P%1"_s.arg(context.list.PropertyCount()), u"Long"_s,
                            u"m%1"_s.arg(context.list.PropertyCount()));
    // If a deletion freed a place, three rows would fit. The refusal of the third shows that only
    // two places remain.
    context.list.DeleteProperty(std::int16_t(1));
    ImportPlan plan = context.read(u"Private mstrA As String\r\nPrivate mstrB As String\r\n"
                                   u"Private mstrC As String"_s);
    QCOMPARE(describe(plan), QStringList({u"可 1 A String mstrA LG"_s, u"可 2 B String mstrB LG"_s,
                                          u"不可 3 3 行目: プロパティの数が上限の 32767 件を超えます。"_s}));
    // An unticked row takes no room, so its place goes to the third row, which becomes acceptable.
    plan.setTicked(0, false);
    QCOMPARE(plan.rows().at(2).status, ImportPlan::Status::Ok);
    QCOMPARE(plan.addedCount(), 2);
}

void TestDeclarationReader::additionsCarryTheSettledFields() {
    const Context context;
    ImportPlan plan = context.read(u"Private mstrName As string\r\nPrivate mobjConn As New Connection\r\n"
                                   u"Private mlngA(3) As Long\r\nPrivate Const X = 1"_s);
    plan.setPropertyName(0, u" Name2 "_s);
    const std::vector<ImportPlan::Addition> additions = plan.additions();
    // Must come before the indexing below: a failed QCOMPARE leaves the test function, so the
    // entries are touched only when both exist.
    QCOMPARE(additions.size(), std::size_t(2));
    QCOMPARE(additions[0].entry.propertyName, u"Name2"_s);
    QCOMPARE(additions[0].entry.dataType, u"String"_s);
    QCOMPARE(additions[0].isObject, 0);
    QCOMPARE(additions[1].entry.dataType, u"Connection"_s);
    // Connection is unknown to the catalog, so the object flag comes from As New and has to travel
    // with the addition.
    QCOMPARE(additions[1].isObject, 1);
    QCOMPARE(additions[1].entry.set, 1);
    QCOMPARE(additions[1].entry.let, 0);
    // Only the refused array counts as left out; the ignored constant does not.
    QCOMPARE(plan.leftOutCount(), 1);
}

// A property test: for random catalogs and names, the declaration line the program writes
// ("Private " + prefix + name + " As " + type) reads back as the same name, type, member and the
// boxes of the type.
void TestDeclarationReader::declarationLinesReadBack() {
    const quint32 seed = QRandomGenerator::global()->generate();
    QRandomGenerator random(seed);
    const auto word = [&](int minimum, int maximum, bool capital) {
        QString text;
        const int length = random.bounded(minimum, maximum + 1);
        for (int i = 0; i < length; ++i) {
            const char16_t letter = char16_t(u'a' + random.bounded(26));
            text += (i == 0 && capital) ? QChar(letter).toUpper() : QChar(letter);
        }
        // Digits and underscores inside a name are read as they are.
        if (capital && random.bounded(3) == 0)
            text += random.bounded(2) ? u"_"_s : QString::number(random.bounded(10));
        return text;
    };
    for (int round = 0; round < 30; ++round) {
        Context context;
        const int types = random.bounded(1, 8);
        for (int i = 0; i < types; ++i)
            context.addType(u"T"_s + word(3, 8, false), word(1, 4, false), random.bounded(2) == 1);
        QString paste;
        struct Expected {
            QString name, type, member;
            bool object;
        };
        std::vector<Expected> expected;
        QSet<QString> names;
        for (int i = 0; i < 40; ++i) {
            const QString name = word(5, 12, true) + u"X"_s;
            if (names.contains(name.toUpper()) || DeclarationGrammar::isReservedWord(name))
                continue;
            names.insert(name.toUpper());
            const auto record =
                context.catalog.DataType(random.bounded(int(context.catalog.DataTypeCount())));
            const QString member = record->Prefix() + name;
            expected.push_back({name, record->TypeName(), member, record->IsObject() == 1});
            paste += u"Private "_s + member + u" As "_s + record->TypeName() + u"\r\n"_s;
        }
        const ImportPlan plan = context.read(paste);
        QCOMPARE(plan.rows().size(), expected.size());
        for (std::size_t i = 0; i < expected.size(); ++i) {
            const ImportPlan::Row& row = plan.rows()[i];
            const QString failure = u"seed %1, line %2: %3"_s.arg(seed).arg(i + 1).arg(describe(row));
            QVERIFY2(row.status == ImportPlan::Status::Ok || row.status == ImportPlan::Status::Caution,
                     qPrintable(failure));
            QVERIFY2(row.propertyName == expected[i].name, qPrintable(failure));
            QVERIFY2(row.dataType == expected[i].type, qPrintable(failure));
            QVERIFY2(row.memberName == expected[i].member, qPrintable(failure));
            QVERIFY2(row.isObject == (expected[i].object ? 1 : 0), qPrintable(failure));
            QVERIFY2(row.let == (expected[i].object ? 0 : 1) && row.set == (expected[i].object ? 1 : 0),
                     qPrintable(failure));
        }
    }
}

// Modules as the editors of the language export them (code page 932, CR LF, headers, form blocks
// with nested controls, attributes, Japanese comments), read through the module file read: the
// rows that are not ignored.
void TestDeclarationReader::exportedModules_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<QStringList>("rows");
    QTest::newRow("class module")
        << u"clsOrder.cls"_s
        << QStringList{
               u"注意 20 Cust clsCustomer mclsCust SG obj | 20 行目: WithEvents は宣言行に含まれません。 mcls を型の接頭語と見て除きました。 データ型 clsCustomer はデータ型一覧にありません。"_s,
               u"注意 23 Col Collection mcol SG obj | 23 行目: New は宣言行に含まれません。"_s,
               u"注意 24 Owner clsOrderList mclsOwner LG | 24 行目: mcls を型の接頭語と見て除きました。 データ型 clsOrderList はデータ型一覧にありません。"_s,
               u"可 25 Dup String mstrDup LG"_s,
               u"不可 26 26 行目: 変数 mstrdup は 25 行目で宣言されています。"_s,
               u"不可 32 32 行目: Private のユーザー定義型はプロパティの型にできません。"_s,
               u"不可 34 34 行目: プロパティ名に予約語は使えません。"_s,
               u"不可 35 35 行目: プロパティ名に予約語は使えません。"_s,
               u"不可 35 35 行目: プロパティ名に予約語は使えません。"_s,
               u"不可 36 36 行目: Decimal 型の変数は宣言できません。"_s,
               u"注意 37  Currency Total LG - | 37 行目: メンバ変数名と違うプロパティ名を入力してください。 Public の変数を Private として宣言行に書きます (ほかのモジュールから使われていないか確かめてください)。"_s,
               u"不可 38 38 行目: Global は標準モジュールでしか使えません。"_s,
               u"不可 39 39 行目: データ型に予約語は使えません。"_s,
               u"注意 40 Name String mstrName L | 40 行目: Get は既にあります。"_s};
    QTest::newRow("form")
        << u"frmOwner.frm"_s
        << QStringList{
               u"注意 45 Owner Form mfrmOwner LG | 45 行目: mfrm を型の接頭語と見て除きました。 データ型 Form はデータ型一覧にありません。"_s,
               u"可 46 Dirty Boolean m_blnDirty LG"_s,
               u"不可 47 47 行目: データ型を正しく入力してください。"_s,
               u"可 48 A Long mA LG"_s,
               u"不可 49 49 行目: 変数 MA は 48 行目で宣言されています。"_s,
               u"注意 50 Name TextBox mtxtName SG obj | 50 行目: WithEvents は宣言行に含まれません。 mtxt を型の接頭語と見て除きました。 データ型 TextBox はデータ型一覧にありません。"_s,
               u"不可 52 52 行目: Global は標準モジュールでしか使えません。"_s};
    QTest::newRow("user control")
        << u"ctlGauge.ctl"_s
        << QStringList{
               u"注意 38 Max Long m_Max LG - | 38 行目: 同じ名前の Property プロシージャがあります。"_s,
               u"注意 39 Value Long m_Value L | 39 行目: Get は既にあります。"_s,
               u"可 40 Price Currency mcurPrice LG"_s, u"可 40 Due Date mdtmDue LG"_s,
               u"不可 41 41 行目: プロパティ名に予約語は使えません。"_s};
    QTest::newRow("standard module")
        << u"basGlobals.bas"_s
        << QStringList{
               u"注意 14 User String gstrUser LG | 14 行目: Public の変数を Private として宣言行に書きます (ほかのモジュールから使われていないか確かめてください)。"_s,
               u"注意 15 Count Long glngCount LG | 15 行目: Global の変数を Private として宣言行に書きます (ほかのモジュールから使われていないか確かめてください)。"_s,
               u"注意 16 Name String sName LG | 16 行目: s を型の接頭語と見て除きました。"_s,
               u"注意 17 Index Long lIndex LG | 17 行目: l を型の接頭語と見て除きました。"_s,
               u"注意 18 Parent Object oParent SG obj | 18 行目: o を型の接頭語と見て除きました。"_s,
               u"可 20 Path String mstrPath LG"_s,
               u"可 20 Mode Integer mintMode LG"_s};
}

void TestDeclarationReader::exportedModules() {
    QFETCH(QString, file);
    QFETCH(QStringList, rows);
    const Context context;
    const ImportPlan plan =
        context.read(DeclarationReader::readModuleFile(QStringLiteral(TOLVANE_TEST_DATA "/modules/") + file));
    QStringList read;
    for (const ImportPlan::Row& row : plan.rows()) {
        if (row.status != ImportPlan::Status::Ignored)
            read << describe(row) +
                        (row.status == ImportPlan::Status::Caution ? u" | "_s + row.message : QString());
    }
    QCOMPARE(read, rows);
}

// A member of the user's own class: Set ticked and Let not makes it an object whose Get carries Set,
// as the editor writes it; New and WithEvents make one from the start.
void TestDeclarationReader::objectOfTheUsersClassKeepsSetInItsGet() {
    const Context context;
    ImportPlan plan =
        context.read(u"Private mclsOrder As clsOrder\r\nPrivate WithEvents mclsCust As clsCustomer\r\n"
                     u"Private mobjLog As New clsLog"_s);
    QCOMPARE(describe(plan.rows().at(0)), u"注意 1 Order clsOrder mclsOrder LG"_s);
    plan.setBox(0, ImportPlan::Box::Let, false);
    plan.setBox(0, ImportPlan::Box::Set, true);
    QCOMPARE(describe(plan.rows().at(0)), u"注意 1 Order clsOrder mclsOrder SG obj"_s);
    QCOMPARE(describe(plan.rows().at(1)), u"注意 2 Cust clsCustomer mclsCust SG obj"_s);
    QCOMPARE(describe(plan.rows().at(2)), u"注意 3 Log clsLog mobjLog SG obj"_s);
    const std::vector<ImportPlan::Addition> additions = plan.additions();
    QCOMPARE(additions.size(), std::size_t(3));
    for (const ImportPlan::Addition& addition : additions) {
        // The add command's order: the object flag before the procedure flags.
        clsProperty property;
        property.setParameter(u"vNewValue"_s);
        property.setPropertyName(addition.entry.propertyName);
        property.setDataType(addition.entry.dataType);
        property.setMemberName(addition.entry.memberName);
        property.setIsObject(addition.isObject);
        property.setLetProcedureFlg(addition.entry.let);
        property.setSetProcedureFlg(addition.entry.set);
        property.setGetProcedureFlg(addition.entry.get);
        const QString get =
            u"\r\n\tSet %1 = %2\r\n"_s.arg(addition.entry.propertyName, addition.entry.memberName);
        QVERIFY2(property.Procedures().contains(get), qPrintable(property.Procedures()));
    }
    // Let ticked again: an ordinary value, its Get without Set.
    plan.setBox(0, ImportPlan::Box::Set, false);
    plan.setBox(0, ImportPlan::Box::Let, true);
    QCOMPARE(plan.additions().at(0).isObject, 0);
}

void TestDeclarationReader::moduleFile_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");
    QTest::newRow("code page 932") << QByteArray("' \x96\xbc\x91\x4f\r\nPrivate mstrA As String")
                                   << u"' 名前\r\nPrivate mstrA As String"_s;
    QTest::newRow("UTF-8") << QByteArray("' \xe5\x90\x8d\xe5\x89\x8d\r\n") << u"' 名前\r\n"_s;
    QTest::newRow("UTF-8 with byte order mark") << QByteArray("\xef\xbb\xbf' x") << u"' x"_s;
    QTest::newRow("ASCII") << QByteArray("Dim mlngA&") << u"Dim mlngA&"_s;
    // As Notepad and some editors save: a byte order mark, then two bytes a character.
    QTest::newRow("UTF-16 little-endian")
        << QByteArray("\xff\xfe'\0 \0\x0d\x54\x4d\x52\r\0\n\0D\0i\0m\0", 20) << u"' 名前\r\nDim"_s;
    QTest::newRow("UTF-16 big-endian") << QByteArray("\xfe\xff\0'\0 \x54\x0d", 8) << u"' 名"_s;
}

void TestDeclarationReader::moduleFile() {
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    // The directory and the file in it are removed when the test function ends, so each table row
    // starts with an empty one.
    QTemporaryDir dir;
    const QString name = dir.filePath(u"clsA.cls"_s);
    TestFiles::writeAll(name, bytes);
    QCOMPARE(DeclarationReader::readModuleFile(name), text);
}

void TestDeclarationReader::moduleFileFaults() {
    QTemporaryDir dir;
    const auto errorOf = [](const QString& name) {
        try {
            DeclarationReader::readModuleFile(name);
        } catch (const VbError& error) {
            return error.number();
        }
        return 0;
    };
    QCOMPARE(errorOf(dir.filePath(u"missing.cls"_s)), 53);
    QCOMPARE(errorOf(dir.path()), 75);
    const QString large = dir.filePath(u"large.cls"_s);
    TestFiles::writeAll(large, QByteArray(DeclarationReader::MaxFileSize + 1, ' '));
    QCOMPARE(errorOf(large), 7);
    const QString fifo = dir.filePath(u"fifo.cls"_s);
    QVERIFY(::mkfifo(QFile::encodeName(fifo).constData(), 0600) == 0);
    QCOMPARE(errorOf(fifo), 75);
    // A lone half of a surrogate pair is no UTF-16 text.
    const QString broken = dir.filePath(u"broken.cls"_s);
    TestFiles::writeAll(broken, QByteArray("\xff\xfe\x00\xd8\x41\x00", 6));
    QCOMPARE(errorOf(broken), 13);
    // At the limit the file is read.
    const QString limit = dir.filePath(u"limit.cls"_s);
    TestFiles::writeAll(limit, QByteArray(DeclarationReader::MaxFileSize, ' '));
    QCOMPARE(errorOf(limit), 0);
}

// Runs with a core application only, so no display is needed. The moc include below is required
// because the class with Q_OBJECT is defined in a source file and not in a header.
QTEST_GUILESS_MAIN(TestDeclarationReader)
#include "tst_declarationreader.moc"
