/*
 * Runs the property page's commands by keystrokes and clicks and checks that the stored
 * properties, the declaration lines in the list, the text in the procedure box and the copied text
 * agree afterwards. Each test slot builds its own PropertyFixture and must open it before touching
 * a control, so no stored property passes from one test to the next. The clipboard belongs to the
 * whole application, and some tests therefore clear it or fill it with a known text first.
 * Expected procedure text comes either from literals, which pin the exact format, or from the
 * stored blocks put together by joined(), which pins order and separators.
 */
#include "PropertyFixture.h"
#include "support/Recorders.h"

#include "controls/CommandButton.h"
#include "pages/datatype/DataTypePage.h"

#include <QScopeGuard>
#include <QScrollBar>

// The property page's commands, driven through the real main window: add, update, delete, clear,
// clear all, copy, and the enabling of the buttons after each.
class TestPropertyCommands : public QObject {
    Q_OBJECT

private slots:
    void roadOfOnePropertyByKeyboard();
    void addingJoinsBlocksWithOneLineBreak();
    // Qt Test calls the slot with the _data suffix before the slot of the same name to fill its
    // table of rows, so the two names have to change together.
    void update_data();
    void update();
    void unchangedUpdateOnlyClearsTheEditor();
    void updateWithoutSelectedLineChangesNothing();
    void acceleratorRunsTheLeavingStepFirst();
    void changingBetweenObjectAndOrdinaryTypeRebuildsGet();
    void entryTheCatalogLeavesWithoutProcedureIsRefused_data();
    void entryTheCatalogLeavesWithoutProcedureIsRefused();
    void deleteLine_data();
    void deleteLine();
    void deletingTheOnlyProperty();
    void deleteThenAddTheSameName();
    void selectionEnablesButtons_data();
    void selectionEnablesButtons();
    void clearEditor_data();
    void clearEditor();
    void clearAll();
    void clearAllOnEmptyPage();
    void copyConfirmsBeforeWritingTheClipboard();
    void focusOnProcedureBoxClearsMessage();

private:
    // Every name passed must belong to a property that is still stored, because the lookup result
    // is dereferenced unchecked and is null for a deleted one.
    static QString joined(const PropertyFixture& f, const QStringList& names);
};

// The procedure blocks of the named properties in this order, one line break between neighbours.
QString TestPropertyCommands::joined(const PropertyFixture& f, const QStringList& names) {
    QStringList blocks;
    for (const QString& name : names)
        blocks << f.property(name)->Procedures();
    // Each block already ends with CR LF, so the one added between neighbours shows as a blank
    // line: "End Property", CR LF, CR LF, "Public Property". A single name gives its block
    // unchanged, with nothing before or after it, and no names give an empty string.
    return blocks.join(u"\r\n"_qs);
}

// Enters one property by keys alone, so the tab order and the accelerators are under test together
// with the result. The focus checks between the steps matter: if the order of the fields changed,
// the later keys would land in the wrong control.
void TestPropertyCommands::roadOfOnePropertyByKeyboard() {
    PropertyFixture f;
    QVERIFY(f.open());
    QCOMPARE(f.focusedName(), u"txtPropertyName"_qs);
    PropertyFixture::typeHere(u"Name"_qs);
    PropertyFixture::key(Qt::Key_Tab);
    // The name is not stored yet, so leaving the name field keeps the button on its add caption;
    // for a selected line it shows the update caption instead.
    QCOMPARE(f.button(u"cmdEntryProperty"_qs)->text(), u"追加(&E)"_qs);
    PropertyFixture::typeHere(u"String"_qs);
    PropertyFixture::key(Qt::Key_Tab);
    QCOMPARE(f.focusedName(), u"txtMemberName"_qs);
    // Leaving the type field fills the member name from the type's prefix and the property name:
    // "str" for String and "Name" give "strName".
    QCOMPARE(f.memberField()->text(), u"strName"_qs);
    PropertyFixture::key(Qt::Key_Tab);
    PropertyFixture::key(Qt::Key_Space); // Let
    PropertyFixture::key(Qt::Key_Tab);   // Set is disabled for String
    QCOMPARE(f.focusedName(), u"chkGet"_qs);
    PropertyFixture::key(Qt::Key_Space);
    PropertyFixture::key(Qt::Key_E, Qt::AltModifier);

    // The full text is written out rather than taken from the stored property, so that line
    // breaks, tabs and the blank line between Let and Get are checked against something
    // independent.
    const QString procedures = u"Public Property Let Name(vNew As String)\r\n"
                               u"\tstrName = vNew\r\n"
                               u"End Property\r\n"
                               u"\r\n"
                               u"Public Property Get Name() As String\r\n"
                               u"\tName = strName\r\n"
                               u"End Property\r\n"_qs;
    QCOMPARE(f.lines(), QStringList{u"Private strName As String"_qs});
    QCOMPARE(f.shownProcedures(), procedures);
    // The editor is cleared for the next property.
    QCOMPARE(f.nameField()->text(), QString());
    QCOMPARE(f.typeField()->currentText(), QString());
    QCOMPARE(f.memberField()->text(), QString());
    // Both boxes were ticked for the entry, so finding them unticked shows that the add reset
    // them. Set was disabled for String and has to be usable again once the type is empty.
    QVERIFY(!f.box(u"chkLet"_qs)->isChecked());
    QVERIFY(!f.box(u"chkGet"_qs)->isChecked());
    QVERIFY(f.box(u"chkSet"_qs)->isEnabled());
    QVERIFY(f.button(u"cmdCopy_0"_qs)->isEnabled());
    QVERIFY(f.button(u"cmdCopy_1"_qs)->isEnabled());
    QVERIFY(!f.button(u"cmdDelProperty"_qs)->isEnabled());

    // Emptying the clipboard first makes sure the next comparison sees what Alt+V wrote and not an
    // older text.
    QApplication::clipboard()->clear();
    PropertyFixture::key(Qt::Key_V, Qt::AltModifier);
    QCOMPARE(QApplication::clipboard()->text(), u"Private strName As String\r\n"_qs);
    QCOMPARE(f.status(), u"確認 : メンバ変数をコピーしました。"_qs);
    PropertyFixture::key(Qt::Key_P, Qt::AltModifier);
    QCOMPARE(QApplication::clipboard()->text(), procedures);
    QCOMPARE(f.status(), u"確認 : プロパティプロシージャをコピーしました。"_qs);
}

// Adds three properties and checks the text after the first and after the last. The third argument
// of enter() is the member name, and the three flags after it stand for Let, Set and Get, as the
// expected blocks show.
void TestPropertyCommands::addingJoinsBlocksWithOneLineBreak() {
    PropertyFixture f;
    QVERIFY(f.open());
    f.enter(u"Name"_qs, u"String"_qs);
    const QString first = f.property(u"Name"_qs)->Procedures();
    QCOMPARE(f.copy(1), first);
    f.enter(u"Items"_qs, u"Collection"_qs, {}, false, true, true);
    f.enter(u"Age"_qs, u"Long"_qs, u"m_lngAge"_qs, false, false, true);

    // With an empty member name the page's own proposal is used, here "colItems" for a Collection;
    // a name given explicitly, "m_lngAge", is kept as typed.
    QCOMPARE(f.lines(), QStringList({u"Private strName As String"_qs, u"Private colItems As Collection"_qs,
                                     u"Private m_lngAge As Long"_qs}));
    const QString expected = joined(f, {u"Name"_qs, u"Items"_qs, u"Age"_qs});
    // These two literal checks guard the separator itself. The comparison with joined() alone
    // would rest on the same rule that builds the expected text.
    QVERIFY(expected.startsWith(first + u"\r\nPublic Property Set Items"_qs));
    QVERIFY(expected.endsWith(u"End Property\r\n\r\nPublic Property Get Age() As Long\r\n"
                              u"\tAge = m_lngAge\r\nEnd Property\r\n"_qs));
    QCOMPARE(f.copy(1), expected);
    QCOMPARE(f.shownProcedures(), expected);
    QCOMPARE(
        f.copy(0),
        u"Private strName As String\r\nPrivate colItems As Collection\r\nPrivate m_lngAge As Long\r\n"_qs);
}

void TestPropertyCommands::update_data() {
    QTest::addColumn<int>("line");
    QTest::newRow("first of three") << 0;
    QTest::newRow("middle of three") << 1;
    QTest::newRow("last of three") << 2;
}

// Changes one of three properties and checks that its neighbours keep their place and text. The
// first, middle and last rows matter because the block has a neighbour after it, on both sides, or
// only before it.
void TestPropertyCommands::update() {
    QFETCH(int, line);
    PropertyFixture f;
    QVERIFY(f.open());
    const QStringList names{u"Alpha"_qs, u"Beta"_qs, u"Gamma"_qs};
    for (const QString& name : names)
        f.enter(name, u"String"_qs);
    QStringList lines = f.lines();

    f.clickLine(line);
    QCOMPARE(f.nameField()->text(), names[line]);
    QCOMPARE(f.button(u"cmdEntryProperty"_qs)->text(), u"更新(&E)"_qs);
    PropertyFixture::type(f.memberField(), u"mChanged"_qs);
    f.setBoxes(false, false, true);
    PropertyFixture::key(Qt::Key_E, Qt::AltModifier);

    // Only the updated line is replaced in the list saved before the change. For row 1 the lines
    // become strAlpha, mChanged, strGamma, so a shifted or rewritten neighbour fails the
    // comparison.
    lines[line] = u"Private mChanged As String"_qs;
    QCOMPARE(f.lines(), lines);
    const auto updated = f.property(names[line]);
    QCOMPARE(updated->LetProcedureFlg(), 0);
    // For row 1 this is a lone Get block for Beta with the body "Beta = mChanged", which shows
    // that the new member name reached the procedure text as well as the declaration.
    QCOMPARE(updated->Procedures(), u"Public Property Get "_qs + names[line] + u"() As String\r\n\t"_qs +
                                        names[line] + u" = mChanged\r\nEnd Property\r\n"_qs);
    // Built after the update, so it holds the new block in the old position.
    const QString expected = joined(f, names);
    QCOMPARE(f.copy(1), expected);
    QCOMPARE(f.shownProcedures(), expected);
    // The editor is cleared.
    QCOMPARE(f.list()->ListIndex(), -1);
    QCOMPARE(f.nameField()->text(), QString());
    QCOMPARE(f.button(u"cmdEntryProperty"_qs)->text(), u"追加(&E)"_qs);
    QVERIFY(!f.button(u"cmdDelProperty"_qs)->isEnabled());
    // An update changes the stored property in place; a count of 4 would mean it had been added as
    // a new one.
    QCOMPARE(f.data->Properties().PropertyCount(), 3);
}

// Runs the update command on a selected line with nothing edited. Lines and procedures must stay
// identical, while the selection, the fields and the button caption return to the state for a new
// entry.
void TestPropertyCommands::unchangedUpdateOnlyClearsTheEditor() {
    PropertyFixture f;
    QVERIFY(f.open());
    f.enter(u"Name"_qs, u"String"_qs);
    f.enter(u"Age"_qs, u"Long"_qs);
    const QStringList lines = f.lines();
    const QString procedures = f.copy(1);

    f.clickLine(1);
    PropertyFixture::key(Qt::Key_E, Qt::AltModifier);
    QCOMPARE(f.lines(), lines);
    QCOMPARE(f.copy(1), procedures);
    QCOMPARE(f.shownProcedures(), procedures);
    QCOMPARE(f.list()->ListIndex(), -1);
    QCOMPARE(f.nameField()->text(), QString());
    QCOMPARE(f.button(u"cmdEntryProperty"_qs)->text(), u"追加(&E)"_qs);
}

void TestPropertyCommands::updateWithoutSelectedLineChangesNothing() {
    PropertyFixture f;
    QVERIFY(f.open());
    f.enter(u"Name"_qs, u"String"_qs);
    const QString procedures = f.copy(1);
    f.clickLine(0);
    // No gesture of the user's empties the list's selection any more; taken away by code, it leaves
    // the editor as it is.
    QTest::mouseClick(f.list()->viewport(), Qt::LeftButton, Qt::ControlModifier,
                      f.list()->lineRect(0).center());
    // A Ctrl+click on the selected line leaves it selected, so the test has to go through
    // setListIndex(-1) to reach the state it needs.
    QCOMPARE(f.list()->ListIndex(), 0);
    f.list()->setListIndex(-1);
    QCOMPARE(f.list()->ListIndex(), -1);
    // The stored property has Get set. Ticking only Let makes the editor differ from it, so an
    // update carried out without a selection would show in the copied text and in the Get flag.
    f.setBoxes(true, false, false);
    PropertyFixture::key(Qt::Key_E, Qt::AltModifier);

    QCOMPARE(f.copy(1), procedures);
    QCOMPARE(f.property(u"Name"_qs)->GetProcedureFlg(), 1);
    // The command also leaves the editor filled, unlike an unchanged update of a selected line,
    // which empties it.
    QCOMPARE(f.nameField()->text(), u"Name"_qs);
    QCOMPARE(f.memberField()->text(), u"strName"_qs);
    QVERIFY(!f.box(u"chkGet"_qs)->isChecked());
}

// An accelerator fires while the focus is still in a field, so the work done on leaving that field
// has to come before the command reads the editor. Otherwise the entry would be checked with only
// its name filled in.
void TestPropertyCommands::acceleratorRunsTheLeavingStepFirst() {
    PropertyFixture f;
    QVERIFY(f.open());
    f.enter(u"Name"_qs, u"String"_qs);
    const QString procedures = f.copy(1);
    // Only the name is typed: leaving the field fills the rest from the stored property, so the
    // entry passes its check and, unchanged, only clears the editor.
    PropertyFixture::type(f.nameField(), u"name"_qs);
    PropertyFixture::key(Qt::Key_E, Qt::AltModifier);
    QCOMPARE(f.status(), QString());
    // The typed "name" found the stored "Name" in spite of the different case, and the stored
    // spelling survives. Together with the count of 1 below, this shows that no second property
    // was added.
    QCOMPARE(f.lines(), QStringList{u"Private strName As String"_qs});
    QCOMPARE(f.copy(1), procedures);
    QCOMPARE(f.nameField()->text(), QString());
    QCOMPARE(f.data->Properties().PropertyCount(), 1);

    // The clear command's accelerator from a field.
    PropertyFixture::type(f.nameField(), u"Other"_qs);
    PropertyFixture::key(Qt::Key_C, Qt::AltModifier);
    QCOMPARE(f.nameField()->text(), QString());
    QCOMPARE(f.focusedName(), u"cmdClearProperty"_qs);
}

// Takes one property from String to Collection and back. An object type needs "Set" in the body of
// Get and an ordinary type must not have it, so the block has to be built anew although Get stays
// ticked.
void TestPropertyCommands::changingBetweenObjectAndOrdinaryTypeRebuildsGet() {
    PropertyFixture f;
    QVERIFY(f.open());
    f.enter(u"Items"_qs, u"String"_qs);
    f.enter(u"Other"_qs, u"Long"_qs);

    f.clickLine(0);
    PropertyFixture::type(f.typeField(), u"Collection"_qs);
    PropertyFixture::key(Qt::Key_Tab);
    // Leaving the type field settles the boxes for the new type, and an object type loses its Let
    // tick. The boxes are therefore set after the Tab, not before it.
    QVERIFY(!f.box(u"chkLet"_qs)->isChecked());
    f.setBoxes(false, true, true);
    PropertyFixture::key(Qt::Key_E, Qt::AltModifier);
    QCOMPARE(f.lines()[0], u"Private colItems As Collection"_qs);
    const QString objectBlock = u"Public Property Set Items(vNew As Collection)\r\n"
                                u"\tSet colItems = vNew\r\n"
                                u"End Property\r\n"
                                u"\r\n"
                                u"Public Property Get Items() As Collection\r\n"
                                u"\tSet Items = colItems\r\n"
                                u"End Property\r\n"_qs;
    QCOMPARE(f.property(u"Items"_qs)->IsObject(), 1);
    // The second property serves as a marker: its block must follow the rebuilt one after a single
    // separator, even though the first block changed its length.
    QCOMPARE(f.copy(1), objectBlock + u"\r\n"_qs + f.property(u"Other"_qs)->Procedures());

    f.clickLine(0);
    PropertyFixture::type(f.typeField(), u"String"_qs);
    PropertyFixture::key(Qt::Key_Tab);
    f.setBoxes(false, false, true);
    PropertyFixture::key(Qt::Key_E, Qt::AltModifier);
    // The member prefix follows the type in both directions, from strItems to colItems and back to
    // strItems.
    QCOMPARE(f.lines()[0], u"Private strItems As String"_qs);
    QCOMPARE(f.property(u"Items"_qs)->IsObject(), 0);
    const QString ordinaryBlock = u"Public Property Get Items() As String\r\n"
                                  u"\tItems = strItems\r\n"
                                  u"End Property\r\n"_qs;
    QCOMPARE(f.copy(1), ordinaryBlock + u"\r\n"_qs + f.property(u"Other"_qs)->Procedures());
    QCOMPARE(f.shownProcedures(), f.copy(1));
}

void TestPropertyCommands::entryTheCatalogLeavesWithoutProcedureIsRefused_data() {
    QTest::addColumn<bool>("update");
    QTest::newRow("update of a stored property") << true;
    QTest::newRow("add with the editor filled before") << false;
}

// The catalog changes under the editor: String becomes an object type, whose settling unticks Let.
// An entry left with no procedure at all is refused, and the two views stay in step with the list.
void TestPropertyCommands::entryTheCatalogLeavesWithoutProcedureIsRefused() {
    // With true, the entry is an edit of the stored Name. With false, Name stays untouched in the
    // list while Code waits in the editor, filled in but not added, when the catalog changes.
    QFETCH(bool, update);
    PropertyFixture f;
    QVERIFY(f.open());
    f.enter(u"Name"_qs, u"String"_qs, {}, true, false, false);
    if (!update)
        f.fill(u"Code"_qs, u"String"_qs, {}, true, false, false);

    // On the data type page, as a user does: show String, tick the object box, update.
    f.clickTab(1);
    auto* types = f.window->findChild<DataTypePage*>(u"pctDataType"_qs);
    PropertyFixture::click(types->txtDataTypeName);
    PropertyFixture::typeText(types->txtDataTypeName, u"String"_qs);
    PropertyFixture::click(types->chkIsObject);
    QVERIFY(types->chkIsObject->isChecked());
    PropertyFixture::click(types->cmdEntryType);
    QCOMPARE(f.data->DataTypes().DataType(u"String"_qs)->IsObject(), 1);
    f.clickTab(0);

    if (update) {
        f.clickLine(0);
        // An entry equal to the stored property would only clear the editor, so the member name is
        // changed to give the update something to store.
        PropertyFixture::type(f.memberField(), u"strOther"_qs);
    }
    PropertyFixture::click(f.button(u"cmdEntryProperty"_qs));

    QCOMPARE(f.status(), u"注意 : プロシージャが選択されていません。"_qs);
    QCOMPARE(f.focusedName(), u"chkSet"_qs);
    QCOMPARE(f.lines(), QStringList{u"Private strName As String"_qs});
    // The stored property keeps its Let procedure although its type now counts as an object type:
    // changing the catalog does not rewrite properties entered earlier, and the refused entry left
    // no trace.
    QCOMPARE(f.property(u"Name"_qs)->LetProcedureFlg(), 1);
    QCOMPARE(f.shownProcedures(), joined(f, {u"Name"_qs}));

    // Whatever happens next acts on the right blocks.
    PropertyFixture::click(f.button(u"cmdClearProperty"_qs));
    f.enter(u"Age"_qs, u"Long"_qs);
    QCOMPARE(f.copy(1), joined(f, {u"Name"_qs, u"Age"_qs}));
    f.clickLine(0);
    PropertyFixture::click(f.button(u"cmdDelProperty"_qs));
    QCOMPARE(f.lines(), QStringList{u"Private lngAge As Long"_qs});
    QCOMPARE(f.copy(1), joined(f, {u"Age"_qs}));
    QCOMPARE(f.shownProcedures(), joined(f, {u"Age"_qs}));
}

void TestPropertyCommands::deleteLine_data() {
    QTest::addColumn<int>("line");
    QTest::newRow("first of three") << 0;
    QTest::newRow("middle of three") << 1;
    QTest::newRow("last of three") << 2;
}

// Deletes one of three properties by its line and checks the list, the store and the joined text.
// The separator has to go with the block: removing Beta leaves Alpha and Gamma with one blank line
// between them, not two.
void TestPropertyCommands::deleteLine() {
    QFETCH(int, line);
    PropertyFixture f;
    QVERIFY(f.open());
    QStringList names{u"Alpha"_qs, u"Beta"_qs, u"Gamma"_qs};
    for (const QString& name : names)
        f.enter(name, u"Long"_qs);
    QStringList lines = f.lines();

    f.clickLine(line);
    QVERIFY(f.button(u"cmdDelProperty"_qs)->isEnabled());
    PropertyFixture::click(f.button(u"cmdDelProperty"_qs));

    // Takes the name out of the list and keeps it, so names afterwards holds just the survivors in
    // order, ready for joined().
    const QString gone = names.takeAt(line);
    lines.removeAt(line);
    QCOMPARE(f.lines(), lines);
    QCOMPARE(f.property(gone), nullptr);
    // The line number serves as the store index here only because nothing was deleted or moved
    // before. Deletion marks the entry with -1 and leaves it in its slot, while the lookup by name
    // no longer finds it.
    QCOMPARE(f.data->Properties().Property(static_cast<std::int16_t>(line))->DeleteFlg(), -1);
    const QString expected = joined(f, names);
    QCOMPARE(f.copy(1), expected);
    QCOMPARE(f.shownProcedures(), expected);
    QCOMPARE(f.list()->ListIndex(), -1);
    QCOMPARE(f.nameField()->text(), QString());
    QVERIFY(!f.button(u"cmdDelProperty"_qs)->isEnabled());
    QVERIFY(f.button(u"cmdCopy_0"_qs)->isEnabled());

    // The member name of the deleted property is free again.
    f.enter(u"Other"_qs, u"Long"_qs, u"lng"_qs + gone);
    QCOMPARE(f.status(), QString());
    QCOMPARE(f.lines().constLast(), u"Private lng"_qs + gone + u" As Long"_qs);
}

// Covers the empty result of a delete. The copy buttons stay enabled here, in contrast to clear
// all, which disables them.
void TestPropertyCommands::deletingTheOnlyProperty() {
    PropertyFixture f;
    QVERIFY(f.open());
    f.enter(u"Name"_qs, u"String"_qs);
    f.clickLine(0);
    PropertyFixture::click(f.button(u"cmdDelProperty"_qs));

    QVERIFY(f.lines().isEmpty());
    QCOMPARE(f.procedureBox()->toPlainText(), QString());
    QVERIFY(f.button(u"cmdCopy_0"_qs)->isEnabled());
    QVERIFY(f.button(u"cmdCopy_1"_qs)->isEnabled());
    // A known text is placed first so that the empty result proves the copy overwrote the
    // clipboard; copying an empty list is not skipped.
    QApplication::clipboard()->setText(u"before"_qs);
    PropertyFixture::click(f.button(u"cmdCopy_0"_qs));
    QCOMPARE(QApplication::clipboard()->text(), QString());
    QCOMPARE(f.copy(1), QString());

    // A new property starts the box again with no line break before it.
    f.enter(u"Age"_qs, u"Long"_qs);
    QCOMPARE(f.copy(1), f.property(u"Age"_qs)->Procedures());
}

void TestPropertyCommands::deleteThenAddTheSameName() {
    PropertyFixture f;
    QVERIFY(f.open());
    f.enter(u"Name"_qs, u"String"_qs);
    f.enter(u"Age"_qs, u"Long"_qs);
    f.clickLine(0);
    PropertyFixture::click(f.button(u"cmdDelProperty"_qs));
    // The new entry has Get alone, which sets it apart from the deleted property of the same name.
    f.enter(u"Name"_qs, u"String"_qs, {}, false, false, true);

    QCOMPARE(f.lines(), QStringList({u"Private lngAge As Long"_qs, u"Private strName As String"_qs}));
    // The count includes the deleted entry: slot 0 is the old Name, slot 1 is Age and slot 2 is
    // the new Name. The list shows two lines, so line numbers and store indexes no longer match
    // after a delete.
    QCOMPARE(f.data->Properties().PropertyCount(), 3);
    QCOMPARE(f.data->Properties().Property(std::int16_t(0))->DeleteFlg(), -1);
    QCOMPARE(f.property(u"Name"_qs), f.data->Properties().Property(std::int16_t(2)));
    QCOMPARE(f.copy(1), joined(f, {u"Age"_qs, u"Name"_qs}));
}

void TestPropertyCommands::selectionEnablesButtons_data() {
    QTest::addColumn<int>("line");
    QTest::addColumn<bool>("up");
    QTest::addColumn<bool>("down");
    QTest::newRow("first line") << 0 << false << true;
    QTest::newRow("middle line") << 1 << true << true;
    QTest::newRow("last line") << 2 << true << false;
}

// The move buttons depend on the position of the selected line: up needs a line above it, down a
// line below it.
void TestPropertyCommands::selectionEnablesButtons() {
    QFETCH(int, line);
    QFETCH(bool, up);
    QFETCH(bool, down);
    PropertyFixture f;
    QVERIFY(f.open());
    for (const QString& name : {u"A"_qs, u"B"_qs, u"C"_qs})
        f.enter(name, u"Long"_qs);
    f.clickLine(line);
    QCOMPARE(f.button(u"cmdMoveProperty_0"_qs)->isEnabled(), up);
    QCOMPARE(f.button(u"cmdMoveProperty_1"_qs)->isEnabled(), down);
    QVERIFY(f.button(u"cmdDelProperty"_qs)->isEnabled());
    QCOMPARE(f.button(u"cmdEntryProperty"_qs)->text(), u"更新(&E)"_qs);

    // The arrow keys select as a click does.
    PropertyFixture::key(line == 2 ? Qt::Key_Up : Qt::Key_Down);
    const int now = line == 2 ? 1 : line + 1;
    QCOMPARE(f.list()->ListIndex(), now);
    QCOMPARE(f.nameField()->text(), QStringList({u"A"_qs, u"B"_qs, u"C"_qs})[now]);
    QCOMPARE(f.button(u"cmdMoveProperty_0"_qs)->isEnabled(), now > 0);
    QCOMPARE(f.button(u"cmdMoveProperty_1"_qs)->isEnabled(), now < 2);
}

void TestPropertyCommands::clearEditor_data() {
    QTest::addColumn<int>("major");
    // At every version the emptied selection clears the message line; from 4 on the clear command
    // clears it once more itself.
    QTest::newRow("status bar, version 3") << 3;
    QTest::newRow("version 4") << 4;
    QTest::newRow("version 6") << 6;
}

void TestPropertyCommands::clearEditor() {
    QFETCH(int, major);
    PropertyFixture f(static_cast<std::int16_t>(major));
    QVERIFY(f.open());
    // Six properties with two procedures each make the text longer than the box, which the scroll
    // check below relies on. Should the box grow taller, this number may have to grow too.
    for (int i = 0; i < 6; ++i)
        f.enter(u"Name"_qs + QString::number(i), u"Collection"_qs, {}, false, true, true);
    f.clickLine(1);
    f.procedureBox()->verticalScrollBar()->setValue(f.procedureBox()->verticalScrollBar()->maximum());
    QVERIFY(f.procedureBox()->verticalScrollBar()->value() > 0);
    // A rejected entry leaves a message on the line.
    PropertyFixture::type(f.memberField(), QString());
    PropertyFixture::key(Qt::Key_E, Qt::AltModifier);
    QCOMPARE(f.status(), u"注意 : メンバ変数名が入力されていません。"_qs);

    PropertyFixture::click(f.button(u"cmdClearProperty"_qs));
    QCOMPARE(f.nameField()->text(), QString());
    QCOMPARE(f.typeField()->currentText(), QString());
    QCOMPARE(f.memberField()->text(), QString());
    for (const QString& name : {u"chkLet"_qs, u"chkSet"_qs, u"chkGet"_qs}) {
        QVERIFY(!f.box(name)->isChecked());
        QVERIFY(f.box(name)->isEnabled());
    }
    QCOMPARE(f.list()->ListIndex(), -1);
    QCOMPARE(f.button(u"cmdEntryProperty"_qs)->text(), u"追加(&E)"_qs);
    QVERIFY(!f.button(u"cmdDelProperty"_qs)->isEnabled());
    // Clearing also brings the box back to its top with the cursor at the start and nothing
    // selected; the scroll bar was moved to its end before so that this can be seen.
    QCOMPARE(f.procedureBox()->verticalScrollBar()->value(), 0);
    QCOMPARE(f.procedureBox()->textCursor().position(), 0);
    QVERIFY(!f.procedureBox()->textCursor().hasSelection());
    QCOMPARE(f.status(), QString());
    // The move buttons keep their state, the copy buttons theirs, the type list its items.
    QVERIFY(f.button(u"cmdMoveProperty_0"_qs)->isEnabled());
    QVERIFY(f.button(u"cmdCopy_0"_qs)->isEnabled());
    QCOMPARE(f.box(u"chkTypeIsObject"_qs)->isChecked(), true);
    QCOMPARE(f.lines().size(), 6);
}

void TestPropertyCommands::clearAll() {
    PropertyFixture f;
    QVERIFY(f.open());
    for (const QString& name : {u"A"_qs, u"B"_qs, u"C"_qs})
        f.enter(name, u"Long"_qs);
    f.clickLine(1);
    PropertyFixture::key(Qt::Key_X, Qt::AltModifier);

    QVERIFY(f.lines().isEmpty());
    QCOMPARE(f.procedureBox()->toPlainText(), QString());
    // Clear all empties the store itself, so the count drops to 0, whereas a single delete keeps
    // its marked entry and the count with it.
    QCOMPARE(f.data->Properties().PropertyCount(), 0);
    QCOMPARE(f.nameField()->text(), QString());
    for (const QString& name : {u"cmdMoveProperty_0"_qs, u"cmdMoveProperty_1"_qs, u"cmdDelProperty"_qs,
                                u"cmdCopy_0"_qs, u"cmdCopy_1"_qs})
        QVERIFY2(!f.button(name)->isEnabled(), qPrintable(name));

    // The same names may be used again, and the box starts afresh.
    f.enter(u"B"_qs, u"Long"_qs);
    QCOMPARE(f.lines(), QStringList{u"Private lngB As Long"_qs});
    QCOMPARE(f.copy(1), f.property(u"B"_qs)->Procedures());
}

// Clear all must also work with nothing stored, and it must not enable a button on the way.
void TestPropertyCommands::clearAllOnEmptyPage() {
    PropertyFixture f;
    QVERIFY(f.open());
    PropertyFixture::click(f.button(u"cmdClearAll"_qs));
    QVERIFY(f.lines().isEmpty());
    for (const QString& name : {u"cmdMoveProperty_0"_qs, u"cmdMoveProperty_1"_qs, u"cmdDelProperty"_qs,
                                u"cmdCopy_0"_qs, u"cmdCopy_1"_qs})
        QVERIFY2(!f.button(name)->isEnabled(), qPrintable(name));
}

// At version 2 the confirmation comes as a message box instead of a line in the status bar. The
// replaced hook records the clipboard at the moment the box appears, which reveals the order of
// the two steps.
void TestPropertyCommands::copyConfirmsBeforeWritingTheClipboard() {
    PropertyFixture f(2);
    QVERIFY(f.open());
    QStringList shown;
    const auto previous = DesktopHooks::installMessageBox(
        [&](QWidget*, const QString& text, const QString& caption, std::int16_t style) {
            // Each entry joins text, caption, style and current clipboard text with a bar, so one
            // string comparison covers both the arguments and the timing.
            shown << text + u'|' + caption + u'|' + QString::number(style) + u'|' +
                         QApplication::clipboard()->text();
        });
    // A failing QCOMPARE returns from the slot at once, so the earlier hook is put back by a
    // guard. The guard is declared after the string list that the hook captures by reference, and
    // so it runs before that list is destroyed.
    const auto restore = qScopeGuard([&] { DesktopHooks::installMessageBox(previous); });

    f.enter(u"Name"_qs, u"String"_qs);
    f.enter(u"Age"_qs, u"Long"_qs);
    QApplication::clipboard()->setText(u"before"_qs);
    PropertyFixture::click(f.button(u"cmdCopy_0"_qs));
    QCOMPARE(QApplication::clipboard()->text(),
             u"Private strName As String\r\nPrivate lngAge As Long\r\n"_qs);
    PropertyFixture::click(f.button(u"cmdCopy_1"_qs));
    QCOMPARE(QApplication::clipboard()->text(), joined(f, {u"Name"_qs, u"Age"_qs}));
    // The first box still sees "before", and the second sees the member lines from the first copy,
    // so in both cases the box came before the write.
    QCOMPARE(shown, QStringList({u"メンバ変数をコピーしました。|確認|64|before"_qs,
                                 u"プロパティプロシージャをコピーしました。|確認|64|"_qs +
                                     u"Private strName As String\r\nPrivate lngAge As Long\r\n"_qs}));
}

void TestPropertyCommands::focusOnProcedureBoxClearsMessage() {
    PropertyFixture f;
    QVERIFY(f.open());
    f.enter(u"Name"_qs, u"String"_qs);
    PropertyFixture::click(f.button(u"cmdCopy_0"_qs));
    // Makes sure there is a message to clear; without it the last check would pass even if the
    // focus change did nothing.
    QVERIFY(!f.status().isEmpty());
    PropertyFixture::click(f.procedureBox()->viewport());
    QCOMPARE(f.focusedName(), u"txtProcedure"_qs);
    QCOMPARE(f.status(), QString());
}

// The generated moc code is included below because the Q_OBJECT class is defined in this source
// file and not in a header.
QTEST_MAIN(TestPropertyCommands)
#include "tst_property_commands.moc"
