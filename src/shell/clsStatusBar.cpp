#include "clsStatusBar.h"

#include "common/Guard.h"
#include "controls/AccessibleControls.h"

#include <QAccessible>
#include <QPainter>
#include <QStatusBar>
#include <qdrawutil.h>

namespace {
// The bar's one text part, drawn with a sunken border as the original status window draws it; Qt's
// own bar draws its message on the bare background.
class SunkenPartStatusBar : public QStatusBar {
public:
    using QStatusBar::QStatusBar;

    static QRect partOf(const QRect& bar) { return bar.adjusted(2, 2, -2, -1); }

protected:
    void paintEvent(QPaintEvent* event) override {
        QStatusBar::paintEvent(event);
        QPainter painter(this);
        qDrawShadePanel(&painter, partOf(rect()), palette(), true, 1);
    }
};
} // namespace

bool clsStatusBar::CreateStatusBar(QWidget* parent) {
    return guarded(QStringLiteral("clsStatusBar CreateStatusBar"), false, [&] {
        if (!parent)
            throw VbError::invalidCall();
        auto* bar = new SunkenPartStatusBar(parent);
        bar->setObjectName(QStringLiteral("StatusBar"));
        bar->setProperty("UID", m_uid);
        bar->setSizeGripEnabled(false);
        AccessibleControls::install();
        m_announcement = new Announcement(bar);
        const int height = bar->sizeHint().height();
        bar->setGeometry(0, parent->height() - height, parent->width(), height);
        bar->show();
        m_window = bar;
        return true;
    });
}

bool clsStatusBar::ShowMessage(const QString& text) {
    return guarded(QStringLiteral("clsStatusBar ShowMessage"), false, [&] {
        if (!m_window)
            return false;
        m_window->showMessage(text);
        setDetail(QString());
        // Qt gives a screen reader the message as the bar's name but tells it of no change: tell it
        // of every message, a repeated one too, as a change of that name. Orca ignores such changes
        // away from the focus; it speaks the announcement as it is shown.
        QAccessibleEvent nameChange(m_window.data(), QAccessible::NameChanged);
        QAccessible::updateAccessibility(&nameChange);
        if (m_announcement)
            m_announcement->announce(text);
        return true;
    });
}

void clsStatusBar::setDetail(const QString& detail) {
    if (!m_window)
        return;
    m_window->setToolTip(detail);
    m_window->setAccessibleDescription(detail);
}
