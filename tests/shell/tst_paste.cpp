#include "support/MainWindowFixture.h"

#include "pages/property/frmImport.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QImage>
#include <QLineEdit>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QTabBar>
#include <QTest>

// Pasting into every text box of the program, with whatever the clipboard holds: nothing at all (no
// program owns it, as on a fresh desktop), only an image, only rich text, or a real text. Run once
// on the offscreen platform and, where a virtual X display can be had, once on X, where a clipboard
// without an owner used to end the program.
class TestPaste : public QObject {
    Q_OBJECT

private slots:
    void onlyTextThatIsThereIsPasted_data();
    void onlyTextThatIsThereIsPasted();
};

namespace {

enum class Clipboard { NoOwner, ImageOnly, HtmlOnly, Text };

void fillClipboard(Clipboard kind) {
    QClipboard* clipboard = QApplication::clipboard();
    clipboard->clear();
    switch (kind) {
    case Clipboard::NoOwner:
        break;
    case Clipboard::ImageOnly: {
        auto* data = new QMimeData;
        QImage image(4, 4, QImage::Format_RGB32);
        image.fill(Qt::red);
        data->setImageData(image);
        clipboard->setMimeData(data);
        break;
    }
    case Clipboard::HtmlOnly: {
        auto* data = new QMimeData;
        data->setHtml(QStringLiteral("<b>Html</b>"));
        clipboard->setMimeData(data);
        break;
    }
    case Clipboard::Text:
        clipboard->setText(QStringLiteral("Abc"));
        break;
    }
}

// The text box by its object name, on either page or in the import dialog, focused and emptied.
QWidget* focusBox(MainWindowFixture& f, const QString& name) {
    QWidget* box = nullptr;
    if (name == u"txtDeclarations") {
        QTest::keyClick(f.window.get(), Qt::Key_I, Qt::ControlModifier);
        frmImport* dialog = nullptr;
        if (!QTest::qWaitFor(
                [&] { return (dialog = f.window->findChild<frmImport*>()) && dialog->isVisible(); }))
            return nullptr;
        dialog->activateWindow();
        if (!QTest::qWaitFor([&] { return QApplication::activeWindow() == dialog; }))
            return nullptr;
        box = dialog->txtDeclarations;
    } else {
        if (name == u"txtDataTypeName" || name == u"txtPrefix" || name == u"txtParameter")
            f.clickTab(1);
        box = f.window->findChild<QWidget*>(name);
        if (auto* combo = qobject_cast<QComboBox*>(box))
            box = combo->lineEdit();
    }
    if (!box || !QTest::qWaitFor([&] { return box->isVisible(); }))
        return nullptr;
    if (auto* line = qobject_cast<QLineEdit*>(box))
        line->clear();
    else if (auto* plain = qobject_cast<QPlainTextEdit*>(box); plain && !plain->isReadOnly())
        plain->clear();
    box->setFocus();
    return QTest::qWaitFor([&] { return box->hasFocus(); }) ? box : nullptr;
}

QString textOf(const QWidget* box) {
    if (auto* line = qobject_cast<const QLineEdit*>(box))
        return line->text();
    return qobject_cast<const QPlainTextEdit*>(box)->toPlainText();
}

} // namespace

void TestPaste::onlyTextThatIsThereIsPasted_data() {
    QTest::addColumn<QString>("box");
    QTest::addColumn<int>("clipboard");
    QTest::addColumn<bool>("pastes");

    const QStringList editable{QStringLiteral("txtPropertyName"), QStringLiteral("cmbDataType"),
                               QStringLiteral("txtMemberName"),   QStringLiteral("txtDataTypeName"),
                               QStringLiteral("txtPrefix"),       QStringLiteral("txtParameter"),
                               QStringLiteral("txtDeclarations")};
    const struct {
        const char* name;
        Clipboard kind;
    } kinds[] = {{"no owner", Clipboard::NoOwner},
                 {"image only", Clipboard::ImageOnly},
                 {"html only", Clipboard::HtmlOnly},
                 {"text", Clipboard::Text}};
    for (const auto& kind : kinds) {
        for (const QString& box : editable)
            QTest::addRow("%s, %s", qPrintable(box), kind.name)
                << box << int(kind.kind) << (kind.kind == Clipboard::Text);
        // The read-only procedure box takes nothing, whatever is offered.
        QTest::addRow("txtProcedure, %s", kind.name)
            << QStringLiteral("txtProcedure") << int(kind.kind) << false;
    }
}

void TestPaste::onlyTextThatIsThereIsPasted() {
    QFETCH(QString, box);
    QFETCH(int, clipboard);
    QFETCH(bool, pastes);

    MainWindowFixture f;
    QVERIFY(f.openWindow(QByteArrayLiteral("[Parameter]\r\nParameter=vNew\r\n")));
    QWidget* field = focusBox(f, box);
    QVERIFY(field);

    fillClipboard(Clipboard(clipboard));
    QTest::keyClick(field, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(textOf(field), pastes ? QStringLiteral("Abc") : QString());

    fillClipboard(Clipboard(clipboard));
    QTest::keyClick(field, Qt::Key_Insert, Qt::ShiftModifier);
    QCOMPARE(textOf(field), pastes ? QStringLiteral("AbcAbc") : QString());
    QApplication::clipboard()->clear();
}

QTEST_MAIN(TestPaste)
#include "tst_paste.moc"
