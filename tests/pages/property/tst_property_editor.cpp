/*
 * Opens the property page inside the real main window and checks it as a user would meet it,
 * through geometry, captions, focus, status text and the lines of the member list. Qt Test runs a
 * function once for each row that its "_data" partner fills in, and a function without a partner
 * once. Each run builds its own PropertyFixture, so no stored property or focus carries over from
 * one row to the next. The usual path is to put text into the fields, leave a field with Tab so
 * that its leaving step runs, or press Alt+E to run the entry check, and then compare what the
 * page shows with the stored properties. The order of typing matters, because leaving a field can
 * rewrite other fields.
 */
#include "PropertyFixture.h"
#include "common/TextRules.h"
#include "controls/Twips.h"
#include "support/Recorders.h"

#include <QAbstractButton>
#include <QGroupBox>
#include <QLabel>
#include <QScrollBar>

// The property page in the real main window: its layout and focus order, the editor's focus and
// leaving steps, and the entry check.
class TestPropertyEditor : public QObject {
    Q_OBJECT

private slots:
    // Qt Test pairs these slots by name: layout_data() fills the table for layout(), and so on.
    // Renaming one of a pair without the other leaves the test without its rows.
    void layout_data();
    void layout();
    void procedureBoxIsReadOnlyAndScrolls();
    void tabOrder_data();
    void tabOrder();
    void labelsAndAccessibleNames();

    void entryCheck_data();
    void entryCheck();
    void checkTrimsOnlyTheFieldsItReaches_data();
    void checkTrimsOnlyTheFieldsItReaches();
    void checkInMessageBoxMode();
    void updatingTheOwnerOfAMemberNamePasses();

    void settleDataType_data();
    void settleDataType();
    void memberNameSuggestion_data();
    void memberNameSuggestion();
    void typedStoredNameShowsTheStoredProperty();
    void focusSelectsTheWholeTextWithInputMethodOff_data();
    void focusSelectsTheWholeTextWithInputMethodOff();
    void typedTypeIsNotCompleted();
};

// One row for each control, describing the page as it stands right after opening. The row title is
// also the object name that layout() searches for, so it must match the control's objectName
// exactly.
void TestPropertyEditor::layout_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("parent");
    QTest::addColumn<QRect>("twips");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<qreal>("points");

    const QString page = QStringLiteral("pctMain");
    auto row = [&](const char* name, const QString& parent, QRect twips, const QString& caption, bool enabled,
                   qreal points) {
        QTest::newRow(name) << QString::fromLatin1(name) << parent << twips << caption << enabled << points;
    };
    // The QRect only carries x, y, width and height in twips: 1620 is a width, not a right edge.
    // layout() takes the four numbers out again and converts them to pixels.
    row("lblPropertyName", page, {195, 390, 1620, 255}, u"プロパティ名"_qs, true, 9);
    // Fields and lists have no caption of their own. Their rows pass an empty one, which the last
    // branch of layout() insists on.
    row("txtPropertyName", page, {195, 600, 2175, 300}, QString(), true, 9);
    row("lblDataType", page, {180, 1005, 1095, 255}, u"データ型"_qs, true, 9);
    row("cmbDataType", page, {180, 1200, 2220, 300}, QString(), true, 9);
    row("lblMemberName", page, {195, 1620, 1215, 255}, u"メンバ変数名"_qs, true, 9);
    row("txtMemberName", page, {195, 1830, 2220, 300}, QString(), true, 9);
    row("lblProcedure", page, {195, 2250, 1230, 210}, u"プロシージャ"_qs, true, 9);
    row("chkLet", page, {195, 2430, 615, 255}, u"Let"_qs, true, 9);
    row("chkSet", page, {795, 2430, 615, 255}, u"Set"_qs, true, 9);
    row("chkGet", page, {1395, 2430, 615, 255}, u"Get"_qs, true, 9);
    row("chkTypeIsObject", page, {195, 2670, 1200, 195}, u"IsObject"_qs, true, 9);
    row("cmdEntryProperty", page, {180, 2880, 1050, 405}, u"追加(&E)"_qs, true, 9.75);
    row("cmdClearProperty", page, {1210, 2880, 1050, 405}, u"クリア(&C)"_qs, true, 9.75);
    row("fraClipBord", page, {150, 3800, 1320, 795}, u"画面操作"_qs, true, 9);
    // Positions are relative to the parent. At 120, 240 inside a frame that stands at 150, 3800,
    // this button lies at 270, 4040 on the page.
    row("cmdClearAll", QStringLiteral("fraClipBord"), {120, 240, 1050, 405}, u"全消去(&X)"_qs, true, 9);
    row("Label1", page, {2565, 360, 1590, 195}, u"メンバ変数宣言部"_qs, true, 9);
    row("lstMember", page, {2565, 585, 5145, 1860}, QString(), true, 9);
    // The copy, move and delete buttons start disabled, because a fresh page has no stored
    // property to copy and no selected line to act on. The second row of tabOrder_data() covers
    // them enabled.
    row("cmdCopy_0", page, {6640, 180, 1050, 405}, u"コピー(&V)"_qs, false, 9.75);
    row("cmdMoveProperty_0", page, {7700, 620, 315, 315}, u"↑"_qs, false, 8.25);
    row("cmdMoveProperty_1", page, {7700, 1025, 315, 315}, u"↓"_qs, false, 8.25);
    row("cmdDelProperty", page, {7700, 2140, 315, 315}, u"×"_qs, false, 9);
    row("Label2", page, {2565, 2790, 1590, 195}, u"プロパティ宣言部"_qs, true, 9);
    row("cmdCopy_1", page, {6640, 2610, 1050, 405}, u"コピー(&P)"_qs, false, 9.75);
    row("txtProcedure", page, {2580, 3015, 5130, 1935}, QString(), true, 9);
}

void TestPropertyEditor::layout() {
    QFETCH(QString, name);
    QFETCH(QString, parent);
    QFETCH(QRect, twips);
    QFETCH(QString, caption);
    QFETCH(bool, enabled);
    QFETCH(qreal, points);

    PropertyFixture f;
    QVERIFY(f.open());
    QWidget* control = f.find(name);
    // Stops the row here with the control's name in the message; the lines below dereference the
    // pointer.
    QVERIFY2(control, qPrintable(name));
    QCOMPARE(control->parentWidget()->objectName(), parent);
    QCOMPARE(control->geometry(), Twips::rect(twips.x(), twips.y(), twips.width(), twips.height()));
    // isEnabled() is also false when a parent is disabled, so the cmdClearAll row depends on its
    // frame being enabled too.
    QCOMPARE(control->isEnabled(), enabled);
    // pointSizeF() gives -1 for a font sized in pixels, so the font has to be set in points.
    // Fractions such as 9.75 and 8.25 would be lost with the whole-number pointSize().
    QCOMPARE(control->font().pointSizeF(), points);
    // Only the hidden object flag is never shown.
    QCOMPARE(control->isVisible(), name != u"chkTypeIsObject");
    // The control's own class decides where its caption is read. Check boxes and push buttons
    // share the QAbstractButton branch, and text() returns the raw caption, so the expected
    // strings keep their "&".
    if (auto* text = qobject_cast<QLabel*>(control))
        QCOMPARE(text->text(), caption);
    else if (auto* button = qobject_cast<QAbstractButton*>(control))
        QCOMPARE(button->text(), caption);
    else if (auto* frame = qobject_cast<QGroupBox*>(control))
        QCOMPARE(frame->title(), caption);
    else
        QVERIFY(caption.isEmpty());
}

void TestPropertyEditor::procedureBoxIsReadOnlyAndScrolls() {
    PropertyFixture f;
    QVERIFY(f.open());
    QPlainTextEdit* box = f.procedureBox();
    QVERIFY(box->isReadOnly());
    QCOMPARE(box->lineWrapMode(), QPlainTextEdit::NoWrap);
    QCOMPARE(box->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    QCOMPARE(box->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    auto* flag = f.box(QStringLiteral("chkTypeIsObject"));
    QCOMPARE(flag->palette().color(QPalette::WindowText), QColor(Qt::red));

    // Typing into the box changes nothing.
    f.enter(u"Name"_qs, u"String"_qs);
    // The snapshot is taken after an entry, so the box holds generated text and the Delete key has
    // something it could remove.
    const QString before = box->toPlainText();
    PropertyFixture::click(box);
    QTest::keyClicks(box, "xyz");
    QTest::keyClick(box, Qt::Key_Delete);
    QCOMPARE(box->toPlainText(), before);
}

// Both lists leave out txtPropertyName, since the walk starts there and the first Tab already
// moves on to cmbDataType.
void TestPropertyEditor::tabOrder_data() {
    QTest::addColumn<bool>("everythingEnabled");
    QTest::addColumn<QStringList>("order");
    QTest::newRow("at start, disabled buttons skipped")
        << false
        << QStringList{u"cmbDataType"_qs, u"txtMemberName"_qs,    u"chkLet"_qs,           u"chkSet"_qs,
                       u"chkGet"_qs,      u"cmdEntryProperty"_qs, u"cmdClearProperty"_qs, u"cmdClearAll"_qs,
                       u"lstMember"_qs,   u"txtProcedure"_qs};
    // With the middle of three lines selected, a line can move both up and down, so both move
    // buttons take part. The walk has 15 stops instead of 10, the difference being two copy
    // buttons, two move buttons and the delete button.
    QTest::newRow("middle line selected") << true
                                          << QStringList{u"cmbDataType"_qs,
                                                         u"txtMemberName"_qs,
                                                         u"chkLet"_qs,
                                                         u"chkSet"_qs,
                                                         u"chkGet"_qs,
                                                         u"cmdEntryProperty"_qs,
                                                         u"cmdClearProperty"_qs,
                                                         u"cmdCopy_0"_qs,
                                                         u"cmdCopy_1"_qs,
                                                         u"cmdClearAll"_qs,
                                                         u"lstMember"_qs,
                                                         u"cmdMoveProperty_0"_qs,
                                                         u"cmdMoveProperty_1"_qs,
                                                         u"cmdDelProperty"_qs,
                                                         u"txtProcedure"_qs};
}

void TestPropertyEditor::tabOrder() {
    QFETCH(bool, everythingEnabled);
    QFETCH(QStringList, order);

    PropertyFixture f;
    QVERIFY(f.open());
    if (everythingEnabled) {
        // A type outside the catalog leaves both Let and Set enabled.
        for (const QString& name : {u"A"_qs, u"B"_qs, u"C"_qs})
            f.enter(name, u"MyType"_qs, u"m"_qs + name);
        // Line numbers count from 0, so this is B, the only one of the three lines with a
        // neighbour on each side.
        f.clickLine(1);
    }
    // Clicking a line leaves the focus in the list, while a page that was only opened starts in
    // the name field.
    QCOMPARE(f.focusedName(), everythingEnabled ? u"lstMember"_qs : u"txtPropertyName"_qs);
    // The walk must start from the same place in both rows. After the click the name field holds
    // B, a stored name, so leaving it with Tab keeps the line selected and its buttons enabled.
    f.nameField()->setFocus();
    QTRY_COMPARE(f.focusedName(), u"txtPropertyName"_qs);
    QStringList visited;
    // The stops are collected first and compared as a whole, so a failure is judged against the
    // complete route. There is one Tab per expected stop, which means Tab is never pressed in the
    // last one, the procedure box.
    for (qsizetype step = 0; step < order.size(); ++step) {
        PropertyFixture::key(Qt::Key_Tab);
        visited << f.focusedName();
    }
    QCOMPARE(visited, order);
}

void TestPropertyEditor::labelsAndAccessibleNames() {
    PropertyFixture f;
    QVERIFY(f.open());
    const QList<std::pair<QString, QString>> labelled{{u"lblPropertyName"_qs, u"txtPropertyName"_qs},
                                                      {u"lblDataType"_qs, u"cmbDataType"_qs},
                                                      {u"lblMemberName"_qs, u"txtMemberName"_qs},
                                                      {u"Label1"_qs, u"lstMember"_qs},
                                                      {u"Label2"_qs, u"txtProcedure"_qs}};
    for (const auto& [labelName, fieldName] : labelled) {
        auto* caption = f.find<QLabel>(labelName);
        QWidget* field = f.find(fieldName);
        // The buddy ties a label to its field, and the accessible name repeats the label's text,
        // so the two must change together.
        QCOMPARE(caption->buddy(), field);
        QCOMPARE(field->accessibleName(), caption->text());
    }
    // The combo is named; its empty entry would otherwise be read out as the combo's value.
    QVERIFY(f.typeField()->lineEdit()->accessibleName().isEmpty());
    // The group's caption labels none of its boxes: a reader would call the first box by it.
    QCOMPARE(f.find<QLabel>(u"lblProcedure"_qs)->buddy(), nullptr);

    // The spoken name is the caption without its "&": "追加(&E)" becomes "追加(E)", with the letter in
    // brackets kept. Captions without a mnemonic are spoken as they stand.
    const QList<std::pair<QString, QString>> buttons{{u"cmdEntryProperty"_qs, u"追加(E)"_qs},
                                                     {u"cmdClearProperty"_qs, u"クリア(C)"_qs},
                                                     {u"cmdClearAll"_qs, u"全消去(X)"_qs},
                                                     {u"cmdCopy_0"_qs, u"コピー(V)"_qs},
                                                     {u"cmdCopy_1"_qs, u"コピー(P)"_qs},
                                                     {u"cmdMoveProperty_0"_qs, u"↑"_qs},
                                                     {u"cmdMoveProperty_1"_qs, u"↓"_qs},
                                                     {u"cmdDelProperty"_qs, u"×"_qs},
                                                     {u"chkLet"_qs, u"Let"_qs},
                                                     {u"chkSet"_qs, u"Set"_qs},
                                                     {u"chkGet"_qs, u"Get"_qs}};
    for (const auto& [name, spoken] : buttons)
        QCOMPARE(f.find(name)->accessibleName(), spoken);

    // The update caption is named too.
    f.enter(u"Name"_qs, u"String"_qs);
    // After an entry the editor is empty and back in add mode. Typing the stored name again and
    // leaving the field switches the button to the update caption.
    PropertyFixture::type(f.nameField(), u"Name"_qs);
    PropertyFixture::key(Qt::Key_Tab);
    QCOMPARE(f.button(u"cmdEntryProperty"_qs)->text(), u"更新(&E)"_qs);
    // The accessible name has to follow the caption at each switch; set once at the start, it
    // would still say "追加(E)" here.
    QCOMPARE(f.button(u"cmdEntryProperty"_qs)->accessibleName(), u"更新(E)"_qs);
}

// --- the entry check ---

void TestPropertyEditor::entryCheck_data() {
    // The columns are filled by position, so their order here must match the order in which the
    // row helper below streams its values.
    QTest::addColumn<int>("major");
    QTest::addColumn<QString>("storedMember"); // of a stored property "Other"; none when empty
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("member");
    QTest::addColumn<bool>("let");
    QTest::addColumn<bool>("get");
    QTest::addColumn<QString>("message"); // empty: the check passes and the property is added
    QTest::addColumn<QString>("focus");

    const QString name = u"txtPropertyName"_qs;
    const QString type = u"cmbDataType"_qs;
    const QString member = u"txtMemberName"_qs;
    auto row = [](const char* title, int major, const QString& stored, const QString& n, const QString& t,
                  const QString& m, bool let, bool get, const QString& message, const QString& focus) {
        QTest::newRow(title) << major << stored << n << t << m << let << get << message << focus;
    };
    const QString badName = u"プロパティ名を正しく入力してください。"_qs;
    const QString badType = u"データ型を正しく入力してください。"_qs;
    const QString badMember = u"メンバ変数名を正しく入力してください。"_qs;

    row("name missing", 6, {}, {}, u"String"_qs, u"strX"_qs, true, true,
        u"プロパティ名が入力されていません。"_qs, name);
    // Blanks are trimmed before the test for an empty name, so three blanks count as a missing
    // name and not as a badly formed one.
    row("name of blanks", 6, {}, u"   "_qs, u"MyType"_qs, u"mX"_qs, true, true,
        u"プロパティ名が入力されていません。"_qs, name);
    // From here on come the limits of the name rule: the first character must be a letter, so
    // "1abc" and "_abc" fail, while "a_1" passes because digits and underscores may follow.
    // Japanese letters do not count as letters.
    row("name 1abc", 6, {}, u"1abc"_qs, u"MyType"_qs, u"mX"_qs, true, true, badName, name);
    row("name _abc", 6, {}, u"_abc"_qs, u"MyType"_qs, u"mX"_qs, true, true, badName, name);
    row("name a-b", 6, {}, u"a-b"_qs, u"MyType"_qs, u"mX"_qs, true, true, badName, name);
    row("name with inner blank", 6, {}, u"a b"_qs, u"MyType"_qs, u"mX"_qs, true, true, badName, name);
    row("japanese name", 6, {}, u"名前"_qs, u"MyType"_qs, u"mX"_qs, true, true, badName, name);
    // Together with the row for major 4 below, this fixes the boundary: the same name "1abc" is
    // refused at 5 and accepted at 4.
    row("rule from major 5", 5, {}, u"1abc"_qs, u"MyType"_qs, u"mX"_qs, true, true, badName, name);
    row("name a passes", 6, {}, u"a"_qs, u"MyType"_qs, u"mX"_qs, true, true, {}, {});
    row("name a_1 passes", 6, {}, u"a_1"_qs, u"MyType"_qs, u"mX"_qs, true, true, {}, {});
    row("name Z9 passes", 6, {}, u"Z9"_qs, u"MyType"_qs, u"mX"_qs, true, true, {}, {});
    row("no rule below major 5: 1abc", 4, {}, u"1abc"_qs, u"MyType"_qs, u"mX"_qs, true, true, {}, {});
    row("no rule below major 5: japanese", 4, {}, u"名前"_qs, u"型"_qs, u"変数"_qs, true, true, {}, {});
    // All three fields break the rule here, with a hyphen, an inner blank and a leading
    // underscore, which shows that below major 5 the format of the type and the member name goes
    // unchecked as well.
    row("no rule below major 5: a-b", 3, {}, u"a-b"_qs, u"a b"_qs, u"_m"_qs, true, true, {}, {});

    row("type missing", 6, {}, u"Name"_qs, {}, u"mX"_qs, true, true, u"データ型が入力されていません。"_qs,
        type);
    row("type a-b", 6, {}, u"Name"_qs, u"a-b"_qs, u"mX"_qs, true, true, badType, type);
    row("type outside the catalog passes", 6, {}, u"Name"_qs, u"MyType"_qs, u"mX"_qs, true, true, {}, {});

    row("member missing", 6, {}, u"Name"_qs, u"MyType"_qs, {}, true, true,
        u"メンバ変数名が入力されていません。"_qs, member);
    row("member 1m", 6, {}, u"Name"_qs, u"MyType"_qs, u"1m"_qs, true, true, badMember, member);
    // The stored property "Other" already holds mName, so a new property "Name" may not use it.
    row("member taken by another property", 6, u"mName"_qs, u"Name"_qs, u"MyType"_qs, u"mName"_qs, true, true,
        u"メンバ変数名が重複しています。"_qs, member);
    // Member names are compared with letter case, so mName and mname count as different. Property
    // names are looked up without regard to case, as typedStoredNameShowsTheStoredProperty()
    // shows.
    row("member differing in case only passes", 6, u"mName"_qs, u"Name"_qs, u"MyType"_qs, u"mname"_qs, true,
        true, {}, {});

    // The focus goes to a box the user can tick. That is Let for String, but Set for Collection in
    // the next row, because an object type disables Let and a disabled box cannot take the focus.
    row("no procedure", 6, {}, u"Name"_qs, u"String"_qs, u"strName"_qs, false, false,
        u"プロシージャが選択されていません。"_qs, u"chkLet"_qs);
    row("no procedure for an object type", 6, {}, u"Items"_qs, u"Collection"_qs, u"colItems"_qs, false, false,
        u"プロシージャが選択されていません。"_qs, u"chkSet"_qs);
    // One ticked box is enough, and it need not be Let or Set.
    row("Get alone passes", 6, {}, u"Name"_qs, u"String"_qs, u"strName"_qs, false, true, {}, {});
}

void TestPropertyEditor::entryCheck() {
    QFETCH(int, major);
    QFETCH(QString, storedMember);
    QFETCH(QString, name);
    QFETCH(QString, type);
    QFETCH(QString, member);
    QFETCH(bool, let);
    QFETCH(bool, get);
    QFETCH(QString, message);
    QFETCH(QString, focus);

    // The table holds the major version as an int, while the fixture takes 16 bits. The rows use 3
    // to 6, so the cast loses nothing.
    PropertyFixture f(static_cast<std::int16_t>(major));
    QVERIFY(f.open());
    if (!storedMember.isEmpty()) {
        f.enter(u"Other"_qs, u"Long"_qs, storedMember);
        // Confirms the preparation worked; without the stored property the duplicate row would
        // test nothing.
        QCOMPARE(f.lines().size(), 1);
    }
    // The count is 0 or 1 depending on the preparation, so both outcomes below are measured
    // against it and not against a fixed number.
    const qsizetype linesBefore = f.lines().size();

    // Set stays unticked in all rows, which vary only Let and Get. A row with both false therefore
    // has no procedure at all.
    f.fill(name, type, member, let, false, get);
    PropertyFixture::key(Qt::Key_E, Qt::AltModifier);

    // An empty message marks a row that must pass: no status text and exactly one line more. The
    // return keeps such rows away from the checks for a refused entry.
    if (message.isEmpty()) {
        QCOMPARE(f.status(), QString());
        QCOMPARE(f.lines().size(), linesBefore + 1);
        return;
    }
    QCOMPARE(f.status(), u"注意 : "_qs + message);
    QCOMPARE(f.focusedName(), focus);
    QCOMPARE(f.lines().size(), linesBefore);
    // The offending text is selected, so typing replaces it.
    if (auto* field = qobject_cast<QLineEdit*>(PropertyFixture::focused()))
        QCOMPARE(field->selectedText(), field->text());
}

// The check goes through name, type and member in that order, trims each field as it reaches it
// and stops at the first fault. The "after" list shows how far it got, because the fields behind
// the fault keep their blanks.
void TestPropertyEditor::checkTrimsOnlyTheFieldsItReaches_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("member");
    QTest::addColumn<QStringList>("after");

    QTest::newRow("empty name: nothing else trimmed")
        << u"  "_qs << u" String "_qs << u" strX "_qs << QStringList{QString(), u" String "_qs, u" strX "_qs};
    QTest::newRow("empty type: name trimmed, member not")
        << u" Name "_qs << u"   "_qs << u" strX "_qs << QStringList{u"Name"_qs, QString(), u" strX "_qs};
    // The member name is trimmed before it is judged, so " 1x " is refused but stands in the field
    // as "1x".
    QTest::newRow("bad member: all three trimmed")
        << u" Name "_qs << u" String "_qs << u" 1x "_qs << QStringList{u"Name"_qs, u"String"_qs, u"1x"_qs};
    QTest::newRow("tab and full-width space stay")
        << u"\tName"_qs << u"String"_qs << u"strX"_qs << QStringList{u"\tName"_qs, u"String"_qs, u"strX"_qs};
}

void TestPropertyEditor::checkTrimsOnlyTheFieldsItReaches() {
    QFETCH(QString, name);
    QFETCH(QString, type);
    QFETCH(QString, member);
    QFETCH(QStringList, after);

    PropertyFixture f;
    QVERIFY(f.open());
    // The focus waits on a box, whose leaving runs nothing, and the fields are filled by the
    // program, so that no leaving step trims them before the check.
    f.box(u"chkGet"_qs)->setFocus();
    // The focus change may need the event loop, so the test waits for it; filling the fields
    // earlier could let a leaving step run on them.
    QTRY_COMPARE(f.focusedName(), u"chkGet"_qs);
    f.nameField()->setText(name);
    f.typeField()->setEditText(type);
    f.memberField()->setText(member);
    PropertyFixture::key(Qt::Key_E, Qt::AltModifier);

    // Only the prefix is compared, since each row stops at a different fault. The exact messages
    // belong to entryCheck().
    QVERIFY(f.status().startsWith(u"注意 : "_qs));
    QCOMPARE(QStringList({f.nameField()->text(), f.typeField()->currentText(), f.memberField()->text()}),
             after);
    QVERIFY(f.lines().isEmpty());
}

void TestPropertyEditor::checkInMessageBoxMode() {
    // Declared before the fixture, so it is destroyed after it and is still there while the window
    // closes.
    MessageBoxRecorder boxes;
    PropertyFixture f(2);
    QVERIFY(f.open());
    // In this mode there is no status bar to carry the message, so it has to arrive as a message
    // box. The entry itself is the "no procedure" case of entryCheck_data().
    QCOMPARE(f.window->findChild<QStatusBar*>(), nullptr);
    f.fill(u"Name"_qs, u"String"_qs, u"strName"_qs, false, false, false);
    PropertyFixture::key(Qt::Key_E, Qt::AltModifier);

    // Exactly one box: the refusal is reported once and the check does not go on to a second
    // message.
    QCOMPARE(boxes.boxes.size(), 1);
    QCOMPARE(boxes.boxes[0].text, u"プロシージャが選択されていません。"_qs);
    QCOMPARE(boxes.boxes[0].caption, u"注意"_qs);
    QCOMPARE(boxes.boxes[0].style, 48);
    QCOMPARE(f.focusedName(), u"chkLet"_qs);
    QVERIFY(f.lines().isEmpty());
}

// The duplicate test must leave out the property being updated, or no property could be updated
// while keeping its own member name. The first half shows the owner passing with mName, the second
// shows another property refused with the same name.
void TestPropertyEditor::updatingTheOwnerOfAMemberNamePasses() {
    PropertyFixture f;
    QVERIFY(f.open());
    f.enter(u"Name"_qs, u"String"_qs, u"mName"_qs);
    f.enter(u"Other"_qs, u"Long"_qs, u"mOther"_qs);

    // The stored name, its own member name mName (leaving the type field suggests strName, so it is
    // typed again) and a changed box.
    PropertyFixture::type(f.nameField(), u"Name"_qs);
    PropertyFixture::key(Qt::Key_Tab);
    // Let is ticked in the stored property, so unticking it below is a real change that the update
    // has to carry over.
    QVERIFY(f.box(u"chkLet"_qs)->isChecked());
    PropertyFixture::type(f.memberField(), u"mName"_qs);
    f.setBoxes(false, false, true);
    PropertyFixture::key(Qt::Key_E, Qt::AltModifier);
    QCOMPARE(f.status(), QString());
    // The update replaces the stored property in place: still two lines, in the same order, with
    // no second mName.
    QCOMPARE(f.lines(), QStringList({u"Private mName As String"_qs, u"Private mOther As Long"_qs}));
    // The list line does not show the boxes, so the stored property itself is asked whether the
    // change arrived.
    QCOMPARE(f.property(u"Name"_qs)->LetProcedureFlg(), 0);

    // The other property cannot take it.
    PropertyFixture::type(f.nameField(), u"Other"_qs);
    PropertyFixture::type(f.memberField(), u"mName"_qs);
    PropertyFixture::key(Qt::Key_E, Qt::AltModifier);
    QCOMPARE(f.status(), u"注意 : メンバ変数名が重複しています。"_qs);
    // The refused update must leave the stored property as it was, with mOther.
    QCOMPARE(f.property(u"Other"_qs)->MemberName(), u"mOther"_qs);
}

// --- leaving the fields ---

void TestPropertyEditor::settleDataType_data() {
    // The type decides which boxes make sense. An object type leaves only Set, an ordinary type
    // leaves only Let, and a type outside the catalog leaves both because its kind is unknown. The
    // object flag is on only for a catalog object type.
    QTest::addColumn<QString>("before"); // a type settled first, if any
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<bool>("letTicked");
    QTest::addColumn<bool>("letEnabled");
    QTest::addColumn<bool>("setTicked");
    QTest::addColumn<bool>("setEnabled");
    QTest::addColumn<bool>("objectFlag");

    QTest::newRow("object type") << QString() << u"Collection"_qs << u"Collection"_qs << false << false
                                 << true << true << true;
    QTest::newRow("ordinary type") << QString() << u"String"_qs << u"String"_qs << true << true << false
                                   << false << false;
    QTest::newRow("type outside the catalog")
        << QString() << u"MyType"_qs << u"MyType"_qs << true << true << true << true << false;
    QTest::newRow("catalog's letter case wins")
        << QString() << u"coLLection"_qs << u"Collection"_qs << false << false << true << true << true;
    QTest::newRow("blanks trimmed") << QString() << u"  Long  "_qs << u"Long"_qs << true << true << false
                                    << false << false;
    // Traced from three ticked boxes: Collection unticks and disables Let; String then enables Let
    // again but does not tick it, and unticks and disables Set. Enabling a box never restores a
    // tick that was taken away.
    QTest::newRow("ordinary after object resets the flag")
        << u"Collection"_qs << u"String"_qs << u"String"_qs << false << true << false << false << false;
    // Set was ticked and enabled under Collection and stays so, while Let comes back enabled but
    // unticked. The object flag has to go off again, although Set is still ticked.
    QTest::newRow("outside the catalog after object")
        << u"Collection"_qs << u"MyType"_qs << u"MyType"_qs << false << true << true << true << false;
}

void TestPropertyEditor::settleDataType() {
    QFETCH(QString, before);
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    QFETCH(bool, letTicked);
    QFETCH(bool, letEnabled);
    QFETCH(bool, setTicked);
    QFETCH(bool, setEnabled);
    QFETCH(bool, objectFlag);

    PropertyFixture f;
    QVERIFY(f.open());
    auto* let = f.box(u"chkLet"_qs);
    auto* set = f.box(u"chkSet"_qs);
    // All boxes start ticked, so that a tick taken away by the type shows up in the comparison.
    f.setBoxes(true, true, true);
    if (!before.isEmpty()) {
        PropertyFixture::type(f.typeField(), before);
        PropertyFixture::key(Qt::Key_Tab);
    }
    PropertyFixture::type(f.typeField(), typed);
    PropertyFixture::key(Qt::Key_Tab);

    QCOMPARE(f.typeField()->currentText(), shown);
    QCOMPARE(let->isChecked(), letTicked);
    QCOMPARE(let->isEnabled(), letEnabled);
    QCOMPARE(set->isChecked(), setTicked);
    QCOMPARE(set->isEnabled(), setEnabled);
    // Get is independent of the type: it stays enabled and ticked in each row.
    QVERIFY(f.box(u"chkGet"_qs)->isEnabled());
    QVERIFY(f.box(u"chkGet"_qs)->isChecked());
    QCOMPARE(f.box(u"chkTypeIsObject"_qs)->isChecked(), objectFlag);
}

// The suggestion is the type's prefix joined to the property name: String gives "str", so Name
// becomes strName. It needs both parts, so a type outside the catalog or an empty name leaves the
// typed member name alone.
void TestPropertyEditor::memberNameSuggestion_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("member");
    QTest::newRow("ordinary type") << u"Name"_qs << u"String"_qs << u"strName"_qs;
    QTest::newRow("object type") << u"Items"_qs << u"Collection"_qs << u"colItems"_qs;
    // The name is trimmed before it is joined, so "  Name " with Long gives lngName without inner
    // blanks.
    QTest::newRow("name with blanks") << u"  Name "_qs << u"Long"_qs << u"lngName"_qs;
    QTest::newRow("type in other letter case") << u"Name"_qs << u"LONG"_qs << u"lngName"_qs;
    QTest::newRow("type outside the catalog") << u"Name"_qs << u"MyType"_qs << u"typedByHand"_qs;
    QTest::newRow("no name") << QString() << u"String"_qs << u"typedByHand"_qs;
}

void TestPropertyEditor::memberNameSuggestion() {
    QFETCH(QString, name);
    QFETCH(QString, type);
    QFETCH(QString, member);

    PropertyFixture f;
    QVERIFY(f.open());
    PropertyFixture::type(f.nameField(), name);
    // The member name is typed before the type, because leaving the type field is what writes the
    // suggestion. This marker text shows whether it was replaced.
    PropertyFixture::type(f.memberField(), u"typedByHand"_qs);
    PropertyFixture::type(f.typeField(), type);
    PropertyFixture::key(Qt::Key_Tab);
    QCOMPARE(f.memberField()->text(), member);
    QCOMPARE(f.nameField()->text(), TextRules::trimBlanks(name));
}

void TestPropertyEditor::typedStoredNameShowsTheStoredProperty() {
    PropertyFixture f;
    QVERIFY(f.open());
    f.enter(u"Name"_qs, u"String"_qs, u"m_strName"_qs, true, false, true);
    // No member name is given here, so the suggested colItems is what gets stored; the checks
    // below rely on that.
    f.enter(u"Items"_qs, u"Collection"_qs, {}, false, true, true);
    f.enter(u"Age"_qs, u"Long"_qs, {}, false, false, true);

    // The stored name is found in any letter case, and the field then takes the stored spelling,
    // "Items".
    PropertyFixture::type(f.nameField(), u"ITEMS"_qs);
    PropertyFixture::key(Qt::Key_Tab);
    QCOMPARE(f.nameField()->text(), u"Items"_qs);
    QCOMPARE(f.typeField()->currentText(), u"Collection"_qs);
    QCOMPARE(f.memberField()->text(), u"colItems"_qs);
    QVERIFY(!f.box(u"chkLet"_qs)->isChecked());
    QVERIFY(!f.box(u"chkLet"_qs)->isEnabled());
    QVERIFY(f.box(u"chkSet"_qs)->isChecked());
    QVERIFY(f.box(u"chkGet"_qs)->isChecked());
    QCOMPARE(f.button(u"cmdEntryProperty"_qs)->text(), u"更新(&E)"_qs);
    // Items is the middle of three lines, index 1, which is why both move buttons are enabled
    // below.
    QCOMPARE(f.list()->ListIndex(), 1);
    QVERIFY(f.button(u"cmdMoveProperty_0"_qs)->isEnabled());
    QVERIFY(f.button(u"cmdMoveProperty_1"_qs)->isEnabled());
    QVERIFY(f.button(u"cmdDelProperty"_qs)->isEnabled());

    // The stored member name wins over the suggestion, here and when the line is clicked.
    f.clickLine(0);
    QCOMPARE(f.memberField()->text(), u"m_strName"_qs);

    // A new name empties the selection and puts the add caption back.
    PropertyFixture::type(f.nameField(), u"Fresh"_qs);
    PropertyFixture::key(Qt::Key_Tab);
    QCOMPARE(f.list()->ListIndex(), -1);
    QCOMPARE(f.button(u"cmdEntryProperty"_qs)->text(), u"追加(&E)"_qs);
    QCOMPARE(f.memberField()->text(), u"strFresh"_qs);
}

// "next" is the control that follows the field in the tab order, so one step back from it lands on
// the field under test.
void TestPropertyEditor::focusSelectsTheWholeTextWithInputMethodOff_data() {
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("next");
    QTest::newRow("property name") << u"txtPropertyName"_qs << u"cmbDataType"_qs;
    QTest::newRow("data type") << u"cmbDataType"_qs << u"txtMemberName"_qs;
    QTest::newRow("member name") << u"txtMemberName"_qs << u"chkLet"_qs;
}

void TestPropertyEditor::focusSelectsTheWholeTextWithInputMethodOff() {
    QFETCH(QString, field);
    QFETCH(QString, next);
    PropertyFixture f;
    QVERIFY(f.open());
    f.nameField()->setText(u"Name"_qs);
    f.typeField()->setEditText(u"MyType"_qs);
    f.memberField()->setText(u"mName"_qs);
    // Arriving by keyboard: a click would place the caret itself.
    f.find(next)->setFocus();
    QTRY_COMPARE(f.focusedName(), next);
    // Qt delivers Shift+Tab as Key_Backtab with Shift held, not as Key_Tab.
    PropertyFixture::key(Qt::Key_Backtab, Qt::ShiftModifier);
    QCOMPARE(f.focusedName(), field);
    QWidget* target = f.find(field);
    QLineEdit* edit = qobject_cast<QLineEdit*>(target);
    if (auto* combo = qobject_cast<QComboBox*>(target))
        edit = combo->lineEdit();
    // With an empty field the next comparison would hold even if nothing had been selected.
    QVERIFY(!edit->text().isEmpty());
    QCOMPARE(edit->selectedText(), edit->text());
    QVERIFY(!target->testAttribute(Qt::WA_InputMethodEnabled));
    // In a combo box the focus may sit on a different widget than the one found by name, so input
    // methods must be off on both.
    QVERIFY(!PropertyFixture::focused()->testAttribute(Qt::WA_InputMethodEnabled));
}

void TestPropertyEditor::typedTypeIsNotCompleted() {
    PropertyFixture f;
    QVERIFY(f.open());
    // "String" starts with the text typed below, so a completing combo box would have a match to
    // fill in.
    f.typeField()->addItems({u"String"_qs, u"Long"_qs});
    // Counted after the two items are added, so that only an entry added by the Enter key could
    // change it.
    const int items = f.typeField()->count();
    PropertyFixture::type(f.typeField(), u"Str"_qs);
    // An editable QComboBox by default appends the typed text to its list on Enter, so the page
    // has to turn that off.
    PropertyFixture::key(Qt::Key_Return);
    PropertyFixture::key(Qt::Key_Tab);
    QCOMPARE(f.typeField()->currentText(), u"Str"_qs);
    // Enter does not add what was typed to the list.
    QCOMPARE(f.typeField()->count(), items);
}

// Supplies main() with a QApplication, which widgets need. The moc include below is required
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestPropertyEditor)
#include "tst_property_editor.moc"
