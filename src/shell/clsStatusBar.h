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
    // Replaces the bar's text; true when there is a bar to take it. A text wider than the bar is cut
    // with "…" on the line and kept whole in the bar's tool tip and accessible description.
    bool ShowMessage(const QString& text);
    // The text and then the detail, a whole path: the line shows the whole text and the path with
    // the home folder as "~", cut in its middle where it is still too long; the tool tip and the
    // accessible description hold the text and the whole path.
    bool ShowMessage(const QString& text, const QString& detail);
    // Tells a screen reader of the text through the bar's notification, the bar's own text left as
    // it is; true when there is a bar.
    bool Announce(const QString& text);
    // What a message shown whole leaves out (the path of a file it names): the bar's tool tip and
    // accessible description, until the next message.
    void setDetail(const QString& detail);

private:
    std::int32_t m_uid = 0;
    // The bar goes with its parent window.
    QPointer<QStatusBar> m_window;
    // The bar's spoken side: a screen reader hears each message as it appears.
    QPointer<Announcement> m_announcement;
};
