#include "PropertyFixture.h"
#include "support/Recorders.h"
#include "support/TestFiles.h"

#include "controls/CommandButton.h"
#include "pages/property/ImportTableModel.h"
#include "pages/property/frmImport.h"

#include <QAbstractItemModel>
#include <QAccessible>
#include <QHeaderView>
#include <QLabel>
#include <QTableView>
#include <QTextBlock>
#include <QTextDocument>
#include <algorithm>

// The import of declarations, driven through the real dialog over the real main window: the menu
// key, pasting, the preview, cell edits, unticking, adding, opening a module file.
class TestImport : public QObject {
    Q_OBJECT

private slots:
    void opensModalFromTheMenuKey();
    void pasteEditUntickAndAdd();
    void previewFollowsTheTextAfterAPause();
    void ignoredRowsShowOnRequest();
    void copiedDeclarationsReadBackAfterClearAll();
    void cancelAddsNothing();
    void batchIsUndoneAndRedoneAsOneStep();
    void rowsBeyondTheLimitAreRefused();
    void opensAModuleFile();
    void everyRowIsReachedByTheArrowKeys();
    void boxesAreCheckBoxesToAScreenReader();
    void overlongLineIsShownCut_data();
    void overlongLineIsShownCut();
    void fileThatCannotBeReadIsAClearError_data();
    void fileThatCannotBeReadIsAClearError();

private:
    static frmImport* openImport(PropertyFixture& f);
    static void paste(frmImport* dialog, const QString& text, int timeout = 3000);
    static QString cell(const frmImport* dialog, int line, int column);
    static Qt::CheckState checkOf(const frmImport* dialog, int line, int column);
    static void editCell(frmImport* dialog, int line, int column, const QString& text);
    static void toggleCell(frmImport* dialog, int line, int column);
    static void clickBox(frmImport* dialog, int line, int column);
    static QString joinedBlocks(const PropertyFixture& f);
};

// Returns null when no dialog turns up or when it does not become the active window, so callers
// check the result before using it.
frmImport* TestImport::openImport(PropertyFixture& f) {
    QTest::keyClick(f.window.get(), Qt::Key_I, Qt::ControlModifier);
    frmImport* dialog = nullptr;
    // The wait's own result is dropped because the pointer already tells whether a dialog was
    // found.
    static_cast<void>(QTest::qWaitFor([&] {
        dialog = f.window->findChild<frmImport*>();
        return dialog && dialog->isVisible();
    }));
    if (dialog) {
        dialog->activateWindow();
        // Under the offscreen platform the application follows the activation a little later.
        if (!QTest::qWaitFor([&] { return QApplication::activeWindow() == dialog; }))
            return nullptr;
    }
    return dialog;
}

// Pastes through the clipboard into the declaration box, as a user does, and waits for the preview
// to follow.
void TestImport::paste(frmImport* dialog, const QString& text, int timeout) {
    QApplication::clipboard()->setText(text);
    QTest::mouseClick(dialog->txtDeclarations->viewport(), Qt::LeftButton);
    // Selecting everything first makes the paste replace the old text instead of adding to it.
    QTest::keyClick(dialog->txtDeclarations, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(dialog->txtDeclarations, Qt::Key_V, Qt::ControlModifier);
    // The Add button is disabled while the preview is behind the text, so its return marks the
    // preview as current. Text without a row to add just runs into the timeout, and no failure is
    // reported here.
    static_cast<void>(QTest::qWaitFor([&] { return dialog->cmdAdd->isEnabled(); }, timeout));
}

// Reads the model and not the screen, so rows far outside the visible part work too. The line is
// the zero-based grid row, not the line number in the pasted text.
QString TestImport::cell(const frmImport* dialog, int line, int column) {
    const QAbstractItemModel* model = dialog->grdPreview->model();
    return model->data(model->index(line, column), Qt::DisplayRole).toString();
}

// A cell without a check state also comes back as Unchecked, because an empty variant converts to
// the zero value.
Qt::CheckState TestImport::checkOf(const frmImport* dialog, int line, int column) {
    const QAbstractItemModel* model = dialog->grdPreview->model();
    return model->data(model->index(line, column), Qt::CheckStateRole).value<Qt::CheckState>();
}

// Double-clicks the cell, types the text into its editor and commits it with Enter.
void TestImport::editCell(frmImport* dialog, int line, int column, const QString& text) {
    QTableView* view = dialog->grdPreview;
    const QModelIndex index = view->model()->index(line, column);
    // A cell outside the viewport has a rectangle the mouse cannot hit, so it is scrolled into
    // view before its position is taken.
    view->scrollTo(index);
    const QPoint at = view->visualRect(index).center();
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, at);
    auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    // On failure this leaves only the helper. The calling test is marked as failed but still runs
    // its next line.
    QVERIFY(editor);
    editor->selectAll();
    QTest::keyClicks(editor, text);
    QTest::keyClick(editor, Qt::Key_Return);
    // The view commits and closes the editor from the event loop.
    QTRY_VERIFY(QApplication::focusWidget() != editor);
}

// Makes the cell current with a click and toggles its box with Space.
void TestImport::toggleCell(frmImport* dialog, int line, int column) {
    QTableView* view = dialog->grdPreview;
    const QModelIndex index = view->model()->index(line, column);
    QRect rect = view->visualRect(index);
    // Clicked at the right end, away from the box itself.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, QPoint(rect.right() - 2, rect.center().y()));
    // Space acts on the current cell, so a click that landed elsewhere must be caught before the
    // key is sent.
    QCOMPARE(view->currentIndex(), index);
    QTest::keyClick(view, Qt::Key_Space);
}

// Clicks on the box at the left of the cell.
void TestImport::clickBox(frmImport* dialog, int line, int column) {
    QTableView* view = dialog->grdPreview;
    // Does not scroll, so the cell has to be visible already.
    const QRect rect = view->visualRect(view->model()->index(line, column));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, QPoint(rect.left() + 10, rect.center().y()));
}

// What the procedure box must hold: the listed properties' blocks in list order, one CR LF between.
QString TestImport::joinedBlocks(const PropertyFixture& f) {
    // Each block already ends in CR LF, so the one put between two blocks shows as an empty line.
    QStringList blocks;
    for (const QString& line : f.lines())
        blocks << f.data->Properties().SearchProperty(line)->Procedures();
    return blocks.join(u"\r\n"_qs);
}

void TestImport::opensModalFromTheMenuKey() {
    PropertyFixture f;
    QVERIFY(f.open());
    frmImport* dialog = openImport(f);
    QVERIFY(dialog);
    QCOMPARE(dialog->windowTitle(), u"宣言から取り込み"_qs);
    QCOMPARE(dialog->parentWidget(), f.window.get());
    QVERIFY(dialog->isModal());
    QCOMPARE(QApplication::activeModalWidget(), dialog);
    // Resizable, unlike the main window.
    QVERIFY(dialog->minimumSize() != dialog->maximumSize());
    QCOMPARE(dialog->lblSummary->text(), u"可 0 件 / 注意 0 件 / 不可 0 件 / 無視 0 件"_qs);
    // With no text there are no rows, so there is nothing to add.
    QVERIFY(!dialog->cmdAdd->isEnabled());
    const QStringList headers = [&] {
        QStringList all;
        for (int column = 0; column < dialog->grdPreview->model()->columnCount(); ++column)
            all << dialog->grdPreview->model()->headerData(column, Qt::Horizontal).toString();
        return all;
    }();
    // Fixes the number and the order of the columns; a column added or moved in the model has to
    // be changed here as well.
    QCOMPARE(headers, QStringList({u"取込"_qs, u"行"_qs, u"状態"_qs, u"プロパティ名"_qs, u"データ型"_qs,
                                   u"メンバ変数名"_qs, u"Let"_qs, u"Set"_qs, u"Get"_qs, u"メッセージ"_qs}));
}

void TestImport::pasteEditUntickAndAdd() {
    PropertyFixture f;
    QVERIFY(f.open());
    f.enter(u"Title"_qs, u"String"_qs, u"mstrTitle"_qs);
    frmImport* dialog = openImport(f);
    QVERIFY(dialog);
    paste(
        dialog,
        u"Option Explicit\r\nPrivate mstrName As String\r\nPrivate m_colItems As Collection\r\n"
        u"Private mlngCount&, mlngAge As Long\r\nPrivate mstrTitle As String\r\nPrivate mlngA(3) As Long\r\n"_qs);
    QCOMPARE(dialog->lblSummary->text(), u"可 4 件 / 注意 0 件 / 不可 2 件 / 無視 1 件"_qs);
    QCOMPARE(dialog->grdPreview->model()->rowCount(), 6);
    QCOMPARE(cell(dialog, 4, ImportTableModel::State), u"不可"_qs);
    QCOMPARE(cell(dialog, 4, ImportTableModel::Message), u"5 行目: プロパティ名が重複しています。"_qs);
    // Let and Set are enabled as the editor enables them for the type; a disabled box is greyed and
    // cannot be ticked, its cell still reached by the keyboard.
    const QAbstractItemModel* model = dialog->grdPreview->model();
    const auto greyed = [&](int line, int column) {
        const QModelIndex index = model->index(line, column);
        return index.data(ImportTableModel::GreyedRole).toBool() &&
               !(index.flags() & Qt::ItemIsUserCheckable) && (index.flags() & Qt::ItemIsEnabled);
    };
    QVERIFY(greyed(1, ImportTableModel::Let));
    QVERIFY(model->flags(model->index(1, ImportTableModel::Set)) & Qt::ItemIsUserCheckable);
    QVERIFY(!greyed(1, ImportTableModel::Set));
    QVERIFY(greyed(0, ImportTableModel::Set));

    // Age is left out by the user; a refused row cannot be ticked that way.
    clickBox(dialog, 3, ImportTableModel::Take);
    QCOMPARE(checkOf(dialog, 3, ImportTableModel::Take), Qt::Unchecked);
    clickBox(dialog, 4, ImportTableModel::Take);
    QCOMPARE(checkOf(dialog, 4, ImportTableModel::Take), Qt::Unchecked);
    // Renaming the refused row, then its member, takes it; each edit re-checks the rows below.
    editCell(dialog, 4, ImportTableModel::PropertyName, u"Caption"_qs);
    QCOMPARE(cell(dialog, 4, ImportTableModel::Message), u"5 行目: メンバ変数名が重複しています。"_qs);
    editCell(dialog, 4, ImportTableModel::MemberName, u"mstrCaption"_qs);
    QCOMPARE(cell(dialog, 4, ImportTableModel::State), u"可"_qs);
    QCOMPARE(checkOf(dialog, 4, ImportTableModel::Take), Qt::Checked);
    editCell(dialog, 0, ImportTableModel::MemberName, u"m_strName"_qs);
    // Count keeps only its Get.
    toggleCell(dialog, 2, ImportTableModel::Let);
    QCOMPARE(dialog->lblSummary->text(), u"可 5 件 / 注意 0 件 / 不可 1 件 / 無視 1 件"_qs);

    MainWindowFixture::click(dialog->cmdAdd);
    QTRY_VERIFY(!f.window->findChild<frmImport*>());
    QVERIFY(f.activate());

    QCOMPARE(f.lines(), QStringList({u"Private mstrTitle As String"_qs, u"Private m_strName As String"_qs,
                                     u"Private m_colItems As Collection"_qs, u"Private mlngCount As Long"_qs,
                                     u"Private mstrCaption As String"_qs}));
    QCOMPARE(f.status(), u"確認 : 4 件のプロパティを追加しました。2 件は取り込めませんでした。"_qs);
    QCOMPARE(
        f.property(u"Items"_qs)->Procedures(),
        u"Public Property Set Items(vNew As Collection)\r\n\tSet m_colItems = vNew\r\nEnd Property\r\n\r\n"
        u"Public Property Get Items() As Collection\r\n\tSet Items = m_colItems\r\nEnd Property\r\n"_qs);
    QCOMPARE(f.property(u"Count"_qs)->Procedures(),
             u"Public Property Get Count() As Long\r\n\tCount = mlngCount\r\nEnd Property\r\n"_qs);
    QCOMPARE(f.property(u"Caption"_qs)->MemberName(), u"mstrCaption"_qs);
    QCOMPARE(f.property(u"Age"_qs), nullptr);
    QCOMPARE(f.shownProcedures(), joinedBlocks(f));
    QCOMPARE(f.copy(1), joinedBlocks(f));
    QVERIFY(f.button(u"cmdCopy_0"_qs)->isEnabled());

    // The views stay in step for the page's own commands afterwards.
    f.enter(u"Total"_qs, u"Long"_qs);
    f.clickLine(2);
    MainWindowFixture::click(f.button(u"cmdDelProperty"_qs));
    f.clickLine(2);
    MainWindowFixture::click(f.button(u"cmdMoveProperty_0"_qs));
    QCOMPARE(f.lines(), QStringList({u"Private mstrTitle As String"_qs, u"Private mlngCount As Long"_qs,
                                     u"Private m_strName As String"_qs, u"Private mstrCaption As String"_qs,
                                     u"Private lngTotal As Long"_qs}));
    QCOMPARE(f.shownProcedures(), joinedBlocks(f));
}

void TestImport::previewFollowsTheTextAfterAPause() {
    PropertyFixture f;
    QVERIFY(f.open());
    frmImport* dialog = openImport(f);
    QVERIFY(dialog);
    QTest::mouseClick(dialog->txtDeclarations->viewport(), Qt::LeftButton);
    QTest::keyClicks(dialog->txtDeclarations, u"Private mstrName As String"_qs);
    // Until the preview has followed, there is nothing to add that the table does not show.
    QVERIFY(!dialog->cmdAdd->isEnabled());
    // Checked straight after typing, while the pause is still running; a preview rebuilt on each
    // key would fail here.
    QCOMPARE(dialog->grdPreview->model()->rowCount(), 0);
    QTRY_COMPARE(dialog->grdPreview->model()->rowCount(), 1);
    QVERIFY(dialog->cmdAdd->isEnabled());
    // The property name is the member name without its mstr prefix.
    QCOMPARE(cell(dialog, 0, ImportTableModel::PropertyName), u"Name"_qs);

    // An edit in the table outlives the next change of the text.
    editCell(dialog, 0, ImportTableModel::PropertyName, u"Alias"_qs);
    QTest::mouseClick(dialog->txtDeclarations->viewport(), Qt::LeftButton);
    // The click may have put the caret anywhere in the text, so it is moved to the end before a
    // second line is started.
    dialog->txtDeclarations->moveCursor(QTextCursor::End);
    QTest::keyClick(dialog->txtDeclarations, Qt::Key_Return);
    QTest::keyClicks(dialog->txtDeclarations, u"Private mlngAge As Long"_qs);
    // The first row is still good, but Add must stay off until the new line is in the table too.
    QVERIFY(!dialog->cmdAdd->isEnabled());
    QTRY_COMPARE(dialog->grdPreview->model()->rowCount(), 2);
    QCOMPARE(cell(dialog, 1, ImportTableModel::Lines), u"2"_qs);
    QCOMPARE(cell(dialog, 0, ImportTableModel::PropertyName), u"Alias"_qs);
    // Alt+E goes to whichever widget has the focus and must add the rows and close the dialog, as
    // a click on Add does.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_E, Qt::AltModifier);
    QTRY_VERIFY(!f.window->findChild<frmImport*>());
    // The list shows member declarations, so renaming the property to Alias leaves its line at
    // mstrName.
    QCOMPARE(f.lines(), QStringList({u"Private mstrName As String"_qs, u"Private mlngAge As Long"_qs}));
    QVERIFY(f.property(u"Alias"_qs));
    QCOMPARE(f.status(), u"確認 : 2 件のプロパティを追加しました。"_qs);
}

void TestImport::ignoredRowsShowOnRequest() {
    PropertyFixture f;
    QVERIFY(f.open());
    frmImport* dialog = openImport(f);
    QVERIFY(dialog);
    paste(dialog, u"' members\r\nPrivate mstrName As String\r\nPrivate Const X = 1\r\nPublic Sub A()\r\n"
                  u"    Dim mstrB As String\r\nEnd Sub"_qs);
    // Only mstrName is a member. The comment, the constant, the two lines that frame the procedure
    // and the Dim inside it make the five ignored lines.
    QCOMPARE(dialog->grdPreview->model()->rowCount(), 1);
    QCOMPARE(dialog->lblSummary->text(), u"可 1 件 / 注意 0 件 / 不可 0 件 / 無視 5 件"_qs);
    // Seven pixels from the left lands on the box's indicator.
    QTest::mouseClick(dialog->chkShowIgnored, Qt::LeftButton, {},
                      QPoint(7, dialog->chkShowIgnored->height() / 2));
    QCOMPARE(dialog->grdPreview->model()->rowCount(), 6);
    QCOMPARE(cell(dialog, 0, ImportTableModel::State), u"無視"_qs);
    QCOMPARE(cell(dialog, 0, ImportTableModel::Message), u"コメント"_qs);
    // Row 4 is the Dim. It looks like a member declaration but is ignored because it stands inside
    // a procedure.
    QCOMPARE(cell(dialog, 4, ImportTableModel::Message), u"プロシージャ"_qs);
    QVERIFY(!(dialog->grdPreview->model()->flags(dialog->grdPreview->model()->index(0, 0)) &
              Qt::ItemIsUserCheckable));
}

void TestImport::copiedDeclarationsReadBackAfterClearAll() {
    PropertyFixture f;
    QVERIFY(f.open());
    f.enter(u"Name"_qs, u"String"_qs);
    // An object type takes Set in place of Let. The empty member argument keeps the name the page
    // suggests.
    f.enter(u"Items"_qs, u"Collection"_qs, {}, false, true, true);
    f.enter(u"Age"_qs, u"Long"_qs, u"m_lngAge"_qs);
    const QStringList lines = f.lines();
    // Must be taken before the list is cleared, since the button copies what the list holds.
    const QString copied = f.copy(0);
    MainWindowFixture::click(f.button(u"cmdClearAll"_qs));
    QCOMPARE(f.lines(), QStringList());

    frmImport* dialog = openImport(f);
    QVERIFY(dialog);
    paste(dialog, copied);
    MainWindowFixture::click(dialog->cmdAdd);
    QTRY_VERIFY(!f.window->findChild<frmImport*>());
    QCOMPARE(f.lines(), lines);
    // The copied text holds only member declarations, so the property names are worked out again
    // from them: m_lngAge gives Age.
    for (const QString& name : {u"Name"_qs, u"Items"_qs, u"Age"_qs})
        QVERIFY2(f.property(name), qPrintable(name));
    // The type's object mark is not in the text either; it is found again through the catalog,
    // where Collection has IsObject=1.
    QCOMPARE(f.property(u"Items"_qs)->IsObject(), 1);
    QCOMPARE(f.status(), u"確認 : 3 件のプロパティを追加しました。"_qs);
}

void TestImport::cancelAddsNothing() {
    PropertyFixture f;
    QVERIFY(f.open());
    frmImport* dialog = openImport(f);
    QVERIFY(dialog);
    // A valid row is waiting to be added, so cancelling has something to discard.
    paste(dialog, u"Private mstrName As String"_qs);
    MainWindowFixture::click(dialog->cmdCancel);
    QTRY_VERIFY(!f.window->findChild<frmImport*>());
    QCOMPARE(f.lines(), QStringList());
    QCOMPARE(f.data->Properties().PropertyCount(), 0);
    QVERIFY(!f.button(u"cmdCopy_0"_qs)->isEnabled());
}

void TestImport::batchIsUndoneAndRedoneAsOneStep() {
    PropertyFixture f;
    QVERIFY(f.open());
    f.enter(u"Title"_qs, u"String"_qs);
    const QStringList linesBefore = f.lines();
    const QString boxBefore = f.shownProcedures();

    frmImport* dialog = openImport(f);
    QVERIFY(dialog);
    // Three ways of declaring a member: Private with a type, Dim, and a type character in place of
    // the As clause.
    paste(dialog, u"Private mstrName As String\r\nDim m_colItems As Collection\r\nPrivate mlngCount&"_qs);
    MainWindowFixture::click(dialog->cmdAdd);
    QTRY_VERIFY(!f.window->findChild<frmImport*>());
    // The list can only take the keyboard focus for the undo keys below when its window is active.
    f.window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(f.window.get()));
    const QStringList linesAfter = f.lines();
    const QString boxAfter = f.shownProcedures();
    // Title and the three imported ones.
    QCOMPARE(linesAfter.size(), 4);

    // One Ctrl+Z takes the whole batch back, one Ctrl+Y brings it again.
    f.list()->setFocus(Qt::TabFocusReason);
    // The keys below go to the focused widget, so the list has to have the focus first.
    QTRY_VERIFY(f.list()->hasFocus());
    PropertyFixture::key(Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(f.lines(), linesBefore);
    QCOMPARE(f.shownProcedures(), boxBefore);
    QVERIFY(!f.property(u"Items"_qs));
    // The undo must stop at the batch and leave the property entered before it.
    QVERIFY(f.property(u"Title"_qs));
    PropertyFixture::key(Qt::Key_Y, Qt::ControlModifier);
    QCOMPARE(f.lines(), linesAfter);
    QCOMPARE(f.shownProcedures(), boxAfter);
    QCOMPARE(f.property(u"Items"_qs)->IsObject(), 1);
    // The copied declarations end with a CR LF after the last line too.
    QCOMPARE(f.copy(0), linesAfter.join(u"\r\n"_qs) + u"\r\n"_qs);
}

void TestImport::rowsBeyondTheLimitAreRefused() {
    PropertyFixture f;
    QVERIFY(f.open());
    // Entered and then deleted, to use up one place while leaving the list empty.
    f.enter(u"Gone"_qs, u"Long"_qs);
    f.clickLine(0);
    MainWindowFixture::click(f.button(u"cmdDelProperty"_qs));
    QString text;
    // Makes P0 to P32766, one declaration for each place that would be free had nothing been
    // entered.
    for (int i = 0; i < clsProperties::MaxCount; ++i)
        text += u"Private mlngP%1 As Long\r\n"_qs.arg(i);
    frmImport* dialog = openImport(f);
    QVERIFY(dialog);
    // Checking this many rows takes far longer than the default wait allows.
    paste(dialog, text, 60000);
    // The deleted property still takes its place.
    QCOMPARE(dialog->lblSummary->text(), u"可 32766 件 / 注意 0 件 / 不可 1 件 / 無視 0 件"_qs);
    QCOMPARE(cell(dialog, 32766, ImportTableModel::Message),
             u"32767 行目: プロパティの数が上限の 32767 件を超えます。"_qs);
    MainWindowFixture::click(dialog->cmdAdd);
    QTRY_VERIFY(!f.window->findChild<frmImport*>());
    const QStringList lines = f.lines();
    QCOMPARE(lines.size(), 32766);
    // The count includes the deleted property: 32766 + 1 = 32767, while the list shows 32766
    // lines.
    QCOMPARE(f.data->Properties().PropertyCount(), clsProperties::MaxCount);
    QCOMPARE(f.status(), u"確認 : 32766 件のプロパティを追加しました。1 件は取り込めませんでした。"_qs);
    // P32766 was the one refused, so the last one taken is P32765.
    QCOMPARE(lines.last(), u"Private mlngP32765 As Long"_qs);
    QVERIFY(f.shownProcedures().endsWith(u"\r\n\r\nPublic Property Get P32765() As Long\r\n"
                                         u"\tP32765 = mlngP32765\r\nEnd Property\r\n"_qs));
}

void TestImport::opensAModuleFile() {
    PropertyFixture f;
    QVERIFY(f.open());
    QTemporaryDir dir;
    const QString name = dir.filePath(u"clsCustomer.cls"_qs);
    // Code page 932, as the editor of the language writes it: a Japanese comment.
    TestFiles::writeAll(name, QByteArray("VERSION 1.0 CLASS\r\nBEGIN\r\n  MultiUse = -1\r\nEND\r\n"
                                         "Attribute VB_Name = \"clsCustomer\"\r\nOption Explicit\r\n"
                                         "' \x8c\xda\x8b\x71\r\nPrivate mstrName As String\r\n"));
    // Answers the file dialog with this path and records the filters it was given, so it has to
    // exist before Alt+O is pressed.
    OpenFileRecorder chooser(name);
    frmImport* dialog = openImport(f);
    QVERIFY(dialog);
    QTest::mouseClick(dialog->txtDeclarations->viewport(), Qt::LeftButton);
    QTest::keyClick(dialog->txtDeclarations, Qt::Key_O, Qt::AltModifier);
    QCOMPARE(chooser.filters.size(), 1);
    QVERIFY(chooser.filters[0].contains(u"*.cls *.bas *.frm *.ctl"_qs));
    // Shows that the comment's bytes were read as code page 932.
    QVERIFY(dialog->txtDeclarations->toPlainText().contains(u"' 顧客"_qs));
    // Checked without waiting: text from a file must reach the preview at once, not after the
    // typing pause.
    QCOMPARE(dialog->grdPreview->model()->rowCount(), 1);
    // The file has eight lines: the class header, the attribute, Option Explicit and the comment
    // make seven ignored ones, and the end of the last line adds no further one.
    QCOMPARE(dialog->lblSummary->text(), u"可 1 件 / 注意 0 件 / 不可 0 件 / 無視 7 件"_qs);
    QVERIFY(dialog->cmdAdd->isEnabled());

    // Cancelling the file dialog leaves the box as it was.
    chooser.answer.clear();
    MainWindowFixture::click(dialog->cmdOpenFile);
    QVERIFY(dialog->txtDeclarations->toPlainText().contains(u"mstrName"_qs));
}

// Up and Down go through every row, refused ones too, and the line under the table says the current
// row's whole message.
void TestImport::everyRowIsReachedByTheArrowKeys() {
    PropertyFixture f;
    QVERIFY(f.open());
    f.enter(u"Title"_qs, u"String"_qs, u"mstrTitle"_qs);
    frmImport* dialog = openImport(f);
    QVERIFY(dialog);
    paste(dialog, u"Private mstrName As String\r\nPrivate mlngA(3) As Long\r\nPrivate mstrTitle As String\r\n"
                  u"Private m_colItems As Collection"_qs);
    QCOMPARE(dialog->lblSummary->text(), u"可 2 件 / 注意 0 件 / 不可 2 件 / 無視 0 件"_qs);
    QTableView* view = dialog->grdPreview;
    toggleCell(dialog, 3, ImportTableModel::Take);
    QTest::keyClick(view, Qt::Key_Space);
    for (const int row : {2, 1, 0}) {
        QTest::keyClick(view, Qt::Key_Up);
        QCOMPARE(view->currentIndex().row(), row);
        QCOMPARE(dialog->lblRowMessage->text(), cell(dialog, row, ImportTableModel::Message));
    }
    QTest::keyClick(view, Qt::Key_Down);
    QCOMPARE(dialog->lblRowMessage->text(), u"2 行目: 配列は取り込めません。"_qs);
    QVERIFY(dialog->lblRowMessage->isVisible());
}

// The tick cells are check boxes to a screen reader: named by their column, checkable, their state
// and its changes reported, disabled where the box cannot be changed; every cell describes its row.
void TestImport::boxesAreCheckBoxesToAScreenReader() {
    PropertyFixture f;
    QVERIFY(f.open());
    frmImport* dialog = openImport(f);
    QVERIFY(dialog);
    paste(dialog, u"Private mstrName As String\r\nPrivate mlngA(3) As Long"_qs);
    QTableView* view = dialog->grdPreview;

    QAccessibleInterface* table = QAccessible::queryAccessibleInterface(view);
    QVERIFY(table && table->tableInterface());
    QCOMPARE(table->role(), QAccessible::Table);
    QAccessibleTableInterface* cells = table->tableInterface();
    QAccessibleInterface* let = cells->cellAt(0, ImportTableModel::Let);
    QCOMPARE(let->role(), QAccessible::CheckBox);
    QCOMPARE(let->text(QAccessible::Name), u"Let"_qs);
    QVERIFY(let->state().checkable && let->state().checked && !let->state().disabled);
    QCOMPARE(let->actionInterface()->actionNames(), QStringList{u"toggle"_qs});
    QCOMPARE(let->tableCellInterface()->columnHeaderCells().at(0)->text(QAccessible::Name), u"Let"_qs);
    // Set is greyed for a String, every box of a refused row too.
    QAccessibleInterface* set = cells->cellAt(0, ImportTableModel::Set);
    QVERIFY(set->state().disabled && !set->state().checked);
    QVERIFY(set->actionInterface()->actionNames().isEmpty());
    QAccessibleInterface* refusedTake = cells->cellAt(1, ImportTableModel::Take);
    QCOMPARE(refusedTake->role(), QAccessible::CheckBox);
    QVERIFY(refusedTake->state().disabled);
    QCOMPARE(cells->cellAt(1, ImportTableModel::PropertyName)->text(QAccessible::Description),
             u"2 行目: 配列は取り込めません。"_qs);
    QCOMPARE(cells->cellAt(0, ImportTableModel::PropertyName)->role(), QAccessible::Cell);
    QCOMPARE(cells->cellAt(0, ImportTableModel::PropertyName)->text(QAccessible::Name), u"Name"_qs);

    // Space on the current box. QTableView reports its focus as the child it numbers header row first,
    // row by row, each row led by its vertical header's cell (hidden or not): that child is the box.
    toggleCell(dialog, 0, ImportTableModel::Let);
    QCOMPARE(checkOf(dialog, 0, ImportTableModel::Let), Qt::Unchecked);
    QAccessibleEvent focus(view, QAccessible::Focus);
    focus.setChild((0 + 1) * (ImportTableModel::ColumnCount + 1) + ImportTableModel::Let + 1);
    QAccessibleInterface* focused = focus.accessibleInterface();
    QVERIFY(focused);
    QCOMPARE(focused->role(), QAccessible::CheckBox);
    QCOMPARE(focused->text(QAccessible::Name), u"Let"_qs);
    QCOMPARE(focused->tableCellInterface()->rowIndex(), 0);
    QVERIFY(focused->state().focused && !focused->state().checked);
    QCOMPARE(table->focusChild(), focused);
    // The action a screen reader offers ticks it again.
    cells->cellAt(0, ImportTableModel::Let)->actionInterface()->doAction(u"toggle"_qs);
    QCOMPARE(checkOf(dialog, 0, ImportTableModel::Let), Qt::Checked);
}

// A module of one 8 MB line (under the import's limit), opened or pasted: the box shows it cut to what
// the reading refuses anyway, so it is never laid out whole, and the table says why.
void TestImport::overlongLineIsShownCut_data() {
    QTest::addColumn<bool>("fromFile");
    QTest::newRow("opened") << true;
    QTest::newRow("pasted") << false;
}

void TestImport::overlongLineIsShownCut() {
    QFETCH(bool, fromFile);
    PropertyFixture f;
    QVERIFY(f.open());
    QString line = u"Private "_qs;
    line.reserve(8'000'020);
    for (int i = 0; line.size() < 8'000'000; ++i)
        line += u"n%1, "_qs.arg(i);
    const QString text = line + u"\r\nPrivate mstrName As String"_qs;
    frmImport* dialog = openImport(f);
    QVERIFY(dialog);
    QTemporaryDir dir;
    const QString name = dir.filePath(u"basHuge.bas"_qs);
    TestFiles::writeAll(name, text.toLatin1());
    OpenFileRecorder chooser(name);
    if (fromFile)
        MainWindowFixture::click(dialog->cmdOpenFile);
    else
        paste(dialog, text);
    QTRY_VERIFY(dialog->cmdAdd->isEnabled());
    const QTextDocument* document = dialog->txtDeclarations->document();
    QCOMPARE(document->blockCount(), 2);
    QCOMPARE(document->firstBlock().text(), line.left(1023) + QChar(0x2026));
    QCOMPARE(document->lastBlock().text(), u"Private mstrName As String"_qs);
    QCOMPARE(dialog->lblSummary->text(), u"可 1 件 / 注意 0 件 / 不可 1 件 / 無視 0 件"_qs);
    QCOMPARE(cell(dialog, 0, ImportTableModel::Message), u"1 行目: 1 行は 1023 文字までです。"_qs);
}

void TestImport::fileThatCannotBeReadIsAClearError_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("message");
    QTest::newRow("missing") << u"missing"_qs << u"ファイルが見つかりません。"_qs;
    QTest::newRow("oversized") << u"oversized"_qs << u"ファイルが大きすぎます (8 MB まで)。"_qs;
    // The text stops in the middle of the message because only its start is compared.
    QTest::newRow("directory") << u"directory"_qs << u"ファイルを読み込めません (75"_qs;
}

void TestImport::fileThatCannotBeReadIsAClearError() {
    QFETCH(QString, kind);
    QFETCH(QString, message);
    PropertyFixture f;
    QVERIFY(f.open());
    QTemporaryDir dir;
    QString name = dir.filePath(u"module.bas"_qs);
    // One byte above the limit of 8 MB. The missing case needs no preparation, since nothing has
    // been written to the new directory.
    if (kind == u"oversized")
        TestFiles::writeAll(name, QByteArray(8 * 1024 * 1024 + 1, ' '));
    else if (kind == u"directory")
        name = dir.path();
    OpenFileRecorder chooser(name);
    MessageBoxRecorder boxes;
    frmImport* dialog = openImport(f);
    QVERIFY(dialog);
    // Gives the dialog text and a preview row that the failed opening could destroy.
    paste(dialog, u"Private mstrName As String"_qs);
    MainWindowFixture::click(dialog->cmdOpenFile);
    QCOMPARE(boxes.boxes.size(), 1);
    QCOMPARE(boxes.boxes[0].caption, u"注意"_qs);
    // The message names the path on its first line and gives the reason on the next.
    QVERIFY2(boxes.boxes[0].text.startsWith(name + u"\r\n"_qs + message), qPrintable(boxes.boxes[0].text));
    // The box and the preview keep what the user had.
    QCOMPARE(dialog->txtDeclarations->toPlainText(), u"Private mstrName As String"_qs);
    QCOMPARE(dialog->grdPreview->model()->rowCount(), 1);
    QCOMPARE(f.data->Properties().PropertyCount(), 0);
}

QTEST_MAIN(TestImport)
#include "tst_import.moc"
