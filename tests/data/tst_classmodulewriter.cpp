#include "data/ClassModuleWriter.h"
#include "model/clsProperty.h"

#include <QTest>
#include <vector>

using namespace Qt::StringLiterals;

// The class module file, byte for byte: the header the VBA editor exports for a class, the page's
// declarations and procedures as its two copies give them, code page 932 and CR LF throughout.

namespace {

// What the VBA editor's export of a new class module starts with, VB_Name aside.
QByteArray header(const QByteArray& className) {
    return "VERSION 1.0 CLASS\r\n"
           "BEGIN\r\n"
           "  MultiUse = -1  'True\r\n"
           "END\r\n"
           "Attribute VB_Name = \"" +
           className +
           "\"\r\n"
           "Attribute VB_GlobalNameSpace = False\r\n"
           "Attribute VB_Creatable = False\r\n"
           "Attribute VB_PredeclaredId = False\r\n"
           "Attribute VB_Exposed = False\r\n"
           "Option Explicit\r\n"
           "\r\n";
}

struct Definition {
    QString name;
    QString type;
    QString member;
    std::int16_t isObject;
    std::int16_t let;
    std::int16_t set;
    std::int16_t get;
};

// The page's two copies of these properties: each declaration line followed by CR LF, and the
// procedure blocks joined by CR LF.
std::pair<QString, QString> copiesOf(const std::vector<Definition>& definitions) {
    QString declarations;
    QString procedures;
    for (const Definition& d : definitions) {
        clsProperty property;
        property.setParameter(u"vNew"_s);
        property.setPropertyName(d.name);
        property.setDataType(d.type);
        property.setMemberName(d.member);
        property.setIsObject(d.isObject);
        property.setLetProcedureFlg(d.let);
        property.setSetProcedureFlg(d.set);
        property.setGetProcedureFlg(d.get);
        declarations += property.DeclarationMember() + u"\r\n"_s;
        if (&d != &definitions.front())
            procedures += u"\r\n"_s;
        procedures += property.Procedures();
    }
    return {declarations, procedures};
}

} // namespace

Q_DECLARE_METATYPE(std::vector<Definition>)

class tst_classmodulewriter : public QObject {
    Q_OBJECT

private slots:
    void writtenBytes_data();
    void writtenBytes();
    void characterWithoutCodePageForm();
    void className_data();
    void className();
};

void tst_classmodulewriter::writtenBytes_data() {
    QTest::addColumn<QString>("className");
    QTest::addColumn<std::vector<Definition>>("definitions");
    QTest::addColumn<QByteArray>("expected");

    QTest::newRow("no property") << u"Class1"_s << std::vector<Definition>{} << header("Class1") + "\r\n";
    QTest::newRow("Let and Get") << u"clsPerson"_s
                                 << std::vector<Definition>{{u"Name"_s, u"String"_s, u"m_strName"_s, 0, 1, 0,
                                                             1}}
                                 << header("clsPerson") + "Private m_strName As String\r\n"
                                                          "\r\n"
                                                          "Public Property Let Name(vNew As String)\r\n"
                                                          "\tm_strName = vNew\r\n"
                                                          "End Property\r\n"
                                                          "\r\n"
                                                          "Public Property Get Name() As String\r\n"
                                                          "\tName = m_strName\r\n"
                                                          "End Property\r\n";
    QTest::newRow("Set and Get of an object type")
        << u"clsOrder"_s
        << std::vector<Definition>{{u"Items"_s, u"Collection"_s, u"m_colItems"_s, 1, 0, 1, 1}}
        << header("clsOrder") + "Private m_colItems As Collection\r\n"
                                "\r\n"
                                "Public Property Set Items(vNew As Collection)\r\n"
                                "\tSet m_colItems = vNew\r\n"
                                "End Property\r\n"
                                "\r\n"
                                "Public Property Get Items() As Collection\r\n"
                                "\tSet Items = m_colItems\r\n"
                                "End Property\r\n";
    QTest::newRow("Let, Set and Get")
        << u"Class1"_s << std::vector<Definition>{{u"Value"_s, u"Variant"_s, u"mvarValue"_s, 0, 1, 1, 1}}
        << header("Class1") + "Private mvarValue As Variant\r\n"
                              "\r\n"
                              "Public Property Let Value(vNew As Variant)\r\n"
                              "\tmvarValue = vNew\r\n"
                              "End Property\r\n"
                              "\r\n"
                              "Public Property Set Value(vNew As Variant)\r\n"
                              "\tSet mvarValue = vNew\r\n"
                              "End Property\r\n"
                              "\r\n"
                              "Public Property Get Value() As Variant\r\n"
                              "\tValue = mvarValue\r\n"
                              "End Property\r\n";
    QTest::newRow("Get only") << u"Class1"_s
                              << std::vector<Definition>{{u"Count"_s, u"Long"_s, u"mlngCount"_s, 0, 0, 0, 1}}
                              << header("Class1") + "Private mlngCount As Long\r\n"
                                                    "\r\n"
                                                    "Public Property Get Count() As Long\r\n"
                                                    "\tCount = mlngCount\r\n"
                                                    "End Property\r\n";
    // A class of the user's own, outside the catalog: Set and not Let makes it an object.
    QTest::newRow("object types: own class and Object")
        << u"clsCustomer"_s
        << std::vector<Definition>{{u"Order"_s, u"clsOrder"_s, u"mclsOrder"_s, 1, 0, 1, 1},
                                   {u"Tag"_s, u"Object"_s, u"mobjTag"_s, 1, 0, 0, 1},
                                   {u"Owner"_s, u"clsOwner"_s, u"mOwner"_s, 1, 0, 1, 0}}
        << header("clsCustomer") + "Private mclsOrder As clsOrder\r\n"
                                   "Private mobjTag As Object\r\n"
                                   "Private mOwner As clsOwner\r\n"
                                   "\r\n"
                                   "Public Property Set Order(vNew As clsOrder)\r\n"
                                   "\tSet mclsOrder = vNew\r\n"
                                   "End Property\r\n"
                                   "\r\n"
                                   "Public Property Get Order() As clsOrder\r\n"
                                   "\tSet Order = mclsOrder\r\n"
                                   "End Property\r\n"
                                   "\r\n"
                                   "Public Property Get Tag() As Object\r\n"
                                   "\tSet Tag = mobjTag\r\n"
                                   "End Property\r\n"
                                   "\r\n"
                                   "Public Property Set Owner(vNew As clsOwner)\r\n"
                                   "\tSet mOwner = vNew\r\n"
                                   "End Property\r\n";
    // The type name in code page 932: 顧客 is 8C DA 8B 71.
    QTest::newRow("double-byte type name")
        << u"Class1"_s << std::vector<Definition>{{u"Client"_s, u"顧客"_s, u"mClient"_s, 0, 0, 0, 1}}
        << header("Class1") + "Private mClient As \x8c\xda\x8b\x71\r\n"
                              "\r\n"
                              "Public Property Get Client() As \x8c\xda\x8b\x71\r\n"
                              "\tClient = mClient\r\n"
                              "End Property\r\n";

    std::vector<Definition> full;
    QByteArray declarations;
    QByteArray procedures;
    for (int i = 0; i < 32767; ++i) {
        const QByteArray n = QByteArray::number(i);
        full.push_back({u"P"_s + QString::number(i), u"Long"_s, u"mlngP"_s + QString::number(i), 0, 1, 0, 1});
        declarations += "Private mlngP" + n + " As Long\r\n";
        if (i > 0)
            procedures += "\r\n";
        procedures += "Public Property Let P" + n + "(vNew As Long)\r\n\tmlngP" + n +
                      " = vNew\r\nEnd Property\r\n\r\nPublic Property Get P" + n + "() As Long\r\n\tP" + n +
                      " = mlngP" + n + "\r\nEnd Property\r\n";
    }
    QTest::newRow("32767 properties")
        << u"clsFull"_s << full << header("clsFull") + declarations + "\r\n" + procedures;
}

void tst_classmodulewriter::writtenBytes() {
    QFETCH(QString, className);
    QFETCH(std::vector<Definition>, definitions);
    QFETCH(QByteArray, expected);

    const auto [declarations, procedures] = copiesOf(definitions);
    const std::optional<QByteArray> bytes =
        ClassModuleWriter::moduleBytes(className, declarations, procedures);
    QVERIFY(bytes.has_value());
    if (*bytes != expected) {
        // The first place where they part, readable.
        qsizetype at = 0;
        while (at < bytes->size() && at < expected.size() && bytes->at(at) == expected.at(at))
            ++at;
        QCOMPARE(bytes->mid(std::max<qsizetype>(at - 40, 0), 120),
                 expected.mid(std::max<qsizetype>(at - 40, 0), 120));
    }
    QCOMPARE(bytes->size(), expected.size());
    // CR LF throughout: no CR or LF stands alone.
    QCOMPARE(bytes->count("\r\n"), bytes->count('\r'));
    QCOMPARE(bytes->count("\r\n"), bytes->count('\n'));
}

void tst_classmodulewriter::characterWithoutCodePageForm() {
    // U+00E9 and U+1F600 have no code page 932 form: nothing is written rather than other bytes.
    QVERIFY(!ClassModuleWriter::moduleBytes(u"Class1"_s, u"Private mCafé As String\r\n"_s, QString()));
    QVERIFY(!ClassModuleWriter::moduleBytes(u"Class1"_s, QString(), u"' \U0001F600\r\n"_s));
    QVERIFY(ClassModuleWriter::moduleBytes(u"Class1"_s, u"Private m顧客 As String\r\n"_s, QString()));
}

void tst_classmodulewriter::className_data() {
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QString>("className");
    QTest::addColumn<bool>("valid");
    QTest::newRow("suggested name") << u"/home/u/Class1.cls"_s << u"Class1"_s << true;
    QTest::newRow("no suffix") << u"/home/u/clsOrder"_s << u"clsOrder"_s << true;
    QTest::newRow("other suffix") << u"/home/u/clsOrder.txt"_s << u"clsOrder"_s << true;
    QTest::newRow("underscore and digits") << u"/tmp/c_Order2.cls"_s << u"c_Order2"_s << true;
    QTest::newRow("40 characters") << u"/tmp/"_s + QString(40, u'C') + u".cls"_s << QString(40, u'C') << true;
    QTest::newRow("41 characters") << u"/tmp/"_s + QString(41, u'C') + u".cls"_s << QString(41, u'C')
                                   << false;
    QTest::newRow("two dots") << u"/tmp/my.class.cls"_s << u"my.class"_s << false;
    QTest::newRow("starts with a digit") << u"/tmp/1Class.cls"_s << u"1Class"_s << false;
    QTest::newRow("hyphen") << u"/tmp/Class-1.cls"_s << u"Class-1"_s << false;
    QTest::newRow("blank") << u"/tmp/Class 1.cls"_s << u"Class 1"_s << false;
    QTest::newRow("Japanese") << u"/tmp/顧客.cls"_s << u"顧客"_s << false;
    QTest::newRow("only the suffix") << u"/tmp/.cls"_s << QString() << false;
}

void tst_classmodulewriter::className() {
    QFETCH(QString, fileName);
    QFETCH(QString, className);
    QFETCH(bool, valid);
    QCOMPARE(ClassModuleWriter::classNameOf(fileName), className);
    QCOMPARE(ClassModuleWriter::isClassName(className), valid);
}

QTEST_GUILESS_MAIN(tst_classmodulewriter)
#include "tst_classmodulewriter.moc"
