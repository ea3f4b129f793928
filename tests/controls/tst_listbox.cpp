/*
 * Checks ListBox from three sides: how its selection reacts to gestures and to code, what it tells
 * a screen reader, and what it paints after a change. The selection cases share one three-line
 * list that is made anew for each run, while the painting cases build their own pairs of longer
 * lists. Where Qt has a counterpart, or a freshly filled list can serve as one, the expected
 * result is taken from that second list rather than written out.
 */
#include "controls/ListBox.h"

#include "controls/basFunction.h"

#include <QAccessible>
#include <QListWidget>
#include <QScreen>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;

// The single-selection list of the pages: no user gesture empties its selection, while every
// selection the code sets, none included, stays as set.
class TestListBox : public QObject {
    Q_OBJECT

private slots:
    // QTest calls this before each case and each data row, so no selection carries over. If the
    // window doesn't become active the case fails here, before its keys could go astray.
    void init();
    void cleanup();
    void gestureKeepsTheSelection_data();
    void gestureKeepsTheSelection();
    void gesturesStillSelectOtherLines_data();
    void gesturesStillSelectOtherLines();
    void codeSetsAnySelection();
    void linesReachAScreenReaderAsQtsOwnList();
    void changedLinesShowAsAFreshList_data();
    void changedLinesShowAsAFreshList();
    void currentLineFollowsItsTextOnAMove();

private:
    void gesture(const QString& name, int row);

    std::unique_ptr<ListBox> list;
};

void TestListBox::init() {
    list = std::make_unique<ListBox>();
    list->resize(200, 200);
    list->lines().fill({u"One"_s, u"Two"_s, u"Three"_s});
    list->show();
    list->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(list.get()));
    list->setFocus();
}

void TestListBox::cleanup() {
    list.reset();
}

// Plays the gesture named in a data row. The keyboard gestures act on the current line and ignore
// row, and a name that matches no branch sends nothing, so the names here and in the rows must
// agree exactly.
void TestListBox::gesture(const QString& name, int row) {
    const QPoint line = list->lineRect(row).center();
    // Three lines leave the lower part of the 200-pixel list free, so a point 5 pixels above the
    // viewport's bottom edge hits no line.
    if (name == u"click on the blank area"_s) {
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                          QPoint(line.x(), list->viewport()->height() - 5));
    } else if (name == u"Ctrl+click"_s) {
        QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::ControlModifier, line);
    } else if (name == u"Ctrl+Space"_s) {
        QTest::keyClick(list.get(), Qt::Key_Space, Qt::ControlModifier);
    } else if (name == u"drag to the blank area"_s) {
        QTest::mousePress(list->viewport(), Qt::LeftButton, {}, line);
        // Built by hand to look like a drag: no button caused the move, but the left one is held
        // down.
        QMouseEvent move(QEvent::MouseMove, QPointF(line.x(), list->viewport()->height() - 5),
                         list->viewport()->mapToGlobal(QPointF(line.x(), list->viewport()->height() - 5)),
                         Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(list->viewport(), &move);
        QTest::mouseRelease(list->viewport(), Qt::LeftButton, {},
                            QPoint(line.x(), list->viewport()->height() - 5));
    } else if (name == u"click"_s) {
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, line);
    } else if (name == u"Down"_s) {
        QTest::keyClick(list.get(), Qt::Key_Down);
    } else if (name == u"Ctrl+Down, Space"_s) {
        QTest::keyClick(list.get(), Qt::Key_Down, Qt::ControlModifier);
        QTest::keyClick(list.get(), Qt::Key_Space);
    }
}

void TestListBox::gestureKeepsTheSelection_data() {
    QTest::addColumn<QString>("gesture");
    QTest::newRow("click on the blank area") << u"click on the blank area"_s;
    QTest::newRow("Ctrl+click on the selected line") << u"Ctrl+click"_s;
    QTest::newRow("Ctrl+Space") << u"Ctrl+Space"_s;
    QTest::newRow("drag to the blank area") << u"drag to the blank area"_s;
}

void TestListBox::gestureKeepsTheSelection() {
    QFETCH(QString, gesture);
    // Selected by a real click, as a user would, and before the spy exists, so this click isn't
    // counted.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->lineRect(1).center());
    QCOMPARE(list->ListIndex(), 1);
    QSignalSpy clicks(list.get(), &ListBox::Click);

    // The fetched variable hides the method of the same name, hence this->.
    this->gesture(gesture, 1);

    QCOMPARE(list->ListIndex(), 1);
    QCOMPARE(list->selectionModel()->selectedIndexes().size(), 1);
    // A gesture that changes nothing must stay silent: a selection cleared and then restored would
    // keep the index but could show up here as a Click.
    QCOMPARE(clicks.count(), 0);
}

void TestListBox::gesturesStillSelectOtherLines_data() {
    QTest::addColumn<QString>("gesture");
    QTest::addColumn<int>("selected");
    QTest::newRow("click on another line") << u"click"_s << 2;
    QTest::newRow("Down") << u"Down"_s << 2;
    QTest::newRow("Ctrl+click on another line") << u"Ctrl+click"_s << 2;
}

void TestListBox::gesturesStillSelectOtherLines() {
    QFETCH(QString, gesture);
    QFETCH(int, selected);
    list->setListIndex(1);
    QSignalSpy clicks(list.get(), &ListBox::Click);
    this->gesture(gesture, 2);
    QCOMPARE(list->ListIndex(), selected);
    QCOMPARE(list->selectionModel()->selectedIndexes().size(), 1);
    // At least one, because only the arrival of a Click matters here, not how many a gesture
    // sends.
    QVERIFY(clicks.count() >= 1);
}

void TestListBox::codeSetsAnySelection() {
    QSignalSpy clicks(list.get(), &ListBox::Click);
    list->setListIndex(2);
    QCOMPARE(list->ListIndex(), 2);
    list->setListIndex(-1);
    QCOMPARE(list->ListIndex(), -1);
    QCOMPARE(list->selectionModel()->selectedIndexes().size(), 0);
    // Both calls changed the selection, first to 2 and then to none, and each sends one Click,
    // even the one that empties it.
    QCOMPARE(clicks.count(), 2);
    // With nothing selected, a gesture that selects nothing leaves it so.
    gesture(u"click on the blank area"_s, 0);
    QCOMPARE(list->ListIndex(), -1);
    gesture(u"click"_s, 0);
    QCOMPARE(list->ListIndex(), 0);
}

namespace {
// What a screen reader is told of each line: its role, its name and the states it reads.
QStringList heard(QWidget* list) {
    QStringList lines;
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(list);
    if (!face)
        return lines;
    // The list itself takes entry 0, so the line in row n is found at entry n + 1.
    lines << QStringLiteral("list role %1, %2 children").arg(face->role()).arg(face->childCount());
    for (int index = 0; index < face->childCount(); ++index) {
        QAccessibleInterface* line = face->child(index);
        const QAccessible::State state = line->state();
        lines << QStringLiteral("%1 role %2 selectable %3 selected %4 focusable %5 focused %6 checkable %7")
                     .arg(line->text(QAccessible::Name))
                     .arg(line->role())
                     .arg(state.selectable)
                     .arg(state.selected)
                     .arg(state.focusable)
                     .arg(state.focused)
                     .arg(state.checkable);
    }
    return lines;
}
} // namespace

// The lines are no item objects any more; a screen reader must not tell the difference.
void TestListBox::linesReachAScreenReaderAsQtsOwnList() {
    QListWidget qtList;
    // The same size, lines and selection in both lists leave the kind of list as the only
    // difference.
    qtList.resize(list->size());
    qtList.addItems({u"One"_s, u"Two"_s, u"Three"_s});
    qtList.show();
    // Each heard with the focus in it, as a user reaches it.
    const auto focused = [](QWidget* view) {
        // Only one window is active at a time and the focused state depends on it, so each list is
        // activated just before it is read. If that fails, an empty list comes back.
        view->activateWindow();
        view->setFocus();
        return QTest::qWaitForWindowActive(view) ? heard(view) : QStringList();
    };
    QCOMPARE(focused(list.get()), focused(&qtList));

    list->setListIndex(1);
    qtList.setCurrentRow(1);
    const QStringList selected = focused(list.get());
    QCOMPARE(selected, focused(&qtList));
    // Entry 2 is row 1, "Two". Two lists that both failed to report a selection would be equal, so
    // the selection itself is checked as well.
    QVERIFY2(selected.at(2).contains(u"selected 1"_s), qPrintable(selected.join(u'\n')));
}

namespace {
// A list of many lines of one height, as the pages' lists are.
std::unique_ptr<ListBox> tallList(const QStringList& lines) {
    auto view = std::make_unique<ListBox>();
    // With this set, Qt's view measures one line and uses that size for the others, which also
    // bears on the scroll ranges compared later.
    view->setUniformItemSizes(true);
    // No focus, so no line becomes current by itself: the two pictures differ only by the lines.
    view->setFocusPolicy(Qt::NoFocus);
    view->resize(160, 120);
    view->lines().fill(lines);
    view->show();
    return view;
}

QStringList numbered(int count) {
    QStringList lines;
    for (int line = 0; line < count; ++line)
        lines << QStringLiteral("Line %1").arg(line);
    return lines;
}
} // namespace

void TestListBox::changedLinesShowAsAFreshList_data() {
    QTest::addColumn<QString>("change");
    QTest::addColumn<int>("line");
    // Rows with 39 work on the last of the 40 lines. They compare texts and scroll ranges only,
    // since the pictures are compared just for an unscrolled list.
    QTest::addColumn<int>("scrolledTo");
    QTest::newRow("a shown line's text") << u"text"_s << 2 << 0;
    QTest::newRow("a shown line's text made long") << u"long text"_s << 3 << 0;
    QTest::newRow("the last line's text made long") << u"long text"_s << 39 << 39;
    QTest::newRow("a shown line moved down") << u"move down"_s << 1 << 0;
    QTest::newRow("a shown line moved up") << u"move up"_s << 4 << 0;
    QTest::newRow("the last line moved up") << u"move up"_s << 39 << 39;
    QTest::newRow("a shown line removed") << u"remove"_s << 2 << 0;
    QTest::newRow("a shown line selected by code") << u"select"_s << 3 << 0;
    QTest::newRow("the selection emptied by code") << u"select none"_s << 3 << 0;
}

// The lines and the scroll range the user sees after a change are those of a list made afresh with
// the changed lines.
void TestListBox::changedLinesShowAsAFreshList() {
    QFETCH(QString, change);
    QFETCH(int, line);
    QFETCH(int, scrolledTo);
    const QStringList before = numbered(40);
    // The change is made twice: here on plain strings, which fill the fresh list, and later on the
    // list under test, which starts from the unchanged lines.
    QStringList lines = before;
    // Stays 0 unless a line is moved, and so later tells a move from the other changes.
    std::int16_t offset = 0;
    if (change == u"text"_s) {
        lines[line] = u"Changed"_s;
    } else if (change == u"long text"_s) {
        lines[line] = u"A line far wider than the list itself, to scroll"_s;
    } else if (change == u"move down"_s || change == u"move up"_s) {
        offset = change == u"move down"_s ? 1 : -1;
        lines.move(line, line + offset);
    } else if (change == u"remove"_s) {
        lines.removeAt(line);
    }
    // Both shown and settled first, so that nothing but the change repaints the changed one.
    const auto changed = tallList(before);
    const auto fresh = tallList(lines);
    if (change == u"select"_s) {
        fresh->setListIndex(line);
    } else if (change == u"select none"_s) {
        // Something must be selected first, or emptying the selection would change nothing.
        changed->setListIndex(line);
        fresh->setListIndex(-1);
    }
    QVERIFY(QTest::qWaitForWindowExposed(changed.get()));
    QVERIFY(QTest::qWaitForWindowExposed(fresh.get()));
    changed->scrollTo(changed->lines().index(scrolledTo));
    // After a removal 39 lines remain and the last index is 38, so a higher target is brought down
    // to a line that exists.
    fresh->scrollTo(fresh->lines().index(std::min<int>(scrolledTo, static_cast<int>(lines.size()) - 1)));
    // Lets the scrolling and its repaint finish before the change is made.
    QCoreApplication::processEvents();

    std::int16_t moved = 0;
    // Each change takes its own route: moves go through basFunction, selections through the list
    // box, and removals and new texts through its lines.
    if (offset != 0)
        QVERIFY(
            basFunction::gfn_ListBoxItemMove(changed.get(), static_cast<std::int16_t>(line), offset, moved));
    else if (change == u"remove"_s)
        changed->lines().remove(line);
    else if (change == u"select"_s)
        changed->setListIndex(line);
    else if (change == u"select none"_s)
        changed->setListIndex(-1);
    else
        changed->lines().setText(line, lines[line]);
    // Qt's views may put off layout to the event loop, so pending events run before the scroll
    // ranges are read.
    QCoreApplication::processEvents();

    QCOMPARE(changed->lines().texts(), lines);
    QCOMPARE(changed->horizontalScrollBar()->maximum(), fresh->horizontalScrollBar()->maximum());
    QCOMPARE(changed->verticalScrollBar()->maximum(), fresh->verticalScrollBar()->maximum());
    // What was painted on the screen, not a fresh rendering: a line left unpainted shows here.
    if (scrolledTo == 0) {
        // Grabs the pixels from the screen; rendering the widget anew would paint all its lines
        // and hide one that was missed.
        const auto onScreen = [](ListBox* view) {
            return view->screen()->grabWindow(view->winId()).toImage();
        };
        // Retried because painting may reach the screen a little later than the events were
        // handled.
        QTRY_COMPARE(onScreen(changed.get()), onScreen(fresh.get()));
    }
}

// Another line than the moved one stays current with its text, as with Qt's own moves of rows.
void TestListBox::currentLineFollowsItsTextOnAMove() {
    // "Three" is selected at 2. Moving "Two" from 1 to 2 pushes it up to 1, and the index has to
    // follow it there.
    list->setListIndex(2);
    QSignalSpy clicks(list.get(), &ListBox::Click);
    std::int16_t moved = 0;
    QVERIFY(basFunction::gfn_ListBoxItemMove(list.get(), 1, 1, moved));
    QCOMPARE(list->lines().texts(), (QStringList{u"One"_s, u"Three"_s, u"Two"_s}));
    QCOMPARE(list->ListIndex(), 1);
    QCOMPARE(list->text(list->ListIndex()), u"Three"_s);
    // The same text is still selected, so the new index alone must not count as a Click.
    QCOMPARE(clicks.count(), 0);
}

QTEST_MAIN(TestListBox)
#include "tst_listbox.moc"
