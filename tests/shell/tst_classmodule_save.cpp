#include "controls/CommandButton.h"
#include "model/clsProperties.h"
#include "pages/property/PropertyFixture.h"
#include "pages/property/frmImport.h"
#include "support/FileFaults.h"
#include "support/Recorders.h"
#include "support/TestFiles.h"

#include <QAction>
#include <QDir>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QScopeGuard>
#include <QStatusBar>
#include <QTemporaryDir>
#include <functional>
#include <sys/mount.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

// "クラスモジュールとして保存(&M)..." driven through the menu and the save dialog's seam: the file
// holds the page's two copies under the class header, a rejected class name or a refused write
// writes nothing and loses nothing, and the menu item follows whether the page shows a property.

namespace {

// Set in main: mounts made by this process are seen by it alone.
bool privateMounts = false;

QByteArray header(const QByteArray& className) {
    return "VERSION 1.0 CLASS\r\nBEGIN\r\n  MultiUse = -1  'True\r\nEND\r\nAttribute VB_Name = \"" +
           className +
           "\"\r\nAttribute VB_GlobalNameSpace = False\r\nAttribute VB_Creatable = False\r\n"
           "Attribute VB_PredeclaredId = False\r\nAttribute VB_Exposed = False\r\nOption Explicit\r\n\r\n";
}

// Opens ファイル(F) with the mouse and clicks the item in it.
void chooseMenuItem(frmMain& window, QAction* item) {
    QMenuBar* bar = window.menuBar();
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(window.mnuFile->menuAction()).center());
    QVERIFY(QTest::qWaitFor([&] { return window.mnuFile->isVisible(); }));
    QTest::mouseClick(window.mnuFile, Qt::LeftButton, {}, window.mnuFile->actionGeometry(item).center());
    // A disabled item leaves the menu open.
    if (window.mnuFile->isVisible())
        window.mnuFile->close();
    // The closed menu leaves no window active under the offscreen platform.
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
}

// The page with Name (String, Let and Get) and Items (Collection, Set and Get), Items moved up.
bool fillPage(PropertyFixture& f) {
    f.enter(u"Name"_s, u"String"_s);
    f.enter(u"Items"_s, u"Collection"_s, {}, false, true, true);
    f.clickLine(1);
    PropertyFixture::click(f.button(u"cmdMoveProperty_0"_s));
    return f.lines() == QStringList{u"Private colItems As Collection"_s, u"Private strName As String"_s};
}

const QByteArray PageModule = "Private colItems As Collection\r\n"
                              "Private strName As String\r\n"
                              "\r\n"
                              "Public Property Set Items(vNew As Collection)\r\n"
                              "\tSet colItems = vNew\r\n"
                              "End Property\r\n"
                              "\r\n"
                              "Public Property Get Items() As Collection\r\n"
                              "\tSet Items = colItems\r\n"
                              "End Property\r\n"
                              "\r\n"
                              "Public Property Let Name(vNew As String)\r\n"
                              "\tstrName = vNew\r\n"
                              "End Property\r\n"
                              "\r\n"
                              "Public Property Get Name() As String\r\n"
                              "\tName = strName\r\n"
                              "End Property\r\n";

QStringList entries(const QString& directory) {
    return QDir(directory).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

} // namespace

class tst_classmodule_save : public QObject {
    Q_OBJECT

private slots:
    void menuItemFollowsThePage();
    void writesThePageAsItsCopiesGiveIt();
    void replacingKeepsWhatThisRunDidNotWrite();
    void messageBoxModeNamesThePath();
    void importReadsTheModuleBack();
    void fullPageIsWritten();
    void rejectedClassNameWritesNothing_data();
    void rejectedClassNameWritesNothing();
    void cancelWritesNothing();
    void refusedWriteLosesNothing_data();
    void refusedWriteLosesNothing();
};

void tst_classmodule_save::menuItemFollowsThePage() {
    PropertyFixture f;
    QVERIFY(f.open());
    SaveFileRecorder chooser;
    QAction* item = f.window->mnuSaveClass;
    QVERIFY(!item->isEnabled());
    chooseMenuItem(*f.window, item);
    QVERIFY(chooser.requests.isEmpty());

    f.enter(u"Name"_s, u"String"_s);
    QVERIFY(item->isEnabled());
    f.enter(u"Age"_s, u"Long"_s);
    f.clickLine(0);
    PropertyFixture::click(f.button(u"cmdDelProperty"_s));
    QVERIFY(item->isEnabled());
    f.clickLine(0);
    PropertyFixture::click(f.button(u"cmdDelProperty"_s));
    QVERIFY(!item->isEnabled());
    // Undo brings the line back, and the item with it.
    f.list()->setFocus();
    PropertyFixture::key(Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(f.lines().size(), 1);
    QVERIFY(item->isEnabled());
    PropertyFixture::click(f.button(u"cmdClearAll"_s));
    QVERIFY(!item->isEnabled());
    f.list()->setFocus();
    PropertyFixture::key(Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(f.lines().size(), 1);
    QVERIFY(item->isEnabled());
    PropertyFixture::key(Qt::Key_Y, Qt::ControlModifier);
    QVERIFY(!item->isEnabled());

    // Enabled, it opens the dialog: the toolkit's save dialog over the window, for a .cls file.
    f.enter(u"Name"_s, u"String"_s);
    chooseMenuItem(*f.window, item);
    QCOMPARE(chooser.requests.size(), 1);
    QCOMPARE(chooser.requests[0].parent, f.window.get());
    QCOMPARE(chooser.requests[0].caption, u"クラスモジュールとして保存"_s);
    QCOMPARE(chooser.requests[0].filter, u"クラスモジュール (*.cls)"_s);
    QCOMPARE(chooser.requests[0].suggested, u"Class1.cls"_s);
    QCOMPARE(chooser.requests[0].defaultSuffix, u"cls"_s);
}

void tst_classmodule_save::writesThePageAsItsCopiesGiveIt() {
    PropertyFixture f;
    QVERIFY(f.open());
    QVERIFY(fillPage(f));
    QTemporaryDir folder;
    const QString target = folder.filePath(u"clsOrder.cls"_s);
    SaveFileRecorder chooser(target);
    chooseMenuItem(*f.window, f.window->mnuSaveClass);

    const QByteArray written = TestFiles::readAll(target);
    QCOMPARE(written, header("clsOrder") + PageModule);
    // What the two copy buttons give, as they give it.
    QCOMPARE(written, header("clsOrder") + f.copy(0).toLatin1() + "\r\n" + f.copy(1).toLatin1());
    f.window->gsb_MessageClear();
    chooseMenuItem(*f.window, f.window->mnuSaveClass);
    QCOMPARE(f.status(), u"確認 : クラスモジュール clsOrder.cls を保存しました。"_s);
    // The whole path in the tool tip; the message fits the bar.
    QCOMPARE(f.statusBar()->toolTip(), target);
    QCOMPARE(f.statusBar()->accessibleDescription(), target);
    QVERIFY(f.statusBar()->fontMetrics().horizontalAdvance(f.status()) < f.statusBar()->width() - 8);
    // Its own file replaced: no backup, no temporary file left.
    QCOMPARE(entries(folder.path()), QStringList{u"clsOrder.cls"_s});
    // The next message has no tool tip of its own.
    f.window->gsb_MessageClear();
    QVERIFY(f.statusBar()->toolTip().isEmpty());

    // The dialog starts in the folder last chosen.
    QCOMPARE(chooser.requests.last().suggested, folder.filePath(u"Class1.cls"_s));
}

void tst_classmodule_save::replacingKeepsWhatThisRunDidNotWrite() {
    PropertyFixture f;
    QVERIFY(f.open());
    QVERIFY(fillPage(f));
    QTemporaryDir folder;
    const QString target = folder.filePath(u"Class1.cls"_s);
    const QByteArray handMade = "Attribute VB_Name = \"Class1\"\r\n' by hand\r\n";
    TestFiles::writeAll(target, handMade);
    SaveFileRecorder chooser(target);
    chooseMenuItem(*f.window, f.window->mnuSaveClass);
    QCOMPARE(
        f.status(),
        u"確認 : クラスモジュール Class1.cls を保存しました。元の内容は Class1.cls.bak に残しました。"_s);
    QCOMPARE(TestFiles::readAll(target + u".bak"_s), handMade);
    QVERIFY(f.statusBar()->fontMetrics().horizontalAdvance(f.status()) < f.statusBar()->width() - 8);
    QCOMPARE(TestFiles::readAll(target), header("Class1") + PageModule);

    // Changed by someone else since: kept again, over the old backup.
    const QByteArray edited = header("Class1") + PageModule + "' edited\r\n";
    TestFiles::writeAll(target, edited);
    chooseMenuItem(*f.window, f.window->mnuSaveClass);
    QCOMPARE(TestFiles::readAll(target + u".bak"_s), edited);
    QCOMPARE(TestFiles::readAll(target), header("Class1") + PageModule);
    // What it wrote itself it replaces without a backup.
    TestFiles::writeAll(target + u".bak"_s, "old");
    chooseMenuItem(*f.window, f.window->mnuSaveClass);
    QCOMPARE(f.status(), u"確認 : クラスモジュール Class1.cls を保存しました。"_s);
    QCOMPARE(TestFiles::readAll(target + u".bak"_s), QByteArray("old"));
    QCOMPARE(entries(folder.path()), (QStringList{u"Class1.cls"_s, u"Class1.cls.bak"_s}));
}

void tst_classmodule_save::messageBoxModeNamesThePath() {
    // Without a status bar the box has room for the path.
    PropertyFixture f(2);
    QVERIFY(f.open());
    f.enter(u"Name"_s, u"String"_s);
    QTemporaryDir folder;
    const QString target = folder.filePath(u"Class1.cls"_s);
    SaveFileRecorder chooser(target);
    MessageBoxRecorder boxes;
    chooseMenuItem(*f.window, f.window->mnuSaveClass);
    QCOMPARE(boxes.boxes.size(), 1);
    QCOMPARE(boxes.boxes[0].text, u"クラスモジュール Class1.cls を保存しました。\r\n"_s + target);
    QCOMPARE(boxes.boxes[0].caption, u"確認"_s);
    QCOMPARE(boxes.boxes[0].style, 64);
}

void tst_classmodule_save::importReadsTheModuleBack() {
    // Written, emptied, opened again in the import dialog and added: the page is what it was.
    PropertyFixture f;
    QVERIFY(f.open());
    QVERIFY(fillPage(f));
    f.enter(u"Owner"_s, u"clsOwner"_s, u"mOwner"_s, false, true, false);
    f.enter(u"Count"_s, u"Long"_s, u"m_lngCount"_s, false, false, true);
    QCOMPARE(f.lines().size(), 4);
    const QString members = f.copy(0);
    const QString procedures = f.copy(1);
    QTemporaryDir folder;
    const QString target = folder.filePath(u"clsOrder.cls"_s);
    SaveFileRecorder chooser(target);
    chooseMenuItem(*f.window, f.window->mnuSaveClass);
    PropertyFixture::click(f.button(u"cmdClearAll"_s));
    QVERIFY(f.lines().isEmpty());

    OpenFileRecorder opener(target);
    QTest::keyClick(f.window.get(), Qt::Key_I, Qt::ControlModifier);
    frmImport* dialog = nullptr;
    QVERIFY(QTest::qWaitFor([&] {
        dialog = f.window->findChild<frmImport*>();
        return dialog && dialog->isVisible();
    }));
    PropertyFixture::click(dialog->cmdOpenFile);
    QCOMPARE(dialog->lblSummary->text(), u"可 3 件 / 注意 1 件 / 不可 0 件 / 無視 28 件"_s);
    PropertyFixture::click(dialog->cmdAdd);
    QVERIFY(QTest::qWaitFor([&] { return !f.window->findChild<frmImport*>(); }));
    QVERIFY(f.activate());
    QCOMPARE(f.copy(0), members);
    QCOMPARE(f.copy(1), procedures);
}

void tst_classmodule_save::fullPageIsWritten() {
    // 32767 properties, added as the import's add puts them on the page.
    PropertyFixture f;
    QVERIFY(f.open());
    std::vector<ImportPlan::Addition> additions;
    for (int i = 0; i < clsProperties::MaxCount; ++i) {
        const QString n = QString::number(i);
        additions.push_back({{u"P"_s + n, u"Long"_s, u"mlngP"_s + n, 1, 0, 1}, 0});
    }
    QCOMPARE(f.page->addImported(additions, 0), int(clsProperties::MaxCount));
    QTemporaryDir folder;
    const QString target = folder.filePath(u"clsFull.cls"_s);
    SaveFileRecorder chooser(target);
    chooseMenuItem(*f.window, f.window->mnuSaveClass);
    QCOMPARE(f.status(), u"確認 : クラスモジュール clsFull.cls を保存しました。"_s);
    const QByteArray written = TestFiles::readAll(target);
    QVERIFY(written == header("clsFull") + f.copy(0).toLatin1() + "\r\n" + f.copy(1).toLatin1());
    QVERIFY(written.endsWith(
        "Public Property Get P32766() As Long\r\n\tP32766 = mlngP32766\r\nEnd Property\r\n"));
}

void tst_classmodule_save::rejectedClassNameWritesNothing_data() {
    QTest::addColumn<QString>("name");
    QTest::newRow("starts with a digit") << u"1Class.cls"_s;
    QTest::newRow("41 characters") << QString(41, u'C') + u".cls"_s;
    QTest::newRow("a dot in the name") << u"my.class.cls"_s;
    QTest::newRow("a blank") << u"Class 1.cls"_s;
    QTest::newRow("Japanese") << u"顧客.cls"_s;
    QTest::newRow("suffix alone") << u".cls"_s;
}

void tst_classmodule_save::rejectedClassNameWritesNothing() {
    QFETCH(QString, name);
    PropertyFixture f;
    QVERIFY(f.open());
    f.enter(u"Name"_s, u"String"_s);
    QTemporaryDir folder;
    SaveFileRecorder chooser(folder.filePath(name));
    ErrorRecorder errors;
    chooseMenuItem(*f.window, f.window->mnuSaveClass);
    QCOMPARE(f.status(), u"注意 : クラス名を正しく入力してください。"_s);
    QVERIFY(entries(folder.path()).isEmpty());
    QVERIFY(errors.errors.isEmpty());
}

void tst_classmodule_save::cancelWritesNothing() {
    PropertyFixture f;
    QVERIFY(f.open());
    f.enter(u"Name"_s, u"String"_s);
    f.copy(0);
    const QString before = f.status();
    SaveFileRecorder chooser;
    chooseMenuItem(*f.window, f.window->mnuSaveClass);
    QCOMPARE(chooser.requests.size(), 1);
    QCOMPARE(f.status(), before);
    // Nothing was chosen: the next dialog starts where the first did.
    chooseMenuItem(*f.window, f.window->mnuSaveClass);
    QCOMPARE(chooser.requests.last().suggested, u"Class1.cls"_s);
}

void tst_classmodule_save::refusedWriteLosesNothing_data() {
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("reason");
    const QString denied = u"書き込みが許可されていません。"_s;
    const QString full = u"ディスクがいっぱいです。"_s;
    // Through the catalog's fault hook, one step of the write after the other.
    QTest::newRow("open refused: read-only folder") << u"hook open denied"_s << denied;
    QTest::newRow("write refused otherwise") << u"hook write other"_s << u"書き込めません (エラー 75)。"_s;
    QTest::newRow("flush refused: full disk") << u"hook flush full"_s << full;
    QTest::newRow("write refused: full disk") << u"hook write full"_s << full;
    QTest::newRow("replace refused") << u"hook commit denied"_s << denied;
    // From the system itself.
    QTest::newRow("full file system") << u"full file system"_s << full;
    QTest::newRow("read-only file system") << u"read-only file system"_s << denied;
    QTest::newRow("write-protected file") << u"write-protected file"_s << denied;
    QTest::newRow("folder without write permission") << u"read-only folder"_s << denied;
    QTest::newRow("target is a folder") << u"folder"_s << u"同じ名前のフォルダがあります。"_s;
    QTest::newRow("name without a code page 932 form")
        << u"name"_s << u"名前に Shift_JIS にない文字があります。"_s;
}

void tst_classmodule_save::refusedWriteLosesNothing() {
    QFETCH(QString, fault);
    QFETCH(QString, reason);
    PropertyFixture f;
    QVERIFY(f.open());
    QVERIFY(fillPage(f));
    QTemporaryDir folder;
    QString target = folder.filePath(u"Class1.cls"_s);
    std::function<void()> lift = [] {};
    std::function<void()> release = [] {};
    const auto cleanUp = qScopeGuard([&] {
        lift();
        release();
    });
    const QByteArray path = QFile::encodeName(folder.path());
    if (fault.startsWith(u"hook"_s)) {
        lift = FileFaults::refuseStep(fault);
    } else if (fault == u"full file system"_s || fault == u"read-only file system"_s) {
        if (!privateMounts)
            QSKIP("mounting a file system needs root and a mount namespace of the test's own");
        QVERIFY(mount("tolvane-test", path.constData(), "tmpfs", 0, "size=64k") == 0);
        release = [path] { umount2(path.constData(), MNT_DETACH); };
    } else if (fault == u"read-only folder"_s && geteuid() == 0) {
        QSKIP("root writes into any folder");
    } else if (fault == u"folder"_s) {
        QVERIFY(QDir(folder.path()).mkdir(u"Class1.cls"_s));
    } else if (fault == u"name"_s) {
        target = folder.filePath(u"Class1.cl\u00e9"_s);
    }
    // The old file, which must stay as it is.
    const QByteArray old = "' the old module\r\n";
    if (fault != u"folder"_s)
        TestFiles::writeAll(target, old);
    if (fault == u"full file system"_s) {
        QVERIFY(FileFaults::fillUp(folder.path()));
        lift = [&folder] { QFile::remove(folder.filePath(u"filler"_s)); };
    } else if (fault == u"read-only file system"_s) {
        QVERIFY(mount(nullptr, path.constData(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) == 0);
        lift = [path] { mount(nullptr, path.constData(), nullptr, MS_REMOUNT, nullptr); };
    } else if (fault == u"read-only folder"_s) {
        QVERIFY(QFile::setPermissions(folder.path(), QFile::ReadOwner | QFile::ExeOwner));
        lift = [&folder] {
            QFile::setPermissions(folder.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        };
    } else if (fault == u"write-protected file"_s) {
        QVERIFY(QFile::setPermissions(target, QFile::ReadOwner));
        lift = [target] { QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner); };
    }
    const QStringList before = entries(folder.path());

    SaveFileRecorder chooser(target);
    ErrorRecorder errors;
    chooseMenuItem(*f.window, f.window->mnuSaveClass);
    const QString name = QFileInfo(target).fileName();
    const QString message = u"警告 : クラスモジュール "_s + name + u" を保存できません。"_s + reason;
    QCOMPARE(f.status(), message);
    // The path in the tool tip, and what the system said of a refused write.
    QVERIFY2(f.statusBar()->toolTip() == target || f.statusBar()->toolTip().startsWith(target + u"\n"_s),
             qPrintable(f.statusBar()->toolTip()));
    // The message fits the bar; the path is in the tool tip.
    QVERIFY2(f.statusBar()->fontMetrics().horizontalAdvance(f.status()) < f.statusBar()->width() - 8,
             qPrintable(u"%1 of %2"_s.arg(f.statusBar()->fontMetrics().horizontalAdvance(f.status()))
                            .arg(f.statusBar()->width())));
    // Expected failures: no error report.
    QVERIFY(errors.errors.isEmpty());
    // The old file stays byte for byte, no temporary file and no backup are left.
    if (fault != u"folder"_s)
        QCOMPARE(TestFiles::readAll(target), old);
    QCOMPARE(entries(folder.path()), before);
    // The page keeps the user's work.
    QCOMPARE(f.lines(), (QStringList{u"Private colItems As Collection"_s, u"Private strName As String"_s}));

    // With the cause gone, the same save goes through; the file it replaces was not its own.
    lift();
    lift = [] {};
    if (fault == u"folder"_s || fault == u"name"_s)
        return;
    chooseMenuItem(*f.window, f.window->mnuSaveClass);
    QCOMPARE(
        f.status(),
        u"確認 : クラスモジュール Class1.cls を保存しました。元の内容は Class1.cls.bak に残しました。"_s);
    QCOMPARE(TestFiles::readAll(target), header("Class1") + PageModule);
    QCOMPARE(TestFiles::readAll(target + u".bak"_s), old);
}

int main(int argc, char* argv[]) {
    // Before any thread exists: the namespace is then the whole process's.
    privateMounts = FileFaults::privateMounts();
    QApplication application(argc, argv);
    tst_classmodule_save test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_classmodule_save.moc"
