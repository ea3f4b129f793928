/*
 * Checks the Visual Basic property procedures and the declaration line that a single definition
 * produces. A test writes the fields with writeFields, then the Let, Set and Get flags with
 * writeFlags, and compares the joined text from Procedures with an expected one. That order
 * matters: a flag write builds or drops its own text from the fields as they are then, while
 * DeclarationMember follows the current fields. Several tests break the order on purpose to show
 * which text keeps which values. The error recorder spans every test through init and cleanup.
 */
#include "model/clsProperty.h"
#include "support/Recorders.h"

#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Field values of one definition, written in the order the property page writes them.
struct Fields {
    // The data rows fill this struct by position, and four of its members are strings, so swapping
    // two of them would still compile but put values into the wrong fields.
    QString parameter;
    QString propertyName;
    QString dataType;
    QString memberName;
    std::int16_t isObject = 0;
};

// Writing fields builds no procedure text, so this has to come before writeFlags; the other way
// round, a new definition would get texts with empty names.
void writeFields(clsProperty& property, const Fields& fields) {
    property.setParameter(fields.parameter);
    property.setPropertyName(fields.propertyName);
    property.setDataType(fields.dataType);
    property.setMemberName(fields.memberName);
    property.setIsObject(fields.isObject);
}

// Any value can be passed, not just 0 and 1, since the rows also test how 2 and -1 are taken.
// Calling it again with the same values is how a test has the texts rebuilt.
void writeFlags(clsProperty& property, std::int16_t let, std::int16_t set, std::int16_t get) {
    property.setLetProcedureFlg(let);
    property.setSetProcedureFlg(set);
    property.setGetProcedureFlg(get);
}

const Fields NameString{u"vNew"_s, u"Name"_s, u"String"_s, u"m_strName"_s, 0};

// The three procedures of NameString, each ending with its own CR LF.
const QString NameLet =
    u"Public Property Let Name(vNew As String)\r\n\tm_strName = vNew\r\nEnd Property\r\n"_s;
const QString NameSet =
    u"Public Property Set Name(vNew As String)\r\n\tSet m_strName = vNew\r\nEnd Property\r\n"_s;
const QString NameGet = u"Public Property Get Name() As String\r\n\tName = m_strName\r\nEnd Property\r\n"_s;

} // namespace

// Registers the struct as a Qt meta-type, so a data row can carry all five fields in one column.
// The macro has to stand at global scope, outside the unnamed namespace.
Q_DECLARE_METATYPE(Fields)

class TestProperty : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void workedExamples_data();
    void workedExamples();
    void generatedText_data();
    void generatedText();
    void joinOrderIgnoresWriteOrder_data();
    void joinOrderIgnoresWriteOrder();
    void flagWriteDropsOrRebuilds_data();
    void flagWriteDropsOrRebuilds();
    void laterFieldWritesWaitForTheFlag_data();
    void laterFieldWritesWaitForTheFlag();
    void eachTextKeepsTheFieldsOfItsOwnFlagWrite();
    void newDefinitionIsEmpty();

private:
    // Qt Test runs init before and cleanup after each data row as well as each plain test, so the
    // recorder is new for every row and a report is charged to the row that caused it.
    std::unique_ptr<ErrorRecorder> m_errors;
};

void TestProperty::init() {
    m_errors = std::make_unique<ErrorRecorder>();
}

void TestProperty::cleanup() {
    // Nothing in ordinary use of a definition may reach the error report.
    QCOMPARE(m_errors->places(), QStringList());
    m_errors.reset();
}

void TestProperty::workedExamples_data() {
    QTest::addColumn<Fields>("fields");
    QTest::addColumn<int>("let");
    QTest::addColumn<int>("set");
    QTest::addColumn<int>("get");
    QTest::addColumn<QString>("procedures");
    QTest::addColumn<int>("proceduresLength");
    QTest::addColumn<QString>("declaration");

    QTest::newRow("String with Let and Get") << NameString << 1 << 0 << 1
                                             << u"Public Property Let Name(vNew As String)\r\n"
                                                u"\tm_strName = vNew\r\n"
                                                u"End Property\r\n"
                                                u"\r\n"
                                                u"Public Property Get Name() As String\r\n"
                                                u"\tName = m_strName\r\n"
                                                u"End Property\r\n"_s
                                             << 148 << u"Private m_strName As String"_s;
    QTest::newRow("Collection with Set and Get")
        << Fields{u"vNew"_s, u"Items"_s, u"Collection"_s, u"m_colItems"_s, 1} << 0 << 1 << 1
        << u"Public Property Set Items(vNew As Collection)\r\n"
           u"\tSet m_colItems = vNew\r\n"
           u"End Property\r\n"
           u"\r\n"
           u"Public Property Get Items() As Collection\r\n"
           u"\tSet Items = m_colItems\r\n"
           u"End Property\r\n"_s
        << 169 << u"Private m_colItems As Collection"_s;
}

void TestProperty::workedExamples() {
    QFETCH(Fields, fields);
    QFETCH(int, let);
    QFETCH(int, set);
    QFETCH(int, get);
    QFETCH(QString, procedures);
    QFETCH(int, proceduresLength);
    QFETCH(QString, declaration);

    clsProperty property;
    writeFields(property, fields);
    writeFlags(property, static_cast<std::int16_t>(let), static_cast<std::int16_t>(set),
               static_cast<std::int16_t>(get));

    QCOMPARE(property.Procedures(), procedures);
    QCOMPARE(property.Procedures().size(), proceduresLength);
    QCOMPARE(property.DeclarationMember(), declaration);
}

void TestProperty::generatedText_data() {
    QTest::addColumn<Fields>("fields");
    QTest::addColumn<int>("let");
    QTest::addColumn<int>("set");
    QTest::addColumn<int>("get");
    QTest::addColumn<QString>("procedures");

    QTest::newRow("only Get has no break before it") << NameString << 0 << 0 << 1 << NameGet;
    QTest::newRow("only Let") << NameString << 1 << 0 << 0 << NameLet;
    QTest::newRow("Set with an ordinary type") << NameString << 0 << 1 << 0 << NameSet;
    // Each text already ends with CR LF, so one more between two neighbours makes exactly one
    // empty line. Nothing goes before the first text or after the last, and with no text wanted
    // the result is an empty string.
    QTest::newRow("all three, one empty line between neighbours")
        << NameString << 1 << 1 << 1 << NameLet + u"\r\n"_s + NameSet + u"\r\n"_s + NameGet;
    QTest::newRow("none wanted") << NameString << 0 << 0 << 0 << QString();
    // Any value other than 0 asks for the procedure, here 2 and in the next row -1. A comparison
    // with 1 would lose both texts.
    QTest::newRow("flag 2 counts as wanted") << NameString << 2 << 0 << 2 << NameLet + u"\r\n"_s + NameGet;
    QTest::newRow("flag -1 counts as wanted") << NameString << -1 << -1 << 0 << NameLet + u"\r\n"_s + NameSet;

    Fields object = NameString;
    object.isObject = 1;
    QTest::newRow("IsObject 1 assigns with Set")
        << object << 0 << 0 << 1
        << u"Public Property Get Name() As String\r\n\tSet Name = m_strName\r\nEnd Property\r\n"_s;
    object.isObject = -1;
    // IsObject is stricter than the flags: only 1 gives the Set assignment, while -1 and 2 yield
    // the same Get text as 0. The struct is changed between rows, which works because each row
    // stores its own copy.
    QTest::newRow("IsObject -1 is no object type") << object << 0 << 0 << 1 << NameGet;
    object.isObject = 2;
    QTest::newRow("IsObject 2 is no object type") << object << 0 << 0 << 1 << NameGet;

    // An empty parameter is not replaced by a default: the heading reads "Name( As String)" and
    // the assignment ends right after the equals sign and its blank.
    Fields noParameter = NameString;
    noParameter.parameter.clear();
    QTest::newRow("empty Parameter used unchanged")
        << noParameter << 1 << 1 << 0
        << u"Public Property Let Name( As String)\r\n\tm_strName = \r\nEnd Property\r\n"
           u"\r\n"
           u"Public Property Set Name( As String)\r\n\tSet m_strName = \r\nEnd Property\r\n"_s;

    // Blanks and tabs in a field go into the text as they are. The name " Name" after "Let " gives
    // two blanks, and the parameter " v " gives "( v  As", with its own trailing blank plus the
    // fixed one before As.
    QTest::newRow("field values kept untrimmed")
        << Fields{u" v "_s, u" Name"_s, u"String "_s, u"\tm"_s, 0} << 1 << 0 << 1
        << u"Public Property Let  Name( v  As String )\r\n\t\tm =  v \r\nEnd Property\r\n"
           u"\r\n"
           u"Public Property Get  Name() As String \r\n\t Name = \tm\r\nEnd Property\r\n"_s;
    QTest::newRow("Japanese names")
        << Fields{u"値"_s, u"名前"_s, u"String"_s, u"m_名前"_s, 0} << 1 << 0 << 0
        << u"Public Property Let 名前(値 As String)\r\n\tm_名前 = 値\r\nEnd Property\r\n"_s;
}

void TestProperty::generatedText() {
    QFETCH(Fields, fields);
    QFETCH(int, let);
    QFETCH(int, set);
    QFETCH(int, get);
    QFETCH(QString, procedures);

    clsProperty property;
    writeFields(property, fields);
    writeFlags(property, static_cast<std::int16_t>(let), static_cast<std::int16_t>(set),
               static_cast<std::int16_t>(get));

    QCOMPARE(property.Procedures(), procedures);
    // The flags keep the value written, not a normalised one.
    QCOMPARE(property.LetProcedureFlg(), let);
    QCOMPARE(property.SetProcedureFlg(), set);
    QCOMPARE(property.GetProcedureFlg(), get);
    QCOMPARE(property.IsObject(), fields.isObject);
    QCOMPARE(property.DeclarationMember(), u"Private "_s + fields.memberName + u" As "_s + fields.dataType);
}

void TestProperty::joinOrderIgnoresWriteOrder_data() {
    QTest::addColumn<QString>("order");
    for (const char* order : {"LSG", "LGS", "SLG", "SGL", "GLS", "GSL"})
        QTest::newRow(order) << QString::fromLatin1(order);
}

void TestProperty::joinOrderIgnoresWriteOrder() {
    QFETCH(QString, order);

    clsProperty property;
    writeFields(property, NameString);
    // L, S and G each write one flag, so the six rows cover every order of three writes. The
    // expected text is the same for all: Let, then Set, then Get.
    for (const QChar flag : order) {
        if (flag == u'L')
            property.setLetProcedureFlg(1);
        else if (flag == u'S')
            property.setSetProcedureFlg(1);
        else
            property.setGetProcedureFlg(1);
    }

    QCOMPARE(property.Procedures(), NameLet + u"\r\n"_s + NameSet + u"\r\n"_s + NameGet);
}

void TestProperty::flagWriteDropsOrRebuilds_data() {
    QTest::addColumn<int>("secondWrite");
    QTest::addColumn<int>("thirdWrite");
    QTest::addColumn<QString>("afterSecond");
    QTest::addColumn<QString>("afterThird");

    const QString renamedLet =
        u"Public Property Let Title(vNew As Variant)\r\n\tm_vntTitle = vNew\r\nEnd Property\r\n"_s;
    const QString renamedGet =
        u"Public Property Get Title() As Variant\r\n\tTitle = m_vntTitle\r\nEnd Property\r\n"_s;
    QTest::newRow("0 drops, 1 rebuilds from current fields")
        << 0 << 1 << NameGet << renamedLet + u"\r\n"_s + renamedGet;
    // Writing 1 over 1 must still rebuild the Let text. A setter that returned early on an
    // unchanged value would leave the old name, type and member in it after the third write.
    QTest::newRow("same value again rebuilds")
        << 1 << 1 << NameLet + u"\r\n"_s + NameGet << renamedLet + u"\r\n"_s + renamedGet;
    // With Let written as 0 both times, the changed fields show only in the Get text, which the
    // test rebuilds itself at the end.
    QTest::newRow("0 twice stays empty") << 0 << 0 << NameGet << renamedGet;
}

// Let and Get are wanted, the fields change, and the Let flag is written twice more. The Get flag is
// written after each field change too, so only the Let text tells what the Let writes did.
void TestProperty::flagWriteDropsOrRebuilds() {
    QFETCH(int, secondWrite);
    QFETCH(int, thirdWrite);
    QFETCH(QString, afterSecond);
    QFETCH(QString, afterThird);

    clsProperty property;
    writeFields(property, NameString);
    writeFlags(property, 1, 0, 1);

    property.setLetProcedureFlg(static_cast<std::int16_t>(secondWrite));
    if (secondWrite == 0)
        QCOMPARE(property.LetProcedure(), QString());
    QCOMPARE(property.Procedures(), afterSecond);

    property.setPropertyName(u"Title"_s);
    property.setDataType(u"Variant"_s);
    property.setMemberName(u"m_vntTitle"_s);
    property.setLetProcedureFlg(static_cast<std::int16_t>(thirdWrite));
    property.setGetProcedureFlg(1);
    QCOMPARE(property.Procedures(), afterThird);
}

void TestProperty::laterFieldWritesWaitForTheFlag_data() {
    QTest::addColumn<QString>("field");
    // One string column serves all five fields; the test turns it into a number for IsObject, the
    // branch taken for a field name that matches none of the others.
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("declaration");
    QTest::addColumn<QString>("rebuilt");

    QTest::newRow("MemberName")
        << u"MemberName"_s << u"m_sName"_s << u"Private m_sName As String"_s
        << u"Public Property Let Name(vNew As String)\r\n\tm_sName = vNew\r\nEnd Property\r\n"
           u"\r\n"
           u"Public Property Get Name() As String\r\n\tName = m_sName\r\nEnd Property\r\n"_s;
    QTest::newRow("DataType")
        << u"DataType"_s << u"Long"_s << u"Private m_strName As Long"_s
        << u"Public Property Let Name(vNew As Long)\r\n\tm_strName = vNew\r\nEnd Property\r\n"
           u"\r\n"
           u"Public Property Get Name() As Long\r\n\tName = m_strName\r\nEnd Property\r\n"_s;
    QTest::newRow("PropertyName")
        << u"PropertyName"_s << u"Title"_s << u"Private m_strName As String"_s
        << u"Public Property Let Title(vNew As String)\r\n\tm_strName = vNew\r\nEnd Property\r\n"
           u"\r\n"
           u"Public Property Get Title() As String\r\n\tTitle = m_strName\r\nEnd Property\r\n"_s;
    // A Get procedure takes no parameter, so after the rebuild only the Let text changes, in both
    // its heading and its assignment.
    QTest::newRow("Parameter")
        << u"Parameter"_s << u"vValue"_s << u"Private m_strName As String"_s
        << u"Public Property Let Name(vValue As String)\r\n\tm_strName = vValue\r\nEnd Property\r\n"
           u"\r\n"_s +
               NameGet;
    // IsObject touches only the Get body here: the Let assignment stays plain even when the flag
    // is written again with IsObject 1.
    QTest::newRow("IsObject after the Get flag")
        << u"IsObject"_s << u"1"_s << u"Private m_strName As String"_s
        << NameLet + u"\r\n"
                     u"Public Property Get Name() As String\r\n\tSet Name = m_strName\r\nEnd Property\r\n"_s;
}

// A field written after the flags shows at once in the declaration line, but reaches the procedure
// texts only when the flags are written again.
void TestProperty::laterFieldWritesWaitForTheFlag() {
    QFETCH(QString, field);
    QFETCH(QString, value);
    QFETCH(QString, declaration);
    QFETCH(QString, rebuilt);

    clsProperty property;
    writeFields(property, NameString);
    writeFlags(property, 1, 0, 1);
    const QString before = property.Procedures();
    QCOMPARE(before, NameLet + u"\r\n"_s + NameGet);

    if (field == u"MemberName")
        property.setMemberName(value);
    else if (field == u"DataType")
        property.setDataType(value);
    else if (field == u"PropertyName")
        property.setPropertyName(value);
    else if (field == u"Parameter")
        property.setParameter(value);
    else
        property.setIsObject(static_cast<std::int16_t>(value.toInt()));

    // The declaration line uses only member name and data type, so it changes in those two rows
    // and stays "Private m_strName As String" in the other three.
    QCOMPARE(property.DeclarationMember(), declaration);
    QCOMPARE(property.Procedures(), before);

    writeFlags(property, 1, 0, 1);
    QCOMPARE(property.Procedures(), rebuilt);
}

// Flags and fields written in turns: every text shows the fields of the moment its own flag was written,
// however many fields change afterwards.
void TestProperty::eachTextKeepsTheFieldsOfItsOwnFlagWrite() {
    clsProperty property;
    writeFields(property, NameString);
    // Let is built here with the original fields. Get follows the rename, so it has Title with the
    // old String and m_strName. Set comes after member and type changed, so it has Title, Long and
    // m_x. The last three field writes reach no text, as no flag is written after them.
    property.setLetProcedureFlg(1);
    property.setPropertyName(u"Title"_s);
    property.setGetProcedureFlg(1);
    property.setMemberName(u"m_x"_s);
    property.setDataType(u"Long"_s);
    property.setSetProcedureFlg(1);
    property.setParameter(u"vValue"_s);
    property.setIsObject(1);
    property.setPropertyName(u"Other"_s);

    const QString expected =
        NameLet + u"\r\n"
                  u"Public Property Set Title(vNew As Long)\r\n\tSet m_x = vNew\r\nEnd Property\r\n"
                  u"\r\n"
                  u"Public Property Get Title() As String\r\n\tTitle = m_strName\r\nEnd Property\r\n"_s;
    QCOMPARE(property.Procedures(), expected);
    QCOMPARE(property.DeclarationMember(), u"Private m_x As Long"_s);

    // Dropping one text leaves the others as they were.
    property.setSetProcedureFlg(0);
    // With the middle text gone, a single CR LF separates Let and Get, so no double gap is left
    // behind.
    QCOMPARE(property.Procedures(),
             NameLet +
                 u"\r\nPublic Property Get Title() As String\r\n\tTitle = m_strName\r\nEnd Property\r\n"_s);
}

void TestProperty::newDefinitionIsEmpty() {
    const clsProperty property;
    QCOMPARE(property.Procedures(), QString());
    // The fixed words stay even when both fields are empty, so two blanks stand between Private
    // and As and one follows As. A caller cannot tell an unfilled definition by an empty
    // declaration.
    QCOMPARE(property.DeclarationMember(), u"Private  As "_s);
    QCOMPARE(property.LetProcedure(), QString());
    QCOMPARE(property.SetProcedure(), QString());
    QCOMPARE(property.GetProcedure(), QString());
    QCOMPARE(property.DeleteFlg(), 0);
    QCOMPARE(property.IsObject(), 0);
}

// Each of the two test files brings its own main this way, so they have to be built as separate
// programs.
QTEST_GUILESS_MAIN(TestProperty)
#include "tst_property.moc"
