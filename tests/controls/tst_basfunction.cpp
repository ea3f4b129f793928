/*
 * Tests the basFunction helpers on real Qt widgets: selecting a field's text, limiting input by
 * byte length, setting tab stops, moving and finding list lines, the error box and the wait
 * cursor. Input tests go through Host, a shown and active window, so that a limit meets key, paste
 * and input method events as they would come from a user. A fresh ErrorRecorder in m_errors covers
 * each test and data row, and many tests end by checking that it stayed empty. Widgets a helper
 * does not serve must come out unchanged.
 */
#include "common/BusyPointer.h"
#include "common/ErrorReport.h"
#include "controls/ListBox.h"
#include "controls/TabStopDelegate.h"
#include "controls/basFunction.h"
#include "support/Recorders.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>
#include <limits>
#include <memory>

using namespace Qt::StringLiterals;

namespace {
// Chooses the widget that Host builds. Data tables carry it as an int and the tests cast it back.
enum class Kind { LineEdit, EditableCombo };

// One window with the control under test, active, so that key events reach it as typing does.
class Host {
public:
    explicit Host(Kind kind = Kind::LineEdit) {
        // The layout and the controls are children of window, a member held by value, so they are
        // deleted together with the Host.
        auto* layout = new QVBoxLayout(&window);
        if (kind == Kind::LineEdit) {
            edit = new QLineEdit(&window);
            control = edit;
        } else {
            combo = new QComboBox(&window);
            // The order counts: making the box editable creates its line edit, and until then
            // lineEdit() is null. The default completer would complete inline and add characters
            // nobody typed, so it is removed.
            combo->setEditable(true);
            combo->setCompleter(nullptr);
            combo->setInsertPolicy(QComboBox::NoInsert);
            edit = combo->lineEdit();
            control = combo;
        }
        layout->addWidget(control);
        window.show();
        window.activateWindow();
        // Only stored here, because a failing QVERIFY would return from the constructor and not
        // from the test. A test that makes a Host checks ready before it sends input.
        ready = QTest::qWaitForWindowActive(&window);
        control->setFocus();
    }

    // Types one character as the keyboard does; keyClicks cannot take text outside Latin-1.
    void type(const QString& characters) const {
        qsizetype i = 0;
        while (i < characters.size()) {
            // A character such as 😀 is two UTF-16 units and has to arrive in one event; sent by
            // halves, it would reach the field as two lone surrogates.
            const qsizetype width = characters.at(i).isHighSurrogate() ? 2 : 1;
            const QString one = characters.mid(i, width);
            if (one.at(0).unicode() < 0x80)
                QTest::keyClick(edit, one.at(0).toLatin1());
            else
                QTest::sendKeyEvent(QTest::Click, edit, Qt::Key_unknown, one, Qt::NoModifier);
            i += width;
        }
    }

    void paste(const QString& text) const {
        QGuiApplication::clipboard()->setText(text);
        // Uses the platform's own paste shortcut, so the text passes through the field's normal
        // input handling, which setText would go round.
        QTest::keySequence(edit, QKeySequence::Paste);
    }

    QWidget window;
    // The helpers are given control, while keys go to edit. For a text box both point to the same
    // widget; for a combo box edit is the field inside it. combo stays null for a text box, so
    // only tests of the editable combo box may use it.
    QWidget* control = nullptr;
    QLineEdit* edit = nullptr;
    QComboBox* combo = nullptr;
    bool ready = false;
};

QString repeated(const QString& piece, int times) {
    return piece.repeated(times);
}

QStringList linesOf(const ListBox& list) {
    return list.lines().texts();
}
} // namespace

class tst_basfunction : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void controlSetSel_data();
    void controlSetSel();
    void controlSetSelLeavesOtherKinds();

    void typingUpToTheLimit_data();
    void typingUpToTheLimit();
    void pasteKeepsWhatFits_data();
    void pasteKeepsWhatFits();
    void inputMethodCommitKeepsWhatFits();
    void textSetByTheProgramIsNeverCut();
    void limitOnOtherKindsDoesNothing();
    void limitAppliedAgainReplacesTheOld();

    void tabStopUnits_data();
    void tabStopUnits();
    void tabStopsOnTextBoxAndList();
    void tabStopsLeaveOtherKinds();

    void listBoxItemMove_data();
    void listBoxItemMove();

    void selectList_data();
    void selectList();
    void selectListOnComboBox();
    void selectListOnOtherKinds();

    void errorReportIsOneCriticalBox();
    void busyPointerIsTheWaitCursor();

private:
    // Held by pointer so that init can make a new one for each data row as well; errors of one row
    // never count in the next.
    std::unique_ptr<ErrorRecorder> m_errors;
};

void tst_basfunction::init() {
    m_errors = std::make_unique<ErrorRecorder>();
}

void tst_basfunction::cleanup() {
    m_errors.reset();
}

// --- gsb_ControlSetSel -------------------------------------------------------------------------

void tst_basfunction::controlSetSel_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("text");
    QTest::newRow("text box") << int(Kind::LineEdit) << u"Name"_s;
    QTest::newRow("empty text box: nothing selected, caret at 0") << int(Kind::LineEdit) << QString();
    QTest::newRow("double-byte text counts characters") << int(Kind::LineEdit) << u"名前"_s;
    QTest::newRow("editable combo box") << int(Kind::EditableCombo) << u"String"_s;
}

void tst_basfunction::controlSetSel() {
    QFETCH(int, kind);
    QFETCH(QString, text);
    Host host(static_cast<Kind>(kind));
    QVERIFY(host.ready);
    host.edit->setText(text);
    // setText leaves the caret at the end. Moving it to 0 makes the caret check below prove that
    // the helper moved it.
    host.edit->setCursorPosition(0);

    basFunction::gsb_ControlSetSel(host.control);

    QCOMPARE(host.edit->selectedText(), text);
    // The position counts UTF-16 units and not bytes: 名前 gives 2, although it takes four bytes in
    // code page 932.
    QCOMPARE(host.edit->cursorPosition(), text.size());
    // Typing replaces the whole text.
    host.type(u"X"_s);
    QCOMPARE(host.edit->text(), u"X"_s);
    QVERIFY(m_errors->errors.isEmpty());
}

void tst_basfunction::controlSetSelLeavesOtherKinds() {
    QPlainTextEdit procedure;
    procedure.setPlainText(u"Public Property Get A() As String\n\tA = mA\nEnd Property"_s);
    basFunction::gsb_ControlSetSel(&procedure);
    // A multi-line box is selected whole too. Only the sizes are compared, because selectedText()
    // gives a line break as U+2029 where toPlainText() gives \n, one character in either case.
    QCOMPARE(procedure.textCursor().selectedText().size(), procedure.toPlainText().size());
    QVERIFY(procedure.textCursor().atEnd());

    QComboBox fixedList; // no edit field: nothing to select
    fixedList.addItems({u"A"_s, u"B"_s});
    basFunction::gsb_ControlSetSel(&fixedList);
    QCOMPARE(fixedList.currentIndex(), 0);

    QCheckBox box(u"Let"_s);
    basFunction::gsb_ControlSetSel(&box);
    QCOMPARE(box.text(), u"Let"_s);
    QVERIFY(m_errors->errors.isEmpty());
}

// --- gsb_MaxByteLength -------------------------------------------------------------------------

void tst_basfunction::typingUpToTheLimit_data() {
    // The limit counts code page 932 bytes, so 20 means 20 half-width or 10 double-byte
    // characters. Each row types at least one character that must be refused.
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("limit");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("expected");
    const QString twenty = repeated(u"a"_s, 20);
    const QString tenWide = repeated(u"あ"_s, 10);
    QTest::newRow("20 half-width fit 20, the 21st is refused")
        << int(Kind::LineEdit) << 20 << twenty + u"b"_s << twenty;
    QTest::newRow("10 double-byte fit 20, the 11th is refused")
        << int(Kind::LineEdit) << 20 << tenWide + u"い"_s << tenWide;
    // After 19 bytes あ would make 21 and is refused, then b makes exactly 20. A refusal drops that
    // one character and does not block the ones typed after it.
    QTest::newRow("a double-byte character does not fit the last byte")
        << int(Kind::LineEdit) << 20 << repeated(u"a"_s, 19) + u"あb"_s << repeated(u"a"_s, 19) + u"b"_s;
    QTest::newRow("half-width katakana count one byte")
        << int(Kind::LineEdit) << 10 << repeated(u"ｱ"_s, 11) << repeated(u"ｱ"_s, 10);
    // Room is not the reason here, since abc takes only 3 of the 20 bytes.
    QTest::newRow("a character without a code page 932 form is refused")
        << int(Kind::LineEdit) << 20 << u"a한b😀c"_s << u"abc"_s;
    QTest::newRow("limit 10: prefix field")
        << int(Kind::LineEdit) << 10 << u"strstrstrst"_s << u"strstrstrs"_s;
    QTest::newRow("combo box: 20 half-width") << int(Kind::EditableCombo) << 20 << twenty + u"b"_s << twenty;
    QTest::newRow("combo box: 10 double-byte")
        << int(Kind::EditableCombo) << 20 << tenWide + u"い"_s << tenWide;
}

void tst_basfunction::typingUpToTheLimit() {
    QFETCH(int, kind);
    QFETCH(int, limit);
    QFETCH(QString, typed);
    QFETCH(QString, expected);
    Host host(static_cast<Kind>(kind));
    QVERIFY(host.ready);
    basFunction::gsb_MaxByteLength(host.control, limit);

    host.type(typed);

    QCOMPARE(host.edit->text(), expected);
    // Deleting is always possible, and frees room again.
    QTest::keyClick(host.edit, Qt::Key_Backspace);
    // The deleted character freed one or two bytes, enough for z: ten あ become nine and z, which
    // makes 19 bytes.
    host.type(u"z"_s);
    // chopped(1) removes one UTF-16 unit, which is a whole character because no expected text
    // contains a surrogate pair.
    QCOMPARE(host.edit->text(), expected.chopped(1) + u"z"_s);
    QVERIFY(m_errors->errors.isEmpty());
}

void tst_basfunction::pasteKeepsWhatFits_data() {
    // The limit is 20 bytes in each row. With selectLength 0, selectFrom is just the caret
    // position. What gets cut is the end of the pasted text, never what already stands in the
    // field.
    QTest::addColumn<QString>("before");
    QTest::addColumn<int>("selectFrom");
    QTest::addColumn<int>("selectLength");
    QTest::addColumn<QString>("clipboard");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<int>("caret");
    QTest::newRow("fits whole") << u"ab"_s << 2 << 0 << u"cdef"_s << u"abcdef"_s << 6;
    QTest::newRow("cut at the limit")
        << repeated(u"a"_s, 15) << 15 << 0 << u"0123456789"_s << repeated(u"a"_s, 15) + u"01234"_s << 20;
    // Five bytes are free: あ and い take four, and う would need two more, so one byte stays unused.
    // The caret counts characters, 15 + 2 = 17.
    QTest::newRow("cut before a double-byte character that would cross the limit")
        << repeated(u"a"_s, 15) << 15 << 0 << u"あいう"_s << repeated(u"a"_s, 15) + u"あい"_s << 17;
    // The Z behind the caret counts as well: 17 bytes are used, so three of the four letters fit,
    // and the caret stops before Z at 19.
    QTest::newRow("inserted in the middle, the tail stays")
        << repeated(u"a"_s, 16) + u"Z"_s << 16 << 0 << u"xyzw"_s << repeated(u"a"_s, 16) + u"xyzZ"_s << 19;
    // Ten double-byte characters fill the field. The five selected ones give back 10 bytes, so 10
    // of the 12 letters go in.
    QTest::newRow("replacing a selection frees its bytes")
        << u"あいうえおかきくけこ"_s << 0 << 5 << repeated(u"b"_s, 12)
        << repeated(u"b"_s, 10) + u"かきくけこ"_s << 10;
    // A paste ends at the first character that cannot be encoded, so e and f are lost although
    // they would fit. Typing differs: there the bad character is skipped and later ones are still
    // taken.
    QTest::newRow("cut before a character without a code page 932 form")
        << u"ab"_s << 2 << 0 << u"cd한ef"_s << u"abcd"_s << 4;
    QTest::newRow("nothing fits: the field stays as it was")
        << repeated(u"a"_s, 20) << 20 << 0 << u"xyz"_s << repeated(u"a"_s, 20) << 20;
}

void tst_basfunction::pasteKeepsWhatFits() {
    QFETCH(QString, before);
    QFETCH(int, selectFrom);
    QFETCH(int, selectLength);
    QFETCH(QString, clipboard);
    QFETCH(QString, expected);
    QFETCH(int, caret);
    Host host;
    QVERIFY(host.ready);
    basFunction::gsb_MaxByteLength(host.edit, 20);
    host.edit->setText(before);
    if (selectLength > 0)
        host.edit->setSelection(selectFrom, selectLength);
    else
        host.edit->setCursorPosition(selectFrom);

    host.paste(clipboard);

    QCOMPARE(host.edit->text(), expected);
    QCOMPARE(host.edit->cursorPosition(), caret);
}

void tst_basfunction::inputMethodCommitKeepsWhatFits() {
    Host host;
    QVERIFY(host.ready);
    basFunction::gsb_MaxByteLength(host.edit, 20);
    host.type(repeated(u"a"_s, 15));

    // An input method delivers its text in one event without key presses, so a limit that watched
    // only keys would miss it. After 15 bytes か and ん make 19; じ would make 21, so the text is cut
    // there, as in a paste.
    QInputMethodEvent commit;
    commit.setCommitString(u"かんじへんかん"_s);
    QApplication::sendEvent(host.edit, &commit);

    QCOMPARE(host.edit->text(), repeated(u"a"_s, 15) + u"かん"_s);
}

void tst_basfunction::textSetByTheProgramIsNeverCut() {
    Host host(Kind::EditableCombo);
    QVERIFY(host.ready);
    basFunction::gsb_MaxByteLength(host.control, 20);
    const QString stored = repeated(u"長"_s, 15); // 30 bytes

    host.combo->setEditText(stored);
    QCOMPARE(host.combo->currentText(), stored);
    // The same text now arrives by a second way, as the chosen item of the list, and must again be
    // shown whole.
    host.combo->addItem(stored);
    host.combo->setCurrentIndex(0);
    QCOMPARE(host.combo->currentText(), stored);

    // The user cannot add to a text that is already too long, but may shorten it.
    host.edit->end(false);
    host.type(u"a"_s);
    QCOMPARE(host.edit->text(), stored);
    host.paste(u"bc"_s);
    QCOMPARE(host.edit->text(), stored);
    // The text still has 28 bytes after this, more than the limit of 20. Shortening must therefore
    // be accepted even when its result is too long, or the user could never bring the text down to
    // the limit.
    QTest::keyClick(host.edit, Qt::Key_Backspace);
    QCOMPARE(host.edit->text(), stored.chopped(1));
}

void tst_basfunction::limitOnOtherKindsDoesNothing() {
    QComboBox fixedList;
    fixedList.addItem(u"String"_s);
    basFunction::gsb_MaxByteLength(&fixedList, 2);
    QCOMPARE(fixedList.currentText(), u"String"_s);
    QVERIFY(!fixedList.validator());

    QCheckBox box(u"IsObject"_s);
    basFunction::gsb_MaxByteLength(&box, 2);
    QCOMPARE(box.text(), u"IsObject"_s);
    // A limit shows up as a QValidator child, as the count in limitAppliedAgainReplacesTheOld
    // relies on, so an empty list means nothing was attached.
    QVERIFY(box.findChildren<QValidator*>().isEmpty());
    QVERIFY(m_errors->errors.isEmpty());
}

void tst_basfunction::limitAppliedAgainReplacesTheOld() {
    Host host;
    QVERIFY(host.ready);
    basFunction::gsb_MaxByteLength(host.edit, 20);
    basFunction::gsb_MaxByteLength(host.edit, 4);
    host.type(u"abcdef"_s);
    QCOMPARE(host.edit->text(), u"abcd"_s);
    // A line edit does not delete its old validator when it gets a new one. The count makes sure
    // that repeated calls do not pile them up on the field.
    QCOMPARE(host.edit->findChildren<QValidator*>().size(), 1);
}

// --- gsb_SetTabStops ---------------------------------------------------------------------------

void tst_basfunction::tabStopUnits_data() {
    // The expected units are n * (baseUnit / 4) in whole numbers, with the division done first:
    // for 8 and 6 that is 8 * 1 = 8, whereas 8 * 6 / 4 would give 12. A base unit of 3 divides to
    // 0, so no distance is left.
    QTest::addColumn<int>("n");
    QTest::addColumn<int>("baseUnit");
    QTest::addColumn<int>("units");
    QTest::newRow("b 8: every 4 characters") << 8 << 8 << 16;
    QTest::newRow("b 6: remainder dropped first") << 8 << 6 << 8;
    QTest::newRow("b 7: remainder dropped first") << 8 << 7 << 8;
    QTest::newRow("b 12") << 8 << 12 << 24;
    QTest::newRow("b below 4 gives no distance") << 8 << 3 << 0;
    QTest::newRow("n 0") << 0 << 8 << 0;
}

void tst_basfunction::tabStopUnits() {
    QFETCH(int, n);
    QFETCH(int, baseUnit);
    QFETCH(int, units);
    QCOMPARE(basFunction::tabStopUnits(n, baseUnit), units);
}

void tst_basfunction::tabStopsOnTextBoxAndList() {
    // The base unit depends on the system the test runs on, so the expected distances are worked
    // out from it and not written as fixed numbers.
    const std::int32_t b = basFunction::dialogBaseUnit();
    QVERIFY(b > 0);

    QPlainTextEdit procedure;
    procedure.setFont(QFont(u"IPAGothic"_s, 9));
    procedure.setPlainText(u"\tX"_s);
    basFunction::gsb_SetTabStops(&procedure, 8);
    // Units are quarters of the font's average character width: a base unit of 8 gives 16 units,
    // which is four average characters. The width is fractional, so the product is not rounded.
    const qreal expected =
        basFunction::tabStopUnits(8, b) * QFontMetricsF(procedure.font()).averageCharWidth() / 4;
    QCOMPARE(procedure.tabStopDistance(), expected);
    // The text after the tab starts at the first stop.
    QTextCursor afterTab(procedure.document());
    afterTab.setPosition(1);
    const int start = procedure.cursorRect(QTextCursor(procedure.document())).left();
    // Position 0 is before the tab and position 1 after it, so the two carets lie one tab apart.
    // cursorRect gives whole pixels while the expected distance is fractional, hence the tolerance
    // of one pixel.
    QVERIFY(qAbs(procedure.cursorRect(afterTab).left() - start - expected) <= 1.0);

    ListBox list;
    list.lines().fill({u"a\tb"_s});
    basFunction::gsb_SetTabStops(&list, 8);
    // The list gets its tab stops through its item delegate, which the helper has to replace with
    // a TabStopDelegate.
    auto* delegate = qobject_cast<TabStopDelegate*>(list.itemDelegate());
    QVERIFY(delegate);
    QCOMPARE(delegate->tabStopDistance(),
             basFunction::tabStopUnits(8, b) * QFontMetricsF(list.font()).averageCharWidth() / 4);
    // Applied again, the same delegate takes the new distance.
    basFunction::gsb_SetTabStops(&list, 16);
    // A view does not own its delegate, so a new one on each call would leave the old ones behind.
    QCOMPARE(list.itemDelegate(), delegate);
    QCOMPARE(delegate->tabStopDistance(),
             basFunction::tabStopUnits(16, b) * QFontMetricsF(list.font()).averageCharWidth() / 4);
    QVERIFY(m_errors->errors.isEmpty());
}

void tst_basfunction::tabStopsLeaveOtherKinds() {
    // A combo box holds a list view of its own; neither it nor a single-line field takes tab stops.
    QComboBox combo;
    combo.addItem(u"a\tb"_s);
    // Noted before the call, because the check afterwards is that the very same object is still in
    // place.
    QAbstractItemDelegate* delegate = combo.view()->itemDelegate();
    basFunction::gsb_SetTabStops(&combo, 8);
    QCOMPARE(combo.view()->itemDelegate(), delegate);
    QLineEdit single;
    basFunction::gsb_SetTabStops(&single, 8);
    QVERIFY(m_errors->errors.isEmpty());

    // A negative distance is refused and reported under the helper's name; the box keeps its own.
    QPlainTextEdit procedure;
    const qreal unchanged = procedure.tabStopDistance();
    basFunction::gsb_SetTabStops(&procedure, -8);
    QCOMPARE(procedure.tabStopDistance(), unchanged);
    // Here the failure has to come out as a report, not as an exception. tabStopUnits, called
    // directly below, lets its VbError through to the caller.
    QCOMPARE(m_errors->places(), QStringList{u"gsb_SetTabStops"_s});
    QCOMPARE(m_errors->errors.first().number, 5);
    // A distance beyond 32 bits overflows.
    QVERIFY_THROWS_EXCEPTION(VbError, basFunction::tabStopUnits(std::numeric_limits<std::int32_t>::max(), 8));
}

// --- gfn_ListBoxItemMove -----------------------------------------------------------------------

void tst_basfunction::listBoxItemMove_data() {
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("offset");
    QTest::addColumn<bool>("result");
    QTest::addColumn<QStringList>("lines");
    // 99 is what the test puts into the output argument before the call, so in this column it
    // means that the helper left the argument alone. An empty errorPlace means no report.
    QTest::addColumn<int>("newIndex");
    QTest::addColumn<QString>("errorPlace");
    const QStringList five{u"0"_s, u"1"_s, u"2"_s, u"3"_s, u"4"_s};
    QTest::newRow("line 2 of five down")
        << 5 << 2 << 1 << true << QStringList{u"0"_s, u"1"_s, u"3"_s, u"2"_s, u"4"_s} << 3 << QString();
    QTest::newRow("line 3 of five up")
        << 5 << 3 << -1 << true << QStringList{u"0"_s, u"1"_s, u"3"_s, u"2"_s, u"4"_s} << 2 << QString();
    // A move past either end is an ordinary refusal: false and nothing reported. Only index -1, no
    // line selected, is reported as an error as well.
    QTest::newRow("first line up is refused") << 5 << 0 << -1 << false << five << 99 << QString();
    QTest::newRow("last line down is refused") << 5 << 4 << 1 << false << five << 99 << QString();
    QTest::newRow("one line: up refused") << 1 << 0 << -1 << false << QStringList{u"0"_s} << 99 << QString();
    QTest::newRow("one line: down refused") << 1 << 0 << 1 << false << QStringList{u"0"_s} << 99 << QString();
    QTest::newRow("no line selected is an error")
        << 5 << -1 << 1 << false << five << 99 << u"gfn_ListBoxItemMove"_s;
}

void tst_basfunction::listBoxItemMove() {
    QFETCH(int, count);
    QFETCH(int, index);
    QFETCH(int, offset);
    QFETCH(bool, result);
    QFETCH(QStringList, lines);
    QFETCH(int, newIndex);
    QFETCH(QString, errorPlace);
    ListBox list;
    QStringList texts;
    for (int line = 0; line < count; ++line)
        texts << QString::number(line);
    // Line k carries record k: the record travels with its text.
    list.lines().fill(texts);
    if (index >= 0)
        list.setListIndex(index);
    // Made after the starting line is selected, so that a Click raised by that selection is not
    // counted.
    QSignalSpy clicks(&list, &ListBox::Click);

    std::int16_t given = 99;
    const bool moved = basFunction::gfn_ListBoxItemMove(&list, static_cast<std::int16_t>(index),
                                                        static_cast<std::int16_t>(offset), given);

    QCOMPARE(moved, result);
    QCOMPARE(linesOf(list), lines);
    for (int line = 0; line < list.count(); ++line)
        QCOMPARE(list.lines().record(line), lines.at(line).toInt());
    QCOMPARE(int(given), newIndex);
    // Moving selects nothing and raises no Click: the caller selects the line it gives back.
    QCOMPARE(clicks.count(), 0);
    if (moved)
        QCOMPARE(list.ListIndex(), -1);
    QCOMPARE(m_errors->places(), errorPlace.isEmpty() ? QStringList() : QStringList{errorPlace});
}

// --- gfn_blnSelectList -------------------------------------------------------------------------

void tst_basfunction::selectList_data() {
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("selected");
    const QStringList decl{u"Private mA As String"_s, u"Private mB As Long"_s, u"Private mA As String"_s,
                           u"Private mC As Object"_s};
    QTest::newRow("whole list from the top") << decl << u"Private mB As Long"_s << -1 << 1;
    QTest::newRow("letter case ignored") << decl << u"PRIVATE MB AS LONG"_s << -1 << 1;
    QTest::newRow("the beginning of a line is no match") << decl << u"Private mB"_s << -1 << -1;
    QTest::newRow("two equal lines: the first") << decl << u"Private mA As String"_s << -1 << 0;
    QTest::newRow("search starts after the start line") << decl << u"Private mA As String"_s << 0 << 2;
    QTest::newRow("search wraps round past the end") << decl << u"Private mA As String"_s << 2 << 0;
    QTest::newRow("the start line itself comes last") << decl << u"Private mC As Object"_s << 3 << 3;
    QTest::newRow("no match selects nothing") << decl << u"Private mZ As Long"_s << -1 << -1;
    QTest::newRow("empty text matches no line") << decl << QString() << -1 << -1;
    QTest::newRow("empty list") << QStringList() << u"Private mA As String"_s << -1 << -1;
}

void tst_basfunction::selectList() {
    QFETCH(QStringList, lines);
    QFETCH(QString, text);
    QFETCH(int, start);
    QFETCH(int, selected);
    ListBox list;
    list.lines().fill(lines);
    list.setListIndex(lines.isEmpty() ? -1 : 1);
    QSignalSpy clicks(&list, &ListBox::Click);

    // The result is true even when no line matches. It tells that the widget is of a kind the
    // helper can search; whether a line was found has to be read from ListIndex().
    QVERIFY(basFunction::gfn_blnSelectList(&list, text, start));

    QCOMPARE(list.ListIndex(), selected);
    QCOMPARE(clicks.count(), 1);
    QVERIFY(m_errors->errors.isEmpty());
}

void tst_basfunction::selectListOnComboBox() {
    QComboBox combo;
    combo.setEditable(true);
    combo.addItems({u"String"_s, u"Long"_s, u"Collection"_s});

    QVERIFY(basFunction::gfn_blnSelectList(&combo, u"long"_s, -1));
    QCOMPARE(combo.currentIndex(), 1);
    QCOMPARE(combo.currentText(), u"Long"_s);
    // The beginning of Long is no match here either. The call still returns true, and the earlier
    // choice is cleared.
    QVERIFY(basFunction::gfn_blnSelectList(&combo, u"Lon"_s, -1));
    QCOMPARE(combo.currentIndex(), -1);
}

void tst_basfunction::selectListOnOtherKinds() {
    QCheckBox box(u"Get"_s);
    box.setChecked(true);
    // A widget that is neither a list nor a combo box gives false without a report, even when its
    // own text equals the text searched for.
    QVERIFY(!basFunction::gfn_blnSelectList(&box, u"Get"_s, -1));
    QVERIFY(box.isChecked());
    QLineEdit edit(u"Get"_s);
    QVERIFY(!basFunction::gfn_blnSelectList(&edit, u"Get"_s, -1));
    QCOMPARE(edit.text(), u"Get"_s);
    QVERIFY(m_errors->errors.isEmpty());
}

// --- the error report and the busy pointer -----------------------------------------------------

void tst_basfunction::errorReportIsOneCriticalBox() {
    MessageBoxRecorder boxes;
    // Puts the real report function in place for one call and keeps the reporter that was there
    // before.
    const ErrorReport::Reporter previous = ErrorReport::install(basFunction::showErrorReport);

    gfn_ShowErrorMessage(VbError::fileNotFound(), u"clsDataTypes LoadDataType"_s);

    // Put back before the checks, because a failing QCOMPARE returns at once and would leave the
    // report function installed for later tests.
    ErrorReport::install(previous);
    QCOMPARE(boxes.boxes.size(), 1);
    QCOMPARE(boxes.boxes[0].caption, u"警告 [clsDataTypes LoadDataType]"_s);
    QCOMPARE(boxes.boxes[0].text, u"53 : \r\nファイルが見つかりません。"_s);
    QCOMPARE(boxes.boxes[0].style, 16);
}

void tst_basfunction::busyPointerIsTheWaitCursor() {
    const BusyPointer::Hook previous = BusyPointer::install(basFunction::showBusyPointer);
    // A wait cursor left over from earlier would let the checks below pass without BusyPointer
    // doing anything.
    QVERIFY(!QGuiApplication::overrideCursor());
    {
        const BusyPointer outer;
        // Has to come before shape() is read, since overrideCursor() is null while no override is
        // set.
        QVERIFY(QGuiApplication::overrideCursor());
        QCOMPARE(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
        { const BusyPointer inner; }
        // The inner end does not end the outer wait.
        QVERIFY(QGuiApplication::overrideCursor());
    }
    // Nor does the outer end: the wait lasts until control is back in the event loop.
    QVERIFY(QGuiApplication::overrideCursor());
    // QTRY_VERIFY runs the event loop between its tries, which is what ends the wait. A plain
    // QVERIFY would look too early and fail.
    QTRY_VERIFY(!QGuiApplication::overrideCursor());
    BusyPointer::install(previous);
}

// Widgets need a QApplication, which QTEST_MAIN creates; the guiless variant creates only a
// QCoreApplication.
QTEST_MAIN(tst_basfunction)
#include "tst_basfunction.moc"
