#include "controls/ListBox.h"
#include "shell/frmAbout.h"
#include "shell/frmMain.h"
#include "support/MainWindowFixture.h"
#include "support/Recorders.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QStatusBar>
#include <QTest>
#include <memory>

// What a screen reader hears: every control of both pages and of the About box names itself.
// Input controls take their label's caption, buttons and check boxes their caption without the
// "&" of the access key, the About box's links their address.

namespace {

QString accessibleName(QWidget* widget) {
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(widget);
    return face ? face->text(QAccessible::Name) : QString();
}

// The roles a user reaches and acts on; each must carry a name.
bool isControl(QAccessible::Role role) {
    switch (role) {
    case QAccessible::EditableText:
    case QAccessible::ComboBox:
    case QAccessible::List:
    case QAccessible::CheckBox:
    case QAccessible::RadioButton:
    case QAccessible::PushButton:
    case QAccessible::Grouping:
        return true;
    default:
        return false;
    }
}

// A control's object name, or for an unnamed part its owner's name and the part's class.
QString describe(QAccessibleInterface* face) {
    const QObject* object = face->object();
    if (!object)
        return QStringLiteral("role %1").arg(face->role());
    if (!object->objectName().isEmpty())
        return object->objectName();
    const QObject* owner = object->parent();
    return (owner ? owner->objectName() : QString()) + QStringLiteral("'s ") +
           QLatin1StringView(object->metaObject()->className());
}

// Walks the accessible tree below a page and gives each unnamed control as "objectName (role)".
void collectUnnamed(QAccessibleInterface* face, QStringList& unnamed) {
    for (int index = 0; index < face->childCount(); ++index) {
        QAccessibleInterface* child = face->child(index);
        if (!child || child->state().invisible)
            continue;
        if (isControl(child->role()) && child->text(QAccessible::Name).isEmpty()) {
            unnamed << describe(child);
        }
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

private:
    std::unique_ptr<ErrorRecorder> m_errors;
    std::unique_ptr<MessageBoxRecorder> m_boxes;
    std::unique_ptr<MainWindowFixture> m_main;
};

void tst_accessibility::init() {
    m_errors = std::make_unique<ErrorRecorder>();
    m_boxes = std::make_unique<MessageBoxRecorder>();
    m_main = std::make_unique<MainWindowFixture>();
    QVERIFY(m_main->openWindow("[Parameter]\r\nParameter=vNewValue\r\n"
                               "[0]\r\nType=String\r\nPrefix=str\r\nIsObject=0\r\n"
                               "[1]\r\nType=Long\r\nPrefix=lng\r\nIsObject=0\r\n"
                               "[2]\r\nType=Collection\r\nPrefix=col\r\nIsObject=1\r\n"));
}

void tst_accessibility::cleanup() {
    m_main.reset();
    m_boxes.reset();
    m_errors.reset();
}

void tst_accessibility::pageControlsAreNamed_data() {
    QTest::addColumn<QString>("page");
    QTest::addColumn<QString>("label"); // the caption's label, where the control has one
    QTest::addColumn<QString>("name");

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
    auto* control = panel->findChild<QWidget*>(controlName);
    QVERIFY2(control, qPrintable(controlName + QStringLiteral(" is not on ") + page));

    QCOMPARE(accessibleName(control), name);

    if (label.isEmpty())
        return;
    // The label is tied to its field, so that a reader can also go from one to the other.
    auto* caption = panel->findChild<QLabel*>(label);
    QVERIFY2(caption, qPrintable(label));
    QCOMPARE(caption->text(), name);
    QCOMPARE(caption->buddy(), control);
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(control);
    QVERIFY(face);
    if (face->role() == QAccessible::List)
        return; // Qt's list views report no relations at all
    const auto labelledBy = face->relations(QAccessible::Label);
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
    QVERIFY2(unnamed.isEmpty(), qPrintable(QStringLiteral("unnamed: ") + unnamed.join(QStringLiteral(", "))));
}

// The entry buttons change caption between add and update; what is heard changes with it.
void tst_accessibility::entryButtonNameFollowsItsCaption() {
    QVERIFY(m_main->tabs());
    m_main->clickTab(1);
    auto* page = m_main->window->findChild<QWidget*>(QStringLiteral("pctDataType"));
    QVERIFY(page);
    QTRY_VERIFY(page->isVisible());
    auto* list = page->findChild<ListBox*>(QStringLiteral("lstDataType"));
    auto* entry = page->findChild<QAbstractButton*>(QStringLiteral("cmdEntryType"));
    QVERIFY(list && entry);
    QCOMPARE(list->count(), 3);

    MainWindowFixture::clickListLine(list, 1);
    QCOMPARE(entry->text(), QStringLiteral("更新(&E)"));
    QCOMPARE(accessibleName(entry), QStringLiteral("更新(E)"));

    auto* clear = page->findChild<QAbstractButton*>(QStringLiteral("cmdClearType"));
    QVERIFY(clear);
    MainWindowFixture::click(clear);
    QCOMPARE(entry->text(), QStringLiteral("追加(&E)"));
    QCOMPARE(accessibleName(entry), QStringLiteral("追加(E)"));
}

void tst_accessibility::aboutLinksAreNamedByTheirAddress() {
    frmAbout about(m_main->window.get());
    for (int index = 0; index < 2; ++index) {
        const auto i = static_cast<std::size_t>(index);
        auto* web = about.findChild<QWidget*>(QStringLiteral("txtURL_%1").arg(index));
        auto* mail = about.findChild<QWidget*>(QStringLiteral("txtMailTo_%1").arg(index));
        QVERIFY(web && mail);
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
    QVERIFY(QTest::qWaitForWindowActive(&about));
    QTRY_VERIFY(about.isAncestorOf(QApplication::focusWidget()));
    QWidget* focused = QApplication::focusWidget();
    QVERIFY2(!accessibleName(focused).isEmpty(), qPrintable(focused->objectName()));
    QCOMPARE(focused, static_cast<QWidget*>(about.txtURL[0]));
}

QTEST_MAIN(tst_accessibility)
#include "tst_accessibility.moc"
