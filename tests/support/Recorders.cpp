#include "Recorders.h"

#include <QCoreApplication>

ErrorRecorder::ErrorRecorder() {
    // The callback holds this, so the recorder must stay at its address while installed.
    m_previous = ErrorReport::install([this](const VbError& error, const QString& place) {
        errors.append({error.number(), error.description(), place});
    });
}

ErrorRecorder::~ErrorRecorder() {
    ErrorReport::install(std::move(m_previous));
}

QStringList ErrorRecorder::places() const {
    QStringList result;
    for (const auto& error : errors)
        result << error.place;
    return result;
}

MessageBoxRecorder::MessageBoxRecorder() {
    m_previous = DesktopHooks::installMessageBox(
        [this](QWidget*, const QString& text, const QString& caption, std::int16_t style) {
            boxes.append({text, caption, style});
        });
}

MessageBoxRecorder::~MessageBoxRecorder() {
    DesktopHooks::installMessageBox(std::move(m_previous));
}

BusyPointerRecorder::BusyPointerRecorder() {
    m_previous = BusyPointer::install([this](bool busy) {
        switches.append(busy);
        // Busy, busy, back leaves a depth of 1; balanced switches return it to 0.
        depth += busy ? 1 : -1;
    });
}

void BusyPointerRecorder::returnToEventLoop() {
    QCoreApplication::sendPostedEvents();
}

BusyPointerRecorder::~BusyPointerRecorder() {
    BusyPointer::install(std::move(m_previous));
}

OpenAddressRecorder::OpenAddressRecorder() {
    m_previous =
        DesktopHooks::installOpenAddress([this](const QString& address) { addresses.append(address); });
}

OpenAddressRecorder::~OpenAddressRecorder() {
    DesktopHooks::installOpenAddress(std::move(m_previous));
}

OpenFileRecorder::OpenFileRecorder(QString chosen) : answer(std::move(chosen)) {
    // answer is read at each request, so a test may change it between two dialogs.
    m_previous = DesktopHooks::installOpenFile([this](QWidget*, const QString&, const QString& filter) {
        filters.append(filter);
        return answer;
    });
}

OpenFileRecorder::~OpenFileRecorder() {
    DesktopHooks::installOpenFile(std::move(m_previous));
}

SaveFileRecorder::SaveFileRecorder(QString chosen) : answer(std::move(chosen)) {
    m_previous =
        DesktopHooks::installSaveFile([this](QWidget* parent, const QString& caption, const QString& filter,
                                             const QString& suggested, const QString& defaultSuffix) {
            requests.append({parent, caption, filter, suggested, defaultSuffix});
            return answer;
        });
}

SaveFileRecorder::~SaveFileRecorder() {
    DesktopHooks::installSaveFile(std::move(m_previous));
}
