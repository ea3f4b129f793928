#include "PageFixture.h"
#include "support/Gestures.h"

#include <QApplication>

// The data type page's corners reached by the mouse and by the keyboard: drags across the type
// list, move buttons pressed by Space, tabbing into the list.
class TestDataTypeGestures : public QObject {
    Q_OBJECT

private slots:
    void dragAcrossLines_data();
    void dragAcrossLines();
    void spaceOnMoveButtons_data();
    void spaceOnMoveButtons();
    void tabIntoListWithoutSelection();
};

namespace {
const QStringList Types{u"A"_qs, u"B"_qs, u"C"_qs};

QByteArray threeTypes() {
    return QByteArrayLiteral("[Parameter]\r\nParameter=v\r\n"
                             "[0]\r\nType=A\r\nPrefix=a\r\nIsObject=0\r\n"
                             "[1]\r\nType=B\r\nPrefix=b\r\nIsObject=1\r\n"
                             "[2]\r\nType=C\r\nPrefix=c\r\nIsObject=0\r\n");
}

QPoint lineCentre(ListBox* list, int row) {
    return list->lineRect(row).center();
}

QString focusedName() {
    QWidget* widget = QApplication::focusWidget();
    return widget ? widget->objectName() : QString();
}
} // namespace

void TestDataTypeGestures::dragAcrossLines_data() {
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to"); // -1: below the last line
    QTest::addColumn<int>("selected");
    QTest::newRow("A onto B") << 0 << 1 << 1;
    QTest::newRow("C onto A") << 2 << 0 << 0;
    QTest::newRow("A to below the last line") << 0 << -1 << 2;
}

void TestDataTypeGestures::dragAcrossLines() {
    QFETCH(int, from);
    QFETCH(int, to);
    QFETCH(int, selected);
    PageFixture f;
    QVERIFY(f.open(threeTypes()));
    QWidget* viewport = f.list()->viewport();
    const QPoint end =
        to >= 0 ? lineCentre(f.list(), to) : QPoint(lineCentre(f.list(), 0).x(), viewport->height() - 4);
    QVERIFY(to >= 0 || !f.list()->indexAt(end).isValid());

    Gestures::drag(viewport, lineCentre(f.list(), from), viewport, end, 24);

    QCOMPARE(f.list()->selectionModel()->selectedIndexes().size(), 1);
    QCOMPARE(f.list()->selectionModel()->selectedIndexes().constFirst().row(), selected);
    QCOMPARE(f.list()->ListIndex(), selected);
    QCOMPARE(f.edit(u"txtDataTypeName"_qs)->text(), Types[selected]);
    QCOMPARE(f.edit(u"txtPrefix"_qs)->text(), Types[selected].toLower());
    QCOMPARE(f.button(u"cmdMoveType_0"_qs)->isEnabled(), selected > 0);
    QCOMPARE(f.button(u"cmdMoveType_1"_qs)->isEnabled(), selected < 2);

    // × deletes the line shown selected, and only that one.
    PageFixture::click(f.button(u"cmdDelType"_qs));
    QStringList left = Types;
    left.removeAt(selected);
    QCOMPARE(f.lines(), left);
    QCOMPARE(f.catalog().DataType(Types[selected]), nullptr);
}

void TestDataTypeGestures::spaceOnMoveButtons_data() {
    QTest::addColumn<int>("line");
    QTest::addColumn<int>("button");
    QTest::addColumn<QString>("focus");
    QTest::newRow("↑ to the top") << 1 << 0 << u"cmdMoveType_1"_qs;
    QTest::newRow("↓ to the bottom") << 1 << 1 << u"cmdMoveType_0"_qs;
}

// A move button that disables itself hands the focus to the other one, so a second Space moves
// the line back.
void TestDataTypeGestures::spaceOnMoveButtons() {
    QFETCH(int, line);
    QFETCH(int, button);
    QFETCH(QString, focus);
    PageFixture f;
    QVERIFY(f.open(threeTypes()));
    f.clickLine(line);
    QWidget* pressed = f.button(button == 0 ? u"cmdMoveType_0"_qs : u"cmdMoveType_1"_qs);
    pressed->setFocus(Qt::TabFocusReason);
    QTRY_VERIFY(pressed->hasFocus());

    QTest::keyClick(pressed, Qt::Key_Space);
    QCOMPARE(f.list()->ListIndex(), line + (button == 0 ? -1 : 1));
    QCOMPARE(focusedName(), focus);

    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    QCOMPARE(f.lines(), Types);
    QCOMPARE(f.list()->ListIndex(), line);
}

// Tab from 復元 past the disabled buttons into the list with nothing selected: nothing is
// selected, "×" stays disabled.
void TestDataTypeGestures::tabIntoListWithoutSelection() {
    PageFixture f;
    QVERIFY(f.open(threeTypes()));
    QWidget* restore = f.button(u"cmdUndoType"_qs);
    restore->setFocus(Qt::TabFocusReason);
    QTRY_VERIFY(restore->hasFocus());

    QTest::keyClick(restore, Qt::Key_Tab);
    QCOMPARE(focusedName(), u"lstDataType"_qs);
    QCOMPARE(f.list()->ListIndex(), -1);
    QVERIFY(f.list()->selectionModel()->selectedIndexes().isEmpty());
    QVERIFY(!f.button(u"cmdDelType"_qs)->isEnabled());
    QCOMPARE(f.edit(u"txtDataTypeName"_qs)->text(), QString());

    // Down selects a line and shows it, as a click does.
    QTest::keyClick(f.list(), Qt::Key_Down);
    QVERIFY(f.list()->ListIndex() >= 0);
    QCOMPARE(f.edit(u"txtDataTypeName"_qs)->text(), Types[f.list()->ListIndex()]);
    QVERIFY(f.button(u"cmdDelType"_qs)->isEnabled());
}

QTEST_MAIN(TestDataTypeGestures)
#include "tst_datatype_gestures.moc"
