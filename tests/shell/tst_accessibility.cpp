/*
 * Opens the main window on a small three-type catalog and reads its widgets back through Qt's
 * accessibility interfaces, comparing the reported names, roles, descriptions and relations with
 * fixed texts. The window and its recorders are rebuilt around each test function and data row, so
 * no state passes from one to the next. Two of the data tables use the row's tag as the object
 * name of the control to look up. Some tests only query widgets, while others click, type or move
 * the focus first and then check that the spoken text has followed. A walk of the accessible tree
 * backs up the fixed table of controls.
 */
#include "controls/AccessibleControls.h"
#include "controls/ListBox.h"
#include "shell/frmAbout.h"
#include "shell/frmMain.h"
#include "support/MainWindowFixture.h"
#include "support/Recorders.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QStatusBar>
#include <QTabBar>
#include <QTest>
#include <memory>

// What a screen reader hears: every control of both pages and of the About box names itself.
// Input controls take their label's caption, buttons and check boxes their caption without the
// "&" of the access key, the About box's links their address.

namespace {

// A widget without an accessible interface gives an empty string, so a caller comparing names sees
// a plain mismatch instead of a null dereference. Qt keeps and frees the interface; callers must
// not delete it.
QString accessibleName(QWidget* widget) {
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(widget);
    return face ? face->text(QAccessible::Name) : QString();
}

// The roles a user reaches and acts on; each must carry a name.
bool isControl(QAccessible::Role role) {
    // A role missing from this list passes unchecked, so a new kind of control on a page needs its
    // role added here before the tree walk can report it.
    switch (role) {
    case QAccessible::EditableText:
    case QAccessible::ComboBox:
    case QAccessible::List:
    case QAccessible::CheckBox:
    case QAccessible::RadioButton:
    case QAccessible::PushButton:
    // A grouping is not acted on itself, but its caption tells a reader where the controls inside
    // belong, so it must be named too.
    case QAccessible::Grouping:
        return true;
    default:
        return false;
    }
}

// A control's object name, or for an unnamed part its owner's name and the part's class.
QString describe(QAccessibleInterface* face) {
    const QObject* object = face->object();
    // Accessible nodes need not be backed by a QObject, as with the items of a list; for those
    // only the role's number can be given.
    if (!object)
        return QStringLiteral("role %1").arg(face->role());
    if (!object->objectName().isEmpty())
        return object->objectName();
    // Only the direct parent is asked. An unnamed QLineEdit whose parent is called cmbDataType
    // reads "cmbDataType's QLineEdit".
    const QObject* owner = object->parent();
    return (owner ? owner->objectName() : QString()) + QStringLiteral("'s ") +
           QLatin1StringView(object->metaObject()->className());
}

// Walks the accessible tree below a page and gives each unnamed control as "objectName (role)".
void collectUnnamed(QAccessibleInterface* face, QStringList& unnamed) {
    // Goes depth first and looks at children only, so the node passed in at the top is not itself
    // checked for a name.
    for (int index = 0; index < face->childCount(); ++index) {
        QAccessibleInterface* child = face->child(index);
        // Skipping an invisible child skips everything below it as well, which is why the caller
        // has to show the page first.
        if (!child || child->state().invisible)
            continue;
        // An editable combo box's entry is a part of the named combo, unnamed on purpose.
        const bool comboEntry =
            face->role() == QAccessible::ComboBox && child->role() == QAccessible::EditableText;
        if (isControl(child->role()) && child->text(QAccessible::Name).isEmpty() && !comboEntry) {
            unnamed << describe(child);
        }
        // The walk goes on below named and unnamed controls alike, so the contents of a group are
        // checked even when the group itself has already been reported.
        collectUnnamed(child, unnamed);
    }
}

} // namespace

class tst_accessibility : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void pageControlsAreNamed_data();
    void pageControlsAreNamed();
    void noPageControlIsUnnamed_data();
    void noPageControlIsUnnamed();
    void entryButtonNameFollowsItsCaption();
    void aboutLinksAreNamedByTheirAddress();
    void moveAndDeleteButtonsAreDescribed_data();
    void moveAndDeleteButtonsAreDescribed();
    void aboutBoxOpensOnANamedControl();
    void aboutBoxDescribesProductAndVersion();
    void aboutLinksAreLabelledByTheirCaptions();
    void everyStatusMessageShowsAnAnnouncement();
    void typeComboIsNamedByItsLabelWhateverItHolds_data();
    void typeComboIsNamedByItsLabelWhateverItHolds();
    void pagesAreTabPagesNamedByTheirTabs();

private:
    // The recorders are declared ahead of the window because members are destroyed in reverse
    // order, which keeps them alive until the window is gone even if cleanup() has not run.
    std::unique_ptr<ErrorRecorder> m_errors;
    std::unique_ptr<MessageBoxRecorder> m_boxes;
    std::unique_ptr<MainWindowFixture> m_main;
};

// Qt Test calls this before each test function and again for each data row. If a check fails here,
// the test function is not run.
void tst_accessibility::init() {
    m_errors = std::make_unique<ErrorRecorder>();
    m_boxes = std::make_unique<MessageBoxRecorder>();
    m_main = std::make_unique<MainWindowFixture>();
    // Tests rely on this content: the type list must hold three lines, "String" must be in the
    // catalog and "Variant" must not.
    QVERIFY(m_main->openWindow("[Parameter]\r\nParameter=vNewValue\r\n"
                               "[0]\r\nType=String\r\nPrefix=str\r\nIsObject=0\r\n"
                               "[1]\r\nType=Long\r\nPrefix=lng\r\nIsObject=0\r\n"
                               "[2]\r\nType=Collection\r\nPrefix=col\r\nIsObject=1\r\n"));
}

// Takes things down in the reverse order of init(), so both recorders still exist while the window
// is being destroyed.
void tst_accessibility::cleanup() {
    m_main.reset();
    m_boxes.reset();
    m_errors.reset();
}

void tst_accessibility::pageControlsAreNamed_data() {
    QTest::addColumn<QString>("page");
    QTest::addColumn<QString>("label"); // the caption's label, where the control has one
    QTest::addColumn<QString>("name");

    // The control's object name becomes the row's tag and the test reads it back from there. Only
    // the expected name goes through UTF-8, as the other texts are plain ASCII. An empty label
    // means that the control carries its own caption.
    const auto row = [](const char* control, const char* page, const char* label, const char* name) {
        QTest::newRow(control) << QString::fromLatin1(page) << QString::fromLatin1(label)
                               << QString::fromUtf8(name);
    };
    row("txtPropertyName", "pctMain", "lblPropertyName", "プロパティ名");
    row("cmbDataType", "pctMain", "lblDataType", "データ型");
    row("txtMemberName", "pctMain", "lblMemberName", "メンバ変数名");
    row("chkLet", "pctMain", "", "Let");
    row("chkSet", "pctMain", "", "Set");
    row("chkGet", "pctMain", "", "Get");
    row("chkTypeIsObject", "pctMain", "", "IsObject");
    row("cmdEntryProperty", "pctMain", "", "追加(E)");
    row("cmdClearProperty", "pctMain", "", "クリア(C)");
    row("fraClipBord", "pctMain", "", "画面操作");
    row("cmdClearAll", "pctMain", "", "全消去(X)");
    row("lstMember", "pctMain", "Label1", "メンバ変数宣言部");
    row("cmdCopy_0", "pctMain", "", "コピー(V)");
    // The name stays the bare arrow; what the button does is expected in its description, checked
    // by moveAndDeleteButtonsAreDescribed().
    row("cmdMoveProperty_0", "pctMain", "", "↑");
    row("cmdMoveProperty_1", "pctMain", "", "↓");
    row("cmdDelProperty", "pctMain", "", "×");
    row("cmdCopy_1", "pctMain", "", "コピー(P)");
    row("txtProcedure", "pctMain", "Label2", "プロパティ宣言部");

    row("txtDataTypeName", "pctDataType", "lblDataTypeName", "データ型名");
    row("txtPrefix", "pctDataType", "lblPrefix", "接頭語");
    row("chkIsObject", "pctDataType", "", "オブジェクト");
    row("cmdEntryType", "pctDataType", "", "追加(E)");
    row("cmdClearType", "pctDataType", "", "クリア(C)");
    row("lstDataType", "pctDataType", "Label3", "データ型一覧");
    row("cmdMoveType_0", "pctDataType", "", "↑");
    row("cmdMoveType_1", "pctDataType", "", "↓");
    row("cmdDelType", "pctDataType", "", "×");
    row("txtParameter", "pctDataType", "lblParameter", "パラメータ変数");
    row("Frame1", "pctDataType", "", "データファイル");
    row("cmdSaveType", "pctDataType", "", "保存(S)");
    row("cmdUndoType", "pctDataType", "", "復元(U)");
}

void tst_accessibility::pageControlsAreNamed() {
    QFETCH(QString, page);
    QFETCH(QString, label);
    QFETCH(QString, name);
    auto* panel = m_main->window->findChild<QWidget*>(page);
    QVERIFY2(panel, qPrintable(page));
    const QString controlName = QString::fromLatin1(QTest::currentDataTag());
    // Searching from the panel and not from the window proves that the control sits on the
    // expected page. The search also finds widgets on a page that is not showing, so no tab has to
    // be clicked.
    auto* control = panel->findChild<QWidget*>(controlName);
    QVERIFY2(control, qPrintable(controlName + QStringLiteral(" is not on ") + page));

    QCOMPARE(accessibleName(control), name);

    if (label.isEmpty())
        return;
    // The label is tied to its field, so that a reader can also go from one to the other.
    auto* caption = panel->findChild<QLabel*>(label);
    QVERIFY2(caption, qPrintable(label));
    // QLabel::text() keeps any "&", so this comparison also requires a caption without an access
    // key, the same characters as the spoken name.
    QCOMPARE(caption->text(), name);
    // The buddy is the link on the widget side; the relation checked below is the same link as a
    // screen reader gets it.
    QCOMPARE(caption->buddy(), control);
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(control);
    QVERIFY(face);
    if (face->role() == QAccessible::List)
        return; // Qt's list views report no relations at all
    const auto labelledBy = face->relations(QAccessible::Label);
    // One matching relation is enough here; further labels on the same control would not fail the
    // row.
    QVERIFY2(std::any_of(labelledBy.cbegin(), labelledBy.cend(),
                         [caption](const auto& relation) { return relation.first->object() == caption; }),
             "the control is labelled by its caption");
}

void tst_accessibility::noPageControlIsUnnamed_data() {
    QTest::addColumn<QString>("page");
    QTest::newRow("property page") << QStringLiteral("pctMain");
    QTest::newRow("data type page") << QStringLiteral("pctDataType");
}

// Catches a control that the table above does not know of.
void tst_accessibility::noPageControlIsUnnamed() {
    QFETCH(QString, page);
    auto* panel = m_main->window->findChild<QWidget*>(page);
    QVERIFY2(panel, qPrintable(page));
    panel->show(); // a hidden page reports every child invisible
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(panel);
    QVERIFY(face);
    QStringList unnamed;
    collectUnnamed(face, unnamed);
    // The names are gathered before the check, so one failure lists all the unnamed controls that
    // were found.
    QVERIFY2(unnamed.isEmpty(), qPrintable(QStringLiteral("unnamed: ") + unnamed.join(QStringLiteral(", "))));
}

// The entry buttons change caption between add and update; what is heard changes with it.
void tst_accessibility::entryButtonNameFollowsItsCaption() {
    QVERIFY(m_main->tabs());
    m_main->clickTab(1);
    auto* page = m_main->window->findChild<QWidget*>(QStringLiteral("pctDataType"));
    QVERIFY(page);
    // Keeps the event loop running until the page is showing, since the clicks below need a
    // visible list and button.
    QTRY_VERIFY(page->isVisible());
    auto* list = page->findChild<ListBox*>(QStringLiteral("lstDataType"));
    auto* entry = page->findChild<QAbstractButton*>(QStringLiteral("cmdEntryType"));
    QVERIFY(list && entry);
    // Matches the three types written by init() and makes sure that the line clicked next exists.
    QCOMPARE(list->count(), 3);

    MainWindowFixture::clickListLine(list, 1);
    // The caption is checked before the name, so a failure tells whether the button did not change
    // or only the spoken text fell behind. With the caption "更新(&E)" the name must be "更新(E)".
    QCOMPARE(entry->text(), QStringLiteral("更新(&E)"));
    QCOMPARE(accessibleName(entry), QStringLiteral("更新(E)"));

    auto* clear = page->findChild<QAbstractButton*>(QStringLiteral("cmdClearType"));
    QVERIFY(clear);
    // Clearing leaves the update state, and both texts must return to those for adding.
    MainWindowFixture::click(clear);
    QCOMPARE(entry->text(), QStringLiteral("追加(&E)"));
    QCOMPARE(accessibleName(entry), QStringLiteral("追加(E)"));
}

void tst_accessibility::aboutLinksAreNamedByTheirAddress() {
    // The box is a local, so it is gone before cleanup() destroys the window it was given. It need
    // not be shown for its names to be read.
    frmAbout about(m_main->window.get());
    for (int index = 0; index < 2; ++index) {
        const auto i = static_cast<std::size_t>(index);
        auto* web = about.findChild<QWidget*>(QStringLiteral("txtURL_%1").arg(index));
        auto* mail = about.findChild<QWidget*>(QStringLiteral("txtMailTo_%1").arg(index));
        QVERIFY(web && mail);
        // Compared with the address tables themselves, so a changed address needs no change in
        // this test.
        QCOMPARE(accessibleName(web), AboutTexts::WebAddresses[i].toString());
        QCOMPARE(accessibleName(mail), AboutTexts::MailAddresses[i].toString());
    }
}

void tst_accessibility::moveAndDeleteButtonsAreDescribed_data() {
    QTest::addColumn<QString>("description");
    QTest::newRow("cmdMoveProperty_0") << QStringLiteral("上へ移動");
    QTest::newRow("cmdMoveProperty_1") << QStringLiteral("下へ移動");
    QTest::newRow("cmdDelProperty") << QStringLiteral("削除");
    QTest::newRow("cmdMoveType_0") << QStringLiteral("上へ移動");
    QTest::newRow("cmdMoveType_1") << QStringLiteral("下へ移動");
    QTest::newRow("cmdDelType") << QStringLiteral("削除");
}

// The arrow and cross captions say little read aloud; a description says what they do.
void tst_accessibility::moveAndDeleteButtonsAreDescribed() {
    QFETCH(QString, description);
    // Searched in the whole window, as the rows cover buttons of both pages; this needs object
    // names that are unique across the pages.
    auto* button = m_main->window->findChild<QWidget*>(QString::fromLatin1(QTest::currentDataTag()));
    QVERIFY(button);
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(button);
    QVERIFY(face);
    QCOMPARE(face->text(QAccessible::Description), description);
}

// Opened, the box's focus is on something a reader can name, not on its bare panel.
void tst_accessibility::aboutBoxOpensOnANamedControl() {
    frmAbout about(m_main->window.get());
    about.show();
    about.activateWindow();
    // Qt reports a focus widget only for the active window, so activation has to be waited for
    // before the focus is examined.
    QVERIFY(QTest::qWaitForWindowActive(&about));
    // True only for a widget below the box, so the wait goes on while the focus is on the box
    // itself.
    QTRY_VERIFY(about.isAncestorOf(QApplication::focusWidget()));
    QWidget* focused = QApplication::focusWidget();
    QVERIFY2(!accessibleName(focused).isEmpty(), qPrintable(focused->objectName()));
    // The cast gives both sides the same pointer type, which QCOMPARE requires.
    QCOMPARE(focused, static_cast<QWidget*>(about.txtURL[0]));
}

// A reader says a dialog's title and its longer labels only; the description carries the rest.
void tst_accessibility::aboutBoxDescribesProductAndVersion() {
    frmAbout about(m_main->window.get());
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(&about);
    QVERIFY(face);
    QCOMPARE(face->role(), QAccessible::Dialog);
    // The version is written out here, so this text has to change together with the one the box
    // reports.
    QCOMPARE(face->text(QAccessible::Description), QStringLiteral("Tolvane Version 2.0.1"));
}

void tst_accessibility::aboutLinksAreLabelledByTheirCaptions() {
    frmAbout about(m_main->window.get());
    // The pairs are spelled out because the caption names follow no pattern that could be computed
    // from the link's index.
    const QList<std::pair<QString, QString>> links{
        {QStringLiteral("txtURL_0"), QStringLiteral("lblURL1")},
        {QStringLiteral("txtMailTo_0"), QStringLiteral("lblMailTo1")},
        {QStringLiteral("txtURL_1"), QStringLiteral("Label7")},
        {QStringLiteral("txtMailTo_1"), QStringLiteral("Label5")}};
    for (const auto& [linkName, captionName] : links) {
        auto* link = about.findChild<QWidget*>(linkName);
        auto* caption = about.findChild<QLabel*>(captionName);
        QVERIFY2(link && caption, qPrintable(linkName));
        QAccessibleInterface* face = QAccessible::queryAccessibleInterface(link);
        QVERIFY(face);
        const auto labelledBy = face->relations(QAccessible::Label);
        // Exactly one label is demanded, unlike on the pages. The size is tested first, so
        // constFirst() is not reached on an empty list.
        QVERIFY2(labelledBy.size() == 1 && labelledBy.constFirst().first->object() == caption,
                 qPrintable(linkName + QStringLiteral(" is labelled by ") + captionName));
    }
}

// Orca speaks an object of the role Notification as it becomes showing; each message, a repeated
// one too, shows the announcement again, named by what the bar reads.
void tst_accessibility::everyStatusMessageShowsAnAnnouncement() {
    QStatusBar* bar = m_main->statusBar();
    QVERIFY(bar);
    auto* announcement = bar->findChild<Announcement*>();
    QVERIFY(announcement);
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(announcement);
    QVERIFY(face);
    QCOMPARE(face->role(), QAccessible::Notification);
    // Starts hidden, so the first message must bring about a real change to showing.
    QVERIFY(!announcement->isVisible());

    int shown = 0;
    // Counts show events because visibility alone cannot tell a repeated message from one that was
    // merely left standing. Returning false passes the event on to the announcement. Being a
    // QObject, the counter is dropped from the filter list when it is destroyed at the end of the
    // test.
    struct ShowCounter : QObject {
        int* count;
        explicit ShowCounter(int* c) : count(c) {}
        bool eventFilter(QObject*, QEvent* event) override {
            if (event->type() == QEvent::Show)
                ++*count;
            return false;
        }
    } counter(&shown);
    announcement->installEventFilter(&counter);

    auto* entry = m_main->window->findChild<QAbstractButton*>(QStringLiteral("cmdEntryProperty"));
    QVERIFY(entry);
    const QString caution = QStringLiteral("注意 : プロパティ名が入力されていません。");
    // The property name stays empty, so both presses give the same caution. After the second press
    // the count must be 2, which takes a hide and a new show in between; an announcement left
    // visible would stay at 1.
    for (int press = 1; press <= 2; ++press) {
        MainWindowFixture::click(entry);
        QCOMPARE(m_main->status(), caution);
        QCOMPARE(shown, press);
        QVERIFY(announcement->isVisible());
        QCOMPARE(face->text(QAccessible::Name), caution);
    }
    // A cleared line announces nothing.
    m_main->window->gsb_MessageClear();
    // The count is still 2 from the two presses: clearing hides the announcement without showing
    // it once more.
    QCOMPARE(shown, 2);
    QVERIFY(!announcement->isVisible());
}

void tst_accessibility::typeComboIsNamedByItsLabelWhateverItHolds_data() {
    QTest::addColumn<QString>("text");
    QTest::newRow("empty") << QString();
    QTest::newRow("a catalog type") << QStringLiteral("String");
    // "Variant" is not among the three types of the catalog, so this row covers text that exists
    // only in the entry.
    QTest::newRow("a typed name") << QStringLiteral("Variant");
}

void tst_accessibility::typeComboIsNamedByItsLabelWhateverItHolds() {
    QFETCH(QString, text);
    auto* combo = m_main->window->findChild<QComboBox*>(QStringLiteral("cmbDataType"));
    QVERIFY(combo);
    combo->setFocus();
    // The focus arrives only once the window is active, so it is waited for before typing.
    QTRY_VERIFY(combo->hasFocus());
    MainWindowFixture::typeText(combo, text);
    QCOMPARE(combo->currentText(), text);

    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(combo);
    QVERIFY(face);
    QCOMPARE(face->role(), QAccessible::ComboBox);
    // Name and value must stay apart: with "Variant" typed in, the name is still "データ型" and only
    // the value reads "Variant".
    QCOMPARE(face->text(QAccessible::Name), QStringLiteral("データ型"));
    QCOMPARE(face->text(QAccessible::Value), text);
    QVERIFY(face->state().editable);
    // Its parts are the drop-down list and the entry; the entry has no name a reader could take
    // for the combo's value.
    QCOMPARE(face->childCount(), 2);
    QAccessibleInterface* entry = face->child(1);
    QVERIFY(entry);
    QCOMPARE(entry->object(), combo->lineEdit());
    // The lookup must work in both directions, from index to child and from child back to index.
    QCOMPARE(face->indexOfChild(entry), 1);
    // This is the nameless entry that collectUnnamed() leaves out of its report.
    QVERIFY(entry->text(QAccessible::Name).isEmpty());
    // The action interface is optional in Qt and may be null, so it is checked before its actions
    // are asked for.
    QVERIFY(face->actionInterface());
    QVERIFY(face->actionInterface()->actionNames().contains(QAccessibleActionInterface::showMenuAction()));
}

// The focus entering a page passes through it: a reader says the page's tab before the field.
void tst_accessibility::pagesAreTabPagesNamedByTheirTabs() {
    QTabBar* tabs = m_main->tabs();
    QVERIFY(tabs);
    // The order must match the tabs, since a page's position here is used as its tab index:
    // pctMain is compared with tab 0 and pctDataType with tab 1.
    const QStringList pages{QStringLiteral("pctMain"), QStringLiteral("pctDataType")};
    for (int index = 0; index < pages.size(); ++index) {
        auto* page = m_main->window->findChild<QWidget*>(pages[index]);
        QVERIFY(page);
        QAccessibleInterface* face = QAccessible::queryAccessibleInterface(page);
        QVERIFY(face);
        QCOMPARE(face->role(), QAccessible::PageTab);
        // Compared with the live tab text, so a renamed tab must rename its page as well.
        QCOMPARE(face->text(QAccessible::Name), tabs->tabText(index));
    }
}

// Supplies main() with a QApplication, which the widgets need. The moc output is included below
// because the Q_OBJECT class is defined in a source file and not in a header.
QTEST_MAIN(tst_accessibility)
#include "tst_accessibility.moc"
