#include "frmMain.h"

#include "DesktopHooks.h"
#include "app/clsConsoleData.h"
#include "clsVersion.h"
#include "common/Guard.h"
#include "pages/datatype/DataTypePage.h"
#include "pages/property/PropertyPage.h"

#include <QStatusBar>

frmMain::frmMain(std::shared_ptr<clsConsoleData> data, const clsVersion& version, QWidget* parent)
    : QMainWindow(parent), m_data(std::move(data)), m_version(version) {
    setObjectName(QStringLiteral("frmMain"));
    setWindowTitle(QStringLiteral("Tolvane"));
    auto* client = new QWidget(this);
    setCentralWidget(client);
    pctMain = new PropertyPage(*m_data, m_version, *this, client);
    pctDataType = new DataTypePage(*m_data, m_version, *this, pctMain->cmbDataType, client);
    pctDataType->hide();
    Form_Load();
}

frmMain::~frmMain() = default;

void frmMain::Form_Load() {
    guarded(QStringLiteral("Form_Load"), [this] {
        if (m_version.Major() > 2) {
            m_statusBar = new QStatusBar(this);
            setStatusBar(m_statusBar);
        }
        pctDataType->mfn_UndoType();
    });
}

void frmMain::msb_ShowMessage(const QString& text, const QString& title, std::int16_t style) {
    guarded(QStringLiteral("msb_ShowMessage"), [&] {
        if (m_version.Major() > 2) {
            if (m_statusBar)
                m_statusBar->showMessage(text.isEmpty() ? QString() : title + QStringLiteral(" : ") + text);
            return;
        }
        if (!text.isEmpty())
            DesktopHooks::showMessageBox(this, text, title, style);
    });
}

void frmMain::gsb_MessageClear() {
    guarded(QStringLiteral("gsb_MessageClear"), [this] { msb_ShowMessage(QString(), QString(), 0); });
}
