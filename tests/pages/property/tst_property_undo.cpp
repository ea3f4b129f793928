#include "PropertyFixture.h"

#include "controls/CommandButton.h"
#include "pages/datatype/DataTypePage.h"

#include <QTabBar>

// The property page's undo: Ctrl+Z brings back what a delete, an update, an add or 全消去 changed,
// with both views, both copies and the buttons as they were; Ctrl+Y and Ctrl+Shift+Z do it again.
class TestPropertyUndo : public QObject {
    Q_OBJECT

private slots:
    void deleteUndoRedo_data();
    void deleteUndoRedo();
    void updateUndoRedo();
    void addUndoRedo();
    void clearAllUndoRedo();
    void undoOnAMoveButtonThatItDisables();
    void fieldsKeepTheirOwnUndo_data();
    void fieldsKeepTheirOwnUndo();
};

namespace {

// What the user sees of the page and gets from its copy buttons.
struct PageState {
    QStringList lines;
    QString shown;
    QString members;
    QString procedures;
    QList<bool> enabled; // ↑ ↓ × コピー(&V) コピー(&P)
    int selected = -1;
    QString name;
    QString caption;
};

PageState stateOf(const PropertyFixture& f) {
    PageState state;
    state.lines = f.lines();
    state.shown = f.shownProcedures();
    for (const QString& button : {u"cmdMoveProperty_0"_qs, u"cmdMoveProperty_1"_qs, u"cmdDelProperty"_qs,
                                  u"cmdCopy_0"_qs, u"cmdCopy_1"_qs})
        state.enabled << f.button(button)->isEnabled();
    state.selected = f.list()->ListIndex();
    state.name = f.nameField()->text();
    state.caption = f.button(u"cmdEntryProperty"_qs)->text();
    // Last: a copy takes the focus to its button.
    if (state.enabled[3])
        state.members = f.copy(0);
    if (state.enabled[4])
        state.procedures = f.copy(1);
    return state;
}

void compareStates(const PageState& actual, const PageState& expected) {
    QCOMPARE(actual.lines, expected.lines);
    QCOMPARE(actual.shown, expected.shown);
    QCOMPARE(actual.members, expected.members);
    QCOMPARE(actual.procedures, expected.procedures);
    QCOMPARE(actual.enabled, expected.enabled);
    QCOMPARE(actual.selected, expected.selected);
    QCOMPARE(actual.name, expected.name);
    QCOMPARE(actual.caption, expected.caption);
}

// Ctrl+Z, Ctrl+Y or Ctrl+Shift+Z on whichever control of the page holds the focus.
void undo() {
    PropertyFixture::key(Qt::Key_Z, Qt::ControlModifier);
}
void redo(bool shiftZ = false) {
    if (shiftZ)
        PropertyFixture::key(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    else
        PropertyFixture::key(Qt::Key_Y, Qt::ControlModifier);
}

// Three properties whose blocks differ in length, so that a block put back at a wrong offset shows.
void enterThree(const PropertyFixture& f) {
    f.enter(u"Alpha"_qs, u"String"_qs);
    f.enter(u"Beta"_qs, u"Collection"_qs, {}, false, true, true);
    f.enter(u"Gamma"_qs, u"Long"_qs, {}, false, false, true);
}

// The focus on a control of the page with no undo of its own.
bool focusList(const PropertyFixture& f) {
    f.list()->setFocus(Qt::TabFocusReason);
    return QTest::qWaitFor([&] { return f.list()->hasFocus(); });
}

} // namespace

void TestPropertyUndo::deleteUndoRedo_data() {
    QTest::addColumn<int>("line");
    QTest::newRow("first") << 0;
    QTest::newRow("middle") << 1;
    QTest::newRow("last") << 2;
}

void TestPropertyUndo::deleteUndoRedo() {
    QFETCH(int, line);
    PropertyFixture f;
    QVERIFY(f.open());
    enterThree(f);
    f.clickLine(line);
    const PageState before = stateOf(f);
    const QString name = before.name;
    f.clickLine(line);
    PropertyFixture::click(f.button(u"cmdDelProperty"_qs));
    const PageState deleted = stateOf(f);
    QCOMPARE(f.property(name), nullptr);

    // From the procedure box, read-only and without an undo of its own.
    QTest::mouseClick(f.procedureBox()->viewport(), Qt::LeftButton);
    QTRY_VERIFY(f.procedureBox()->hasFocus());
    undo();
    QVERIFY(f.property(name));
    QCOMPARE(f.property(name)->DeleteFlg(), 0);
    QCOMPARE(f.data->Properties().PropertyCount(), 3);
    compareStates(stateOf(f), before);

    redo();
    QCOMPARE(f.property(name), nullptr);
    compareStates(stateOf(f), deleted);
    undo();
    redo(true);
    compareStates(stateOf(f), deleted);

    // The history ends there: more redos change nothing.
    redo();
    compareStates(stateOf(f), deleted);
}

void TestPropertyUndo::updateUndoRedo() {
    PropertyFixture f;
    QVERIFY(f.open());
    enterThree(f);
    f.clickLine(1);
    const PageState before = stateOf(f);
    f.clickLine(1);
    // Beta becomes a Long with Let and Get, of another member name.
    PropertyFixture::type(f.typeField(), u"Long"_qs);
    PropertyFixture::type(f.memberField(), u"mBeta"_qs);
    f.setBoxes(true, false, true);
    PropertyFixture::key(Qt::Key_E, Qt::AltModifier);
    QCOMPARE(f.property(u"Beta"_qs)->DataType(), u"Long"_qs);
    const PageState updated = stateOf(f);
    QVERIFY(updated.lines != before.lines);

    QVERIFY(focusList(f));
    undo();
    const auto beta = f.property(u"Beta"_qs);
    QCOMPARE(beta->DataType(), u"Collection"_qs);
    QCOMPARE(beta->MemberName(), u"colBeta"_qs);
    QCOMPARE(beta->IsObject(), 1);
    QCOMPARE(beta->LetProcedureFlg(), 0);
    QCOMPARE(beta->SetProcedureFlg(), 1);
    compareStates(stateOf(f), before);
    // Done again, the member name is Beta's again: another property may not have it.
    QVERIFY(focusList(f));
    redo();
    compareStates(stateOf(f), updated);
    PropertyFixture::click(f.button(u"cmdClearProperty"_qs));
    f.enter(u"Delta"_qs, u"Long"_qs, u"mBeta"_qs);
    QCOMPARE(f.status(), u"注意 : メンバ変数名が重複しています。"_qs);
}

void TestPropertyUndo::addUndoRedo() {
    PropertyFixture f;
    QVERIFY(f.open());
    const PageState empty = stateOf(f);
    f.enter(u"Alpha"_qs, u"String"_qs);
    const PageState one = stateOf(f);
    f.enter(u"Beta"_qs, u"Long"_qs);
    const PageState two = stateOf(f);

    QVERIFY(focusList(f));
    undo();
    compareStates(stateOf(f), one);
    QCOMPARE(f.property(u"Beta"_qs), nullptr);
    QVERIFY(focusList(f));
    undo();
    compareStates(stateOf(f), empty);
    // The entries taken back stay in the list, marked, as a delete leaves them.
    QCOMPARE(f.data->Properties().PropertyCount(), 2);

    QVERIFY(focusList(f));
    redo();
    redo(true);
    compareStates(stateOf(f), two);
    QCOMPARE(f.data->Properties().PropertyCount(), 2);

    // A new command after an undo ends the history there.
    QVERIFY(focusList(f));
    undo();
    f.enter(u"Gamma"_qs, u"Long"_qs);
    QVERIFY(focusList(f));
    redo();
    QCOMPARE(f.property(u"Beta"_qs), nullptr);
    QCOMPARE(f.lines().size(), 2);
}

void TestPropertyUndo::clearAllUndoRedo() {
    PropertyFixture f;
    QVERIFY(f.open());
    enterThree(f);
    f.enter(u"Delta"_qs, u"String"_qs);
    f.clickLine(3);
    PropertyFixture::click(f.button(u"cmdDelProperty"_qs));
    const PageState afterDelete = stateOf(f);
    f.clickLine(0);
    f.clickLine(1);
    const PageState before = stateOf(f);
    f.clickLine(1);

    PropertyFixture::key(Qt::Key_X, Qt::AltModifier);
    QCOMPARE(f.data->Properties().PropertyCount(), 0);
    const PageState cleared = stateOf(f);
    QVERIFY(cleared.lines.isEmpty());

    QVERIFY(focusList(f));
    undo();
    compareStates(stateOf(f), before);
    // Every entry is back at its place, the one deleted before still marked.
    QCOMPARE(f.data->Properties().PropertyCount(), 4);
    QCOMPARE(f.data->Properties().Property(std::int16_t(3))->DeleteFlg(), -1);

    // The delete before it can be taken back too.
    QVERIFY(focusList(f));
    undo();
    QCOMPARE(f.lines().size(), 4);
    QCOMPARE(f.property(u"Delta"_qs)->DeleteFlg(), 0);
    QVERIFY(focusList(f));
    redo();
    compareStates(stateOf(f), afterDelete);
    QVERIFY(focusList(f));
    redo();
    compareStates(stateOf(f), cleared);
    QCOMPARE(f.data->Properties().PropertyCount(), 0);
}

// Ctrl+Z on "↑": the undo of the second add disables both move buttons, as they were before it; the
// focus goes to the list, not on along the tab chain.
void TestPropertyUndo::undoOnAMoveButtonThatItDisables() {
    PropertyFixture f;
    QVERIFY(f.open());
    f.enter(u"Alpha"_qs, u"String"_qs);
    f.enter(u"Beta"_qs, u"Long"_qs);
    f.clickLine(1);
    QWidget* up = f.button(u"cmdMoveProperty_0"_qs);
    up->setFocus(Qt::TabFocusReason);
    QTRY_VERIFY(up->hasFocus());

    undo();
    QCOMPARE(f.lines(), QStringList{u"Private strAlpha As String"_qs});
    QVERIFY(!up->isEnabled());
    QVERIFY(!f.button(u"cmdMoveProperty_1"_qs)->isEnabled());
    QCOMPARE(f.focusedName(), u"lstMember"_qs);
}

void TestPropertyUndo::fieldsKeepTheirOwnUndo_data() {
    QTest::addColumn<QString>("field");
    QTest::newRow("property name") << u"txtPropertyName"_qs;
    QTest::newRow("data type combo") << u"cmbDataType"_qs;
    QTest::newRow("member name") << u"txtMemberName"_qs;
}

// In a field with an undo of its own the keys are the field's; on the other page they are not the
// property page's either.
void TestPropertyUndo::fieldsKeepTheirOwnUndo() {
    QFETCH(QString, field);
    PropertyFixture f;
    QVERIFY(f.open());
    enterThree(f);
    f.clickLine(0);
    PropertyFixture::click(f.button(u"cmdDelProperty"_qs));
    const QStringList deleted = f.lines();
    // Taken back, so that the page has a redo as well as an undo.
    QVERIFY(focusList(f));
    undo();
    const QStringList lines = f.lines();
    QCOMPARE(lines.size(), 3);

    auto* widget = f.find<QWidget>(field);
    PropertyFixture::type(widget, u"Xy"_qs);
    QLineEdit* edit = qobject_cast<QLineEdit*>(widget);
    if (auto* combo = qobject_cast<QComboBox*>(widget))
        edit = combo->lineEdit();
    QCOMPARE(edit->text(), u"Xy"_qs);
    undo();
    QVERIFY(edit->text() != u"Xy"_qs);
    redo();
    redo(true);
    QCOMPARE(f.lines(), lines);
    undo();
    undo();
    QCOMPARE(f.lines(), lines);

    f.clickTab(1);
    QTRY_VERIFY(f.window->pctDataType->isVisible());
    f.window->pctDataType->lstDataType->setFocus(Qt::TabFocusReason);
    QTRY_VERIFY(f.window->pctDataType->lstDataType->hasFocus());
    redo();
    QCOMPARE(f.lines(), lines);
    f.clickTab(0);
    QTRY_VERIFY(f.page->isVisible());
    QVERIFY(focusList(f));
    redo();
    QCOMPARE(f.lines(), deleted);
}

QTEST_MAIN(TestPropertyUndo)
#include "tst_property_undo.moc"
