#include "controls/ListBox.h"
#include "model/clsProperties.h"
#include "model/clsProperty.h"
#include "pages/property/PropertyListing.h"

#include <QPlainTextEdit>
#include <QTest>
#include <QTextDocument>

// The property listing keeps the member list, the procedure box, the index and its line records in
// step through every change: after each one the list holds the declarations and the box the blocks
// of the listed properties in display order, one CR LF between neighbours, and the index finds
// exactly the listed ones.
class TestPropertyListing : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void appendsOneByOneAndInOneStepAlike();
    void insertsAndRemovesAnyLine_data();
    void insertsAndRemovesAnyLine();
    void removesTheLastLines_data();
    void removesTheLastLines();
    void replacesABlockOfAnotherLength_data();
    void replacesABlockOfAnotherLength();
    void exchangesNeighbours_data();
    void exchangesNeighbours();
    void prependsWhatWasShown();
    void refusesABlockThatIsNotWhereItsLineSays();

private:
    // A property of the list, filled as the add command fills it; a Collection is an object with Set.
    PropertyListing::Line newProperty(const QString& name, bool object = false);
    std::vector<PropertyListing::Line> fill(int count);
    // The views as the listing's lines say they should be.
    void verifyInStep() const;
    QString shownProcedures() const;

    std::unique_ptr<clsProperties> m_properties;
    std::unique_ptr<QWidget> m_window;
    ListBox* m_list = nullptr;
    QPlainTextEdit* m_box = nullptr;
    std::unique_ptr<PropertyListing> m_listing;
};

void TestPropertyListing::init() {
    m_properties = std::make_unique<clsProperties>();
    m_properties->setParameter(u"vNew"_qs);
    m_window = std::make_unique<QWidget>();
    m_list = new ListBox(m_window.get());
    m_box = new QPlainTextEdit(m_window.get());
    m_listing = std::make_unique<PropertyListing>(*m_properties, m_list, m_box);
}

void TestPropertyListing::cleanup() {
    m_listing.reset();
    m_window.reset();
    m_properties.reset();
}

PropertyListing::Line TestPropertyListing::newProperty(const QString& name, bool object) {
    m_properties->AddProperty();
    const auto position = static_cast<std::int16_t>(m_properties->PropertyCount() - 1);
    const std::shared_ptr<clsProperty> property = m_properties->Property(position);
    property->setPropertyName(name);
    property->setDataType(object ? u"Collection"_qs : u"String"_qs);
    property->setMemberName((object ? u"col"_qs : u"str"_qs) + name);
    property->setIsObject(object ? 1 : 0);
    property->setLetProcedureFlg(object ? 0 : 1);
    property->setSetProcedureFlg(object ? 1 : 0);
    property->setGetProcedureFlg(1);
    return {property, position};
}

std::vector<PropertyListing::Line> TestPropertyListing::fill(int count) {
    std::vector<PropertyListing::Line> lines;
    for (int i = 0; i < count; ++i)
        lines.push_back(newProperty(u"P%1"_qs.arg(i), i % 2 == 1));
    m_listing->append(lines);
    return lines;
}

QString TestPropertyListing::shownProcedures() const {
    return m_box->toPlainText().replace(u'\n', u"\r\n"_qs);
}

void TestPropertyListing::verifyInStep() const {
    QStringList declarations;
    QStringList blocks;
    for (const PropertyListing::Line& line : m_listing->lines()) {
        declarations << line.property->DeclarationMember();
        blocks << line.property->Procedures();
        QCOMPARE(line.blockLength, line.property->Procedures().size());
        QCOMPARE(m_listing->index().byName(line.property->PropertyName().toLower()), line.property);
    }
    QCOMPARE(m_list->lines().texts(), declarations);
    QCOMPARE(m_listing->declarations(), declarations);
    const QString joined = blocks.join(u"\r\n"_qs);
    QCOMPARE(shownProcedures(), joined);
    QCOMPARE(m_listing->procedures(), joined);
    for (int line = 0; line < m_listing->count(); ++line)
        QCOMPARE(m_list->lines().record(line), m_listing->line(line).position);
}

void TestPropertyListing::appendsOneByOneAndInOneStepAlike() {
    const auto lines = fill(5);
    const QString batch = shownProcedures();
    verifyInStep();
    m_listing->clear();
    QCOMPARE(shownProcedures(), QString());
    QCOMPARE(m_list->count(), 0);
    QVERIFY(!m_listing->index().byName(u"P0"_qs));
    for (const auto& line : lines)
        m_listing->append({line});
    QCOMPARE(shownProcedures(), batch);
    verifyInStep();
}

void TestPropertyListing::insertsAndRemovesAnyLine_data() {
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("line");
    QTest::newRow("the only line") << 1 << 0;
    QTest::newRow("first of three") << 3 << 0;
    QTest::newRow("middle of three") << 3 << 1;
    QTest::newRow("last of three") << 3 << 2;
}

void TestPropertyListing::insertsAndRemovesAnyLine() {
    QFETCH(int, count);
    QFETCH(int, line);
    fill(count);
    const QString before = shownProcedures();
    const PropertyListing::Line removed = m_listing->line(line);
    QVERIFY(m_listing->remove(line));
    QCOMPARE(m_listing->count(), count - 1);
    QVERIFY(!m_listing->index().byName(removed.property->PropertyName()));
    verifyInStep();
    m_listing->insert(line, removed);
    QCOMPARE(shownProcedures(), before);
    verifyInStep();
}

void TestPropertyListing::removesTheLastLines_data() {
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("removed");
    QTest::newRow("one of four") << 4 << 1;
    QTest::newRow("three of four") << 4 << 3;
    QTest::newRow("all four") << 4 << 4;
    QTest::newRow("more than there are") << 2 << 5;
}

void TestPropertyListing::removesTheLastLines() {
    QFETCH(int, count);
    QFETCH(int, removed);
    const auto lines = fill(count);
    m_listing->removeLast(removed);
    QCOMPARE(m_listing->count(), std::max(0, count - removed));
    verifyInStep();
    for (int i = m_listing->count(); i < count; ++i)
        QVERIFY(!m_listing->index().byName(lines[static_cast<std::size_t>(i)].property->PropertyName()));
}

void TestPropertyListing::replacesABlockOfAnotherLength_data() {
    QTest::addColumn<int>("line");
    QTest::newRow("first") << 0;
    QTest::newRow("middle") << 1;
    QTest::newRow("last") << 2;
}

void TestPropertyListing::replacesABlockOfAnotherLength() {
    QFETCH(int, line);
    fill(3);
    const std::shared_ptr<clsProperty> property = m_listing->line(line).property;
    const QString oldName = property->PropertyName();
    clsProperty fields = *property;
    fields.setPropertyName(u"Renamed"_qs);
    fields.setMemberName(u"mRenamed"_qs);
    fields.setLetProcedureFlg(0);
    QVERIFY(m_listing->replace(line, fields));
    // The stored definition is the one changed, at its place.
    QCOMPARE(m_listing->line(line).property, property);
    QCOMPARE(property->PropertyName(), u"Renamed"_qs);
    QVERIFY(!m_listing->index().byName(oldName));
    verifyInStep();
}

void TestPropertyListing::exchangesNeighbours_data() {
    QTest::addColumn<int>("line");
    QTest::addColumn<int>("direction");
    QTest::newRow("second up") << 1 << -1;
    QTest::newRow("second down") << 1 << 1;
    QTest::newRow("last up") << 2 << -1;
}

void TestPropertyListing::exchangesNeighbours() {
    QFETCH(int, line);
    QFETCH(int, direction);
    fill(3);
    const auto moved = m_listing->line(line).property;
    const auto neighbour = m_listing->line(line + direction).property;
    std::int16_t newIndex = -1;
    QVERIFY(m_listing->moveLine(line, static_cast<std::int16_t>(direction), newIndex));
    QCOMPARE(newIndex, line + direction);
    QVERIFY(m_listing->exchangeBlocks(*moved, *neighbour, static_cast<std::int16_t>(direction)));
    QCOMPARE(m_listing->line(newIndex).property, moved);
    verifyInStep();
    // No neighbour beyond the ends.
    QVERIFY(!m_listing->moveLine(0, -1, newIndex));
    QVERIFY(!m_listing->moveLine(2, 1, newIndex));
    verifyInStep();
}

void TestPropertyListing::prependsWhatWasShown() {
    fill(3);
    const std::vector<PropertyListing::Line> shown = m_listing->lines();
    const QStringList declarations = m_listing->declarations();
    const QString procedures = m_listing->procedures();
    m_listing->clear();
    // A line added since keeps its place after the ones put back, its entry moved back by three.
    const PropertyListing::Line later = newProperty(u"Later"_qs);
    m_listing->append({later});
    m_listing->prepend(shown, declarations, procedures, 3);
    QCOMPARE(m_listing->count(), 4);
    QCOMPARE(m_listing->line(3).property, later.property);
    QCOMPARE(m_listing->line(3).position, later.position + 3);
    QCOMPARE(m_list->lines().record(3), later.position + 3);
    QCOMPARE(shownProcedures(), procedures + u"\r\n"_qs + later.property->Procedures());
}

// A box whose text was changed behind the listing: the block is not found, so nothing is replaced;
// a removal takes the line and keeps the text it cannot place.
void TestPropertyListing::refusesABlockThatIsNotWhereItsLineSays() {
    fill(2);
    QTextCursor cursor(m_box->document());
    cursor.insertText(u"x"_qs);
    const QString changed = shownProcedures();
    QVERIFY(!m_listing->holdsBlock(0));
    clsProperty fields = *m_listing->line(0).property;
    fields.setMemberName(u"mOther"_qs);
    QVERIFY(!m_listing->replace(0, fields));
    QCOMPARE(m_listing->line(0).property->MemberName(), u"strP0"_qs);
    QCOMPARE(shownProcedures(), changed);
    QVERIFY(!m_listing->remove(0));
    QCOMPARE(m_listing->count(), 1);
    QCOMPARE(shownProcedures(), changed);
}

QTEST_MAIN(TestPropertyListing)
#include "tst_property_listing.moc"
