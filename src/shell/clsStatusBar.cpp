#include "clsStatusBar.h"

#include "common/Guard.h"
#include "controls/AccessibleControls.h"

#include <QAccessible>
#include <QDir>
#include <QPainter>
#include <QStatusBar>
#include <qdrawutil.h>

namespace {
// A path in the home folder as the shell writes it short.
QString homeAsTilde(const QString& path) {
    const QString home = QDir::toNativeSeparators(QDir::homePath());
    if (home.isEmpty() || home == QDir::separator() || !path.startsWith(home) ||
        (path.size() > home.size() && path.at(home.size()) != QDir::separator()))
        return path;
    return QLatin1Char('~') + path.mid(home.size());
}

// The bar's one text part, drawn with a sunken border as the original status window draws it; Qt's
// own bar draws its message on the bare background.
class SunkenPartStatusBar : public QStatusBar {
public:
    using QStatusBar::QStatusBar;

    static QRect partOf(const QRect& bar) { return bar.adjusted(2, 2, -2, -1); }
    // Qt draws the message from 6 px in to 12 px short of the right edge, and clips it there.
    int messageRoom() const { return width() - 18; }

    // The line for a text and its detail, and whether anything had to be cut from it.
    std::pair<QString, bool> fitted(const QString& text, const QString& path) const {
        const QFontMetrics metrics = fontMetrics();
        const QString whole = text + path;
        if (metrics.horizontalAdvance(whole) <= messageRoom())
            return {whole, false};
        const QString detail = homeAsTilde(path);
        if (detail != path && metrics.horizontalAdvance(text + detail) <= messageRoom())
            return {text + detail, true};
        const int rest = messageRoom() - metrics.horizontalAdvance(text);
        // Some of the detail must stay readable beside the text, else the whole is cut at its end.
        if (detail.isEmpty() || rest < metrics.horizontalAdvance(QStringLiteral("/…/datatype.dat")))
            return {metrics.elidedText(whole, Qt::ElideRight, messageRoom()), true};
        return {text + metrics.elidedText(detail, Qt::ElideMiddle, rest), true};
    }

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

bool clsStatusBar::Announce(const QString& text) {
    return guarded(QStringLiteral("clsStatusBar Announce"), false, [&] {
        if (!m_window || !m_announcement)
            return false;
        m_announcement->announce(text);
        return true;
    });
}

bool clsStatusBar::ShowMessage(const QString& text) {
    return ShowMessage(text, QString());
}

bool clsStatusBar::ShowMessage(const QString& text, const QString& detail) {
    return guarded(QStringLiteral("clsStatusBar ShowMessage"), false, [&] {
        if (!m_window)
            return false;
        const auto [line, cut] = static_cast<SunkenPartStatusBar*>(m_window.data())->fitted(text, detail);
        const QString whole = cut ? text + detail : QString();
        // The tip puts a path on a line of its own, so that it stays as narrow as it can.
        QString tip = whole;
        if (cut && !detail.isEmpty()) {
            tip = text;
            while (tip.endsWith(u' '))
                tip.chop(1);
            tip += u'\n' + detail;
        }
        m_window->setToolTip(tip);
        m_window->setAccessibleDescription(whole);
        m_window->showMessage(line);
        // Qt gives a screen reader the message as the bar's name but tells it of no change: tell it
        // of every message, a repeated one too, as a change of that name. Orca ignores such changes
        // away from the focus; it speaks the announcement as it is shown.
        QAccessibleEvent nameChange(m_window.data(), QAccessible::NameChanged);
        QAccessible::updateAccessibility(&nameChange);
        if (m_announcement)
            m_announcement->announce(text + detail);
        return true;
    });
}

void clsStatusBar::setDetail(const QString& detail) {
    if (!m_window)
        return;
    m_window->setToolTip(detail);
    m_window->setAccessibleDescription(detail);
}
