#include "catalog/clsDataTypes.h"
#include "support/Recorders.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <memory>
#include <type_traits>

using namespace Qt::StringLiterals;

namespace {

// String (str) and Long (lng), as the page would have added them.
void addStringAndLong(clsDataTypes& types) {
    for (const auto& [name, prefix] : {std::pair{u"String"_s, u"str"_s}, std::pair{u"Long"_s, u"lng"_s}}) {
        QVERIFY(types.AddDataType());
        const auto record = types.DataType(types.DataTypeCount() - 1);
        record->setTypeName(name);
        record->setPrefix(prefix);
    }
}

} // namespace

class TestDataTypes : public QObject {
    Q_OBJECT

private slots:
    void lookUpByName_data();
    void lookUpByName();
    void positionOutsideIsReported_data();
    void positionOutsideIsReported();
    void deletedRecordStaysAtItsPosition();
    void deletingAnUnknownNameChangesNothing();
    void readdedNameFindsTheNewRecord();
    void lookUpFollowsRenamesAndMarks();
    void newRecordIsEmptyAndLast();
    void handedOutRecordIsTheStoredOne();
    void recordHeldPastItsCatalog_data();
    void recordHeldPastItsCatalog();
    void limitOf32767Records();
    void everyParameterWriteIsAnnounced();
};

void TestDataTypes::lookUpByName_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("position"); // -1: nothing
    QTest::newRow("exact") << u"String"_s << 0;
    QTest::newRow("lower case") << u"string"_s << 0;
    QTest::newRow("upper case") << u"STRING"_s << 0;
    QTest::newRow("second record") << u"long"_s << 1;
    QTest::newRow("leading blank finds nothing") << u" String"_s << -1;
    QTest::newRow("trailing blank finds nothing") << u"String "_s << -1;
    QTest::newRow("unknown") << u"Integer"_s << -1;
    QTest::newRow("empty") << QString() << -1;
}

void TestDataTypes::lookUpByName() {
    QFETCH(QString, name);
    QFETCH(int, position);
    clsDataTypes types;
    addStringAndLong(types);
    ErrorRecorder errors;
    const auto found = types.DataType(name);
    QCOMPARE(found, position < 0 ? nullptr : types.DataType(position));
    QVERIFY(errors.errors.isEmpty());
}

void TestDataTypes::positionOutsideIsReported_data() {
    QTest::addColumn<int>("position");
    QTest::newRow("-1") << -1;
    QTest::newRow("DataTypeCount") << 2;
    QTest::newRow("far beyond") << 40000;
}

void TestDataTypes::positionOutsideIsReported() {
    QFETCH(int, position);
    clsDataTypes types;
    addStringAndLong(types);
    ErrorRecorder errors;
    QCOMPARE(types.DataType(position), nullptr);
    QCOMPARE(errors.places(), QStringList{u"clsDataTypes Get DataType"_s});
    QCOMPARE(errors.errors[0].number, 9);
}

void TestDataTypes::deletedRecordStaysAtItsPosition() {
    clsDataTypes types;
    addStringAndLong(types);
    QVERIFY(types.DeleteDataType(u"LONG"_s));
    QCOMPARE(types.DataType(u"Long"_s), nullptr);
    QCOMPARE(types.DataTypeCount(), 2);
    QCOMPARE(types.DataType(1)->DeleteFlg(), -1);
    QCOMPARE(types.DataType(1)->TypeName(), u"Long"_s);
    QCOMPARE(types.DataType(0)->DeleteFlg(), 0);
    // By position the marked record can be marked again, harmlessly.
    QVERIFY(types.DeleteDataType(1));
    QCOMPARE(types.DataType(1)->DeleteFlg(), -1);
}

void TestDataTypes::deletingAnUnknownNameChangesNothing() {
    clsDataTypes types;
    addStringAndLong(types);
    ErrorRecorder errors;
    QVERIFY(types.DeleteDataType(u"Integer"_s));
    QVERIFY(types.DeleteDataType(u"String "_s));
    QCOMPARE(types.DataType(0)->DeleteFlg(), 0);
    QCOMPARE(types.DataType(1)->DeleteFlg(), 0);
    QCOMPARE(types.DataTypeCount(), 2);
    QVERIFY(errors.errors.isEmpty());
}

void TestDataTypes::readdedNameFindsTheNewRecord() {
    clsDataTypes types;
    addStringAndLong(types);
    types.DeleteDataType(u"Long"_s);
    QVERIFY(types.AddDataType());
    types.DataType(2)->setTypeName(u"Long"_s);
    QCOMPARE(types.DataTypeCount(), 3);
    QCOMPARE(types.DataType(u"long"_s), types.DataType(2));
    QCOMPARE(types.DataType(1)->DeleteFlg(), -1);
    // Deleting the name again marks the new record, not the old one once more.
    types.DeleteDataType(u"Long"_s);
    QCOMPARE(types.DataType(2)->DeleteFlg(), -1);
    QCOMPARE(types.DataType(u"Long"_s), nullptr);
}

// Names change through handed-out records, after earlier look-ups: every look-up sees the catalog
// as it is now, the lower position winning among live records of one name.
void TestDataTypes::lookUpFollowsRenamesAndMarks() {
    clsDataTypes types;
    addStringAndLong(types);
    QCOMPARE(types.DataType(u"LONG"_s), types.DataType(1));
    types.DataType(1)->setTypeName(u"Integer"_s);
    QCOMPARE(types.DataType(u"Long"_s), nullptr);
    QCOMPARE(types.DataType(u"integer"_s), types.DataType(1));
    // Renamed to the name of a record above it: the lower position wins, until it is marked.
    types.DataType(1)->setTypeName(u"STRING"_s);
    QCOMPARE(types.DataType(u"string"_s), types.DataType(0));
    types.DataType(0)->setDeleteFlg(-1);
    QCOMPARE(types.DataType(u"string"_s), types.DataType(1));
    // Letter case beyond ASCII is folded as before: ß has no one-letter upper case.
    QVERIFY(types.AddDataType());
    types.DataType(2)->setTypeName(u"Größe"_s);
    QCOMPARE(types.DataType(u"GRÖSSE"_s), types.DataType(2));
    // A record the catalog has let go no longer counts, whatever is done with it.
    const auto released = types.DataType(2);
    types.setDataFilePath(QStringLiteral("/nonexistent-directory/"));
    QVERIFY(types.LoadDataType());
    released->setTypeName(u"Long"_s);
    QCOMPARE(types.DataTypeCount(), 0);
    QCOMPARE(types.DataType(u"Long"_s), nullptr);
}

void TestDataTypes::newRecordIsEmptyAndLast() {
    clsDataTypes types;
    addStringAndLong(types);
    QVERIFY(types.AddDataType());
    QCOMPARE(types.DataTypeCount(), 3);
    const auto record = types.DataType(2);
    QVERIFY(record);
    QVERIFY(record->TypeName().isEmpty());
    QVERIFY(record->Prefix().isEmpty());
    QCOMPARE(record->IsObject(), 0);
    QCOMPARE(record->DeleteFlg(), 0);
    // Until its name is set, the empty name finds it.
    QCOMPARE(types.DataType(QString()), record);
}

void TestDataTypes::handedOutRecordIsTheStoredOne() {
    clsDataTypes types;
    addStringAndLong(types);
    types.DataType(u"String"_s)->setPrefix(u"s"_s);
    QCOMPARE(types.DataType(0)->Prefix(), u"s"_s);
    types.DataType(0)->setTypeName(u"Text"_s);
    QCOMPARE(types.DataType(u"text"_s), types.DataType(0));
    QCOMPARE(types.DataType(u"String"_s), nullptr);
}

void TestDataTypes::recordHeldPastItsCatalog_data() {
    QTest::addColumn<bool>("loaded");
    QTest::newRow("a loaded record") << true;
    QTest::newRow("an added record") << false;
}

// A record handed out stays the holder's after the catalog has reloaded or is gone: renaming it
// then touches nothing of the catalog's (a sanitizer run sees any write into freed memory).
void TestDataTypes::recordHeldPastItsCatalog() {
    QFETCH(bool, loaded);
    QTemporaryDir directory;
    auto types = std::make_unique<clsDataTypes>();
    types->setDataFilePath(directory.path() + u'/');
    addStringAndLong(*types);
    if (loaded) {
        QVERIFY(types->KillDataFile() && types->WriteParameter());
        QVERIFY(types->WriteDataType(0, u"0"_s) && types->WriteDataType(1, u"1"_s));
        QVERIFY(types->commitDataFile() && types->LoadDataType());
    }
    const auto held = types->DataType(0);
    QVERIFY(types->LoadDataType());
    held->setTypeName(u"Renamed"_s);
    QCOMPARE(types->DataType(u"Renamed"_s), nullptr);
    QCOMPARE(types->DataType(u"String"_s) != nullptr, loaded);
    types.reset();
    held->setTypeName(u"Again"_s);
    QCOMPARE(held->TypeName(), u"Again"_s);
    QCOMPARE(held->Prefix(), u"str"_s);
    // Every write of a record tells its catalog, while it has one.
    held->setPrefix(u"p"_s);
    held->setIsObject(1);
    QCOMPARE(held->IsObject(), 1);
}

// A copy of a record would carry the catalog's back-pointer: once the catalog was gone, renaming the
// copy wrote into freed memory, and an assignment into a stored record hid it from look-ups by name
// for good. Records are handed out, never copied.
static_assert(!std::is_copy_constructible_v<clsDataType> && !std::is_copy_assignable_v<clsDataType>,
              "a record copied would share its catalog's counts");

void TestDataTypes::limitOf32767Records() {
    clsDataTypes types;
    for (int i = 0; i < clsDataTypes::MaxCount; ++i)
        QVERIFY(types.AddDataType());
    QCOMPARE(types.DataTypeCount(), 32767);
    ErrorRecorder errors;
    QVERIFY(!types.AddDataType());
    QCOMPARE(types.DataTypeCount(), 32767);
    QCOMPARE(errors.places(), QStringList{u"clsDataTypes AddDataType"_s});
    QCOMPARE(errors.errors[0].number, 6);
    QVERIFY(types.DataType(32766));
}

void TestDataTypes::everyParameterWriteIsAnnounced() {
    clsDataTypes types;
    QStringList seenInsideTheWrite;
    connect(&types, &clsDataTypes::ParameterChanged, this,
            [&] { seenInsideTheWrite.append(types.Parameter()); });
    types.setParameter(u"vNewValue"_s);
    QCOMPARE(seenInsideTheWrite, QStringList{u"vNewValue"_s}); // before the write returned
    types.setParameter(u"vNewValue"_s);
    types.setParameter(QString());
    QCOMPARE(seenInsideTheWrite, (QStringList{u"vNewValue"_s, u"vNewValue"_s, QString()}));
}

QTEST_GUILESS_MAIN(TestDataTypes)
#include "tst_datatypes.moc"
