#include "controls/LineModel.h"

#include <QTest>

using namespace Qt::StringLiterals;

// The lines of the page's lists and of the type combo.
class TestLineModel : public QObject {
    Q_OBJECT

private slots:
    void movedLineTakesItsRecord_data();
    void movedLineTakesItsRecord();
};

void TestLineModel::movedLineTakesItsRecord_data() {
    QTest::addColumn<int>("from");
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
    model.moveLine(from, to);
    QCOMPARE(model.texts(), lines);
    // Record k was made for the k-th letter.
    for (int line = 0; line < model.count(); ++line)
        QCOMPARE(model.record(line), int(lines.at(line).at(0).unicode() - u'A'));
}

QTEST_GUILESS_MAIN(TestLineModel)
#include "tst_linemodel.moc"
