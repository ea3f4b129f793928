#pragma once

#include <QPointer>
#include <QString>
#include <cstdint>

class Announcement;
class QStatusBar;
class QWidget;

// The one-line status bar that serves as the message line. It lies inside its parent, along the
// bottom edge and across the full width, over whatever is there.
class clsStatusBar {
public:
    // The identifier the bar is created with; write before CreateStatusBar.
    void setUID(std::int32_t uid) { m_uid = uid; }

    // Creates the bar in the parent; true when it exists.
    bool CreateStatusBar(QWidget* parent);
    // Replaces the bar's text; true when there is a bar to take it.
    bool ShowMessage(const QString& text);
    // What the message shown leaves out (a whole path): the bar's tool tip and accessible
    // description, until the next message.
    void setDetail(const QString& detail);

private:
    std::int32_t m_uid = 0;
    // The bar goes with its parent window.
    QPointer<QStatusBar> m_window;
    // The bar's spoken side: a screen reader hears each message as it appears.
    QPointer<Announcement> m_announcement;
};
