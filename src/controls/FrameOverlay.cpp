/*
 * Covers a frame with a child widget of the same size and paints the frame's border there through
 * the frame's own style. An event filter on the frame keeps the overlay's size and its place above
 * the other children. The object name marks an overlay already present, so installing twice adds
 * nothing.
 */
#include "FrameOverlay.h"

#include <QEvent>
#include <QFrame>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFrame>

FrameOverlay::FrameOverlay(QFrame* frame) : QWidget(frame), m_frame(frame) {
    setObjectName(QStringLiteral("FrameOverlay"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // Without a background of its own, the overlay leaves what lies beneath visible between the
    // lines.
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    setGeometry(frame->rect());
    frame->installEventFilter(this);
    raise();
    // A child made after its parent is on screen stays hidden until it is shown.
    show();
}

void FrameOverlay::install(QFrame* frame) {
    if (!frame->findChild<FrameOverlay*>(QStringLiteral("FrameOverlay"), Qt::FindDirectChildrenOnly))
        new FrameOverlay(frame);
}

bool FrameOverlay::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_frame) {
        // A child added later is stacked above the earlier ones, so the overlay has to raise
        // itself again.
        if (event->type() == QEvent::Resize)
            setGeometry(m_frame->rect());
        else if (event->type() == QEvent::ChildAdded || event->type() == QEvent::LayoutRequest)
            raise();
    }
    return QWidget::eventFilter(watched, event);
}

void FrameOverlay::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    QStyleOptionFrame option;
    option.initFrom(m_frame);
    option.rect = rect();
    option.frameShape = m_frame->frameShape();
    option.lineWidth = m_frame->lineWidth();
    option.midLineWidth = m_frame->midLineWidth();
    // A plain shadow sets neither state.
    if (m_frame->frameShadow() == QFrame::Sunken)
        option.state |= QStyle::State_Sunken;
    else if (m_frame->frameShadow() == QFrame::Raised)
        option.state |= QStyle::State_Raised;
    m_frame->style()->drawControl(QStyle::CE_ShapedFrame, &option, &painter, m_frame);
}
