#include "AltLetterKeys.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>

void AltLetterKeys::install() {
    static AltLetterKeys* filter = nullptr;
    if (filter || !QCoreApplication::instance())
        return;
    filter = new AltLetterKeys(QCoreApplication::instance());
    QCoreApplication::instance()->installEventFilter(filter);
}

// A key press reaches a widget only after every shortcut (access keys, menus) has passed it by, so
// what arrives here with Alt is a key nobody took. Ctrl with Alt is left alone: some keyboards type
// characters with it (AltGr). An open menu takes Alt with a letter as the item's access key.
bool AltLetterKeys::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress || qobject_cast<QMenu*>(watched) ||
        qobject_cast<QMenuBar*>(watched))
        return false;
    const auto* key = static_cast<const QKeyEvent*>(event);
    const Qt::KeyboardModifiers modifiers = key->modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier);
    if (modifiers != Qt::AltModifier || key->text().isEmpty())
        return false;
    return key->text().front().isPrint();
}
