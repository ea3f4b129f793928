#include "PropertyFixture.h"

#include <QAction>
#include <QMenu>
#include <QMimeData>
#include <memory>

using namespace Qt::StringLiterals;

// Copying a selection out of the procedure box gives the text with CR LF line breaks, as the copy
// button does for the whole text.
class tst_procedure_copy : public QObject {
    Q_OBJECT

private slots:
    void selectionCopiesWithCrLf_data();
    void selectionCopiesWithCrLf();
    void selectAllCopiesTheSameBytesAsTheButton();
};

namespace {
enum class CopyBy { CtrlC, CtrlInsert, ContextMenu };

void copySelection(QPlainTextEdit* box, CopyBy how) {
    switch (how) {
    case CopyBy::CtrlC:
        QTest::keyClick(box, Qt::Key_C, Qt::ControlModifier);
        break;
    case CopyBy::CtrlInsert:
        QTest::keyClick(box, Qt::Key_Insert, Qt::ControlModifier);
        break;
    case CopyBy::ContextMenu: {
        // The menu the right button opens, its copy item chosen.
        const std::unique_ptr<QMenu> menu(box->createStandardContextMenu());
        QAction* copy = menu->findChild<QAction*>(u"edit-copy"_s);
        QVERIFY(copy && copy->isEnabled());
        copy->trigger();
        break;
    }
    }
}
} // namespace

void tst_procedure_copy::selectionCopiesWithCrLf_data() {
    QTest::addColumn<CopyBy>("how");
    QTest::newRow("Ctrl+C") << CopyBy::CtrlC;
    QTest::newRow("Ctrl+Insert") << CopyBy::CtrlInsert;
    QTest::newRow("context menu") << CopyBy::ContextMenu;
}

void tst_procedure_copy::selectionCopiesWithCrLf() {
    QFETCH(CopyBy, how);
    PropertyFixture f;
    QVERIFY(f.open());
    f.enter(u"Name"_s, u"String"_s);
    QPlainTextEdit* box = f.procedureBox();
    box->setFocus(Qt::TabFocusReason);
    QTRY_VERIFY(box->hasFocus());

    // From the third character of the first line to the fourth of the third, by keyboard.
    QTest::keyClick(box, Qt::Key_Home, Qt::ControlModifier);
    QTest::keyClick(box, Qt::Key_Right);
    QTest::keyClick(box, Qt::Key_Right);
    QTest::keyClick(box, Qt::Key_Down, Qt::ShiftModifier);
    QTest::keyClick(box, Qt::Key_Down, Qt::ShiftModifier);
    QTest::keyClick(box, Qt::Key_Right, Qt::ShiftModifier);
    copySelection(box, how);

    const QString canonical = f.property(u"Name"_s)->Procedures();
    const qsizetype thirdLine = canonical.indexOf(u"End Property"_s);
    QVERIFY(thirdLine > 0);
    QCOMPARE(QApplication::clipboard()->text(), canonical.mid(2, thirdLine + 3 - 2));
    QVERIFY(QApplication::clipboard()->text().contains(u"\r\n\t"_s));
}

void tst_procedure_copy::selectAllCopiesTheSameBytesAsTheButton() {
    PropertyFixture f;
    QVERIFY(f.open());
    f.enter(u"Name"_s, u"String"_s);
    f.enter(u"Items"_s, u"Collection"_s, {}, false, true, true);
    const QString fromButton = f.copy(1);
    QVERIFY(fromButton.contains(u"\r\n"_s));
    QApplication::clipboard()->clear();
    QPlainTextEdit* box = f.procedureBox();
    box->setFocus(Qt::TabFocusReason);
    QTRY_VERIFY(box->hasFocus());

    QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(box, Qt::Key_C, Qt::ControlModifier);

    const QMimeData* copied = QApplication::clipboard()->mimeData();
    QVERIFY(copied);
    QCOMPARE(copied->text().toUtf8(), fromButton.toUtf8());
    // Pasted into a rich editor it is the same plain text, not a second, re-laid-out copy.
    QVERIFY(!copied->hasHtml());
}

QTEST_MAIN(tst_procedure_copy)
#include "tst_procedure_copy.moc"
