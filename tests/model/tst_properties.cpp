/*
 * Checks a list of property definitions through its public calls: adding, finding by name,
 * position or declaration line, marking as deleted, and emptying. Tests fill a fresh list with
 * addFilled or addNameAndAge, and positionOf turns a definition handed back into its place, so
 * identity is checked and not just field values. An ErrorRecorder shows which reports the calls
 * cause, since a miss by name stays silent while a miss by position is reported. A deleted
 * definition keeps its place, so positions stay stable until DeleteAll.
 */
#include "model/clsProperties.h"
#include "support/Recorders.h"

#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Adds a definition the way the property page does and gives it back.
std::shared_ptr<clsProperty> addFilled(clsProperties& list, const QString& name, const QString& type,
                                       const QString& member) {
    // AddProperty tells only success or failure, so the new definition is fetched from the last
    // position: with two stored definitions that is 2 - 1 = 1. The list stops at 32767
    // definitions, so the cast keeps the value.
    if (!list.AddProperty())
        return nullptr;
    auto property = list.Property(static_cast<std::int16_t>(list.PropertyCount() - 1));
    property->setPropertyName(name);
    property->setDataType(type);
    property->setMemberName(member);
    property->setIsObject(0);
    // The procedure flags come last because a flag write builds its text from the fields of that
    // moment; written earlier, the Let and Get texts would lack name, type and member.
    property->setLetProcedureFlg(1);
    property->setSetProcedureFlg(0);
    property->setGetProcedureFlg(1);
    return property;
}

// The list of the examples: Name at position 0, Age at position 1.
void addNameAndAge(clsProperties& list) {
    addFilled(list, u"Name"_s, u"String"_s, u"m_strName"_s);
    addFilled(list, u"Age"_s, u"Integer"_s, u"m_intAge"_s);
}

// Position of a definition in the list, -1 for none.
int positionOf(const clsProperties& list, const std::shared_ptr<clsProperty>& property) {
    // Null gives -1, the value the data rows use for a miss, while the -2 at the end keeps a stray
    // copy from passing as one.
    if (!property)
        return -1;
    for (std::int16_t i = 0; i < list.PropertyCount(); ++i) {
        // Compares pointers, not fields, so two definitions with equal names stay distinct. The
        // index stays inside the list, so the scan itself adds no position report that would spoil
        // a later check of the recorder.
        if (list.Property(i) == property)
            return i;
    }
    return -2; // handed out, but not one of the stored definitions
}

// The parameter a definition received shows only in its Let heading.
QString letHeading(const clsProperty& property) {
    return property.LetProcedure().section(u"\r\n"_s, 0, 0);
}

} // namespace

// Each test builds its own list, so nothing carries over from one row or test to the next. Qt Test
// feeds a test from the slot of the same name plus _data, so the two must be renamed together.
class TestProperties : public QObject {
    Q_OBJECT

private slots:
    void lookUpByName_data();
    void lookUpByName();
    void lookUpByPosition_data();
    void lookUpByPosition();
    void searchByDeclaration_data();
    void searchByDeclaration();
    void caseOnlyDifferentEntriesGiveTheLowerPosition_data();
    void caseOnlyDifferentEntriesGiveTheLowerPosition();
    void deleteMarksInPlace_data();
    void deleteMarksInPlace();
    void deleteWithoutMatchChangesNothing_data();
    void deleteWithoutMatchChangesNothing();
    void deleteThenAddAgain();
    void addGivesTheCurrentParameter();
    void deleteAllEmptiesButKeepsParameter();
    void limitOf32767Definitions();
};

void TestProperties::lookUpByName_data() {
    QTest::addColumn<QString>("key");
    QTest::addColumn<int>("position");
    QTest::newRow("same case") << u"Name"_s << 0;
    QTest::newRow("upper case") << u"NAME"_s << 0;
    QTest::newRow("lower case, second entry") << u"age"_s << 1;
    QTest::newRow("leading blank") << u" Name"_s << -1;
    QTest::newRow("trailing blank") << u"Name "_s << -1;
    QTest::newRow("prefix only") << u"Nam"_s << -1;
    QTest::newRow("unknown") << u"Title"_s << -1;
    QTest::newRow("empty") << QString() << -1;
}

void TestProperties::lookUpByName() {
    QFETCH(QString, key);
    QFETCH(int, position);

    clsProperties list;
    addNameAndAge(list);
    ErrorRecorder errors;

    QCOMPARE(positionOf(list, list.Property(key)), position);
    QCOMPARE(errors.places(), QStringList());
}

void TestProperties::lookUpByPosition_data() {
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("position");
    QTest::addColumn<QString>("name");
    QTest::newRow("first") << 2 << 0 << u"Name"_s;
    QTest::newRow("last") << 2 << 1 << u"Age"_s;
    QTest::newRow("one past the end") << 2 << 2 << QString();
    QTest::newRow("negative") << 2 << -1 << QString();
    // 32767 is the largest std::int16_t, so the cast in the test keeps it; a larger row value
    // would turn into some other position.
    QTest::newRow("largest position") << 2 << 32767 << QString();
    QTest::newRow("empty list") << 0 << 0 << QString();
}

void TestProperties::lookUpByPosition() {
    QFETCH(int, count);
    QFETCH(int, position);
    QFETCH(QString, name);

    clsProperties list;
    if (count > 0)
        addNameAndAge(list);
    ErrorRecorder errors;

    const auto property = list.Property(static_cast<std::int16_t>(position));
    if (name.isEmpty()) {
        QVERIFY(!property);
        QCOMPARE(errors.places(), QStringList{u"clsProperties Get Property"_s});
        // A miss by position gives null and one report with number 9. first() needs an entry, and
        // the comparison before it ends the test when there is none.
        QCOMPARE(errors.errors.first().number, 9);
    } else {
        QVERIFY(property);
        QCOMPARE(property->PropertyName(), name);
        QCOMPARE(errors.places(), QStringList());
        // The stored definition itself: what the holder writes is the list's.
        property->setMemberName(u"m_changed"_s);
        QCOMPARE(list.Property(name)->MemberName(), u"m_changed"_s);
    }
}

void TestProperties::searchByDeclaration_data() {
    QTest::addColumn<QString>("declaration");
    QTest::addColumn<int>("position");
    QTest::newRow("same case") << u"Private m_intAge As Integer"_s << 1;
    // Only letter case may differ. The whole line from Private to the type is compared, so this
    // finds m_strName at 0, while an added blank, another type or the bare member name finds
    // nothing.
    QTest::newRow("other case") << u"PRIVATE M_STRNAME AS string"_s << 0;
    QTest::newRow("trailing blank") << u"Private m_strName As String "_s << -1;
    QTest::newRow("other type") << u"Private m_strName As Variant"_s << -1;
    QTest::newRow("member name alone") << u"m_strName"_s << -1;
    QTest::newRow("empty") << QString() << -1;
}

void TestProperties::searchByDeclaration() {
    QFETCH(QString, declaration);
    QFETCH(int, position);

    clsProperties list;
    addNameAndAge(list);
    ErrorRecorder errors;

    QCOMPARE(positionOf(list, list.SearchProperty(declaration)), position);
    QCOMPARE(errors.places(), QStringList());
}

void TestProperties::caseOnlyDifferentEntriesGiveTheLowerPosition_data() {
    QTest::addColumn<bool>("byDeclaration");
    QTest::addColumn<QString>("firstMember");
    QTest::addColumn<QString>("secondMember");
    // Here m_name takes position 0 and M_NAME position 1. The key "Private M_NAME As String"
    // equals the second entry exactly, yet 0 is expected: order in the list decides, not the
    // closer match in case.
    QTest::newRow("declaration, lower-case first") << true << u"m_name"_s << u"M_NAME"_s;
    QTest::newRow("declaration, upper-case first") << true << u"M_NAME"_s << u"m_name"_s;
    QTest::newRow("name, lower-case first") << false << u"m_name"_s << u"M_NAME"_s;
}

// Two live definitions that differ only in letter case: either key finds the one at position 0.
void TestProperties::caseOnlyDifferentEntriesGiveTheLowerPosition() {
    QFETCH(bool, byDeclaration);
    QFETCH(QString, firstMember);
    QFETCH(QString, secondMember);

    clsProperties list;
    addFilled(list, firstMember, u"String"_s, firstMember);
    addFilled(list, secondMember, u"String"_s, secondMember);

    for (const QString& member : {firstMember, secondMember}) {
        const auto found = byDeclaration ? list.SearchProperty(u"Private "_s + member + u" As String"_s)
                                         : list.Property(member);
        QCOMPARE(positionOf(list, found), 0);
    }
}

void TestProperties::deleteMarksInPlace_data() {
    QTest::addColumn<QString>("nameKey");
    QTest::addColumn<int>("positionKey");
    QTest::newRow("by name") << u"Name"_s << -1;
    QTest::newRow("by name in other case") << u"nAmE"_s << -1;
    QTest::newRow("by position") << QString() << 0;
}

void TestProperties::deleteMarksInPlace() {
    QFETCH(QString, nameKey);
    QFETCH(int, positionKey);

    clsProperties list;
    addNameAndAge(list);
    const auto name = list.Property(std::int16_t{0});
    const auto age = list.Property(std::int16_t{1});
    const QString nameProcedures = name->Procedures();
    ErrorRecorder errors;

    QVERIFY(positionKey < 0 ? list.DeleteProperty(nameKey)
                            : list.DeleteProperty(static_cast<std::int16_t>(positionKey)));

    // Deleting sets DeleteFlg to -1 and leaves count, place, name and texts alone. Lookup by
    // position still gives the marked definition, whereas lookup by name or declaration passes
    // over it.
    QCOMPARE(list.PropertyCount(), 2);
    QCOMPARE(list.Property(std::int16_t{0}), name);
    QCOMPARE(name->DeleteFlg(), -1);
    QCOMPARE(name->PropertyName(), u"Name"_s);
    QCOMPARE(name->Procedures(), nameProcedures);
    QCOMPARE(list.Property(std::int16_t{1}), age);
    QCOMPARE(age->DeleteFlg(), 0);
    QVERIFY(!list.Property(u"Name"_s));
    QVERIFY(!list.SearchProperty(u"Private m_strName As String"_s));
    QCOMPARE(list.Property(u"Age"_s), age);
    QCOMPARE(errors.places(), QStringList());
}

void TestProperties::deleteWithoutMatchChangesNothing_data() {
    QTest::addColumn<QString>("nameKey");
    QTest::addColumn<int>("positionKey");
    QTest::addColumn<QStringList>("reported");
    QTest::newRow("unknown name") << u"Title"_s << -1 << QStringList();
    QTest::newRow("name with a leading blank") << u" Name"_s << -1 << QStringList();
    // This key triggers an extra delete in the test, which leaves the flags 0, -1, -1, so no live
    // definition called Age remains.
    QTest::newRow("name only a marked definition bears") << u"Age"_s << -1 << QStringList();
    // Position 3 is one past the three stored definitions. The report names the same place as a
    // failed lookup by position, yet DeleteProperty still returns true, so its result does not
    // tell whether anything was marked.
    QTest::newRow("position outside the list")
        << QString() << 3 << QStringList{u"clsProperties Get Property"_s};
}

// The list holds Name, a marked Age and a live Age; the delete must touch none of them.
void TestProperties::deleteWithoutMatchChangesNothing() {
    QFETCH(QString, nameKey);
    QFETCH(int, positionKey);
    QFETCH(QStringList, reported);

    clsProperties list;
    addNameAndAge(list);
    list.DeleteProperty(u"Age"_s);
    // The first Age stays marked at position 1 and the new one goes to position 2, giving the
    // flags 0, -1, 0.
    addFilled(list, u"Age"_s, u"Integer"_s, u"m_intAge"_s);
    if (nameKey == u"Age")
        list.DeleteProperty(u"Age"_s); // now Age is borne by marked definitions only
    QList<std::int16_t> marksBefore;
    for (std::int16_t i = 0; i < list.PropertyCount(); ++i)
        marksBefore << list.Property(i)->DeleteFlg();
    ErrorRecorder errors;

    QVERIFY(positionKey < 0 ? list.DeleteProperty(nameKey)
                            : list.DeleteProperty(static_cast<std::int16_t>(positionKey)));

    QCOMPARE(errors.places(), reported);
    QCOMPARE(list.PropertyCount(), 3);
    for (std::int16_t i = 0; i < list.PropertyCount(); ++i)
        QCOMPARE(list.Property(i)->DeleteFlg(), marksBefore.at(i));
}

void TestProperties::deleteThenAddAgain() {
    clsProperties list;
    addNameAndAge(list);
    const auto first = list.Property(u"Name"_s);
    QVERIFY(list.DeleteProperty(u"Name"_s));

    // The new definition goes to the end, at position 2, instead of reusing the marked place 0.
    // Both bear the same name, so the lookups by text must pass over position 0 to reach the live
    // one.
    const auto second = addFilled(list, u"Name"_s, u"String"_s, u"m_strName"_s);

    QCOMPARE(list.PropertyCount(), 3);
    QCOMPARE(positionOf(list, list.Property(u"Name"_s)), 2);
    QCOMPARE(positionOf(list, list.SearchProperty(u"Private m_strName As String"_s)), 2);
    QCOMPARE(list.Property(std::int16_t{0}), first);
    QCOMPARE(first->DeleteFlg(), -1);
    QCOMPARE(second->DeleteFlg(), 0);
    QCOMPARE(first->PropertyName(), second->PropertyName());
}

void TestProperties::addGivesTheCurrentParameter() {
    clsProperties list;
    QCOMPARE(list.Parameter(), QString());
    QVERIFY(list.AddProperty()); // made before any parameter name was written
    // A new parameter name reaches only definitions added afterwards: position 0 keeps the empty
    // one, position 1 gets vNew, and position 2, added after the next change, gets vOther.
    list.setParameter(u"vNew"_s);
    QVERIFY(list.AddProperty());

    QCOMPARE(list.PropertyCount(), 2);
    const auto fresh = list.Property(std::int16_t{1});
    QVERIFY(fresh);
    QCOMPARE(fresh->PropertyName(), QString());
    QCOMPARE(fresh->DataType(), QString());
    QCOMPARE(fresh->MemberName(), QString());
    QCOMPARE(fresh->LetProcedureFlg(), 0);
    QCOMPARE(fresh->SetProcedureFlg(), 0);
    QCOMPARE(fresh->GetProcedureFlg(), 0);
    QCOMPARE(fresh->IsObject(), 0);
    QCOMPARE(fresh->DeleteFlg(), 0);
    QCOMPARE(fresh->Procedures(), QString());

    list.setParameter(u"vOther"_s);
    QVERIFY(list.AddProperty());
    for (std::int16_t i = 0; i < list.PropertyCount(); ++i) {
        const auto property = list.Property(i);
        property->setPropertyName(u"Name"_s);
        property->setDataType(u"String"_s);
        property->setLetProcedureFlg(1); // built now, after the list's Parameter changed
    }
    QCOMPARE(letHeading(*list.Property(std::int16_t{0})), u"Public Property Let Name( As String)"_s);
    QCOMPARE(letHeading(*list.Property(std::int16_t{1})), u"Public Property Let Name(vNew As String)"_s);
    QCOMPARE(letHeading(*list.Property(std::int16_t{2})), u"Public Property Let Name(vOther As String)"_s);
}

void TestProperties::deleteAllEmptiesButKeepsParameter() {
    clsProperties list;
    list.setParameter(u"vNew"_s);
    addNameAndAge(list);
    list.DeleteProperty(u"Age"_s);
    // A weak reference does not keep the definition alive, so it shows whether DeleteAll made the
    // list let go. The shared reference to the marked Age tests the opposite case.
    std::weak_ptr<clsProperty> released = list.Property(std::int16_t{0});
    const auto held = list.Property(std::int16_t{1});

    // DeleteAll drops marked and live definitions alike, so the count falls from 2 to 0, where
    // DeleteProperty would leave it at 2.
    QVERIFY(list.DeleteAll());

    QCOMPARE(list.PropertyCount(), 0);
    QCOMPARE(list.Parameter(), u"vNew"_s);
    QVERIFY(released.expired());
    QCOMPARE(held->PropertyName(), u"Age"_s); // a holder's reference stays usable
    QVERIFY(!list.Property(u"Name"_s));
    QVERIFY(!list.SearchProperty(u"Private m_intAge As Integer"_s));
    {
        ErrorRecorder errors;
        QVERIFY(!list.Property(std::int16_t{0}));
        QCOMPARE(errors.places(), QStringList{u"clsProperties Get Property"_s});
    }

    // The emptied list starts again at position 0 with the kept parameter name.
    const auto again = addFilled(list, u"Name"_s, u"String"_s, u"m_strName"_s);
    QCOMPARE(list.PropertyCount(), 1);
    QCOMPARE(list.Property(std::int16_t{0}), again);
    QCOMPARE(letHeading(*again), u"Public Property Let Name(vNew As String)"_s);
}

void TestProperties::limitOf32767Definitions() {
    clsProperties list;
    list.setParameter(u"vNew"_s);
    ErrorRecorder errors;
    for (int i = 0; i < 32767; ++i) {
        if (!list.AddProperty())
            QFAIL(qPrintable(u"AddProperty %1 failed"_s.arg(i + 1)));
    }
    QCOMPARE(list.PropertyCount(), 32767);
    const auto last = list.Property(std::int16_t{32766});
    last->setPropertyName(u"Last"_s);
    QCOMPARE(errors.places(), QStringList());

    // The full list uses positions 0 to 32766. One more add must fail with number 6 and leave both
    // the count and the last definition as they were.
    QVERIFY(!list.AddProperty());

    QCOMPARE(errors.places(), QStringList{u"clsProperties AddProperty"_s});
    QCOMPARE(errors.errors.first().number, 6);
    QCOMPARE(list.PropertyCount(), 32767);
    QCOMPARE(list.Property(std::int16_t{32766}), last);
    QCOMPARE(list.Property(u"Last"_s), last);

    // Marking does not free a place: the list stays full.
    QVERIFY(list.DeleteProperty(u"Last"_s));
    QVERIFY(!list.AddProperty());
    QCOMPARE(list.PropertyCount(), 32767);
    // One report for each of the two refused adds; the delete between them caused none.
    QCOMPARE(errors.errors.size(), 2);
}

// Supplies main without needing a GUI. The .moc include after it is required because the Q_OBJECT
// class is declared in a source file.
QTEST_GUILESS_MAIN(TestProperties)
#include "tst_properties.moc"
