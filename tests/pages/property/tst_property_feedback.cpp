#include "PropertyFixture.h"

#include "controls/AccessibleControls.h"
#include "controls/CommandButton.h"
#include "pages/property/frmImport.h"
#include "shell/frmMain.h"
#include "support/Recorders.h"

#include <QAccessible>
#include <QAction>
#include <QStatusBar>

// What the property page's commands tell beyond the page: each says its result to a screen reader
// through the status bar's notification, the bar itself left as the commands leave it; the ones
// that can take long at the list's limit show the busy pointer.
class TestPropertyFeedback : public QObject {
    Q_OBJECT

private slots:
    void commandsAreAnnounced_data();
    void commandsAreAnnounced();
    void importIsAnnouncedByItsMessage();
    void batchesShowTheBusyPointer_data();
    void batchesShowTheBusyPointer();
};

namespace {

enum class Action { Add, Update, Delete, ClearAll, Undo, Redo, UndoNothing, RedoNothing };

// What the page does before the action: nothing further, or one of its commands on Beta.
enum class Before { Nothing, Update, Delete, ClearAll };

// The notification child of the status bar, and each time it is shown.
class Notification : public QObject {
public:
    explicit Notification(const PropertyFixture& f) {
        widget = f.statusBar()->findChild<Announcement*>();
        if (widget)
            widget->installEventFilter(this);
    }
    QString name() const {
        QAccessibleInterface* face = QAccessible::queryAccessibleInterface(widget);
        return face ? face->text(QAccessible::Name) : QString();
    }
    QAccessible::Role role() const {
        QAccessibleInterface* face = QAccessible::queryAccessibleInterface(widget);
        return face ? face->role() : QAccessible::NoRole;
    }
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Show)
            ++shown;
        return false;
    }

    Announcement* widget = nullptr;
    int shown = 0;
};

void undo() {
    PropertyFixture::key(Qt::Key_Z, Qt::ControlModifier);
}
void redo() {
    PropertyFixture::key(Qt::Key_Y, Qt::ControlModifier);
}

// The focus on a control of the page with no undo of its own.
bool focusList(const PropertyFixture& f) {
    f.list()->setFocus(Qt::TabFocusReason);
    return QTest::qWaitFor([&] { return f.list()->hasFocus(); });
}

// Opens the import dialog from its menu item, pastes the text and adds its rows.
bool import(PropertyFixture& f, const QString& text) {
    f.window->mnuImport->trigger();
    frmImport* dialog = nullptr;
    if (!QTest::qWaitFor([&] { return (dialog = f.window->findChild<frmImport*>()) && dialog->isVisible(); }))
        return false;
    dialog->activateWindow();
    if (!QTest::qWaitFor([&] { return QApplication::activeWindow() == dialog; }))
        return false;
    dialog->txtDeclarations->setPlainText(text);
    if (!QTest::qWaitFor([&] { return dialog->cmdAdd->isEnabled(); }))
        return false;
    PropertyFixture::click(dialog->cmdAdd);
    if (!QTest::qWaitFor([&] { return !f.window->findChild<frmImport*>(); }))
        return false;
    // After a modal box no window is active under the offscreen platform.
    f.window->activateWindow();
    return QTest::qWaitForWindowActive(f.window.get());
}

} // namespace

void TestPropertyFeedback::commandsAreAnnounced_data() {
    QTest::addColumn<Before>("before");
    QTest::addColumn<Action>("action");
    QTest::addColumn<QString>("said");
    const Before none = Before::Nothing;
    QTest::newRow("add") << none << Action::Add << u"Gamma を追加しました。"_qs;
    QTest::newRow("update") << none << Action::Update << u"Beta を更新しました。"_qs;
    QTest::newRow("delete") << none << Action::Delete << u"Beta を削除しました。"_qs;
    QTest::newRow("clear all") << none << Action::ClearAll << u"2 件のプロパティを消去しました。"_qs;
    QTest::newRow("undo of an add") << none << Action::Undo << u"追加 Beta を元に戻しました。"_qs;
    QTest::newRow("undo of an update")
        << Before::Update << Action::Undo << u"更新 Beta を元に戻しました。"_qs;
    QTest::newRow("undo of a delete") << Before::Delete << Action::Undo << u"削除 Beta を元に戻しました。"_qs;
    QTest::newRow("undo of clear all")
        << Before::ClearAll << Action::Undo << u"全消去 2 件 を元に戻しました。"_qs;
    QTest::newRow("redo of an add") << none << Action::Redo << u"追加 Beta をやり直しました。"_qs;
    QTest::newRow("undo, nothing to undo") << none << Action::UndoNothing << u"元に戻す操作はありません。"_qs;
    QTest::newRow("redo, nothing to redo") << none << Action::RedoNothing << u"やり直す操作はありません。"_qs;
}

void TestPropertyFeedback::commandsAreAnnounced() {
    QFETCH(Before, before);
    QFETCH(Action, action);
    QFETCH(QString, said);
    PropertyFixture f;
    QVERIFY(f.open());
    Notification notification(f);
    QVERIFY(notification.widget);
    QCOMPARE(notification.role(), QAccessible::Notification);
    if (action != Action::UndoNothing) {
        f.enter(u"Alpha"_qs, u"String"_qs);
        f.enter(u"Beta"_qs, u"Long"_qs);
    }
    if (action == Action::Redo || action == Action::RedoNothing) {
        QVERIFY(focusList(f));
        if (action == Action::Redo)
            undo();
    }
    if (action == Action::Update || action == Action::Delete || before == Before::Update ||
        before == Before::Delete)
        f.clickLine(1);
    if (before == Before::Update) {
        f.setBoxes(false, false, true);
        PropertyFixture::click(f.button(u"cmdEntryProperty"_qs));
    } else if (before == Before::Delete) {
        PropertyFixture::click(f.button(u"cmdDelProperty"_qs));
    } else if (before == Before::ClearAll) {
        PropertyFixture::click(f.button(u"cmdClearAll"_qs));
    }
    notification.shown = 0;

    switch (action) {
    case Action::Add:
        f.enter(u"Gamma"_qs, u"Long"_qs);
        break;
    case Action::Update:
        f.setBoxes(false, false, true);
        PropertyFixture::click(f.button(u"cmdEntryProperty"_qs));
        break;
    case Action::Delete:
        PropertyFixture::click(f.button(u"cmdDelProperty"_qs));
        break;
    case Action::ClearAll:
        PropertyFixture::click(f.button(u"cmdClearAll"_qs));
        break;
    case Action::Undo:
    case Action::UndoNothing:
        QVERIFY(focusList(f));
        undo();
        break;
    case Action::Redo:
    case Action::RedoNothing:
        redo();
        break;
    }

    QCOMPARE(notification.name(), said);
    QVERIFY(notification.widget->isVisible());
    QCOMPARE(notification.shown, 1);
    // The bar shows what the command leaves there: nothing.
    QCOMPARE(f.status(), QString());
}

// The import's message is on the bar, and the bar's own notification says it; its undo says what it
// took back.
void TestPropertyFeedback::importIsAnnouncedByItsMessage() {
    PropertyFixture f;
    QVERIFY(f.open());
    Notification notification(f);
    QVERIFY(import(
        f, u"Private mstrName As String\r\nPrivate mlngCount As Long\r\nDim m_colItems As Collection"_qs));
    QCOMPARE(f.lines().size(), 3);
    const QString message = u"確認 : 3 件のプロパティを追加しました。"_qs;
    QCOMPARE(f.status(), message);
    QCOMPARE(notification.name(), message);
    QVERIFY(notification.widget->isVisible());

    QVERIFY(focusList(f));
    undo();
    QCOMPARE(f.lines(), QStringList());
    QCOMPARE(notification.name(), u"取り込み 3 件 を元に戻しました。"_qs);
    QCOMPARE(f.status(), QString());
}

void TestPropertyFeedback::batchesShowTheBusyPointer_data() {
    QTest::addColumn<QString>("step");
    QTest::addColumn<bool>("busy");
    QTest::newRow("clear all") << u"clear all"_qs << true;
    QTest::newRow("undo of clear all") << u"clear all, undo"_qs << true;
    QTest::newRow("redo of clear all") << u"clear all, undo, redo"_qs << true;
    QTest::newRow("import") << u"import"_qs << true;
    QTest::newRow("undo of an import") << u"import, undo"_qs << true;
    QTest::newRow("redo of an import") << u"import, undo, redo"_qs << true;
    QTest::newRow("add: quick at any size") << u"add"_qs << false;
    QTest::newRow("undo of an add") << u"add, undo"_qs << false;
}

// The recorder hears the pointer turn busy during the last step and back once the event loop has it
// again; quick commands leave it alone.
void TestPropertyFeedback::batchesShowTheBusyPointer() {
    QFETCH(QString, step);
    QFETCH(bool, busy);
    PropertyFixture f;
    QVERIFY(f.open());
    f.enter(u"Alpha"_qs, u"String"_qs);
    const QStringList steps = step.split(u", "_qs);
    std::unique_ptr<BusyPointerRecorder> recorder;
    for (qsizetype i = 0; i < steps.size(); ++i) {
        if (i == steps.size() - 1) {
            BusyPointerRecorder::returnToEventLoop();
            recorder = std::make_unique<BusyPointerRecorder>();
        }
        const QString& what = steps[i];
        if (what == u"clear all") {
            PropertyFixture::click(f.button(u"cmdClearAll"_qs));
        } else if (what == u"import") {
            QVERIFY(import(f, u"Private mstrName As String\r\nPrivate mlngCount As Long"_qs));
        } else if (what == u"add") {
            f.enter(u"Beta"_qs, u"Long"_qs);
        } else {
            QVERIFY(focusList(f));
            if (what == u"undo")
                undo();
            else
                redo();
        }
    }
    BusyPointerRecorder::returnToEventLoop();
    QCOMPARE(recorder->switches, busy ? QList<bool>({true, false}) : QList<bool>());
    QCOMPARE(recorder->depth, 0);
}

QTEST_MAIN(TestPropertyFeedback)
#include "tst_property_feedback.moc"
