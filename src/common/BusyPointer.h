#pragma once

#include <functional>

// The busy (hourglass) mouse pointer while the data file is used. The shell installs the hook that
// shows it; tests install recorders. A BusyPointer shows it for its lifetime, so every exit, an
// error included, puts the default pointer back.
//
// Uses that follow one another or nest within one event (a save writes the parameter, every record
// and reloads) share one busy spell: the hook hears "busy" at the first and "default" once control
// is back in the event loop, so the pointer changes twice per save instead of flickering per
// record. Without an application object the default comes back at the end of each outermost use.
class BusyPointer {
public:
    using Hook = std::function<void(bool busy)>;

    BusyPointer();
    ~BusyPointer();
    BusyPointer(const BusyPointer&) = delete;
    BusyPointer& operator=(const BusyPointer&) = delete;

    // Installs a hook and gives back the one it replaces. A busy spell under way is ended on the old
    // hook and, while a use is still running, started on the new one.
    static Hook install(Hook hook);
};
