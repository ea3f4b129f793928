#pragma once

// For the start-up benchmark's children: the first time the event loop is about to wait with a
// visible, exposed window of the given kind, everything the start-up queued has run. That moment
// and the first expose of any window go to standard output ("idle expose", monotonic
// nanoseconds), and the window closes, which ends the event loop. Header only, Qt Widgets only,
// so that the floor program loads nothing more than a Qt Widgets window needs.
#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QWidget>
#include <QWindow>
#include <cstdio>
#include <ctime>
#include <memory>

namespace IdleReport {

inline long long monotonicNanoseconds() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<long long>(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

// The first expose event of any window: its first frame is painted while it is handled.
class FirstExpose : public QObject {
public:
    long long at = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (at == 0 && event->type() == QEvent::Expose && qobject_cast<QWindow*>(watched))
            at = monotonicNanoseconds();
        return false;
    }
};

template <typename Window> void closeWhenIdle() {
    auto* dispatcher = QAbstractEventDispatcher::instance();
    auto reported = std::make_shared<bool>(false);
    auto* exposed = new FirstExpose;
    exposed->setParent(dispatcher);
    QCoreApplication::instance()->installEventFilter(exposed);
    QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, dispatcher, [reported, exposed] {
        if (*reported)
            return;
        for (QWidget* top : QApplication::topLevelWidgets()) {
            auto* window = qobject_cast<Window*>(top);
            if (window && window->isVisible() && window->windowHandle() &&
                window->windowHandle()->isExposed()) {
                *reported = true;
                std::printf("%lld %lld\n", monotonicNanoseconds(), exposed->at);
                std::fflush(stdout);
                QMetaObject::invokeMethod(window, &QWidget::close, Qt::QueuedConnection);
                return;
            }
        }
    });
}

} // namespace IdleReport
