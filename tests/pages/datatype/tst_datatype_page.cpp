/*
 * Qt Test cases that drive the type editor through its own controls and then compare the list
 * lines, the catalog records and the state of the editor and its buttons. Each test body builds a
 * PageFixture and opens it before touching a control; open() without an argument gives
 * String/str/0 and Collection/col/1, in that order, and tests that need other types pass their own
 * bytes. Lines and records are compared apart because they can differ: a move reorders the list
 * alone, and a deleted type stays in the catalog with a mark. The order of steps matters in the
 * editor tests, since leaving the name field can load a stored type over what was typed before.
 */
#include "PageFixture.h"
#include "controls/Twips.h"
#include "support/Recorders.h"

#include <QGroupBox>
#include <QLabel>
#include <QSignalSpy>

// The data type page in the real main window: layout, the editor's checks and the commands on the
// catalog in memory.
class TestDataTypePage : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls the slot ending in _data first and then runs its namesake once per row. The
    // two names must change together, or QFETCH finds no columns.
    void layout_data();
    void layout();
    void etchedRule();
    void tabOrder_data();
    void tabOrder();
    void labelsAndAccessibleNames();

    void entryCheck_data();
    void entryCheck();
    void checkInMessageBoxMode();
    void failedCheckSelectsTheField();

    void addOnEmptyCatalog();
    void typedStoredNameInOtherCaseUpdates_data();
    void typedStoredNameInOtherCaseUpdates();
    void deleteAndAddAgain();
    void lineActsOnItsOwnRecord_data();
    void lineActsOnItsOwnRecord();
    void arrowKeysShowTheType();
    void move_data();
    void move();
    void leavingNameWithNewNameKeepsButtons();
    void clearEmptiesStatusBar();
    void catalogChangesReachPropertyPageAtOnce();
};

// The first column serves both as the row's tag and as the object name the test looks up, so a
// renamed control has to be renamed here too. Positions are relative to the parent named in the
// row.
void TestDataTypePage::layout_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("parent");
    QTest::addColumn<QRect>("twips");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<qreal>("points");

    const QString page = QStringLiteral("pctDataType");
    // The typed parameters do real work: Qt Test checks each streamed value against its column's
    // type, so the literal 9 must arrive as qreal, and streaming it directly as an int would be
    // refused.
    auto row = [&](const char* name, const QString& parent, QRect twips, const QString& caption, bool enabled,
                   qreal points) {
        QTest::newRow(name) << QString::fromLatin1(name) << parent << twips << caption << enabled << points;
    };
    row("lblDataTypeName", page, {270, 135, 1155, 255}, u"データ型名"_qs, true, 9);
    row("txtDataTypeName", page, {270, 345, 2430, 300}, QString(), true, 9);
    row("lblPrefix", page, {270, 795, 1155, 255}, u"接頭語"_qs, true, 9);
    row("txtPrefix", page, {270, 1005, 1590, 300}, QString(), true, 9);
    row("chkIsObject", page, {270, 1425, 1575, 315}, u"オブジェクト"_qs, true, 9);
    row("cmdEntryType", page, {270, 2190, 1220, 375}, u"追加(&E)"_qs, true, 9);
    row("cmdClearType", page, {1470, 2190, 1220, 375}, u"クリア(&C)"_qs, true, 9);
    row("Label3", page, {3555, 120, 2055, 195}, u"データ型一覧"_qs, true, 9);
    row("lstDataType", page, {3555, 360, 2355, 2220}, QString(), true, 9);
    // These three buttons start disabled because no line is selected yet. Their left edge, 5890,
    // lies 20 twips inside the list's right edge, 3555 + 2355 = 5910.
    row("cmdMoveType_0", page, {5890, 345, 315, 315}, u"↑"_qs, false, 8.25);
    row("cmdMoveType_1", page, {5890, 750, 315, 315}, u"↓"_qs, false, 8.25);
    row("cmdDelType", page, {5890, 2275, 315, 315}, u"×"_qs, false, 9);
    row("lblParameter", page, {240, 3240, 2055, 195}, u"パラメータ変数"_qs, true, 9);
    row("txtParameter", page, {240, 3450, 2430, 300}, QString(), true, 9);
    row("Frame1", page, {3435, 3180, 2700, 825}, u"データファイル"_qs, true, 9);
    // Inside the frame the coordinates start again at the frame's own corner: 135, 270 here is
    // 3570, 3450 on the page.
    row("cmdSaveType", QStringLiteral("Frame1"), {135, 270, 1220, 375}, u"保存(&S)"_qs, true, 9);
    row("cmdUndoType", QStringLiteral("Frame1"), {1335, 270, 1220, 375}, u"復元(&U)"_qs, true, 9);
}

void TestDataTypePage::layout() {
    QFETCH(QString, name);
    QFETCH(QString, parent);
    QFETCH(QRect, twips);
    QFETCH(QString, caption);
    QFETCH(bool, enabled);
    QFETCH(qreal, points);

    PageFixture f;
    QVERIFY(f.open());
    QWidget* control = f.find(name);
    QVERIFY(control);
    QCOMPARE(control->parentWidget()->objectName(), parent);
    // The QRect is only a carrier for four twip numbers. width() and height() give back the third
    // and fourth as entered, whereas right() and bottom() would come out one less than position
    // plus size.
    QCOMPARE(control->geometry(), Twips::rect(twips.left(), twips.top(), twips.width(), twips.height()));
    QCOMPARE(control->isEnabled(), enabled);
    QCOMPARE(control->font().pointSizeF(), points);
    // The caption lives in a different property for each class, hence the casts. Text fields and
    // the list match none of the branches, so their empty caption is never compared.
    if (auto* button = qobject_cast<QAbstractButton*>(control))
        QCOMPARE(button->text(), caption);
    else if (auto* label = qobject_cast<QLabel*>(control))
        QCOMPARE(label->text(), caption);
    else if (auto* frame = qobject_cast<QGroupBox*>(control))
        QCOMPARE(frame->title(), caption);
}

// Checks the two-line rule first by geometry and then by the pixels painted.
void TestDataTypePage::etchedRule() {
    PageFixture f;
    QVERIFY(f.open());
    QWidget* grey = f.find(QStringLiteral("Line1_1"));
    QWidget* white = f.find(QStringLiteral("Line1_0"));
    QVERIFY(grey && white);
    // Both lines run from x = 180 to 6200, which gives the width 6200 - 180. The grey one ends at
    // 2925 + 15 = 2940, exactly where the white one begins.
    QCOMPARE(grey->geometry(), Twips::rect(180, 2925, 6200 - 180, 15));
    QCOMPARE(white->geometry(), Twips::rect(180, 2940, 6200 - 180, 30));
    QCOMPARE(white->height(), 2);
    // QRect::bottom() is the last row inside the rectangle, so a strict "less than" means the
    // lines share no pixel row and neither covers the other.
    QVERIFY(grey->geometry().bottom() < white->geometry().top());

    // The widgets' geometry is used directly as image coordinates. That holds while the lines are
    // direct children of the page and the image has one pixel per widget unit; on a scaled display
    // the points would miss the lines.
    const QImage image = f.page->grab().toImage();
    QCOMPARE(image.pixelColor(grey->geometry().center()), QColor(128, 128, 128));
    QCOMPARE(image.pixelColor(white->geometry().center()), QColor(Qt::white));
}

// Each list starts at the name field, where the test sets the focus, and ends at the type list.
// With the first line selected, two more stops appear between cmdUndoType and lstDataType;
// cmdMoveType_0 is missing there because the top line cannot go up.
void TestDataTypePage::tabOrder_data() {
    QTest::addColumn<bool>("lineSelected");
    QTest::addColumn<QStringList>("order");
    QTest::newRow("cleared editor skips the disabled list buttons")
        << false
        << QStringList{"txtDataTypeName", "txtPrefix",   "chkIsObject", "cmdEntryType", "cmdClearType",
                       "txtParameter",    "cmdSaveType", "cmdUndoType", "lstDataType"};
    // The catalog holds String and Collection; selecting the first enables "↓" and "×" only.
    QTest::newRow("first line selected")
        << true << QStringList{"txtDataTypeName", "txtPrefix",     "chkIsObject", "cmdEntryType",
                               "cmdClearType",    "txtParameter",  "cmdSaveType", "cmdUndoType",
                               "cmdDelType",      "cmdMoveType_1", "lstDataType"};
}

void TestDataTypePage::tabOrder() {
    QFETCH(bool, lineSelected);
    QFETCH(QStringList, order);

    PageFixture f;
    QVERIFY(f.open());
    // The line is selected before the focus is set, so that the click cannot disturb the walk and
    // the buttons are already enabled when Tab reaches them.
    if (lineSelected) {
        f.clickLine(0);
        QCOMPARE(f.list()->ListIndex(), 0);
    }
    f.edit(QStringLiteral("txtDataTypeName"))->setFocus(Qt::TabFocusReason);
    QStringList visited;
    // The name is noted before Tab is pressed, so the starting field counts as the first stop:
    // nine names take nine presses, and where the last press lands is not compared.
    for (int step = 0; step < order.size(); ++step) {
        QWidget* focused = QApplication::focusWidget();
        // Stops the test if Tab has left no widget focused, since the next line reads the widget's
        // name.
        QVERIFY(focused);
        visited << focused->objectName();
        QTest::keyClick(focused, Qt::Key_Tab);
    }
    QCOMPARE(visited, order);
}

void TestDataTypePage::labelsAndAccessibleNames() {
    PageFixture f;
    QVERIFY(f.open());
    const QList<std::pair<const char*, const char*>> fields{{"lblDataTypeName", "txtDataTypeName"},
                                                            {"lblPrefix", "txtPrefix"},
                                                            {"lblParameter", "txtParameter"},
                                                            {"Label3", "lstDataType"}};
    // Each label must name its field twice: as buddy, which links the two for keyboard access, and
    // as the text a screen reader speaks. Comparing with label->text() makes a changed caption
    // fail here unless the accessible name follows.
    for (const auto& [labelName, fieldName] : fields) {
        auto* label = f.find<QLabel>(QString::fromLatin1(labelName));
        QWidget* field = f.find(QString::fromLatin1(fieldName));
        QVERIFY(label && field);
        QCOMPARE(label->buddy(), field);
        QCOMPARE(field->accessibleName(), label->text());
    }
    // The mnemonic marker must not be spoken: "追加(&E)" becomes "追加(E)". The letter and its
    // brackets stay.
    for (auto* button : f.page->findChildren<QPushButton*>())
        QCOMPARE(button->accessibleName(), QString(button->text()).remove(u'&'));

    // The entry button's spoken name follows its caption.
    f.clickLine(0);
    QCOMPARE(f.button(QStringLiteral("cmdEntryType"))->accessibleName(), u"更新(E)"_qs);
}

// The major number goes to the fixture and decides whether the naming rule applies: the rows
// expect it on at 5 and 6 and off at 4. Missing input is refused either way. A row with a message
// expects the focus on the field at fault; a row without one expects the entry under storedName.
void TestDataTypePage::entryCheck_data() {
    QTest::addColumn<int>("major");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<QString>("message"); // empty: the entry is added
    QTest::addColumn<QString>("focus");
    QTest::addColumn<QString>("storedName");

    const QString nameMissing = u"注意 : データ型名が入力されていません。"_qs;
    const QString nameWrong = u"注意 : データ型名を正しく入力してください。"_qs;
    const QString prefixMissing = u"注意 : 接頭語が入力されていません。"_qs;
    const QString prefixWrong = u"注意 : 接頭語を正しく入力してください。"_qs;
    const QString name = QStringLiteral("txtDataTypeName");
    const QString prefix = QStringLiteral("txtPrefix");

    // The name rows carry a prefix that would pass, so the message can come only from the name.
    QTest::newRow("empty name") << 6 << QString() << u"foo"_qs << nameMissing << name << QString();
    QTest::newRow("blanks only name") << 6 << u"   "_qs << u"foo"_qs << nameMissing << name << QString();
    QTest::newRow("name trimmed before the test")
        << 6 << u"  Long  "_qs << u"lng"_qs << QString() << QString() << u"Long"_qs;
    QTest::newRow("digit first, rule on") << 6 << u"1abc"_qs << u"x"_qs << nameWrong << name << QString();
    QTest::newRow("underscore first, rule on")
        << 6 << u"_abc"_qs << u"x"_qs << nameWrong << name << QString();
    QTest::newRow("hyphen, rule on") << 6 << u"a-b"_qs << u"x"_qs << nameWrong << name << QString();
    QTest::newRow("Japanese name, rule on") << 6 << u"文字"_qs << u"x"_qs << nameWrong << name << QString();
    QTest::newRow("rule on from major 5") << 5 << u"1abc"_qs << u"x"_qs << nameWrong << name << QString();
    QTest::newRow("single letter passes") << 6 << u"a"_qs << u"x"_qs << QString() << QString() << u"a"_qs;
    QTest::newRow("underscore and digit pass")
        << 6 << u"a_1"_qs << u"x"_qs << QString() << QString() << u"a_1"_qs;
    QTest::newRow("Z9 passes") << 6 << u"Z9"_qs << u"z"_qs << QString() << QString() << u"Z9"_qs;
    // With the rule on, the prefix "1x" would be refused as well, as a later row shows, so this
    // row proves the rule is off for both fields.
    QTest::newRow("rule off at major 4: digit first")
        << 4 << u"1abc"_qs << u"1x"_qs << QString() << QString() << u"1abc"_qs;
    QTest::newRow("rule off at major 4: Japanese")
        << 4 << u"文字"_qs << u"文"_qs << QString() << QString() << u"文字"_qs;
    QTest::newRow("rule off still wants a name")
        << 4 << QString() << u"x"_qs << nameMissing << name << QString();
    // The prefix rows use the valid name "Foo" to get past the name check and reach the prefix
    // check.
    QTest::newRow("empty prefix") << 6 << u"Foo"_qs << QString() << prefixMissing << prefix << QString();
    QTest::newRow("blanks only prefix")
        << 6 << u"Foo"_qs << u"   "_qs << prefixMissing << prefix << QString();
    QTest::newRow("prefix against the rule")
        << 6 << u"Foo"_qs << u"1x"_qs << prefixWrong << prefix << QString();
    QTest::newRow("rule off still wants a prefix")
        << 4 << u"Foo"_qs << u" "_qs << prefixMissing << prefix << QString();
    // String is in the catalog before this row runs, so finding it afterwards proves little. The
    // empty status and the cleared name field are what show that the entry was accepted.
    QTest::newRow("stored name in other case passes")
        << 6 << u"STRING"_qs << u"s"_qs << QString() << QString() << u"String"_qs;
}

void TestDataTypePage::entryCheck() {
    QFETCH(int, major);
    QFETCH(QString, name);
    QFETCH(QString, prefix);
    QFETCH(QString, message);
    QFETCH(QString, focus);
    QFETCH(QString, storedName);

    PageFixture f(static_cast<std::int16_t>(major));
    QVERIFY(f.open());
    // Taken before any input, so that a refused entry can be shown to have left both the list and
    // the catalog alone.
    const QStringList linesBefore = f.lines();
    const std::int16_t countBefore = f.catalog().DataTypeCount();

    // The name goes in before the prefix. Leaving the name field with a stored name loads that
    // type's prefix, which would overwrite one typed earlier.
    PageFixture::type(f.edit(QStringLiteral("txtDataTypeName")), name);
    PageFixture::type(f.edit(QStringLiteral("txtPrefix")), prefix);
    PageFixture::click(f.button(QStringLiteral("cmdEntryType")));

    // An empty message column marks a row that must succeed: no status text, the type in both
    // catalog and list, and the editor cleared for the next entry. The return keeps such rows from
    // the refusal checks below.
    if (message.isEmpty()) {
        QCOMPARE(f.status(), QString());
        QVERIFY(f.catalog().DataType(storedName));
        QVERIFY(f.lines().contains(storedName));
        QCOMPARE(f.edit(QStringLiteral("txtDataTypeName"))->text(), QString());
        return;
    }
    QCOMPARE(f.status(), message);
    QCOMPARE(QApplication::focusWidget()->objectName(), focus);
    QCOMPARE(f.lines(), linesBefore);
    QCOMPARE(f.catalog().DataTypeCount(), countBefore);
}

void TestDataTypePage::checkInMessageBoxMode() {
    // Declared before the fixture, so it exists before the window opens and is destroyed after it.
    MessageBoxRecorder boxes;
    PageFixture f(2);
    QVERIFY(f.open());
    // At major 2 there is no status bar, and the warning comes as a message box; at major 4 the
    // other tests still read it from the status line. The "注意" that leads the status text becomes
    // the box's caption here, and the text stands without it.
    QVERIFY(!f.window->findChild<QStatusBar*>());
    PageFixture::type(f.edit(QStringLiteral("txtDataTypeName")), QStringLiteral("1abc"));
    PageFixture::type(f.edit(QStringLiteral("txtPrefix")), QStringLiteral(" "));
    PageFixture::click(f.button(QStringLiteral("cmdEntryType")));

    // Below major 5 the rule is off: the digit passes and the blank prefix is what is missing.
    QCOMPARE(boxes.boxes.size(), 1);
    QCOMPARE(boxes.boxes[0].text, u"接頭語が入力されていません。"_qs);
    QCOMPARE(boxes.boxes[0].caption, u"注意"_qs);
    QCOMPARE(boxes.boxes[0].style, 48);
}

// Runs the check from the access key, once failing on the name and once on the prefix. Each time
// the focus must return to the field at fault with its whole text selected, so that typing
// replaces it.
void TestDataTypePage::failedCheckSelectsTheField() {
    PageFixture f;
    QVERIFY(f.open());
    QLineEdit* name = f.edit(QStringLiteral("txtDataTypeName"));
    QLineEdit* prefix = f.edit(QStringLiteral("txtPrefix"));
    PageFixture::type(name, QStringLiteral("  9lives "));
    PageFixture::type(prefix, QStringLiteral(" p "));
    // Alt+E moves the focus to the button first, so the prefix is trimmed on leaving.
    QTest::keyClick(prefix, Qt::Key_E, Qt::AltModifier);

    // "  9lives " fails because of its leading digit. The selection equals the trimmed text, so
    // the blanks are gone before the text is selected.
    QCOMPARE(QApplication::focusWidget(), name);
    QCOMPARE(name->text(), u"9lives"_qs);
    QCOMPARE(name->selectedText(), u"9lives"_qs);
    QCOMPARE(prefix->text(), u"p"_qs);
    // Being focused and selected by the failed check must not switch the input method on for the
    // field.
    QVERIFY(!name->testAttribute(Qt::WA_InputMethodEnabled));

    // "Lives" passes, so the check moves on to the prefix, where "9" fails.
    PageFixture::type(name, QStringLiteral("Lives"));
    PageFixture::type(prefix, QStringLiteral("9"));
    QTest::keyClick(prefix, Qt::Key_E, Qt::AltModifier);
    QCOMPARE(QApplication::focusWidget(), prefix);
    QCOMPARE(prefix->selectedText(), u"9"_qs);
    QVERIFY(!prefix->testAttribute(Qt::WA_InputMethodEnabled));
}

void TestDataTypePage::addOnEmptyCatalog() {
    PageFixture f;
    // An explicit empty byte array gives a catalog without types, unlike open() with no argument.
    QVERIFY(f.open(QByteArray()));
    QCOMPARE(f.lines(), QStringList());
    const QStringList comboBefore = f.comboItems();

    PageFixture::type(f.edit(QStringLiteral("txtDataTypeName")), QStringLiteral("Foo"));
    PageFixture::type(f.edit(QStringLiteral("txtPrefix")), QStringLiteral("foo"));
    // The box starts unchecked, so one click sets it, and the record must then hold IsObject 1.
    PageFixture::click(f.objectBox());
    PageFixture::click(f.button(QStringLiteral("cmdEntryType")));

    QCOMPARE(f.lines(), QStringList{u"Foo"_qs});
    QCOMPARE(f.catalog().DataTypeCount(), 1);
    // DataType takes either an index or a name. Index 0 is the first record of the catalog,
    // deleted ones included, so DeleteFlg is worth checking: 0 means in use, -1 deleted.
    const auto record = f.catalog().DataType(0);
    QCOMPARE(record->TypeName(), u"Foo"_qs);
    QCOMPARE(record->Prefix(), u"foo"_qs);
    QCOMPARE(record->IsObject(), 1);
    QCOMPARE(record->DeleteFlg(), 0);
    // Cleared editor.
    QCOMPARE(f.edit(QStringLiteral("txtDataTypeName"))->text(), QString());
    QCOMPARE(f.edit(QStringLiteral("txtPrefix"))->text(), QString());
    QVERIFY(!f.objectBox()->isChecked());
    QCOMPARE(f.list()->ListIndex(), -1);
    QCOMPARE(f.button(QStringLiteral("cmdEntryType"))->text(), u"追加(&E)"_qs);
    QVERIFY(!f.button(QStringLiteral("cmdDelType"))->isEnabled());
    // Only a save refills the property page's list.
    QCOMPARE(f.comboItems(), comboBefore);
}

// The two ways end in different records, because only the second leaves the name field again after
// the new prefix was typed.
void TestDataTypePage::typedStoredNameInOtherCaseUpdates_data() {
    QTest::addColumn<bool>("accessKey");
    QTest::newRow("mouse") << false;
    QTest::newRow("Alt+E from the name field") << true;
}

void TestDataTypePage::typedStoredNameInOtherCaseUpdates() {
    QFETCH(bool, accessKey);
    PageFixture f;
    QVERIFY(f.open());
    QLineEdit* name = f.edit(QStringLiteral("txtDataTypeName"));
    QLineEdit* prefix = f.edit(QStringLiteral("txtPrefix"));

    // Lower case on purpose: the lookup ignores case, and the field must then show the stored
    // spelling.
    PageFixture::type(name, QStringLiteral("collection"));
    QTest::keyClick(name, Qt::Key_Tab);
    // Leaving the field shows the stored type and selects its line.
    QCOMPARE(name->text(), u"Collection"_qs);
    QCOMPARE(prefix->text(), u"col"_qs);
    QVERIFY(f.objectBox()->isChecked());
    QCOMPARE(f.list()->ListIndex(), 1);
    QCOMPARE(f.button(QStringLiteral("cmdEntryType"))->text(), u"更新(&E)"_qs);

    // The edit the two rows treat differently: the mouse row saves it, the access key row loses
    // it.
    PageFixture::type(prefix, QStringLiteral("coll"));
    if (accessKey) {
        // The name typed in other case again: the validate step settles it before the command.
        PageFixture::type(name, QStringLiteral("COLLECTION"));
        QTest::keyClick(name, Qt::Key_E, Qt::AltModifier);
    } else {
        PageFixture::click(f.button(QStringLiteral("cmdEntryType")));
    }

    QCOMPARE(f.lines(), (QStringList{u"String"_qs, u"Collection"_qs}));
    QCOMPARE(f.catalog().DataTypeCount(), 2);
    // With the mouse, the typed "coll" is still in the field and is saved. With Alt+E, leaving the
    // name field loads the stored Collection once more and puts "col" back over "coll", so the
    // update writes the old prefix.
    const QString expected = accessKey ? u"Collection/col/1"_qs : u"Collection/coll/1"_qs;
    QCOMPARE(f.records(), (QStringList{u"String/str/0"_qs, expected}));
    QCOMPARE(name->text(), QString());
}

// Deleting marks a record and does not remove it. Adding the same name again must make a new
// record at the end and leave the marked one as it is.
void TestDataTypePage::deleteAndAddAgain() {
    PageFixture f;
    QVERIFY(f.open());
    f.clickLine(0);
    QVERIFY(f.button(QStringLiteral("cmdDelType"))->isEnabled());
    PageFixture::click(f.button(QStringLiteral("cmdDelType")));

    QCOMPARE(f.lines(), QStringList{u"Collection"_qs});
    // Lookup by name passes over the marked record, while the index still reaches it, as the next
    // line shows.
    QVERIFY(!f.catalog().DataType(u"String"_qs));
    QCOMPARE(f.catalog().DataType(0)->DeleteFlg(), -1);
    QCOMPARE(f.edit(QStringLiteral("txtDataTypeName"))->text(), QString());
    QCOMPARE(f.list()->ListIndex(), -1);
    QVERIFY(!f.button(QStringLiteral("cmdDelType"))->isEnabled());

    PageFixture::type(f.edit(QStringLiteral("txtDataTypeName")), QStringLiteral("String"));
    PageFixture::type(f.edit(QStringLiteral("txtPrefix")), QStringLiteral("s"));
    PageFixture::click(f.button(QStringLiteral("cmdEntryType")));

    QCOMPARE(f.lines(), (QStringList{u"Collection"_qs, u"String"_qs}));
    // Three records for two lines: the deleted String at 0, Collection at 1 and the new String at
    // 2.
    QCOMPARE(f.catalog().DataTypeCount(), 3);
    // Compares the record found by name with the one at index 2, so a lookup that returned the
    // deleted String at 0 would fail. records() leaves the deleted one out.
    QCOMPARE(f.catalog().DataType(u"string"_qs), f.catalog().DataType(2));
    QCOMPARE(f.records(), (QStringList{u"Collection/col/1"_qs, u"String/s/0"_qs}));
}

// The records column is what the catalog must hold after the action. For the move it equals the
// starting order, because moving a line leaves the catalog's order alone.
void TestDataTypePage::lineActsOnItsOwnRecord_data() {
    QTest::addColumn<QString>("action");
    QTest::addColumn<QStringList>("records");
    const QStringList both{u"Long/lng/0"_qs, u"LONG/big/1"_qs};
    QTest::newRow("select") << u"select"_qs << both;
    QTest::newRow("delete") << u"delete"_qs << QStringList{u"Long/lng/0"_qs};
    // The update keeps the spelling "LONG" and its object flag. Had it gone by name, the first
    // record, Long/lng/0, would have changed instead.
    QTest::newRow("update") << u"update"_qs << QStringList{u"Long/lng/0"_qs, u"LONG/huge/1"_qs};
    QTest::newRow("move up, then select") << u"move"_qs << both;
}

// A hand-made file may hold one name twice in other letter case. Each line shows, deletes and updates
// the record it was made from, never the first record of that name.
void TestDataTypePage::lineActsOnItsOwnRecord() {
    QFETCH(QString, action);
    QFETCH(QStringList, records);
    PageFixture f;
    QVERIFY(f.open(QByteArrayLiteral("[Parameter]\r\nParameter=v\r\n"
                                     "[0]\r\nType=Long\r\nPrefix=lng\r\nIsObject=0\r\n"
                                     "[1]\r\nType=LONG\r\nPrefix=big\r\nIsObject=1\r\n")));
    int line = 1;
    if (action == u"move"_qs) {
        f.clickLine(1);
        PageFixture::click(f.button(QStringLiteral("cmdMoveType_0")));
        QCOMPARE(f.lines(), (QStringList{u"LONG"_qs, u"Long"_qs}));
        // Drops the selection, so the click further down selects the moved line afresh and has to
        // load its record again.
        PageFixture::click(f.button(QStringLiteral("cmdClearType")));
        line = 0;
    }
    f.clickLine(line);
    QCOMPARE(f.edit(QStringLiteral("txtDataTypeName"))->text(), u"LONG"_qs);
    QCOMPARE(f.edit(QStringLiteral("txtPrefix"))->text(), u"big"_qs);
    QVERIFY(f.objectBox()->isChecked());
    if (action == u"delete"_qs) {
        PageFixture::click(f.button(QStringLiteral("cmdDelType")));
        QCOMPARE(f.lines(), QStringList{u"Long"_qs});
    } else if (action == u"update"_qs) {
        PageFixture::type(f.edit(QStringLiteral("txtPrefix")), QStringLiteral("huge"));
        PageFixture::click(f.button(QStringLiteral("cmdEntryType")));
        QCOMPARE(f.lines(), (QStringList{u"Long"_qs, u"LONG"_qs}));
    }
    QCOMPARE(f.records(), records);
}

// A change of line by keyboard must fill the editor and set the buttons just as a click does. With
// two lines, Down goes from the top, where "↑" is off, to the bottom, where "↓" is off.
void TestDataTypePage::arrowKeysShowTheType() {
    PageFixture f;
    QVERIFY(f.open());
    f.clickLine(0);
    QCOMPARE(f.edit(QStringLiteral("txtDataTypeName"))->text(), u"String"_qs);
    QVERIFY(!f.button(QStringLiteral("cmdMoveType_0"))->isEnabled());
    QTest::keyClick(f.list(), Qt::Key_Down);
    QCOMPARE(f.list()->ListIndex(), 1);
    QCOMPARE(f.edit(QStringLiteral("txtDataTypeName"))->text(), u"Collection"_qs);
    QCOMPARE(f.edit(QStringLiteral("txtPrefix"))->text(), u"col"_qs);
    QVERIFY(f.objectBox()->isChecked());
    QVERIFY(f.button(QStringLiteral("cmdMoveType_0"))->isEnabled());
    QVERIFY(!f.button(QStringLiteral("cmdMoveType_1"))->isEnabled());
}

// Button 0 is "↑" and 1 is "↓". The last two columns follow from newIndex: up is enabled above 0,
// down below 2. For example, B at 1 moved up gives B, A, C with B at 0, so only down remains.
void TestDataTypePage::move_data() {
    QTest::addColumn<int>("selected");
    QTest::addColumn<int>("button");
    QTest::addColumn<QStringList>("order");
    QTest::addColumn<int>("newIndex");
    QTest::addColumn<bool>("upEnabled");
    QTest::addColumn<bool>("downEnabled");
    QTest::newRow("middle up to the top") << 1 << 0 << QStringList{"B", "A", "C"} << 0 << false << true;
    QTest::newRow("middle down to the bottom") << 1 << 1 << QStringList{"A", "C", "B"} << 2 << true << false;
    QTest::newRow("top down") << 0 << 1 << QStringList{"B", "A", "C"} << 1 << true << true;
    QTest::newRow("bottom up") << 2 << 0 << QStringList{"A", "C", "B"} << 1 << true << true;
}

void TestDataTypePage::move() {
    QFETCH(int, selected);
    QFETCH(int, button);
    QFETCH(QStringList, order);
    QFETCH(int, newIndex);
    QFETCH(bool, upEnabled);
    QFETCH(bool, downEnabled);

    PageFixture f;
    QVERIFY(f.open(QByteArrayLiteral("[Parameter]\r\nParameter=v\r\n"
                                     "[0]\r\nType=A\r\nPrefix=a\r\nIsObject=0\r\n"
                                     "[1]\r\nType=B\r\nPrefix=b\r\nIsObject=1\r\n"
                                     "[2]\r\nType=C\r\nPrefix=c\r\nIsObject=0\r\n")));
    f.clickLine(selected);
    PageFixture::click(
        f.button(button == 0 ? QStringLiteral("cmdMoveType_0") : QStringLiteral("cmdMoveType_1")));

    QCOMPARE(f.lines(), order);
    QCOMPARE(f.list()->ListIndex(), newIndex);
    // The types in this catalog have their own name in lower case as prefix, so the expected
    // prefix can be derived from the moved name. The selection and the editor must follow the line
    // to its new place.
    const QString moved = order[newIndex];
    QCOMPARE(f.edit(QStringLiteral("txtDataTypeName"))->text(), moved);
    QCOMPARE(f.edit(QStringLiteral("txtPrefix"))->text(), moved.toLower());
    QCOMPARE(f.button(QStringLiteral("cmdEntryType"))->text(), u"更新(&E)"_qs);
    QCOMPARE(f.button(QStringLiteral("cmdMoveType_0"))->isEnabled(), upEnabled);
    QCOMPARE(f.button(QStringLiteral("cmdMoveType_1"))->isEnabled(), downEnabled);
    QVERIFY(f.button(QStringLiteral("cmdDelType"))->isEnabled());
    // Only the list moves; the catalog takes the order at the next save.
    QCOMPARE(f.records(), (QStringList{u"A/a/0"_qs, u"B/b/1"_qs, u"C/c/0"_qs}));
}

// Typing an unknown name over a selected type takes the selection away and turns the entry button
// back to adding, yet the prefix and the list buttons stay as the selected line had set them. The
// buttons are therefore enabled with ListIndex at -1, and their commands must cope with that.
void TestDataTypePage::leavingNameWithNewNameKeepsButtons() {
    PageFixture f;
    QVERIFY(f.open());
    f.clickLine(0);
    QLineEdit* name = f.edit(QStringLiteral("txtDataTypeName"));
    PageFixture::type(name, QStringLiteral("Zed"));
    QTest::keyClick(name, Qt::Key_Tab);

    QCOMPARE(f.list()->ListIndex(), -1);
    QCOMPARE(name->text(), u"Zed"_qs);
    QCOMPARE(f.edit(QStringLiteral("txtPrefix"))->text(), u"str"_qs);
    QCOMPARE(f.button(QStringLiteral("cmdEntryType"))->text(), u"追加(&E)"_qs);
    QVERIFY(f.button(QStringLiteral("cmdMoveType_1"))->isEnabled());
    QVERIFY(f.button(QStringLiteral("cmdDelType"))->isEnabled());

    // With no line selected "×" deletes nothing ...
    PageFixture::click(f.button(QStringLiteral("cmdDelType")));
    QCOMPARE(f.lines(), (QStringList{u"String"_qs, u"Collection"_qs}));
    QCOMPARE(f.records(), (QStringList{u"String/str/0"_qs, u"Collection/col/1"_qs}));
    QCOMPARE(name->text(), u"Zed"_qs);

    // ... and "↓" only clears the editor.
    PageFixture::click(f.button(QStringLiteral("cmdMoveType_1")));
    // The order is unchanged, so "↓" moved nothing. Clearing the editor is also what finally
    // disables the three list buttons.
    QCOMPARE(f.lines(), (QStringList{u"String"_qs, u"Collection"_qs}));
    QCOMPARE(name->text(), QString());
    QCOMPARE(f.edit(QStringLiteral("txtPrefix"))->text(), QString());
    QVERIFY(!f.button(QStringLiteral("cmdMoveType_0"))->isEnabled());
    QVERIFY(!f.button(QStringLiteral("cmdMoveType_1"))->isEnabled());
    QVERIFY(!f.button(QStringLiteral("cmdDelType"))->isEnabled());
}

void TestDataTypePage::clearEmptiesStatusBar() {
    PageFixture f(4); // clearing the editor empties the line whatever the probe reports
    QVERIFY(f.open());
    f.clickLine(1);
    // An emptied prefix makes the update of Collection fail, which puts a text in the status line
    // for the clear command to remove.
    PageFixture::type(f.edit(QStringLiteral("txtPrefix")), QString());
    PageFixture::click(f.button(QStringLiteral("cmdEntryType")));
    QCOMPARE(f.status(), u"注意 : 接頭語が入力されていません。"_qs);

    // The key goes to whichever widget the refused entry left focused; Alt+C works from there as
    // the access key of cmdClearType.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_C, Qt::AltModifier);
    QCOMPARE(f.status(), QString());
    QCOMPARE(f.edit(QStringLiteral("txtDataTypeName"))->text(), QString());
    QCOMPARE(f.list()->ListIndex(), -1);
    QVERIFY(!f.button(QStringLiteral("cmdMoveType_0"))->isEnabled());
    QVERIFY(!f.button(QStringLiteral("cmdDelType"))->isEnabled());
    // Nothing was changed by the refused update.
    QCOMPARE(f.records(), (QStringList{u"String/str/0"_qs, u"Collection/col/1"_qs}));
}

void TestDataTypePage::catalogChangesReachPropertyPageAtOnce() {
    PageFixture f;
    QVERIFY(f.open());
    const QStringList comboBefore = f.comboItems();
    PageFixture::type(f.edit(QStringLiteral("txtDataTypeName")), QStringLiteral("Variant"));
    PageFixture::type(f.edit(QStringLiteral("txtPrefix")), QStringLiteral("var"));
    PageFixture::click(f.button(QStringLiteral("cmdEntryType")));
    f.clickLine(0);
    PageFixture::click(f.button(QStringLiteral("cmdDelType")));

    // The catalog the property page settles against has the changes; its combo list does not.
    QCOMPARE(f.catalog().DataType(u"variant"_qs)->Prefix(), u"var"_qs);
    QVERIFY(!f.catalog().DataType(u"String"_qs));
    QCOMPARE(f.comboItems(), comboBefore);
}

// Supplies main() with a QApplication, which the widgets need. The moc file is included below
// because the Q_OBJECT class is declared in this source file and not in a header.
QTEST_MAIN(TestDataTypePage)
#include "tst_datatype_page.moc"
