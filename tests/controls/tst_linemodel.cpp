/*
 * Holds LineModel to two promises: its searches return the same rows in the same order as a
 * QStringListModel with the same lines, and a moved line keeps the record number it was filled
 * with. The expected search results are not written down anywhere; they come from running Qt's
 * model with the same arguments.
 */
#include "controls/LineModel.h"

#include <QStringListModel>
#include <QTest>

using namespace Qt::StringLiterals;

// The lines of the page's lists and of the type combo: what a view or a combo box asks of them must
// come out as from Qt's own models.
class TestLineModel : public QObject {
    Q_OBJECT

private slots:
    void matchAsQtsGeneralSearch_data();
    void matchAsQtsGeneralSearch();
    void movedLineTakesItsRecord_data();
    void movedLineTakesItsRecord();
};

namespace {
// Indexes of two different models never compare equal, so only their row numbers can be compared.
QList<int> rowsOf(const QModelIndexList& found) {
    QList<int> rows;
    for (const QModelIndex& index : found)
        rows << index.row();
    return rows;
}
} // namespace

void TestLineModel::matchAsQtsGeneralSearch_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("start");
    // The number of hits wanted, where -1 asks for all of them.
    QTest::addColumn<int>("hits");
    QTest::addColumn<int>("flags");
    const int exact = Qt::MatchExactly | Qt::MatchCaseSensitive;
    const int wrap = exact | Qt::MatchWrap;
    // The combo box's own search of what was typed: exact, letter case significant, first hit.
    QTest::newRow("the combo's search finds the line") << u"Long"_s << 0 << 1 << exact;
    QTest::newRow("other letter case is no exact match") << u"long"_s << 0 << 1 << exact;
    QTest::newRow("the beginning of a line is no exact match") << u"Lo"_s << 0 << 1 << exact;
    QTest::newRow("every hit of two equal lines") << u"String"_s << 0 << -1 << exact;
    // "String" stands in rows 0 and 4. From row 3 without wrapping only 4 is found; with wrapping
    // the result is 4, then 0, in that order.
    QTest::newRow("from the middle, no wrap") << u"String"_s << 3 << -1 << exact;
    QTest::newRow("from the middle, wrapping round") << u"String"_s << 3 << -1 << wrap;
    // The wrapped part stops before the start row, so starting on a hit gives 4, 0 and not 4, 0,
    // 4.
    QTest::newRow("the start line matches once, wrapping") << u"String"_s << 4 << -1 << wrap;
    QTest::newRow("two hits wanted, wrapping") << u"String"_s << 4 << 2 << wrap;
    QTest::newRow("nothing typed") << QString() << 0 << 1 << exact;
    QTest::newRow("exact ignores the letter-case flag") << u"long"_s << 0 << 1 << int(Qt::MatchExactly);
    const int fixed = Qt::MatchFixedString | Qt::MatchCaseSensitive;
    QTest::newRow("fixed string, letter case significant") << u"Long"_s << 0 << 1 << fixed;
    QTest::newRow("fixed string in other letter case") << u"long"_s << 0 << 1 << fixed;
    // From row 1 with letter case ignored, "string" meets row 4 first and row 0 after the wrap.
    QTest::newRow("fixed string, letter case ignored")
        << u"string"_s << 1 << -1 << int(Qt::MatchFixedString | Qt::MatchWrap);
    QTest::newRow("starts with, through Qt's own search") << u"Str"_s << 0 << -1 << int(Qt::MatchStartsWith);
    QTest::newRow("contains, through Qt's own search") << u"ong"_s << 0 << -1 << int(Qt::MatchContains);
}

void TestLineModel::matchAsQtsGeneralSearch() {
    QFETCH(QString, text);
    QFETCH(int, start);
    QFETCH(int, hits);
    QFETCH(int, flags);
    const QStringList lines{u"String"_s, u"Long"_s, u"Collection"_s, u"Variant"_s, u"String"_s, u"Date"_s};
    LineModel ours;
    ours.fill(lines);
    QStringListModel qts(lines);
    const auto matchFlags = Qt::MatchFlags::fromInt(flags);
    for (const int role : {int(Qt::DisplayRole), int(Qt::EditRole)}) {
        const QModelIndexList found = ours.match(ours.index(start), role, text, hits, matchFlags);
        QCOMPARE(rowsOf(found), rowsOf(qts.match(qts.index(start), role, text, hits, matchFlags)));
        // Equal row numbers would hide an index that belongs to some other model, so its owner is
        // checked too.
        for (const QModelIndex& index : found)
            QCOMPARE(index.model(), &ours);
    }
}

void TestLineModel::movedLineTakesItsRecord_data() {
    QTest::addColumn<int>("from");
    // The row where the line ends up, not the row to insert before as in Qt's beginMoveRows:
    // moving the first of four lines to the end is 0 to 3, not 0 to 4.
    QTest::addColumn<int>("to");
    QTest::addColumn<QStringList>("lines");
    QTest::newRow("down by one") << 1 << 2 << QStringList{u"A"_s, u"C"_s, u"B"_s, u"D"_s};
    QTest::newRow("up by one") << 2 << 1 << QStringList{u"A"_s, u"C"_s, u"B"_s, u"D"_s};
    QTest::newRow("first to last") << 0 << 3 << QStringList{u"B"_s, u"C"_s, u"D"_s, u"A"_s};
    QTest::newRow("last to first") << 3 << 0 << QStringList{u"D"_s, u"A"_s, u"B"_s, u"C"_s};
}

void TestLineModel::movedLineTakesItsRecord() {
    QFETCH(int, from);
    QFETCH(int, to);
    QFETCH(QStringList, lines);
    LineModel model;
    model.fill({u"A"_s, u"B"_s, u"C"_s, u"D"_s});
    // Moving 0 to 3 turns A B C D into B C D A, and the records 0 1 2 3 must become 1 2 3 0.
    // Records left in place would still read 0 1 2 3 and fail on the first line.
    model.moveLine(from, to);
    QCOMPARE(model.texts(), lines);
    // Record k was made for the k-th letter.
    for (int line = 0; line < model.count(); ++line)
        QCOMPARE(model.record(line), int(lines.at(line).at(0).unicode() - u'A'));
}

// Models need no windows, so this runs with a QCoreApplication and no display.
QTEST_GUILESS_MAIN(TestLineModel)
#include "tst_linemodel.moc"
