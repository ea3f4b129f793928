#include "common/clsVersion.h"
#include "controls/CommandButton.h"
#include "controls/FieldEvents.h"
#include "controls/ListBox.h"
#include "controls/Twips.h"
#include "controls/UiFonts.h"
#include "controls/basFunction.h"
#include "data/clsConsoleData.h"
#include "pages/datatype/DataTypePage.h"
#include "pages/property/PropertyPage.h"
#include "shell/frmMain.h"
#include "support/MainWindowFixture.h"
#include "support/Recorders.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <cstdlib>
#include <memory>
#include <optional>

using namespace Qt::StringLiterals;

namespace {
// A catalog file of three types and the parameter name vValue.
const QByteArray CatalogFile = QByteArrayLiteral("[Parameter]\r\nParameter=vValue\r\n"
                                                 "[0]\r\nType=String\r\nPrefix=str\r\nIsObject=0\r\n"
                                                 "[1]\r\nType=Long\r\nPrefix=lng\r\nIsObject=0\r\n"
                                                 "[2]\r\nType=Object\r\nPrefix=obj\r\nIsObject=1\r\n");

// The main window over a data root whose file lies in a temporary directory. The fixture gives the
// window the only reference to the data root and keeps a weak one to see it go.
class Window : public MainWindowFixture {
public:
    // With a start-up load the window takes the catalog as prepare leaves it, as start-up hands over
    // the load it has just made; without one the data type page reloads the file.
    explicit Window(std::int16_t major = 6, const std::function<void(clsDataTypes&)>& prepare = {},
                    std::optional<frmMain::StartupLoad> startupLoad = std::nullopt)
        : MainWindowFixture(major) {
        // A failed set-up returns with window still null. The constructor cannot fail a test
        // itself, so the failure surfaces when show() returns false and the caller's QVERIFY stops
        // the test before it dereferences window.
        if (!dir.isValid() || !writeFile(CatalogFile))
            return;
        // The order matters from here: prepare changes the catalog before frmMain exists, so the
        // window's load already sees the changes.
        auto dataRoot = newDataRoot();
        if (prepare)
            prepare(dataRoot->DataTypes());
        // The weak reference has to be taken before the moves below, which leave dataRoot empty.
        // After the move the window side holds the only strong reference, and root.expired() then
        // means that it has been given up.
        root = dataRoot;
        // Just one branch of the conditional runs, so dataRoot is moved from once. Leaving out
        // startupLoad picks the constructor without it, the case in which the data type page
        // reloads the file.
        window = startupLoad ? std::make_unique<frmMain>(std::move(dataRoot), version, *startupLoad)
                             : std::make_unique<frmMain>(std::move(dataRoot), version);
    }

    // Tests wrap this in QVERIFY. False stands both for a set-up that failed in the constructor
    // and for a window that could not be shown.
    bool show() { return window && showWindow(); }

    // The central widget is the origin for the places in these tests, which keeps the menu bar's
    // height, a matter of font and style, out of the expected values.
    QWidget* client() const { return window->centralWidget(); }
    // A control's place in the client area.
    QRect inClient(const QWidget* widget) const {
        // mapTo adds up the offsets of the parents in between, so a control inside a page and a
        // panel directly on the client area are measured from the same origin. It needs the widget
        // to be a descendant of the client area.
        return {widget->mapTo(client(), QPoint(0, 0)), widget->size()};
    }

    // Weak on purpose: a shared_ptr here would keep the data root alive and the shutdown tests
    // could never see it expire.
    std::weak_ptr<clsConsoleData> root;
};

// Turns a control's place on its page into its place in the client area by adding the page's own
// offset, still in twips. At 15 twips to the pixel, txtPropertyName has left 180 + 195 = 375, or
// 25 pixels, and top 405 + 600 = 1005, or 67 pixels. Its size of 2175 x 300 twips makes 145 x 20
// pixels.
QRect pagePlace(int pageLeft, int pageTop, int left, int top, int width, int height) {
    return Twips::rect(pageLeft + left, pageTop + top, width, height);
}
} // namespace

class tst_frmmain : public QObject {
    Q_OBJECT

private slots:
    // Runs before each test function and, for a test with a table, before each row.
    void init();
    void cleanup();

    void windowFrame();
    void panelsAndTabStrip();
    void controlsLieAtTheirPlacesInTheClientArea_data();
    void controlsLieAtTheirPlacesInTheClientArea();
    void menus();
    void loadFillsTheTypeComboFromTheCatalog_data();
    void loadFillsTheTypeComboFromTheCatalog();
    void startUpLoadListsEveryRecordOnItsLine_data();
    void startUpLoadListsEveryRecordOnItsLine();
    void loadLimitsTheEntryFields_data();
    void loadLimitsTheEntryFields();
    void loadSetsTabStopsAndCaptions();

    void switchingPages();
    void clickingTheSelectedTabChangesNothing();
    void tabClickGivesOnlyTheNewFieldTheFocus_data();
    void tabClickGivesOnlyTheNewFieldTheFocus();
    void tabsHaveOneWidth();
    void statusBarPartIsSunken();
    void pageKeysSwitchFromAnywhere_data();
    void pageKeysSwitchFromAnywhere();
    void pageKeyRunsTheLeftFieldsValidateStep();
    void replayedAltKeyLeavesTheKeyboardInTheField_data();
    void replayedAltKeyLeavesTheKeyboardInTheField();
    void altWithAFreeLetterTypesNothing_data();
    void altWithAFreeLetterTypesNothing();
    void enterPressesTheFocusedCommandButton_data();
    void enterPressesTheFocusedCommandButton();
    void enterInAnEntryControlPressesNothing_data();
    void enterInAnEntryControlPressesNothing();

    void statusBarOnlyAboveMajorTwo_data();
    void statusBarOnlyAboveMajorTwo();
    void messagesInStatusBarMode();
    void messagesInMessageBoxMode();

    void closingReleasesTheDataRoot_data();
    void closingReleasesTheDataRoot();
    void closingWithTheFocusInAFieldRunsNoHandler();
    void destroyedOpenWindowReleasesEverything();

private:
    // Both recorders live from init to cleanup, while a test's Window is a local of the test
    // function. The window is therefore destroyed first, and the recorders are still there during
    // its destruction.
    std::unique_ptr<ErrorRecorder> m_errors;
    std::unique_ptr<MessageBoxRecorder> m_boxes;
};

// New recorders for each run mean that the lists start empty, so a test can require them to be
// empty without subtracting what an earlier row left behind.
void tst_frmmain::init() {
    m_errors = std::make_unique<ErrorRecorder>();
    m_boxes = std::make_unique<MessageBoxRecorder>();
}

// Takes the recorders down in the reverse order of init. Qt Test calls this after a failed check
// too, so a test that returned early leaves no recorder behind for the next one.
void tst_frmmain::cleanup() {
    m_boxes.reset();
    m_errors.reset();
}

void tst_frmmain::windowFrame() {
    Window w;
    QVERIFY(w.show());
    frmMain& window = *w.window;
    QCOMPARE(window.windowTitle(), u"Tolvane"_s);
    const Qt::WindowFlags flags = window.windowFlags();
    QVERIFY(flags & Qt::WindowMinimizeButtonHint);
    QVERIFY(!(flags & Qt::WindowMaximizeButtonHint));
    QVERIFY(flags & Qt::WindowCloseButtonHint);
    // Equal minimum and maximum sizes are what make the window fixed; the next check makes sure
    // that it really has that size once shown.
    QCOMPARE(window.minimumSize(), window.maximumSize());
    QCOMPARE(window.size(), window.minimumSize());

    // The client area below the menu bar: 8625 x 6045 twips.
    QCOMPARE(w.client()->size(), QSize(575, 403));
    // QRect::bottom() is the last row inside the rectangle, top + height - 1, so the client area
    // begins one row further down.
    QCOMPARE(w.client()->y(), window.menuBar()->geometry().bottom() + 1);
    // The height is just the menu bar plus the client area, 6045 / 15 = 403 pixels. A status bar
    // or margin added outside the client area would break this sum.
    QCOMPARE(window.height(), window.menuBar()->height() + 403);

    const QPoint screenCentre = window.screen()->availableGeometry().center();
    // The frame is centred, not only the client part, so frameGeometry is used. Centres are whole
    // pixels, and an odd difference in size cannot be halved exactly; the tolerance of 2 allows
    // one pixel in each direction.
    QVERIFY2((window.frameGeometry().center() - screenCentre).manhattanLength() <= 2,
             "centred on the screen");
    QCOMPARE(window.font().family(), UiFonts::gothic(9).family());
    QCOMPARE(window.font().pointSizeF(), 9.0);
    QVERIFY(m_errors->errors.isEmpty());
}

void tst_frmmain::panelsAndTabStrip() {
    Window w;
    QVERIFY(w.show());
    frmMain& window = *w.window;
    QCOMPARE(window.pctTab->objectName(), u"pctTab"_s);
    // Panels are measured directly in client coordinates. At 15 twips to the pixel the strip's
    // panel lies at 6, 6 with 562 x 376 pixels, the property page at 12, 27 with 547 x 341, and
    // the data type page at 45, 42 with 466 x 283.
    QCOMPARE(w.inClient(window.pctTab), Twips::rect(90, 90, 8430, 5640));
    QCOMPARE(w.inClient(window.pctMain), Twips::rect(180, 405, 8205, 5115));
    QCOMPARE(w.inClient(window.pctDataType), Twips::rect(675, 630, 6990, 4245));
    QCOMPARE(window.pctDataType->font().family(), UiFonts::proportionalGothic(9).family());

    // The strip fills its panel; its tabs end above the pages, which lie over its display area.
    auto* strip = window.pctTab->findChild<QTabWidget*>();
    QVERIFY(strip);
    QCOMPARE(strip->geometry(), window.pctTab->rect());
    QTabBar* tabs = w.tabs();
    QCOMPARE(tabs->count(), 2);
    QCOMPARE(tabs->tabText(0), u"プロパティ作成"_s);
    QCOMPARE(tabs->tabText(1), u"データ型設定"_s);
    QCOMPARE(tabs->currentIndex(), 0);
    // Compares the lowest row of the tabs with the top row of the page, both mapped to the client
    // area. If the tabs reached lower, the page lying over the strip would cover part of them and
    // take their clicks.
    QVERIFY(tabs->mapTo(w.client(), tabs->rect().bottomLeft()).y() < w.inClient(window.pctMain).top());
    const QPoint overPage = w.inClient(window.pctMain).center();
    // childAt gives the topmost visible widget at the point, which is the page itself or a control
    // on it. If the tab strip were stacked above the page, it would come back instead and the page
    // could not be clicked.
    QWidget* topmost = w.client()->childAt(overPage);
    QVERIFY(topmost && (topmost == window.pctMain || window.pctMain->isAncestorOf(topmost)));
    // Without this policy a click on a tab would take the keyboard to the tab bar before the new
    // page's first field got it.
    QVERIFY(tabs->focusPolicy() == Qt::NoFocus);

    QVERIFY(window.pctMain->isVisible());
    QVERIFY(!window.pctDataType->isVisible());
    QCOMPARE(QApplication::focusWidget(), window.pctMain->txtPropertyName);
}

void tst_frmmain::controlsLieAtTheirPlacesInTheClientArea_data() {
    QTest::addColumn<int>("page");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("place");
    QTest::addColumn<bool>("enabled");
    // Twips of the property page from 180, 405 and of the data type page from 675, 630.
    QTest::newRow("txtPropertyName") << 0 << u"txtPropertyName"_s << pagePlace(180, 405, 195, 600, 2175, 300)
                                     << true;
    QTest::newRow("cmdCopy(0)") << 0 << u"cmdCopy_0"_s << pagePlace(180, 405, 6640, 180, 1050, 405) << false;
    QTest::newRow("txtProcedure") << 0 << u"txtProcedure"_s << pagePlace(180, 405, 2580, 3015, 5130, 1935)
                                  << true;
    QTest::newRow("txtDataTypeName") << 1 << u"txtDataTypeName"_s << pagePlace(675, 630, 270, 345, 2430, 300)
                                     << true;
    QTest::newRow("cmdDelType") << 1 << u"cmdDelType"_s << pagePlace(675, 630, 5890, 2275, 315, 315) << false;
    QTest::newRow("txtParameter") << 1 << u"txtParameter"_s << pagePlace(675, 630, 240, 3450, 2430, 300)
                                  << true;
}

void tst_frmmain::controlsLieAtTheirPlacesInTheClientArea() {
    QFETCH(int, page);
    QFETCH(QString, name);
    QFETCH(QRect, place);
    QFETCH(bool, enabled);
    Window w;
    QVERIFY(w.show());
    // The data type page is still hidden here, as no tab is clicked. Geometry and the enabled flag
    // can be read from a hidden widget, so rows for page 1 need no switch. The cast gives both
    // branches of the conditional one type.
    QWidget* panel = page == 0 ? static_cast<QWidget*>(w.window->pctMain) : w.window->pctDataType;
    auto* control = panel->findChild<QWidget*>(name);
    QVERIFY2(control, qPrintable(name));
    QCOMPARE(w.inClient(control), place);
    QCOMPARE(control->isEnabled(), enabled);
}

void tst_frmmain::menus() {
    Window w;
    QVERIFY(w.show());
    frmMain& window = *w.window;
    const QList<QAction*> bar = window.menuBar()->actions();
    QCOMPARE(bar.size(), 2);
    QCOMPARE(bar[0]->menu(), window.mnuFile);
    QCOMPARE(bar[1]->menu(), window.mnuHelp);
    QCOMPARE(window.mnuFile->title(), u"ファイル(&F)"_s);
    QCOMPARE(window.mnuFile->objectName(), u"mnuFile"_s);
    QCOMPARE(window.mnuFile->actions(),
             (QList<QAction*>{window.mnuImport, window.mnuSaveClass, window.mnuQuit}));
    QCOMPARE(window.mnuImport->text(), u"宣言から取り込み(&I)..."_s);
    QCOMPARE(window.mnuImport->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_I));
    QCOMPARE(window.mnuSaveClass->text(), u"クラスモジュールとして保存(&M)..."_s);
    QCOMPARE(window.mnuSaveClass->objectName(), u"mnuSaveClass"_s);
    QCOMPARE(window.mnuQuit->text(), u"終了(&X)"_s);
    QCOMPARE(window.mnuQuit->objectName(), u"mnuQuit"_s);
    QCOMPARE(window.mnuHelp->title(), u"ヘルプ(&H)"_s);
    QCOMPARE(window.mnuHelp->objectName(), u"mnuHelp"_s);
    QCOMPARE(window.mnuHelp->actions(), QList<QAction*>{window.mnuVer});
    QCOMPARE(window.mnuVer->text(), u"バージョン情報(&V)"_s);
    QCOMPARE(window.mnuVer->objectName(), u"mnuVer"_s);
}

void tst_frmmain::loadFillsTheTypeComboFromTheCatalog_data() {
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QList<int>>("deleteFlags");
    QTest::addColumn<QStringList>("listed");
    // The three rows cover an untouched catalog, deletion flags of different values, and no
    // records. Of the flags 0, 1 and -1 only -1 keeps a name out of the combo, so "Odd" with flag
    // 1 stays listed.
    QTest::newRow("catalog order") << QStringList{u"Long"_s, u"String"_s, u"Object"_s} << QList<int>{0, 0, 0}
                                   << QStringList{u"Long"_s, u"String"_s, u"Object"_s};
    QTest::newRow("a marked record is left out, any other flag listed")
        << QStringList{u"Long"_s, u"Gone"_s, u"Odd"_s, u"String"_s} << QList<int>{0, -1, 1, 0}
        << QStringList{u"Long"_s, u"Odd"_s, u"String"_s};
    QTest::newRow("empty catalog") << QStringList() << QList<int>() << QStringList();
}

void tst_frmmain::loadFillsTheTypeComboFromTheCatalog() {
    QFETCH(QStringList, names);
    QFETCH(QList<int>, deleteFlags);
    QFETCH(QStringList, listed);
    // The catalog as it stands when the window loads; the data type page reloads the file later.
    Window w(6, [&](clsDataTypes& catalog) {
        // The loop relies on a catalog that starts empty and appends at the end: the record added
        // in step i is then found at index i, counted from 0. A record put in beforehand would
        // shift the indexes and the wrong ones would be named.
        for (qsizetype i = 0; i < names.size(); ++i) {
            catalog.AddDataType();
            const auto record = catalog.DataType(static_cast<std::int32_t>(i));
            record->setTypeName(names[i]);
            record->setDeleteFlg(static_cast<std::int16_t>(deleteFlags[i]));
        }
    });
    QVERIFY(w.show());
    QComboBox* combo = w.window->pctMain->cmbDataType;

    QStringList items;
    for (int i = 0; i < combo->count(); ++i)
        items << combo->itemText(i);
    QCOMPARE(items, listed);
    // Filling the list puts nothing into the field.
    QCOMPARE(combo->currentText(), QString());
    // A QComboBox makes the first item added to an empty list its current one by itself. An index
    // of -1 after the load therefore means that this was prevented or taken back, and the user
    // starts with an empty field.
    QCOMPARE(combo->currentIndex(), -1);
}

void tst_frmmain::startUpLoadListsEveryRecordOnItsLine_data() {
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QList<int>>("deleteFlags");
    QTest::addColumn<QStringList>("offered");
    QTest::newRow("every record unmarked")
        << QStringList{u"Long"_s, u"String"_s, u"Object"_s} << QList<int>{0, 0, 0}
        << QStringList{u"Long"_s, u"String"_s, u"Object"_s};
    // The combo leaves the marked record out; the page's list, as a restore fills it, does not.
    QTest::newRow("a marked record") << QStringList{u"Long"_s, u"Gone"_s, u"String"_s} << QList<int>{0, -1, 0}
                                     << QStringList{u"Long"_s, u"String"_s};
}

// The window's load from the load start-up made: the data type page lists every record on its own
// line, and a click on a line shows that line's record.
void tst_frmmain::startUpLoadListsEveryRecordOnItsLine() {
    QFETCH(QStringList, names);
    QFETCH(QList<int>, deleteFlags);
    QFETCH(QStringList, offered);
    Window w(
        6,
        [&](clsDataTypes& catalog) {
            // Same filling as in the combo test, with a prefix as well. Each prefix is derived
            // from its name, so the field shown after a click tells which record was taken:
            // "pGone" can only come from the record at index 1.
            for (qsizetype i = 0; i < names.size(); ++i) {
                catalog.AddDataType();
                const auto record = catalog.DataType(static_cast<std::int32_t>(i));
                record->setTypeName(names[i]);
                record->setPrefix(u"p"_s + names[i]);
                record->setDeleteFlg(static_cast<std::int16_t>(deleteFlags[i]));
            }
        },
        frmMain::StartupLoad{true});
    QVERIFY(w.show());
    QComboBox* combo = w.window->pctMain->cmbDataType;
    QStringList items;
    for (int i = 0; i < combo->count(); ++i)
        items << combo->itemText(i);
    // The combo is read before the tab is clicked, so these are the items from the window's load
    // and not from anything the other page does when it is shown.
    QCOMPARE(items, offered);

    auto* tabs = w.window->findChild<QTabBar*>();
    QVERIFY(tabs);
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(1).center());
    ListBox* list = w.window->pctDataType->lstDataType;
    // The list has to be on screen before its lines are clicked, since the clicks below go to
    // positions in its viewport.
    QTRY_VERIFY(list->isVisible());
    QStringList lines;
    for (int line = 0; line < list->count(); ++line)
        lines << list->text(line);
    QCOMPARE(lines, names);
    // Goes from the last line to the first and checks selection and prefix after each click. With
    // a marked record in the middle, a list that skipped it would show the wrong prefix on the
    // lines after it, or have no such line.
    for (int line = static_cast<int>(names.size()) - 1; line >= 0; --line) {
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->lineRect(line).center());
        QCOMPARE(list->ListIndex(), line);
        QCOMPARE(w.window->pctDataType->txtPrefix->text(), u"p"_s + names[line]);
    }
}

void tst_frmmain::loadLimitsTheEntryFields_data() {
    QTest::addColumn<int>("page");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("limit");
    QTest::newRow("txtPropertyName") << 0 << u"txtPropertyName"_s << 20;
    QTest::newRow("cmbDataType") << 0 << u"cmbDataType"_s << 20;
    QTest::newRow("txtMemberName") << 0 << u"txtMemberName"_s << 20;
    QTest::newRow("txtDataTypeName") << 1 << u"txtDataTypeName"_s << 20;
    QTest::newRow("txtPrefix") << 1 << u"txtPrefix"_s << 10;
    QTest::newRow("txtParameter") << 1 << u"txtParameter"_s << 10;
}

void tst_frmmain::loadLimitsTheEntryFields() {
    QFETCH(int, page);
    QFETCH(QString, name);
    QFETCH(int, limit);
    Window w;
    QVERIFY(w.show());
    // The fields are worked by mouse and keyboard, so unlike in the geometry test their page has
    // to be visible first.
    if (page == 1)
        w.clickTab(1);
    QWidget* panel = page == 0 ? static_cast<QWidget*>(w.window->pctMain) : w.window->pctDataType;
    auto* field = panel->findChild<QWidget*>(name);
    QVERIFY(field);
    // For the combo this cast gives null, and the next lines put its inner line edit in place. A
    // combo that is not editable has none, which the check after them reports.
    QLineEdit* edit = qobject_cast<QLineEdit*>(field);
    if (auto* combo = qobject_cast<QComboBox*>(field))
        edit = combo->lineEdit();
    QVERIFY(edit);
    QTest::mouseClick(edit, Qt::LeftButton);
    QTRY_VERIFY(edit->hasFocus());
    // Selects what the field holds, so the first key typed replaces it and the count starts from
    // nothing.
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);

    // Types one character more than allowed. With a limit of 20, 21 keys go in and 20 letters have
    // to remain; the last one must be refused without disturbing the others.
    for (int i = 0; i <= limit; ++i)
        QTest::keyClick(edit, 'x');
    QCOMPARE(edit->text(), QString(limit, u'x'));
    // Double-byte characters count two.
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    // One character too many again, now at two units each. A limit of 20 gets 11 keys and keeps 10
    // characters; a limit of 10 gets 6 and keeps 5. The text is passed along with Key_unknown
    // because keyClick takes a key code or a plain char, and this character is neither.
    for (int i = 0; i <= limit / 2; ++i)
        QTest::sendKeyEvent(QTest::Click, edit, Qt::Key_unknown, u"型"_s, Qt::NoModifier);
    QCOMPARE(edit->text(), QString(limit / 2, u'型'));
}

void tst_frmmain::loadSetsTabStopsAndCaptions() {
    Window w;
    QVERIFY(w.show());
    QPlainTextEdit* procedure = w.window->pctMain->txtProcedure;
    // Computes the distance the way the load should: tabStopUnits gives the stop in dialog units,
    // and one horizontal unit is a quarter of the average character width, hence the division by
    // 4. The box's own font is measured, so the expected value follows the font in use on the
    // machine.
    const qreal expected = basFunction::tabStopUnits(8, basFunction::dialogBaseUnit()) *
                           QFontMetricsF(procedure->font()).averageCharWidth() / 4;
    QCOMPARE(procedure->tabStopDistance(), expected);
    QCOMPARE(w.window->pctMain->cmdEntryProperty->text(), u"追加(&E)"_s);
    QCOMPARE(w.window->pctDataType->cmdEntryType->text(), u"追加(&E)"_s);
}

void tst_frmmain::switchingPages() {
    Window w;
    QVERIFY(w.show());
    frmMain& window = *w.window;
    // A message is put up first so that the empty status after the switch proves something. The
    // same is done before the way back.
    window.msb_ShowMessage(u"保存処理が終了しました。"_s, u"確認"_s, 64);
    QVERIFY(!w.status().isEmpty());

    w.clickTab(1);
    QVERIFY(window.pctDataType->isVisible());
    QVERIFY(!window.pctMain->isVisible());
    // The switch may settle the focus only after events have run, so this check waits for it.
    QTRY_COMPARE(QApplication::focusWidget(), window.pctDataType->txtDataTypeName);
    QCOMPARE(w.status(), QString());
    QCOMPARE(w.tabs()->currentIndex(), 1);

    window.msb_ShowMessage(u"データ型名が入力されていません。"_s, u"注意"_s, 48);
    w.clickTab(0);
    QVERIFY(window.pctMain->isVisible());
    QVERIFY(!window.pctDataType->isVisible());
    QTRY_COMPARE(QApplication::focusWidget(), window.pctMain->txtPropertyName);
    QCOMPARE(w.status(), QString());
    QVERIFY(m_errors->errors.isEmpty());
    QVERIFY(m_boxes->boxes.isEmpty());
}

void tst_frmmain::clickingTheSelectedTabChangesNothing() {
    Window w;
    QVERIFY(w.show());
    frmMain& window = *w.window;
    // The member name is not the field a switch goes to. If a click on the selected tab ran the
    // switch again, the focus would jump to txtPropertyName and the message would vanish, so both
    // are set up here to catch it.
    window.pctMain->txtMemberName->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), window.pctMain->txtMemberName);
    window.msb_ShowMessage(u"プロパティ名が入力されていません。"_s, u"注意"_s, 48);

    w.clickTab(0);

    QCOMPARE(w.status(), u"注意 : プロパティ名が入力されていません。"_s);
    QCOMPARE(QApplication::focusWidget(), window.pctMain->txtMemberName);
    QVERIFY(window.pctMain->isVisible());
    QVERIFY(!window.pctDataType->isVisible());
}

namespace {
// The controls that receive the focus, in order, while it is installed, and where among them the
// pages are hidden ("hide pctMain"). A focus given by a Tab traversal is marked ("txtPrefix by Tab").
class FocusRecorder : public QObject {
public:
    // A filter on the application sees events for its objects before they do, so no control has to
    // be prepared. The destructor takes it off again, which limits the record to the lifetime of
    // the local object.
    FocusRecorder() { qApp->installEventFilter(this); }
    ~FocusRecorder() override { qApp->removeEventFilter(this); }
    QStringList names;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (!watched->isWidgetType())
            return false;
        if (event->type() == QEvent::FocusIn) {
            const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
            const bool traversal = reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason;
            names << watched->objectName() + (traversal ? u" by Tab"_s : QString());
        }
        const QString name = watched->objectName();
        if (event->type() == QEvent::Hide && (name == u"pctMain"_s || name == u"pctDataType"_s))
            names << u"hide "_s + name;
        return false;
    }
};
} // namespace

void tst_frmmain::tabClickGivesOnlyTheNewFieldTheFocus_data() {
    QTest::addColumn<int>("from");
    QTest::addColumn<QString>("left");
    QTest::addColumn<QString>("field");
    QTest::newRow("to the data type page from the member list")
        << 0 << u"lstMember"_s << u"txtDataTypeName"_s;
    QTest::newRow("to the data type page from a field") << 0 << u"txtMemberName"_s << u"txtDataTypeName"_s;
    QTest::newRow("to the property page from the type list") << 1 << u"lstDataType"_s << u"txtPropertyName"_s;
    QTest::newRow("to the property page from the prefix") << 1 << u"txtPrefix"_s << u"txtPropertyName"_s;
}

// A click on the other tab: the new page's field is the one control that gets the focus, so only its
// focus steps run (its text selected), and no control of either page runs its own on the way. The
// field takes the focus before the old page goes: hiding the page that holds the focus would let the
// toolkit pass it on along the Tab chain to whatever control comes next there.
void tst_frmmain::tabClickGivesOnlyTheNewFieldTheFocus() {
    QFETCH(int, from);
    QFETCH(QString, left);
    QFETCH(QString, field);
    Window w;
    QVERIFY(w.show());
    frmMain& window = *w.window;
    if (from == 1)
        w.clickTab(1);
    QWidget* oldPage = from == 0 ? static_cast<QWidget*>(window.pctMain) : window.pctDataType;
    QWidget* newPage = from == 0 ? static_cast<QWidget*>(window.pctDataType) : window.pctMain;
    auto* target = newPage->findChild<QLineEdit*>(field);
    target->setText(u"Abc"_s);
    QWidget* start = oldPage->findChild<QWidget*>(left);
    start->setFocus(Qt::TabFocusReason);
    QTRY_COMPARE(QApplication::focusWidget(), start);

    FocusRecorder focus;
    w.clickTab(1 - from);
    QTRY_COMPARE(QApplication::focusWidget(), target);
    QCOMPARE(focus.names, (QStringList{field, u"hide "_s + oldPage->objectName()}));
    QCOMPARE(target->selectedText(), u"Abc"_s);
}

// All tabs of one width, each wide enough for its label.
void tst_frmmain::tabsHaveOneWidth() {
    Window w;
    QVERIFY(w.show());
    QTabBar* tabs = w.tabs();
    QCOMPARE(tabs->count(), 2);
    QCOMPARE(tabs->tabRect(0).width(), tabs->tabRect(1).width());
    // The strict comparison asks for some room beside the text, so a label that just fits is not
    // enough.
    for (int index = 0; index < tabs->count(); ++index)
        QVERIFY(tabs->tabRect(index).width() > tabs->fontMetrics().horizontalAdvance(tabs->tabText(index)));
}

// The bar's one part has a sunken border: a dark line along its top, a light one along its bottom.
void tst_frmmain::statusBarPartIsSunken() {
    Window w;
    QVERIFY(w.show());
    QStatusBar* bar = w.statusBar();
    QVERIFY(bar);
    const QImage image = bar->grab().toImage();
    const QPalette palette = bar->palette();
    const int middle = image.width() / 2;
    // Gives the rows in the range from (included) to to (excluded) where the middle column has
    // exactly this colour. One column is enough to find a horizontal line, and the halves passed
    // in tell an upper line from a lower one.
    const auto rowsOf = [&](const QColor& colour, int from, int to) {
        QList<int> rows;
        for (int y = from; y < to; ++y) {
            if (image.pixel(middle, y) == colour.rgb())
                rows << y;
        }
        return rows;
    };
    const int half = image.height() / 2;
    // This has to pass before first() is called on the same list further down, because first()
    // needs a list that is not empty.
    QVERIFY2(!rowsOf(palette.color(QPalette::Dark), 0, half).isEmpty(), "a dark line in the upper half");
    QVERIFY2(!rowsOf(palette.color(QPalette::Light), half, image.height()).isEmpty(),
             "a light line in the lower half");
    // The same holds at the left and right ends: the border runs round the part.
    QCOMPARE(image.pixel(image.width() / 8, rowsOf(palette.color(QPalette::Dark), 0, half).first()),
             palette.color(QPalette::Dark).rgb());
}

void tst_frmmain::pageKeysSwitchFromAnywhere_data() {
    QTest::addColumn<int>("startPage");
    QTest::addColumn<QString>("startControl");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");

    const int ctrl = Qt::ControlModifier;
    const int ctrlShift = Qt::ControlModifier | Qt::ShiftModifier;
    QTest::newRow("Ctrl+Tab from a text box") << 0 << u"txtPropertyName"_s << int(Qt::Key_Tab) << ctrl;
    QTest::newRow("Ctrl+PgDn from the combo") << 0 << u"cmbDataType"_s << int(Qt::Key_PageDown) << ctrl;
    QTest::newRow("Ctrl+Shift+Tab from a check box") << 0 << u"chkGet"_s << int(Qt::Key_Tab) << ctrlShift;
    // Shift+Tab reaches a program as Backtab on some platforms and as Tab with Shift on others, so
    // both forms are tried.
    QTest::newRow("Ctrl+Shift+Backtab from a button")
        << 0 << u"cmdClearProperty"_s << int(Qt::Key_Backtab) << ctrlShift;
    QTest::newRow("Ctrl+PgUp from the procedure box")
        << 0 << u"txtProcedure"_s << int(Qt::Key_PageUp) << ctrl;
    QTest::newRow("Ctrl+Tab from the member list") << 0 << u"lstMember"_s << int(Qt::Key_Tab) << ctrl;
    // From the last tab, index 1, the next one is index 0 again.
    QTest::newRow("Ctrl+Tab wraps from the last tab") << 1 << u"txtPrefix"_s << int(Qt::Key_Tab) << ctrl;
    QTest::newRow("Ctrl+PgUp from the type list") << 1 << u"lstDataType"_s << int(Qt::Key_PageUp) << ctrl;
    QTest::newRow("Ctrl+PgDn from the parameter field")
        << 1 << u"txtParameter"_s << int(Qt::Key_PageDown) << ctrl;
}

// The switch runs the same steps as a click on the other tab: that page shown, the caret in its first
// field, the message line emptied. With two tabs, next and previous both reach the other one.
void tst_frmmain::pageKeysSwitchFromAnywhere() {
    QFETCH(int, startPage);
    QFETCH(QString, startControl);
    QFETCH(int, key);
    QFETCH(int, modifiers);
    Window w;
    QVERIFY(w.show());
    frmMain& window = *w.window;
    if (startPage == 1)
        w.clickTab(1);
    QWidget* page = startPage == 0 ? static_cast<QWidget*>(window.pctMain) : window.pctDataType;
    QWidget* other = startPage == 0 ? static_cast<QWidget*>(window.pctDataType) : window.pctMain;
    QWidget* otherField = startPage == 0 ? static_cast<QWidget*>(window.pctDataType->txtDataTypeName)
                                         : window.pctMain->txtPropertyName;
    auto* control = page->findChild<QWidget*>(startControl);
    QVERIFY2(control, qPrintable(startControl));
    control->setFocus(Qt::TabFocusReason);
    // The key goes to the widget with the focus, so the test waits until the starting control
    // really has it. Otherwise the row would try the key from some other control.
    QTRY_VERIFY(control->hasFocus());
    window.msb_ShowMessage(u"プロパティ名が入力されていません。"_s, u"注意"_s, 48);

    QTest::keyClick(QApplication::focusWidget(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));

    // With the two pages numbered 0 and 1, 1 - startPage is the other one in either direction.
    QCOMPARE(w.tabs()->currentIndex(), 1 - startPage);
    QVERIFY(other->isVisible());
    QVERIFY(!page->isVisible());
    QCOMPARE(QApplication::focusWidget(), otherField);
    QCOMPARE(w.status(), QString());
    QVERIFY(w.tabs()->focusPolicy() == Qt::NoFocus);
    QVERIFY(m_errors->errors.isEmpty());
    QVERIFY(m_boxes->boxes.isEmpty());
}

// As with an access key, the field being left settles what was typed before the page goes.
void tst_frmmain::pageKeyRunsTheLeftFieldsValidateStep() {
    Window w;
    QVERIFY(w.show());
    frmMain& window = *w.window;
    w.clickTab(1);
    DataTypePage& page = *window.pctDataType;
    QTRY_COMPARE(QApplication::focusWidget(), page.txtDataTypeName);
    MainWindowFixture::typeText(page.txtDataTypeName, u"long"_s);

    // Ctrl+PgDn from the last page wraps to the property page. The fields read below are on the
    // page that has just been hidden; they keep their contents.
    QTest::keyClick(page.txtDataTypeName, Qt::Key_PageDown, Qt::ControlModifier);

    QVERIFY(window.pctMain->isVisible());
    // The name field's validate step found the type and showed it, its line selected.
    QCOMPARE(page.lstDataType->currentRow(), 1);
    QCOMPARE(page.txtPrefix->text(), u"lng"_s);
    QCOMPARE(page.cmdEntryType->text(), u"更新(&E)"_s);
    QCOMPARE(w.status(), QString());
}

void tst_frmmain::replayedAltKeyLeavesTheKeyboardInTheField_data() {
    QTest::addColumn<bool>("releaseFirst");
    QTest::newRow("press replayed while Alt is held") << false;
    QTest::newRow("press and release replayed after the release") << true;
}

// With a screen reader running, the accessibility bridge holds each key press and release back and
// hands it to the program again once the reader has seen it (a posted, not spontaneous, event).
// After a failed add by Alt+E the keyboard stays in the field the check chose, and the next Alt
// tap of the user's still opens the menu bar.
void tst_frmmain::replayedAltKeyLeavesTheKeyboardInTheField() {
    QFETCH(bool, releaseFirst);
    Window w;
    QVERIFY(w.show());
    frmMain& window = *w.window;
    QLineEdit* field = window.pctMain->txtPropertyName;
    QTRY_COMPARE(QApplication::focusWidget(), field);
    const auto replay = [](QEvent::Type type, Qt::KeyboardModifiers modifiers) {
        // A posted event must be created on the heap because the event queue deletes it after
        // delivery. It arrives with spontaneous() false, unlike the QTest keys around it, which Qt
        // Test marks as spontaneous, and that difference is how the two kinds can be told apart.
        // Events are processed at once so that the replay lands exactly at this step.
        QCoreApplication::postEvent(QApplication::focusWidget(), new QKeyEvent(type, Qt::Key_Alt, modifiers));
        QCoreApplication::processEvents();
    };

    QTest::keyPress(field, Qt::Key_Alt, Qt::AltModifier);
    // Alt+E is the access key of the add button. The name field is empty, so the add fails with
    // the message checked next and leaves the focus in the name field.
    QTest::keyClick(field, Qt::Key_E, Qt::AltModifier);
    QCOMPARE(w.status(), u"注意 : プロパティ名が入力されていません。"_s);
    // Both orders end with Alt up. What differs is whether the replayed press arrives while the
    // real key is still down or after its release, when a press and release replayed together look
    // just like a fresh tap of Alt.
    if (releaseFirst) {
        QTest::keyRelease(QApplication::focusWidget(), Qt::Key_Alt, Qt::NoModifier);
        replay(QEvent::KeyPress, Qt::AltModifier);
        replay(QEvent::KeyRelease, Qt::NoModifier);
    } else {
        replay(QEvent::KeyPress, Qt::AltModifier);
        QTest::keyRelease(QApplication::focusWidget(), Qt::Key_Alt, Qt::NoModifier);
    }

    QCOMPARE(QApplication::focusWidget(), field);
    // An active action here would mean that the replayed Alt had been taken for a tap and had
    // opened the menu bar, and the next letters typed would go to the menu.
    QCOMPARE(window.menuBar()->activeAction(), nullptr);

    // A key of the user's ends the watch; Alt alone then reaches the menu bar as ever.
    QTest::keyClick(field, Qt::Key_Left);
    QTest::keyClick(field, Qt::Key_Alt, Qt::AltModifier);
    QVERIFY(window.menuBar()->activeAction());
    QCOMPARE(window.menuBar()->activeAction(), window.mnuFile->menuAction());
}

void tst_frmmain::altWithAFreeLetterTypesNothing_data() {
    QTest::addColumn<int>("page");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QList<int>>("keys");
    // The property page's copy keys and 全消去 are on the hidden page: free on the data type page.
    QTest::newRow("data type name: Alt+V, Alt+P, Alt+X")
        << 1 << u"txtDataTypeName"_s << QList<int>{Qt::Key_V, Qt::Key_P, Qt::Key_X};
    QTest::newRow("prefix: Alt+Q, Alt+1") << 1 << u"txtPrefix"_s << QList<int>{Qt::Key_Q, Qt::Key_1};
    QTest::newRow("parameter: Alt+Z") << 1 << u"txtParameter"_s << QList<int>{Qt::Key_Z};
    QTest::newRow("property name: Alt+Q, Alt+S, Alt+U")
        << 0 << u"txtPropertyName"_s << QList<int>{Qt::Key_Q, Qt::Key_S, Qt::Key_U};
    QTest::newRow("type combo: Alt+Z") << 0 << u"cmbDataType"_s << QList<int>{Qt::Key_Z};
    QTest::newRow("member name: Alt+Shift+Q") << 0 << u"txtMemberName"_s << QList<int>{-Qt::Key_Q};
}

// As on the original platform, Alt with a key that no access key, menu or shortcut takes types
// nothing into the field; the same keys without Alt still type, and the field keeps the focus.
void tst_frmmain::altWithAFreeLetterTypesNothing() {
    QFETCH(int, page);
    QFETCH(QString, field);
    QFETCH(QList<int>, keys);
    Window w;
    QVERIFY(w.show());
    if (page == 1)
        w.clickTab(1);
    auto* target = w.window->findChild<QWidget*>(field);
    QVERIFY(target);
    target->setFocus(Qt::TabFocusReason);
    QTRY_COMPARE(QApplication::focusWidget(), target);
    QWidget* typed = QApplication::focusWidget();
    const auto text = [&] {
        if (auto* combo = qobject_cast<QComboBox*>(target))
            return combo->currentText();
        return qobject_cast<QLineEdit*>(target)->text();
    };
    MainWindowFixture::typeText(target, u"ab"_s);

    for (const int key : keys) {
        const Qt::KeyboardModifiers modifiers =
            key < 0 ? Qt::AltModifier | Qt::ShiftModifier : Qt::AltModifier;
        QTest::keyClick(typed, static_cast<Qt::Key>(std::abs(key)), modifiers);
    }

    QCOMPARE(text(), u"ab"_s);
    QCOMPARE(QApplication::focusWidget(), typed);
    QCOMPARE(w.window->menuBar()->activeAction(), nullptr);
    QTest::keyClick(typed, Qt::Key_C);
    QCOMPARE(text(), u"abc"_s);
    QVERIFY(m_errors->errors.isEmpty());
}

void tst_frmmain::enterPressesTheFocusedCommandButton_data() {
    QTest::addColumn<int>("page");
    // The row's name doubles as the button's object name, which the test reads back with
    // currentDataTag. A row with a descriptive label would find no button.
    for (const char* name : {"cmdEntryProperty", "cmdClearProperty", "cmdClearAll", "cmdCopy_0", "cmdCopy_1",
                             "cmdMoveProperty_0", "cmdMoveProperty_1", "cmdDelProperty"})
        QTest::newRow(name) << 0;
    for (const char* name : {"cmdEntryType", "cmdClearType", "cmdMoveType_0", "cmdMoveType_1", "cmdDelType",
                             "cmdSaveType", "cmdUndoType"})
        QTest::newRow(name) << 1;
}

// Return and keypad Enter each press the button that has the focus, once.
void tst_frmmain::enterPressesTheFocusedCommandButton() {
    QFETCH(int, page);
    Window w;
    QVERIFY(w.show());
    if (page == 1)
        w.clickTab(1);
    const QString name = QString::fromLatin1(QTest::currentDataTag());
    auto* button = w.window->findChild<CommandButton*>(name);
    QVERIFY2(button, qPrintable(name));
    // Counts the button's clicked signal over both keys, so it is created once, before the loop.
    QSignalSpy clicks(button, &QPushButton::clicked);

    for (const auto& [key, modifiers] :
         {std::pair{Qt::Key_Return, Qt::NoModifier}, std::pair{Qt::Key_Enter, Qt::KeypadModifier}}) {
        // The command may have disabled its button or moved the focus.
        button->setEnabled(true);
        button->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(button->hasFocus());
        QTest::keyClick(button, key, modifiers);
    }

    QCOMPARE(clicks.count(), 2);
}

void tst_frmmain::enterInAnEntryControlPressesNothing_data() {
    QTest::addColumn<int>("page");
    // These row names are object names too, looked up in the same way.
    for (const char* name :
         {"txtPropertyName", "cmbDataType", "txtMemberName", "chkLet", "lstMember", "txtProcedure"})
        QTest::newRow(name) << 0;
    for (const char* name : {"txtDataTypeName", "txtPrefix", "chkIsObject", "txtParameter", "lstDataType"})
        QTest::newRow(name) << 1;
}

void tst_frmmain::enterInAnEntryControlPressesNothing() {
    QFETCH(int, page);
    Window w;
    QVERIFY(w.show());
    if (page == 1)
        w.clickTab(1);
    const QString name = QString::fromLatin1(QTest::currentDataTag());
    auto* control = w.window->findChild<QWidget*>(name);
    QVERIFY2(control, qPrintable(name));
    control->setFocus(Qt::TabFocusReason);
    QTRY_VERIFY(control->hasFocus());
    // A QSignalSpy cannot be copied, and QList needs elements that can, so the spies are held
    // through shared pointers.
    QList<std::shared_ptr<QSignalSpy>> spies;
    for (CommandButton* button : w.window->findChildren<CommandButton*>()) {
        // A disabled button ignores a press. Enabling them all, on the hidden page too, keeps a
        // wrongly sent Enter from passing unnoticed.
        button->setEnabled(true);
        spies << std::make_shared<QSignalSpy>(button, &QPushButton::clicked);
    }

    QTest::keyClick(control, Qt::Key_Return);
    QTest::keyClick(control, Qt::Key_Enter, Qt::KeypadModifier);

    for (const auto& spy : spies)
        QCOMPARE(spy->count(), 0);
    // The entry control must also keep the focus, so Enter is not treated as a way to the next
    // field.
    QCOMPARE(QApplication::focusWidget(), control);
    QCOMPARE(w.status(), QString());
    QVERIFY(m_boxes->boxes.isEmpty());
}

void tst_frmmain::statusBarOnlyAboveMajorTwo_data() {
    QTest::addColumn<int>("major");
    QTest::addColumn<bool>("statusBar");
    // The rows 2 and 3 stand on either side of the limit. 0 counts as low, so that case gets no
    // bar either.
    QTest::newRow("0: probed library missing") << 0 << false;
    QTest::newRow("2") << 2 << false;
    QTest::newRow("3") << 3 << true;
    QTest::newRow("4") << 4 << true;
    QTest::newRow("6") << 6 << true;
}

void tst_frmmain::statusBarOnlyAboveMajorTwo() {
    QFETCH(int, major);
    QFETCH(bool, statusBar);
    Window w(static_cast<std::int16_t>(major));
    QVERIFY(w.show());
    QCOMPARE(w.statusBar() != nullptr, statusBar);
    if (!statusBar)
        return;
    // Inside the client area, along its bottom edge, across its full width.
    QStatusBar* bar = w.statusBar();
    QCOMPARE(bar->parentWidget(), w.client());
    // The bar's last row is the client area's last row, height - 1, as QRect::bottom() lies inside
    // the rectangle.
    QCOMPARE(bar->geometry().bottom(), w.client()->height() - 1);
    QCOMPARE(bar->geometry().left(), 0);
    QCOMPARE(bar->width(), w.client()->width());
    QVERIFY(bar->isVisible());
    QCOMPARE(bar->property("UID").toInt(), 1);
    // The height is the same as in the mode without a bar: it takes its room from the client area
    // and does not enlarge the window.
    QCOMPARE(w.window->height(), w.window->menuBar()->height() + 403);
}

void tst_frmmain::messagesInStatusBarMode() {
    // 3 is the lowest major number that gets a status bar. The caption and the text are joined
    // with " : " on one line, and the style number does not appear in it.
    Window w(3);
    QVERIFY(w.show());
    frmMain& window = *w.window;

    window.msb_ShowMessage(u"保存処理が終了しました。"_s, u"確認"_s, 64);
    QCOMPARE(w.status(), u"確認 : 保存処理が終了しました。"_s);

    // An empty text clears the line completely; the caption is not shown alone.
    window.msb_ShowMessage(QString(), u"注意"_s, 48);
    QCOMPARE(w.status(), QString());

    window.msb_ShowMessage(u"データ型名が入力されていません。"_s, u"注意"_s, 48);
    window.gsb_MessageClear();
    QCOMPARE(w.status(), QString());
    QVERIFY(m_boxes->boxes.isEmpty());
    QVERIFY(m_errors->errors.isEmpty());
}

void tst_frmmain::messagesInMessageBoxMode() {
    // 2 is the highest major number without a status bar, so messages go to boxes instead.
    Window w(2);
    QVERIFY(w.show());
    frmMain& window = *w.window;

    window.msb_ShowMessage(u"保存処理が終了しました。"_s, u"確認"_s, 64);
    window.msb_ShowMessage(u"データ型名が入力されていません。"_s, u"注意"_s, 48);
    // Neither an empty text nor a clear may open a box. Four calls thus give two boxes, in the
    // order of the first two calls.
    window.msb_ShowMessage(QString(), u"注意"_s, 48);
    window.gsb_MessageClear();

    QCOMPARE(m_boxes->boxes.size(), 2);
    QCOMPARE(m_boxes->boxes[0].text, u"保存処理が終了しました。"_s);
    QCOMPARE(m_boxes->boxes[0].caption, u"確認"_s);
    QCOMPARE(m_boxes->boxes[0].style, 64);
    QCOMPARE(m_boxes->boxes[1].text, u"データ型名が入力されていません。"_s);
    QCOMPARE(m_boxes->boxes[1].caption, u"注意"_s);
    QCOMPARE(m_boxes->boxes[1].style, 48);
    QVERIFY(!w.statusBar());
    QVERIFY(m_errors->errors.isEmpty());
}

void tst_frmmain::closingReleasesTheDataRoot_data() {
    QTest::addColumn<QString>("how");
    QTest::newRow("close box") << u"close box"_s;
    QTest::newRow("終了(&X) by its access keys") << u"menu"_s;
    QTest::newRow("終了(&X) with Alt still held") << u"menu, Alt held"_s;
    QTest::newRow("system menu: the window system asks it to close") << u"window system"_s;
}

void tst_frmmain::closingReleasesTheDataRoot() {
    QFETCH(QString, how);
    Window w;
    QVERIFY(w.show());
    frmMain& window = *w.window;
    QVERIFY(!w.root.expired());

    if (how == u"close box") {
        window.close();
    } else if (how.startsWith(u"menu")) {
        QTest::keyClick(&window, Qt::Key_F, Qt::AltModifier);
        QTRY_VERIFY(window.mnuFile->isVisible());
        if (how == u"menu"_s) {
            QTest::keyClick(window.mnuFile, Qt::Key_X);
        } else {
            // A key click with Alt would press Alt first, which closes the menu: the letter alone.
            QKeyEvent press(QEvent::KeyPress, Qt::Key_X, Qt::AltModifier, u"x"_s);
            QApplication::sendEvent(window.mnuFile, &press);
        }
    } else {
        window.windowHandle()->close();
    }

    QTRY_VERIFY(!window.isVisible());
    QVERIFY(w.root.expired());
    QCOMPARE(window.ConsoleData(), nullptr);
    QCOMPARE(window.pctMain, nullptr);
    QCOMPARE(window.pctDataType, nullptr);
    QVERIFY(window.findChildren<PropertyPage*>().isEmpty());
    QVERIFY(window.findChildren<DataTypePage*>().isEmpty());
    QVERIFY(m_errors->errors.isEmpty());
}

void tst_frmmain::closingWithTheFocusInAFieldRunsNoHandler() {
    Window w;
    QVERIFY(w.show());
    frmMain& window = *w.window;
    // A field whose leaving step would reach the data root; the close must not run it.
    QLineEdit* field = window.pctMain->txtMemberName;
    int leavingSteps = 0;
    // Counts runs of the field's validate step, which normally comes when the focus leaves a
    // changed field.
    FieldEvents::of(field).onValidate([&] { ++leavingSteps; });
    QTest::mouseClick(field, Qt::LeftButton);
    QTRY_VERIFY(field->hasFocus());
    // Typing makes it a field with something to settle, the case in which a close that moved the
    // focus away would run the step.
    QTest::keyClicks(field, "mValue");

    window.close();

    QCOMPARE(leavingSteps, 0);
    // field points into a page that the close has removed, so nothing after the close touches it.
    QVERIFY(w.root.expired());
    QVERIFY(m_errors->errors.isEmpty());
    QVERIFY(m_boxes->boxes.isEmpty());
}

void tst_frmmain::destroyedOpenWindowReleasesEverything() {
    Window w;
    QVERIFY(w.show());
    QLineEdit* field = w.window->pctMain->txtPropertyName;
    int leavingSteps = 0;
    FieldEvents::of(field).onValidate([&] { ++leavingSteps; });
    QTest::mouseClick(field, Qt::LeftButton);
    QTRY_VERIFY(field->hasFocus());
    QTest::keyClicks(field, "Name");

    // Destroys the window while it is still open and its field has the focus, with no close()
    // before it. The destructor has to reach the same end by itself: no validate step run and the
    // data root let go.
    w.window.reset();

    QCOMPARE(leavingSteps, 0);
    QVERIFY(w.root.expired());
    QVERIFY(m_errors->errors.isEmpty());
}

// Supplies main with an application object and runs the class. The moc file is included after it
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(tst_frmmain)
#include "tst_frmmain.moc"
