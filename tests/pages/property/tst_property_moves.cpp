#include "PropertyFixture.h"
#include "support/Recorders.h"

#include <QRandomGenerator>

// Reordering on the property page, the two views staying in step through any mix of commands, and
// two properties whose declaration lines differ only in letter case.
class TestPropertyMoves : public QObject {
    Q_OBJECT

private slots:
    void moveMiddleUpAndBack();
    void move_data();
    void move();
    void refusedMove_data();
    void refusedMove();
    void viewsStayInStepThroughAnyMix();
    void casePairActsOnTheSelectedLine();
    void casePairFoundByNameSelectsItsOwnLine();

private:
    // Compares both views with the properties shown in this order and with each other.
    static void verifyViews(const PropertyFixture& f, const QStringList& names);
};

void TestPropertyMoves::verifyViews(const PropertyFixture& f, const QStringList& names) {
    QStringList declarations;
    QStringList blocks;
    for (const QString& name : names) {
        const auto property = f.property(name);
        QVERIFY2(property, qPrintable(name));
        declarations << property->DeclarationMember() + u"\r\n"_qs;
        blocks << property->Procedures();
    }
    QCOMPARE(f.lines().size(), names.size());
    QCOMPARE(f.copy(0), declarations.join(QString()));
    const QString procedures = f.copy(1);
    QCOMPARE(procedures, blocks.join(u"\r\n"_qs));
    QCOMPARE(f.shownProcedures(), procedures);
}

void TestPropertyMoves::moveMiddleUpAndBack() {
    PropertyFixture f;
    QVERIFY(f.open());
    for (const QString& name : {u"A"_qs, u"B"_qs, u"C"_qs})
        f.enter(name, u"String"_qs);
    const QString before = f.copy(1);
    const QStringList linesBefore = f.lines();

    f.clickLine(1);
    PropertyFixture::click(f.button(u"cmdMoveProperty_0"_qs));
    QCOMPARE(f.lines(), QStringList({linesBefore[1], linesBefore[0], linesBefore[2]}));
    verifyViews(f, {u"B"_qs, u"A"_qs, u"C"_qs});
    QCOMPARE(f.list()->ListIndex(), 0);
    QCOMPARE(f.nameField()->text(), u"B"_qs);
    QCOMPARE(f.button(u"cmdEntryProperty"_qs)->text(), u"更新(&E)"_qs);
    QVERIFY(!f.button(u"cmdMoveProperty_0"_qs)->isEnabled());
    QVERIFY(f.button(u"cmdMoveProperty_1"_qs)->isEnabled());
    QVERIFY(f.button(u"cmdDelProperty"_qs)->isEnabled());
    QCOMPARE(f.procedureBox()->textCursor().position(), 0);

    // Copying moved the focus; the moved line is still selected.
    QCOMPARE(f.list()->ListIndex(), 0);
    PropertyFixture::click(f.button(u"cmdMoveProperty_1"_qs));
    QCOMPARE(f.lines(), linesBefore);
    QCOMPARE(f.copy(1), before);
    QCOMPARE(f.list()->ListIndex(), 1);
}

void TestPropertyMoves::move_data() {
    QTest::addColumn<int>("line");
    QTest::addColumn<int>("button");
    QTest::addColumn<QStringList>("order");
    QTest::newRow("last up") << 3 << 0 << QStringList{u"A"_qs, u"B"_qs, u"D"_qs, u"C"_qs};
    QTest::newRow("first down") << 0 << 1 << QStringList{u"B"_qs, u"A"_qs, u"C"_qs, u"D"_qs};
    QTest::newRow("second down") << 1 << 1 << QStringList{u"A"_qs, u"C"_qs, u"B"_qs, u"D"_qs};
    QTest::newRow("second up to the top") << 1 << 0 << QStringList{u"B"_qs, u"A"_qs, u"C"_qs, u"D"_qs};
}

void TestPropertyMoves::move() {
    QFETCH(int, line);
    QFETCH(int, button);
    QFETCH(QStringList, order);
    PropertyFixture f;
    QVERIFY(f.open());
    // Blocks of different lengths, so that a swap at a wrong offset would show.
    f.enter(u"A"_qs, u"String"_qs);
    f.enter(u"B"_qs, u"Collection"_qs, {}, false, true, true);
    f.enter(u"C"_qs, u"Long"_qs, {}, false, false, true);
    f.enter(u"D"_qs, u"MyType"_qs, u"mD"_qs, true, true, true);

    f.clickLine(line);
    PropertyFixture::click(f.button(button == 0 ? u"cmdMoveProperty_0"_qs : u"cmdMoveProperty_1"_qs));
    verifyViews(f, order);
    const int now = line + (button == 0 ? -1 : 1);
    QCOMPARE(f.list()->ListIndex(), now);
    QCOMPARE(f.nameField()->text(), order[now]);
    QCOMPARE(f.button(u"cmdMoveProperty_0"_qs)->isEnabled(), now > 0);
    QCOMPARE(f.button(u"cmdMoveProperty_1"_qs)->isEnabled(), now < 3);
}

void TestPropertyMoves::refusedMove_data() {
    QTest::addColumn<int>("line"); // -1: no line selected
    QTest::addColumn<int>("button");
    QTest::newRow("up with no line selected") << -1 << 0;
    QTest::newRow("down with no line selected") << -1 << 1;
    QTest::newRow("first line up") << 0 << 0;
    QTest::newRow("last line down") << 2 << 1;
}

void TestPropertyMoves::refusedMove() {
    QFETCH(int, line);
    QFETCH(int, button);
    PropertyFixture f;
    QVERIFY(f.open());
    for (const QString& name : {u"A"_qs, u"B"_qs, u"C"_qs})
        f.enter(name, u"Long"_qs);
    const QStringList lines = f.lines();
    const QString procedures = f.copy(1);

    // The middle line enables both buttons; clearing the editor leaves them enabled.
    f.clickLine(1);
    if (line < 0) {
        PropertyFixture::click(f.button(u"cmdClearProperty"_qs));
    } else {
        f.clickLine(line);
        // The button at the end is disabled; should it be pressed in that state, nothing moves.
        f.button(button == 0 ? u"cmdMoveProperty_0"_qs : u"cmdMoveProperty_1"_qs)->setEnabled(true);
    }
    PropertyFixture::click(f.button(button == 0 ? u"cmdMoveProperty_0"_qs : u"cmdMoveProperty_1"_qs));

    QCOMPARE(f.lines(), lines);
    QCOMPARE(f.copy(1), procedures);
    QCOMPARE(f.shownProcedures(), procedures);
    QCOMPARE(f.list()->ListIndex(), -1);
    QCOMPARE(f.nameField()->text(), QString());
    QCOMPARE(f.button(u"cmdEntryProperty"_qs)->text(), u"追加(&E)"_qs);
    QVERIFY(!f.button(u"cmdDelProperty"_qs)->isEnabled());
}

void TestPropertyMoves::viewsStayInStepThroughAnyMix() {
    PropertyFixture f;
    QVERIFY(f.open());
    const QStringList types{u"String"_qs, u"Long"_qs, u"Collection"_qs, u"MyType"_qs};
    QStringList shown; // names in display order
    int created = 0;
    QRandomGenerator random(20240611);
    for (int step = 0; step < 60; ++step) {
        const int action = shown.size() < 2 ? 0 : static_cast<int>(random.bounded(5));
        if (action == 0) { // add
            const QString name = u"P"_qs + QString::number(created++);
            const QString type = types[static_cast<int>(random.bounded(types.size()))];
            f.enter(name, type, u"m"_qs + name, type != u"Collection"_qs, type == u"Collection"_qs, true);
            shown << name;
        } else if (action == 1) { // update: another type, and the member name changes with it
            const int line = static_cast<int>(random.bounded(shown.size()));
            f.clickLine(line);
            PropertyFixture::type(f.typeField(), types[static_cast<int>(random.bounded(types.size()))]);
            PropertyFixture::type(f.memberField(), u"u"_qs + QString::number(step));
            f.setBoxes(f.box(u"chkLet"_qs)->isEnabled(), false, true);
            PropertyFixture::key(Qt::Key_E, Qt::AltModifier);
        } else if (action == 2) { // delete
            const int line = static_cast<int>(random.bounded(shown.size()));
            f.clickLine(line);
            PropertyFixture::click(f.button(u"cmdDelProperty"_qs));
            shown.removeAt(line);
        } else { // move up or down where the line can go
            const int line = static_cast<int>(random.bounded(shown.size()));
            const int direction = line == 0 ? 1 : line == shown.size() - 1 ? -1 : action == 3 ? -1 : 1;
            f.clickLine(line);
            PropertyFixture::click(
                f.button(direction < 0 ? u"cmdMoveProperty_0"_qs : u"cmdMoveProperty_1"_qs));
            shown.swapItemsAt(line, line + direction);
        }
        QCOMPARE(f.status().startsWith(u"注意"_qs), false);
        verifyViews(f, shown);
        if (QTest::currentTestFailed())
            QFAIL(qPrintable(u"after step "_qs + QString::number(step)));
    }
}

void TestPropertyMoves::casePairActsOnTheSelectedLine() {
    PropertyFixture f;
    QVERIFY(f.open());
    // Member names differing only in letter case pass the duplicate check; the declaration lines
    // then differ only in letter case too.
    f.enter(u"Alpha"_qs, u"String"_qs, u"mX"_qs);
    f.enter(u"Beta"_qs, u"String"_qs, u"mx"_qs);
    f.enter(u"Gamma"_qs, u"Long"_qs);
    QCOMPARE(f.lines(), QStringList({u"Private mX As String"_qs, u"Private mx As String"_qs,
                                     u"Private lngGamma As Long"_qs}));

    // Selecting the second line shows its own property.
    f.clickLine(1);
    QCOMPARE(f.nameField()->text(), u"Beta"_qs);
    QCOMPARE(f.memberField()->text(), u"mx"_qs);

    // Updating it changes its own line and block.
    f.setBoxes(false, false, true);
    PropertyFixture::key(Qt::Key_E, Qt::AltModifier);
    QCOMPARE(f.property(u"Beta"_qs)->LetProcedureFlg(), 0);
    QCOMPARE(f.property(u"Alpha"_qs)->LetProcedureFlg(), 1);
    verifyViews(f, {u"Alpha"_qs, u"Beta"_qs, u"Gamma"_qs});

    // Moving it down and back up moves its own block.
    f.clickLine(1);
    PropertyFixture::click(f.button(u"cmdMoveProperty_1"_qs));
    verifyViews(f, {u"Alpha"_qs, u"Gamma"_qs, u"Beta"_qs});
    QCOMPARE(f.nameField()->text(), u"Beta"_qs);
    PropertyFixture::click(f.button(u"cmdMoveProperty_0"_qs));
    verifyViews(f, {u"Alpha"_qs, u"Beta"_qs, u"Gamma"_qs});
    // Moving the first of the pair below the second.
    f.clickLine(0);
    PropertyFixture::click(f.button(u"cmdMoveProperty_1"_qs));
    QCOMPARE(f.nameField()->text(), u"Alpha"_qs);
    verifyViews(f, {u"Beta"_qs, u"Alpha"_qs, u"Gamma"_qs});

    // Deleting the lower line of the pair deletes the property on it, line and block together.
    f.clickLine(1);
    QCOMPARE(f.nameField()->text(), u"Alpha"_qs);
    PropertyFixture::click(f.button(u"cmdDelProperty"_qs));
    QCOMPARE(f.property(u"Alpha"_qs), nullptr);
    QVERIFY(f.property(u"Beta"_qs));
    verifyViews(f, {u"Beta"_qs, u"Gamma"_qs});
}

void TestPropertyMoves::casePairFoundByNameSelectsItsOwnLine() {
    PropertyFixture f;
    QVERIFY(f.open());
    f.enter(u"Alpha"_qs, u"String"_qs, u"mX"_qs);
    f.enter(u"Beta"_qs, u"String"_qs, u"mx"_qs);

    PropertyFixture::type(f.nameField(), u"beta"_qs);
    PropertyFixture::key(Qt::Key_Tab);
    QCOMPARE(f.list()->ListIndex(), 1);
    QCOMPARE(f.nameField()->text(), u"Beta"_qs);
    QCOMPARE(f.memberField()->text(), u"mx"_qs);

    // And the update through that selection changes Beta's line only.
    PropertyFixture::type(f.memberField(), u"mBeta"_qs);
    PropertyFixture::key(Qt::Key_E, Qt::AltModifier);
    QCOMPARE(f.lines(), QStringList({u"Private mX As String"_qs, u"Private mBeta As String"_qs}));
    verifyViews(f, {u"Alpha"_qs, u"Beta"_qs});
}

QTEST_MAIN(TestPropertyMoves)
#include "tst_property_moves.moc"
