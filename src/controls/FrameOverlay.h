#pragma once

#include <QWidget>

class QFrame;

// Draws a scrolling control's frame above its viewport and scroll bars. At a fractional scale
// (1.25, 1.5) the children are rounded to whole device pixels and cover the frame's right and
// bottom lines; drawn on top, the lines stay. Transparent for the pointer; follows the frame's size.
class FrameOverlay : public QWidget {
    Q_OBJECT

public:
    // Gives the frame its overlay, once.
    static void install(QFrame* frame);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    explicit FrameOverlay(QFrame* frame);
    QFrame* m_frame;
};
