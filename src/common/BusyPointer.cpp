/*
 * Counts the running uses in one shared State and calls the hook when the pointer has to change.
 * The constructor reports busy at once; the last destructor queues endSpell, which runs from the
 * event loop and reports default if no use is running by then.
 */
#include "BusyPointer.h"

#include <QCoreApplication>
#include <utility>

namespace {

struct State {
    BusyPointer::Hook hook;
    int depth = 0;        // uses running
    bool shown = false;   // the hook has heard "busy" and not yet "default"
    bool pending = false; // a return to default is queued for the event loop
};

State& state() {
    static State instance;
    return instance;
}

void tell(bool busy) {
    if (const auto& hook = state().hook)
        hook(busy);
}

void endSpell() {
    State& s = state();
    s.pending = false;
    // A new use may have begun since this call was queued; depth is then 1 and the spell goes on
    // until that use ends.
    if (s.depth == 0 && s.shown) {
        s.shown = false;
        tell(false);
    }
}

} // namespace

BusyPointer::BusyPointer() {
    State& s = state();
    ++s.depth;
    if (!s.shown) {
        s.shown = true;
        tell(true);
    }
}

BusyPointer::~BusyPointer() {
    State& s = state();
    if (--s.depth > 0)
        return;
    QCoreApplication* application = QCoreApplication::instance();
    if (!application) {
        endSpell();
        return;
    }
    if (!s.pending) {
        s.pending = true;
        QMetaObject::invokeMethod(application, &endSpell, Qt::QueuedConnection);
    }
}

BusyPointer::Hook BusyPointer::install(Hook hook) {
    State& s = state();
    const bool wasShown = s.shown;
    if (wasShown)
        tell(false);
    Hook previous = std::exchange(s.hook, std::move(hook));
    s.shown = wasShown && s.depth > 0;
    if (s.shown)
        tell(true);
    return previous;
}
