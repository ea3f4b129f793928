#pragma once

#include "common/BusyPointer.h"
#include "common/ErrorReport.h"
#include "controls/DesktopHooks.h"

#include <QList>
#include <QString>

// Recorders for the program's seams. Each installs itself for its lifetime and puts back what was
// there before, so a test never blocks on a modal box nor reaches the desktop.

struct ReportedError {
    int number;
    QString description;
    QString place;
};

class ErrorRecorder {
public:
    ErrorRecorder();
    ~ErrorRecorder();
    QList<ReportedError> errors;
    QStringList places() const;

private:
    ErrorReport::Reporter m_previous;
};

struct ShownMessageBox {
    QString text;
    QString caption;
    int style;
};

class MessageBoxRecorder {
public:
    MessageBoxRecorder();
    ~MessageBoxRecorder();
    QList<ShownMessageBox> boxes;

private:
    DesktopHooks::MessageBoxHook m_previous;
};

class BusyPointerRecorder {
public:
    BusyPointerRecorder();
    ~BusyPointerRecorder();
    // true for each switch to busy, false for each switch back.
    QList<bool> switches;
    int depth = 0;
    // Delivers what waits for the event loop, as the return to it does: the pointer's way back to
    // the default among it.
    static void returnToEventLoop();

private:
    BusyPointer::Hook m_previous;
};

class OpenAddressRecorder {
public:
    OpenAddressRecorder();
    ~OpenAddressRecorder();
    QStringList addresses;

private:
    DesktopHooks::OpenAddressHook m_previous;
};

// Answers the file dialog with a chosen path (empty: the user cancels) and records each request.
class OpenFileRecorder {
public:
    explicit OpenFileRecorder(QString answer = {});
    ~OpenFileRecorder();
    QString answer;
    QStringList filters;

private:
    DesktopHooks::OpenFileHook m_previous;
};

// Answers the save dialog with a chosen path (empty: the user cancels) and records each request.
struct SaveFileRequest {
    QWidget* parent;
    QString caption;
    QString filter;
    QString suggested;
    QString defaultSuffix;
};
class SaveFileRecorder {
public:
    explicit SaveFileRecorder(QString answer = {});
    ~SaveFileRecorder();
    QString answer;
    QList<SaveFileRequest> requests;

private:
    DesktopHooks::SaveFileHook m_previous;
};
