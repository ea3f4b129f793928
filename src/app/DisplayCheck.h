#pragma once

#include <QtGlobal>

// Watches the toolkit's start for as long as it lives: when the toolkit cannot reach a display (or
// any window system) and would abort, the program says so in one line on standard error and ends
// with exit code 1 instead. What the toolkit said on a start that works is passed on unchanged at
// the end.
class DisplayCheck {
public:
    DisplayCheck();
    ~DisplayCheck();
    DisplayCheck(const DisplayCheck&) = delete;
    DisplayCheck& operator=(const DisplayCheck&) = delete;

private:
    static void capture(QtMsgType type, const QMessageLogContext& context, const QString& message);
    QtMessageHandler m_previous;
};
