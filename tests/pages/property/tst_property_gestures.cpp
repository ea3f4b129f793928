#include "PropertyFixture.h"
#include "support/Gestures.h"

#include "controls/CommandButton.h"
#include "pages/datatype/DataTypePage.h"

#include <QTabBar>
#include <QTextCursor>

// The property page's corners reached by the mouse and by the keyboard: drags across the member
// list and out of the text controls, move buttons pressed by Space, tabbing into the list, and an
// object property of a type the catalog does not know.
class TestPropertyGestures : public QObject {
    Q_OBJECT

private slots:
    void dragAcrossLines_data();
    void dragAcrossLines();
    void dragFromTheFirstProcedureLine();
    void textControlsStartNoDrag_data();
    void textControlsStartNoDrag();
    void spaceOnMoveButtons_data();
    void spaceOnMoveButtons();
    void tabIntoListWithoutSelection();
    void setWithoutLet_data();
    void setWithoutLet();
};

namespace {
const QStringList Names{u"Name"_qs, u"Items"_qs, u"Count"_qs};

void enterThree(const PropertyFixture& f) {
    f.enter(u"Name"_qs, u"String"_qs);
    f.enter(u"Items"_qs, u"Collection"_qs, {}, false, true, true);
    f.enter(u"Count"_qs, u"Long"_qs);
}

QPoint lineCentre(ListBox* list, int row) {
    return list->lineRect(row).center();
}
} // namespace

void TestPropertyGestures::dragAcrossLines_data() {
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to"); // -1: below the last line
    QTest::addColumn<int>("selected");
    QTest::newRow("Name onto Items") << 0 << 1 << 1;
    QTest::newRow("Items onto Name") << 1 << 0 << 0;
    QTest::newRow("Name onto Count") << 0 << 2 << 2;
    QTest::newRow("Name to below the last line") << 0 << -1 << 2;
}

void TestPropertyGestures::dragAcrossLines() {
    QFETCH(int, from);
    QFETCH(int, to);
    QFETCH(int, selected);
    PropertyFixture f;
    QVERIFY(f.open());
    enterThree(f);
    QWidget* viewport = f.list()->viewport();
    const QPoint end =
        to >= 0 ? lineCentre(f.list(), to) : QPoint(lineCentre(f.list(), 0).x(), viewport->height() - 4);
    QVERIFY(to >= 0 || !f.list()->indexAt(end).isValid());

    Gestures::drag(viewport, lineCentre(f.list(), from), viewport, end, 24);

    // The line shown selected is the line the editor shows and the buttons act on.
    QCOMPARE(f.list()->selectionModel()->selectedIndexes().size(), 1);
    QCOMPARE(f.list()->selectionModel()->selectedIndexes().constFirst().row(), selected);
    QCOMPARE(f.list()->ListIndex(), selected);
    QCOMPARE(f.nameField()->text(), Names[selected]);
    QCOMPARE(f.button(u"cmdEntryProperty"_qs)->text(), u"更新(&E)"_qs);
    QCOMPARE(f.button(u"cmdMoveProperty_0"_qs)->isEnabled(), selected > 0);
    QCOMPARE(f.button(u"cmdMoveProperty_1"_qs)->isEnabled(), selected < 2);
    QVERIFY(f.button(u"cmdDelProperty"_qs)->isEnabled());

    PropertyFixture::click(f.button(u"cmdDelProperty"_qs));
    QCOMPARE(f.property(Names[selected]), nullptr);
    QCOMPARE(f.lines().size(), 2);
    for (int line = 0; line < 3; ++line) {
        if (line != selected)
            QVERIFY2(f.property(Names[line]), qPrintable(Names[line]));
    }
}

// Press on the selected first line a few pixels below the box's top edge, release over the name
// field: the press starts a new selection, nothing is dragged, the program goes on taking input.
void TestPropertyGestures::dragFromTheFirstProcedureLine() {
    PropertyFixture f;
    QVERIFY(f.open());
    enterThree(f);
    const QString procedures = f.shownProcedures();
    QPlainTextEdit* box = f.procedureBox();
    QTest::mouseClick(box->viewport(), Qt::LeftButton, {}, QPoint(4, 4));
    QTRY_VERIFY(box->hasFocus());
    QTest::keyClick(box, Qt::Key_Home, Qt::ControlModifier);
    QTest::keyClick(box, Qt::Key_End, Qt::ShiftModifier);
    QCOMPARE(box->textCursor().selectedText(), u"Public Property Let Name(vNew As String)"_qs);

    QTextCursor inside(box->document());
    inside.setPosition(8);
    const QPoint press(box->cursorRect(inside).left() + 2, 4);
    QCOMPARE(box->cursorForPosition(press).position(), 8);
    Gestures::drag(box->viewport(), press, f.nameField(), f.nameField()->rect().center(), 10);

    QCOMPARE(f.nameField()->text(), QString());
    QCOMPARE(f.shownProcedures(), procedures);
    // The new selection starts where the button went down.
    QCOMPARE(box->textCursor().anchor(), 8);

    PropertyFixture::type(f.nameField(), u"Size"_qs);
    QCOMPARE(f.nameField()->text(), u"Size"_qs);
}

void TestPropertyGestures::textControlsStartNoDrag_data() {
    QTest::addColumn<int>("page");
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("target");
    QTest::newRow("procedure box") << 0 << u"txtProcedure"_qs << u"txtMemberName"_qs;
    QTest::newRow("property name") << 0 << u"txtPropertyName"_qs << u"txtMemberName"_qs;
    QTest::newRow("data type combo") << 0 << u"cmbDataType"_qs << u"txtPropertyName"_qs;
    QTest::newRow("member name") << 0 << u"txtMemberName"_qs << u"txtPropertyName"_qs;
    QTest::newRow("type name") << 1 << u"txtDataTypeName"_qs << u"txtPrefix"_qs;
    QTest::newRow("prefix") << 1 << u"txtPrefix"_qs << u"txtDataTypeName"_qs;
    QTest::newRow("parameter") << 1 << u"txtParameter"_qs << u"txtDataTypeName"_qs;
}

// Select the whole text, press on it and move over another field: no control drags text out; the
// press starts a new selection where it lands, as in a field that offers no drag.
void TestPropertyGestures::textControlsStartNoDrag() {
    QFETCH(int, page);
    QFETCH(QString, source);
    QFETCH(QString, target);
    PropertyFixture f;
    QVERIFY(f.open());
    enterThree(f);
    if (page == 1)
        f.clickTab(1);
    QWidget* panel = page == 0 ? static_cast<QWidget*>(f.page) : f.window->pctDataType;
    QWidget* from = panel->findChild<QWidget*>(source);
    auto* to = panel->findChild<QLineEdit*>(target);
    QVERIFY(from && to);
    if (auto* combo = qobject_cast<QComboBox*>(from))
        from = combo->lineEdit();
    auto* edit = qobject_cast<QLineEdit*>(from);
    auto* box = qobject_cast<QPlainTextEdit*>(from);
    if (edit)
        edit->setText(u"Sample text"_qs);
    const QString sourceText = edit ? edit->text() : f.shownProcedures();
    const QString targetText = to->text();
    QWidget* pressed = box ? box->viewport() : from;
    QTest::mouseClick(pressed, Qt::LeftButton, {}, QPoint(6, pressed->height() / 2));
    QTRY_VERIFY(from->hasFocus());
    QTest::keyClick(from, Qt::Key_A, Qt::ControlModifier);
    const QPoint press(20, box ? 6 : pressed->height() / 2);
    const int pressedAt = edit ? edit->cursorPositionAt(press) : box->cursorForPosition(press).position();
    QVERIFY(pressedAt > 0);

    Gestures::drag(pressed, press, to, to->rect().center(), 10);

    QCOMPARE(to->text(), targetText);
    QCOMPARE(edit ? edit->text() : f.shownProcedures(), sourceText);
    const int anchor = !edit                                              ? box->textCursor().anchor()
                       : edit->cursorPosition() == edit->selectionStart() ? edit->selectionEnd()
                                                                          : edit->selectionStart();
    QCOMPARE(anchor, pressedAt);
}

void TestPropertyGestures::spaceOnMoveButtons_data() {
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("line");
    QTest::addColumn<int>("button");
    QTest::addColumn<QString>("focus");
    QTest::newRow("↑ to the top of two lines") << 2 << 1 << 0 << u"cmdMoveProperty_1"_qs;
    QTest::newRow("↑ to the top of three lines") << 3 << 1 << 0 << u"cmdMoveProperty_1"_qs;
    QTest::newRow("↓ to the bottom of two lines") << 2 << 0 << 1 << u"cmdMoveProperty_0"_qs;
    QTest::newRow("↓ to the bottom of three lines") << 3 << 1 << 1 << u"cmdMoveProperty_0"_qs;
}

// Space on a move button that moves its line to the end: the focus goes to the other move button,
// never to "×", so a second Space moves the line back instead of deleting it.
void TestPropertyGestures::spaceOnMoveButtons() {
    QFETCH(int, count);
    QFETCH(int, line);
    QFETCH(int, button);
    QFETCH(QString, focus);
    PropertyFixture f;
    QVERIFY(f.open());
    for (int i = 0; i < count; ++i)
        f.enter(Names[i], u"Long"_qs);
    const QStringList lines = f.lines();
    f.clickLine(line);
    QWidget* pressed = f.button(button == 0 ? u"cmdMoveProperty_0"_qs : u"cmdMoveProperty_1"_qs);
    pressed->setFocus(Qt::TabFocusReason);
    QTRY_VERIFY(pressed->hasFocus());

    PropertyFixture::key(Qt::Key_Space);
    QCOMPARE(f.list()->ListIndex(), line + (button == 0 ? -1 : 1));
    QCOMPARE(f.focusedName(), focus);

    PropertyFixture::key(Qt::Key_Space);
    QCOMPARE(f.lines(), lines);
    QCOMPARE(f.list()->ListIndex(), line);
    for (int i = 0; i < count; ++i)
        QVERIFY2(f.property(Names[i]), qPrintable(Names[i]));
}

// Tab from 全消去 into the list with nothing selected: Qt gives the first line the focus frame,
// which is no selection; "×" stays disabled and the editor stays in add mode.
void TestPropertyGestures::tabIntoListWithoutSelection() {
    PropertyFixture f;
    QVERIFY(f.open());
    enterThree(f);
    QCOMPARE(f.list()->ListIndex(), -1);
    QWidget* clearAll = f.button(u"cmdClearAll"_qs);
    clearAll->setFocus(Qt::TabFocusReason);
    QTRY_VERIFY(clearAll->hasFocus());

    PropertyFixture::key(Qt::Key_Tab);
    QCOMPARE(f.focusedName(), u"lstMember"_qs);
    QCOMPARE(f.list()->ListIndex(), -1);
    QVERIFY(f.list()->selectionModel()->selectedIndexes().isEmpty());
    QVERIFY(!f.button(u"cmdDelProperty"_qs)->isEnabled());
    QCOMPARE(f.button(u"cmdEntryProperty"_qs)->text(), u"追加(&E)"_qs);
    QCOMPARE(f.nameField()->text(), QString());

    // Down selects a line, as a click does.
    PropertyFixture::key(Qt::Key_Down);
    QVERIFY(f.list()->ListIndex() >= 0);
    QCOMPARE(f.nameField()->text(), Names[f.list()->ListIndex()]);
    QVERIFY(f.button(u"cmdDelProperty"_qs)->isEnabled());
}

void TestPropertyGestures::setWithoutLet_data() {
    QTest::addColumn<QString>("type");
    QTest::addColumn<bool>("let");
    QTest::addColumn<bool>("set");
    QTest::addColumn<bool>("byUpdate");
    QTest::addColumn<int>("isObject");
    QTest::newRow("unknown type, Set and Get") << u"Worksheet"_qs << false << true << false << 1;
    QTest::newRow("unknown type, Let, Set and Get") << u"Worksheet"_qs << true << true << false << 0;
    QTest::newRow("unknown type, Let and Get") << u"Worksheet"_qs << true << false << false << 0;
    QTest::newRow("catalog object type") << u"Collection"_qs << false << true << false << 1;
    QTest::newRow("catalog ordinary type") << u"String"_qs << true << false << false << 0;
    QTest::newRow("unknown type updated to Set and Get") << u"Worksheet"_qs << false << true << true << 1;
}

// An entry of a type the catalog does not know, with Set ticked and Let not, is an object: its Get
// assigns with "Set ".
void TestPropertyGestures::setWithoutLet() {
    QFETCH(QString, type);
    QFETCH(bool, let);
    QFETCH(bool, set);
    QFETCH(bool, byUpdate);
    QFETCH(int, isObject);
    PropertyFixture f;
    QVERIFY(f.open());
    if (byUpdate) {
        f.enter(u"Sheet"_qs, type, u"mobjSheet"_qs, true, false, true);
        QCOMPARE(f.property(u"Sheet"_qs)->IsObject(), 0);
        f.clickLine(0);
        f.setBoxes(let, set, true);
        PropertyFixture::key(Qt::Key_E, Qt::AltModifier);
    } else {
        f.enter(u"Sheet"_qs, type, u"mobjSheet"_qs, let, set, true);
    }
    const auto property = f.property(u"Sheet"_qs);
    QVERIFY(property);
    QCOMPARE(property->IsObject(), isObject);
    const QString get = u"Public Property Get Sheet() As "_qs + type + u"\r\n\t"_qs +
                        (isObject == 1 ? u"Set "_qs : QString()) +
                        u"Sheet = mobjSheet\r\nEnd Property\r\n"_qs;
    QVERIFY2(property->Procedures().endsWith(get), qPrintable(property->Procedures()));
    QCOMPARE(f.shownProcedures(), property->Procedures());
}

QTEST_MAIN(TestPropertyGestures)
#include "tst_property_gestures.moc"
