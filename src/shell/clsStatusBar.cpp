#include "clsStatusBar.h"

#include "common/Guard.h"

#include <QStatusBar>

bool clsStatusBar::CreateStatusBar(QWidget* parent) {
    return guarded(QStringLiteral("clsStatusBar CreateStatusBar"), false, [&] {
        if (!parent)
            throw VbError::invalidCall();
        auto* bar = new QStatusBar(parent);
        bar->setObjectName(QStringLiteral("StatusBar"));
        bar->setProperty("UID", m_uid);
        bar->setSizeGripEnabled(false);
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
        return true;
    });
}
