#include "data/clsConsoleData.h"
#include "support/Recorders.h"

#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// The parameter a definition received shows only in its Let heading.
QString letHeadingOfNewProperty(clsProperties& list) {
    if (!list.AddProperty())
        return {};
    const auto property = list.Property(static_cast<std::int16_t>(list.PropertyCount() - 1));
    property->setPropertyName(u"Name"_s);
    property->setDataType(u"String"_s);
    property->setLetProcedureFlg(1);
    return property->LetProcedure().section(u"\r\n"_s, 0, 0);
}

} // namespace

class TestConsoleData : public QObject {
    Q_OBJECT

private slots:
    void startsEmpty();
    void parameterReachesTheListWithinTheWrite();
    void everyWriteHandsOverAgain();
    void earlierPropertiesKeepTheirParameter();
    void catalogIsReleasedBeforeTheList();
};

void TestConsoleData::startsEmpty() {
    ErrorRecorder errors;
    clsConsoleData root;

    QCOMPARE(root.DataTypes().DataTypeCount(), 0);
    QCOMPARE(root.Properties().PropertyCount(), 0);
    QCOMPARE(root.Properties().Parameter(), QString());
    QCOMPARE(errors.places(), QStringList());
}

// The hand-over runs inside the catalog's write: no event loop turns between write and read.
void TestConsoleData::parameterReachesTheListWithinTheWrite() {
    ErrorRecorder errors;
    clsConsoleData root;
    QString seenDuringWrite;
    QObject context;
    // Connected after the data root's own subscription, so it runs after the hand-over.
    connect(&root.DataTypes(), &clsDataTypes::ParameterChanged, &context,
            [&] { seenDuringWrite = root.Properties().Parameter(); });

    root.DataTypes().setParameter(u"vNew"_s);

    QCOMPARE(seenDuringWrite, u"vNew"_s);
    QCOMPARE(root.Properties().Parameter(), u"vNew"_s);
    QCOMPARE(errors.places(), QStringList());
}

void TestConsoleData::everyWriteHandsOverAgain() {
    clsConsoleData root;
    QSignalSpy changed(&root.DataTypes(), &clsDataTypes::ParameterChanged);

    root.DataTypes().setParameter(u"vNew"_s);
    QCOMPARE(root.Properties().Parameter(), u"vNew"_s);

    // Overwrite the list's name behind the catalog's back: only a second hand-over can repair it.
    root.Properties().setParameter(u"stale"_s);
    root.DataTypes().setParameter(u"vNew"_s);
    QCOMPARE(root.Properties().Parameter(), u"vNew"_s);

    root.DataTypes().setParameter(u"vValue"_s);
    QCOMPARE(root.Properties().Parameter(), u"vValue"_s);
    root.DataTypes().setParameter(QString());
    QCOMPARE(root.Properties().Parameter(), QString());
    QCOMPARE(changed.count(), 4);
}

void TestConsoleData::earlierPropertiesKeepTheirParameter() {
    clsConsoleData root;
    auto& list = root.Properties();

    root.DataTypes().setParameter(u"vNew"_s);
    QCOMPARE(letHeadingOfNewProperty(list), u"Public Property Let Name(vNew As String)"_s);
    root.DataTypes().setParameter(u"vOther"_s);
    QCOMPARE(letHeadingOfNewProperty(list), u"Public Property Let Name(vOther As String)"_s);

    // Rebuilding the first one's text uses the name it was given, not the current one.
    const auto first = list.Property(std::int16_t{0});
    first->setLetProcedureFlg(1);
    QCOMPARE(first->LetProcedure().section(u"\r\n"_s, 0, 0), u"Public Property Let Name(vNew As String)"_s);
}

// The catalog goes first, releasing its records, while the list still holds its definitions.
void TestConsoleData::catalogIsReleasedBeforeTheList() {
    auto root = std::make_unique<clsConsoleData>();
    QVERIFY(root->DataTypes().AddDataType());
    QVERIFY(root->Properties().AddProperty());
    const std::weak_ptr<clsDataType> record = root->DataTypes().DataType(0);
    const std::weak_ptr<clsProperty> definition = root->Properties().Property(std::int16_t{0});
    QVERIFY(!record.expired());

    bool recordGoneAtCatalogEnd = false;
    bool definitionAliveAtCatalogEnd = false;
    QObject context;
    connect(&root->DataTypes(), &QObject::destroyed, &context, [&] {
        recordGoneAtCatalogEnd = record.expired();
        definitionAliveAtCatalogEnd = !definition.expired();
    });

    root.reset();

    QVERIFY(recordGoneAtCatalogEnd);
    QVERIFY(definitionAliveAtCatalogEnd);
    QVERIFY(definition.expired());
}

QTEST_GUILESS_MAIN(TestConsoleData)
#include "tst_consoledata.moc"
