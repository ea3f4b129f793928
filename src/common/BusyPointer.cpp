#include "BusyPointer.h"

#include <utility>

namespace {
BusyPointer::Hook& installedHook() {
    static BusyPointer::Hook hook;
    return hook;
}

void show(bool busy) {
    if (const auto& hook = installedHook())
        hook(busy);
}
} // namespace

BusyPointer::BusyPointer() {
    show(true);
}

BusyPointer::~BusyPointer() {
    show(false);
}

BusyPointer::Hook BusyPointer::install(Hook hook) {
    return std::exchange(installedHook(), std::move(hook));
}
