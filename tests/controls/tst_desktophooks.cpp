/*
 * Opens a message box through DesktopHooks and inspects it from inside its own modal wait. A timer
 * callback, queued before the call, finds the active box, copies what it shows and closes it; the
 * comparisons follow once the call has returned.
 */
#include "controls/DesktopHooks.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <functional>

using namespace Qt::StringLiterals;

// The real message box behind the hook: what start-up leaves installed. Each case closes the box
// from a timer once it is up, so nothing waits for a person.
class tst_desktophooks : public QObject {
    Q_OBJECT

private slots:
    void messageBoxShowsTheStyleIconAndOnlyOk_data();
    void messageBoxShowsTheStyleIconAndOnlyOk();
};

void tst_desktophooks::messageBoxShowsTheStyleIconAndOnlyOk_data() {
    QTest::addColumn<int>("style");
    QTest::addColumn<int>("icon");
    QTest::newRow("16 critical: failed save, error report") << 16 << int(QMessageBox::Critical);
    QTest::newRow("48 exclamation: rejected input") << 48 << int(QMessageBox::Warning);
    QTest::newRow("64 information: completion notice") << 64 << int(QMessageBox::Information);
    QTest::newRow("0: no icon") << 0 << int(QMessageBox::NoIcon);
}

void tst_desktophooks::messageBoxShowsTheStyleIconAndOnlyOk() {
    QFETCH(int, style);
    QFETCH(int, icon);
    QWidget owner;
    owner.show();

    // Values are copied out while the box is open, since it need not exist after the call. The
    // icon starts at -1 because 0 is NoIcon, and an unread box would otherwise pass the last row.
    struct Seen {
        QString text;
        QString caption;
        int icon = -1;
        QMessageBox::StandardButtons buttons;
        QWidget* parent = nullptr;
        bool modal = false;
    } seen;
    bool closed = false;
    // A named std::function lets the callback pass itself to the next timer.
    std::function<void()> closeWhenUp;
    closeWhenUp = [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        // No modal box yet: look again in 10 ms rather than give up, or the box would stay open.
        if (!box) {
            QTimer::singleShot(10, closeWhenUp);
            return;
        }
        seen = {box->text(),         box->windowTitle(), int(box->icon()), box->standardButtons(),
                box->parentWidget(), box->isModal()};
        // Without an OK button the box is still closed, so the case fails at the button comparison
        // instead of hanging.
        if (QAbstractButton* ok = box->button(QMessageBox::Ok))
            ok->click();
        else
            box->reject();
        closed = true;
    };
    QTimer::singleShot(0, closeWhenUp);

    DesktopHooks::showMessageBox(&owner, u"保存処理が終了しました。"_s, u"確認"_s,
                                 static_cast<std::int16_t>(style));

    // Checked first: if it is false, seen holds only its defaults.
    QVERIFY(closed);
    QCOMPARE(seen.text, u"保存処理が終了しました。"_s);
    QCOMPARE(seen.caption, u"確認"_s);
    QCOMPARE(seen.icon, icon);
    QCOMPARE(seen.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    QCOMPARE(seen.parent, &owner);
    QVERIFY(seen.modal);
}

QTEST_MAIN(tst_desktophooks)
#include "tst_desktophooks.moc"
