#pragma once

#include <functional>

// The busy (hourglass) mouse pointer while the data file is used. The shell installs the hook that
// shows it; tests install recorders. A BusyPointer shows it for its lifetime, so every exit, an
// error included, puts the default pointer back.
class BusyPointer {
public:
    using Hook = std::function<void(bool busy)>;

    BusyPointer();
    ~BusyPointer();
    BusyPointer(const BusyPointer&) = delete;
    BusyPointer& operator=(const BusyPointer&) = delete;

    // Installs a hook and gives back the one it replaces.
    static Hook install(Hook hook);
};
