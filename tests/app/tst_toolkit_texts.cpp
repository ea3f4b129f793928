#include "app/basMain.h"
#include "pages/property/PropertyPage.h"
#include "shell/frmMain.h"
#include "support/Recorders.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <memory>

using namespace Qt::StringLiterals;

// The texts Qt itself supplies are Japanese in the running program, as all of its own texts are.
class tst_toolkit_texts : public QObject {
    Q_OBJECT

private slots:
    void lineEditContextMenuIsJapanese();
};

void tst_toolkit_texts::lineEditContextMenuIsJapanese() {
    const ErrorRecorder errors;
    const MessageBoxRecorder boxes;
    QTemporaryDir program;
    QTemporaryDir runtime;
    QVERIFY(program.isValid() && runtime.isValid());

    QStringList items;
    QString cancel;
    QObject context;
    QTimer::singleShot(0, &context, [&] {
        for (QWidget* top : QApplication::topLevelWidgets()) {
            auto* window = qobject_cast<frmMain*>(top);
            if (!window || !window->isVisible())
                continue;
            {
                // The menu the right button opens on a field, without running it; the field owns it.
                const std::unique_ptr<QMenu> menu(
                    window->pctMain->txtPropertyName->createStandardContextMenu());
                for (const QAction* action : menu->actions()) {
                    if (!action->isSeparator())
                        items << action->text().section(u'\t', 0, 0);
                }
            }
            cancel = QCoreApplication::translate("QPlatformTheme", "Cancel");
            window->close();
            break;
        }
    });
    QCOMPARE(basMain::Main(program.path(), runtime.path()), 0);

    QCOMPARE(items, (QStringList{u"元に戻す(&U)"_s, u"やり直す(&R)"_s, u"切り取り(&T)"_s, u"コピー(&C)"_s,
                                 u"貼り付け(&P)"_s, u"削除"_s, u"すべてを選択"_s}));
    QCOMPARE(cancel, u"キャンセル"_s);
    // The translation is the run's: it goes when start-up ends.
    QCOMPARE(QCoreApplication::translate("QPlatformTheme", "Cancel"), u"Cancel"_s);
    QVERIFY(errors.errors.isEmpty());
}

QTEST_MAIN(tst_toolkit_texts)
#include "tst_toolkit_texts.moc"
