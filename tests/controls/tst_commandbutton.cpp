/*
 * Drives a CommandButton in a real, active window and checks what runs, in which order and with
 * the focus where. A case builds its own Form, whose field and button handlers append words to one
 * shared list, then sends keys or mouse clicks and compares that list or a count of clicked
 * signals. Focus moves only within an active window, so each case first checks that activation
 * succeeded and waits for its starting widget to have the focus.
 */
#include "controls/CommandButton.h"
#include "controls/FieldEvents.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {
// A field with leaving steps and a command button, as on the pages.
class Form {
public:
    // The handlers capture this and write into steps, so a Form has to stay where it was built.
    Form() {
        auto* layout = new QVBoxLayout(&window);
        field = new QLineEdit(&window);
        other = new QLineEdit(&window);
        button = new CommandButton(u"追加(&E)"_s, &window);
        layout->addWidget(field);
        layout->addWidget(other);
        layout->addWidget(button);
        FieldEvents::of(field).onValidate([this] { steps << u"validate"_s; });
        FieldEvents::of(field).onLostFocus([this] { steps << u"lost focus"_s; });
        QObject::connect(button, &QPushButton::clicked, [this] {
            // The focus is read while the click is being handled, so the recorded word tells
            // whether the focus had already arrived, not where it ended up.
            steps << (QApplication::focusWidget() == button ? u"click, focus on the button"_s
                                                            : u"click, focus elsewhere"_s);
        });
        window.show();
        window.activateWindow();
        // Kept in a member because a failed QVERIFY in here would only leave the constructor; the
        // case itself has to check it and stop.
        ready = QTest::qWaitForWindowActive(&window);
        field->setFocus();
    }

    QWidget window;
    // The three controls belong to window through Qt's parent link and are deleted with it, so
    // these pointers are never deleted here.
    QLineEdit* field = nullptr;
    QLineEdit* other = nullptr;
    CommandButton* button = nullptr;
    QStringList steps;
    bool ready = false;
};
} // namespace

class tst_commandbutton : public QObject {
    Q_OBJECT

private slots:
    void accessKeyTakesTheFocusBeforeTheClick();
    void mouseClickRunsTheSameOrder();
    void leavingStepThatDisablesTheButtonStopsTheClick();
    void disabledOrHiddenButtonIgnoresItsKey();
    // QTest pairs a slot with the one of the same name ending in _data and runs it once per row.
    void enterPressesTheFocusedButton_data();
    void enterPressesTheFocusedButton();
    void enterInAFieldPressesNoButton();
};

void tst_commandbutton::accessKeyTakesTheFocusBeforeTheClick() {
    Form form;
    QVERIFY(form.ready);
    QTRY_VERIFY(form.field->hasFocus());

    // The key goes to the field, not to the button: Alt+E has to reach the button through the &E
    // in its caption.
    QTest::keyClick(form.field, Qt::Key_E, Qt::AltModifier);

    // At once, not from a timer: the click has run when the key returns.
    QCOMPARE(form.steps, (QStringList{u"validate"_s, u"lost focus"_s, u"click, focus on the button"_s}));
    QVERIFY(form.button->hasFocus());
}

void tst_commandbutton::mouseClickRunsTheSameOrder() {
    Form form;
    QVERIFY(form.ready);
    QTRY_VERIFY(form.field->hasFocus());

    QTest::mouseClick(form.button, Qt::LeftButton);

    QCOMPARE(form.steps, (QStringList{u"validate"_s, u"lost focus"_s, u"click, focus on the button"_s}));
}

void tst_commandbutton::leavingStepThatDisablesTheButtonStopsTheClick() {
    Form form;
    QVERIFY(form.ready);
    QTRY_VERIFY(form.field->hasFocus());
    // Takes the place of the validate step set by Form. Were both kept, the list below would hold
    // "validate" twice.
    FieldEvents::of(form.field).onValidate([&form] {
        form.steps << u"validate"_s;
        form.button->setEnabled(false);
    });

    QTest::keyClick(form.field, Qt::Key_E, Qt::AltModifier);

    // The field has still lost the focus although the click was dropped, so a disabled button
    // stops only the last of the three steps.
    QCOMPARE(form.steps, (QStringList{u"validate"_s, u"lost focus"_s}));
}

void tst_commandbutton::disabledOrHiddenButtonIgnoresItsKey() {
    Form form;
    QVERIFY(form.ready);
    QTRY_VERIFY(form.field->hasFocus());
    QSignalSpy clicks(form.button, &QPushButton::clicked);

    form.button->setEnabled(false);
    QTest::keyClick(form.field, Qt::Key_E, Qt::AltModifier);
    // Enabled again before it is hidden, so that the second key press tests hiding alone.
    form.button->setEnabled(true);
    form.button->hide();
    QTest::keyClick(form.field, Qt::Key_E, Qt::AltModifier);

    QCOMPARE(clicks.count(), 0);
    QVERIFY(form.field->hasFocus());
    // An empty list shows more than the missing click: neither key press even started to leave the
    // field.
    QVERIFY(form.steps.isEmpty());
}

void tst_commandbutton::enterPressesTheFocusedButton_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::newRow("Return") << int(Qt::Key_Return) << int(Qt::NoModifier);
    QTest::newRow("keypad Enter") << int(Qt::Key_Enter) << int(Qt::KeypadModifier);
    QTest::newRow("Space") << int(Qt::Key_Space) << int(Qt::NoModifier);
}

void tst_commandbutton::enterPressesTheFocusedButton() {
    QFETCH(int, key);
    QFETCH(int, modifiers);
    Form form;
    QVERIFY(form.ready);
    form.button->setFocus();
    QTRY_VERIFY(form.button->hasFocus());
    // Made only after the focus has settled, and it counts clicks alone, so leaving steps run by
    // the focus change don't matter here.
    QSignalSpy clicks(form.button, &QPushButton::clicked);

    QTest::keyClick(form.button, Qt::Key(key), Qt::KeyboardModifiers(modifiers));

    QCOMPARE(clicks.count(), 1);
    QVERIFY(form.button->hasFocus());
    // A held key clicks once, not once per repeat.
    QTest::keyPress(form.button, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    // The last argument marks the press as an auto-repeat. The sequence is press, repeat, release,
    // and it may add one click to the first, giving 2; a click for the repeat as well would give
    // 3.
    QKeyEvent repeat(QEvent::KeyPress, key, Qt::KeyboardModifiers(modifiers), QString(), true);
    QApplication::sendEvent(form.button, &repeat);
    QTest::keyRelease(form.button, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    QCOMPARE(clicks.count(), 2);
}

void tst_commandbutton::enterInAFieldPressesNoButton() {
    Form form;
    QVERIFY(form.ready);
    QTRY_VERIFY(form.field->hasFocus());
    QSignalSpy clicks(form.button, &QPushButton::clicked);

    QTest::keyClick(form.field, Qt::Key_Return);
    QTest::keyClick(form.field, Qt::Key_Enter, Qt::KeypadModifier);

    QCOMPARE(clicks.count(), 0);
    QVERIFY(form.field->hasFocus());
    // Return and keypad Enter must not run the field's leaving steps either.
    QVERIFY(form.steps.isEmpty());
}

QTEST_MAIN(tst_commandbutton)
#include "tst_commandbutton.moc"
