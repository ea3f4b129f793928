#include "frmMain.h"

#include "AltLetterKeys.h"
#include "ClassModuleSave.h"
#include "ProgramIcon.h"
#include "TabStrip.h"
#include "clsStatusBar.h"
#include "common/Guard.h"
#include "common/clsVersion.h"
#include "controls/AccessibleControls.h"
#include "controls/ComboList.h"
#include "controls/CommandButton.h"
#include "controls/DesktopHooks.h"
#include "controls/EntryField.h"
#include "controls/FieldEvents.h"
#include "controls/Twips.h"
#include "controls/UiFonts.h"
#include "controls/basFunction.h"
#include "data/clsConsoleData.h"
#include "frmAbout.h"
#include "pages/datatype/DataTypePage.h"
#include "pages/property/PropertyPage.h"
#include "pages/property/frmImport.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QScreen>
#include <QShortcut>
#include <QShowEvent>
#include <QSignalBlocker>
#include <QTimer>
#include <QWindow>

namespace {
// Places in twips, relative to the client area below the menu bar.
constexpr int ClientWidth = 8625;
constexpr int ClientHeight = 6045;
constexpr QRect TabPlace = Twips::rect(90, 90, 8430, 5640);
constexpr QRect PropertyPagePlace = Twips::rect(180, 405, 8205, 5115);
constexpr QRect DataTypePagePlace = Twips::rect(675, 630, 6990, 4245);
// The row of tabs ends, in pixels, just above the higher of the two pages.
constexpr int TabRowHeight = PropertyPagePlace.top() - TabPlace.top() - 1;
} // namespace

frmMain::frmMain(std::shared_ptr<clsConsoleData> data, const clsVersion& version, QWidget* parent)
    : frmMain(std::move(data), version, std::nullopt, parent) {}

frmMain::frmMain(std::shared_ptr<clsConsoleData> data, const clsVersion& version, StartupLoad startupLoad,
                 QWidget* parent)
    : frmMain(std::move(data), version, std::optional<StartupLoad>(startupLoad), parent) {}

frmMain::frmMain(std::shared_ptr<clsConsoleData> data, const clsVersion& version,
                 std::optional<StartupLoad> startupLoad, QWidget* parent)
    : QMainWindow(parent), m_data(std::move(data)), m_version(version), m_startupLoad(startupLoad) {
    setObjectName(QStringLiteral("frmMain"));
    // Before any control exists, so that none has its accessible side made without this program's.
    AccessibleControls::install();
    AltLetterKeys::install();
    setWindowTitle(QStringLiteral("Tolvane"));
    // The icon comes after the first frame (afterFirstFrame): drawing it loads the SVG plug-ins.
    // A fixed single border: minimize, no maximize.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);
    setFont(UiFonts::gothic(9));
    createMenus();

    auto* client = new QWidget(this);
    client->setObjectName(QStringLiteral("client"));
    client->setFixedSize(Twips::toPixels(ClientWidth), Twips::toPixels(ClientHeight));
    setCentralWidget(client);

    pctTab = new QWidget(client);
    pctTab->setObjectName(QStringLiteral("pctTab"));
    pctTab->setGeometry(TabPlace);
    // Made after pctTab, the pages lie above it.
    pctMain = new PropertyPage(*m_data, m_version, *this, client);
    pctMain->setGeometry(PropertyPagePlace);
    pctDataType = new DataTypePage(*m_data, m_version, *this, pctMain->cmbDataType, client);
    pctDataType->setFont(UiFonts::proportionalGothic(9));
    pctDataType->setGeometry(DataTypePagePlace);
    pctDataType->hide();
    // The module menu item follows the page: enabled while it shows a property.
    m_classModule = std::make_unique<ClassModuleSave>();
    connect(pctMain, &PropertyPage::holdsPropertiesChanged, mnuSaveClass, &QAction::setEnabled);

    Form_Load();
    createPageKeys();

    setFixedSize(sizeHint());
    move(screen()->availableGeometry().center() - rect().center());
    if (pctMain->txtPropertyName)
        pctMain->txtPropertyName->setFocus(Qt::OtherFocusReason);
}

frmMain::~frmMain() {
    gsb_TabUnhook(pctTab);
    releasePages();
}

void frmMain::createMenus() {
    menuBar()->setNativeMenuBar(false);
    mnuFile = menuBar()->addMenu(QStringLiteral("ファイル(&F)"));
    mnuFile->setObjectName(QStringLiteral("mnuFile"));
    mnuImport = mnuFile->addAction(QStringLiteral("宣言から取り込み(&I)..."));
    mnuImport->setObjectName(QStringLiteral("mnuImport"));
    mnuImport->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_I));
    connect(mnuImport, &QAction::triggered, this, &frmMain::mnuImport_Click);
    mnuSaveClass = mnuFile->addAction(QStringLiteral("クラスモジュールとして保存(&M)..."));
    mnuSaveClass->setObjectName(QStringLiteral("mnuSaveClass"));
    mnuSaveClass->setEnabled(false);
    connect(mnuSaveClass, &QAction::triggered, this, &frmMain::mnuSaveClass_Click);
    mnuQuit = mnuFile->addAction(QStringLiteral("終了(&X)"));
    mnuQuit->setObjectName(QStringLiteral("mnuQuit"));
    connect(mnuQuit, &QAction::triggered, this, &frmMain::mnuQuit_Click);

    mnuHelp = menuBar()->addMenu(QStringLiteral("ヘルプ(&H)"));
    mnuHelp->setObjectName(QStringLiteral("mnuHelp"));
    mnuVer = mnuHelp->addAction(QStringLiteral("バージョン情報(&V)"));
    mnuVer->setObjectName(QStringLiteral("mnuVer"));
    connect(mnuVer, &QAction::triggered, this, &frmMain::mnuVer_Click);
}

void frmMain::Form_Load() {
    guarded(QStringLiteral("Form_Load"), [this] {
        // The property page's type list, in catalog order, marked records left out.
        const clsDataTypes& catalog = m_data->DataTypes();
        QStringList names;
        names.reserve(catalog.DataTypeCount());
        for (std::int16_t position = 0; position < catalog.DataTypeCount(); ++position) {
            const auto record = catalog.DataType(position);
            if (record && record->DeleteFlg() != -1)
                names << record->TypeName();
        }
        // Filling a list raises no events, and leaves the field's text alone (a Qt combo would make
        // its first item current).
        ComboList::fill(pctMain->cmbDataType, names);
        // Tab stops for the procedure text, byte limits for the property fields.
        basFunction::gsb_SetTabStops(pctMain->txtProcedure, 8);
        basFunction::gsb_MaxByteLength(pctMain->txtPropertyName, 20);
        basFunction::gsb_MaxByteLength(pctMain->cmbDataType, 20);
        basFunction::gsb_MaxByteLength(pctMain->txtMemberName, 20);
        pctMain->cmdEntryProperty->setCaption(EntryField::AddCaption.toString());
        gfn_blnTabInit(pctTab);
        gsb_TabHook(pctTab);
        // The message line is a status bar only where the version probe allows it.
        if (m_version.Major() > 2) {
            m_statusBar = std::make_unique<clsStatusBar>();
            m_statusBar->setUID(1);
            m_statusBar->CreateStatusBar(centralWidget());
        }
        basFunction::gsb_MaxByteLength(pctDataType->txtDataTypeName, 20);
        basFunction::gsb_MaxByteLength(pctDataType->txtPrefix, 10);
        basFunction::gsb_MaxByteLength(pctDataType->txtParameter, 10);
        pctDataType->cmdEntryType->setCaption(EntryField::AddCaption.toString());
        // The data type page fills itself from the file; the load ends whatever it finds. At
        // start-up the file has just been loaded: the page takes that load, so the file is read
        // once and a load error is reported once, and the names just listed, so they are listed
        // once.
        if (m_startupLoad)
            pctDataType->mfn_UndoTypeFromLoad(m_startupLoad->loaded, names);
        else
            pctDataType->mfn_UndoType();
    });
}

bool frmMain::gfn_blnTabInit(QWidget* panel) {
    return guarded(QStringLiteral("gfn_blnTabInit"), false, [&] {
        auto* strip = new TabStrip(TabRowHeight, panel);
        strip->setObjectName(QStringLiteral("tabStrip"));
        strip->setGeometry(panel->rect());
        strip->setFont(UiFonts::proportionalGothic(9));
        strip->addTab(new QWidget(strip), QStringLiteral("プロパティ作成"));
        strip->addTab(new QWidget(strip), QStringLiteral("データ型設定"));
        // Each page carries its tab's label: a screen reader says it as the focus enters the page,
        // from Ctrl+Tab or a click on the tab alike.
        for (QWidget* page : {static_cast<QWidget*>(pctMain), static_cast<QWidget*>(pctDataType)}) {
            page->setAccessibleName(strip->tabText(page == pctMain ? 0 : 1));
            AccessibleControls::setRole(page, QAccessible::PageTab);
        }
        strip->show();
        m_tabStrip = strip;
        return true;
    });
}

// The toolkit reports a change of the selected tab itself; that report stands in for sub-classing
// the host panel, and the panel keeps all its other handling.
void frmMain::gsb_TabHook(QWidget* panel) {
    if (m_tabStrip && m_tabStrip->parentWidget() == panel)
        m_tabHook = connect(m_tabStrip, &QTabWidget::currentChanged, this, &frmMain::WindowProc_Tab);
}

void frmMain::gsb_TabUnhook(QWidget*) {
    disconnect(m_tabHook);
}

void frmMain::WindowProc_Tab(int) {
    guarded(QStringLiteral("WindowProc_Tab"), [this] {
        // The new page's field takes the focus before the old page goes, so that the field being
        // left runs its validate step and no other control passes the focus on in between.
        switch (m_tabStrip->currentIndex()) {
        case 0:
            pctMain->show();
            pctMain->txtPropertyName->setFocus(Qt::OtherFocusReason);
            pctDataType->hide();
            break;
        case 1:
            pctDataType->show();
            pctDataType->txtDataTypeName->setFocus(Qt::OtherFocusReason);
            pctMain->hide();
            break;
        default:
            break;
        }
        gsb_MessageClear();
    });
}

void frmMain::createPageKeys() {
    const auto addKeys = [this](const QList<QKeySequence>& keys, int step) {
        auto* shortcut = new QShortcut(this);
        shortcut->setKeys(keys);
        shortcut->setContext(Qt::WindowShortcut);
        connect(shortcut, &QShortcut::activated, this, [this, step] { selectNeighbourTab(step); });
    };
    addKeys({QKeySequence(Qt::CTRL | Qt::Key_Tab), QKeySequence(Qt::CTRL | Qt::Key_PageDown)}, 1);
    // X11 reports Shift+Tab as Backtab, other sources as Tab with Shift.
    addKeys({QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Backtab),
             QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Tab), QKeySequence(Qt::CTRL | Qt::Key_PageUp)},
            -1);
}

void frmMain::selectNeighbourTab(int step) {
    if (!m_tabStrip || m_tabStrip->count() == 0)
        return;
    // As with an access key, the field being left runs its validate step before the switch.
    if (QWidget* field = QApplication::focusWidget(); field && isAncestorOf(field))
        field->clearFocus();
    const int count = m_tabStrip->count();
    m_tabStrip->setCurrentIndex((m_tabStrip->currentIndex() + step + count) % count);
}

void frmMain::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    if (!m_watchingFirstFrame && windowHandle()) {
        m_watchingFirstFrame = true;
        windowHandle()->installEventFilter(this);
    }
    // The first showing centres the window with its frame, which is known only now.
    if (!m_centred && !event->spontaneous()) {
        m_centred = true;
        const QRect frame = frameGeometry();
        move(frame.topLeft() + screen()->availableGeometry().center() - frame.center());
    }
}

// The first frame is painted while the window's first expose is handled; what waits for it runs
// next, from the event loop.
bool frmMain::eventFilter(QObject* watched, QEvent* event) {
    if (watched == windowHandle() && event->type() == QEvent::Expose && windowHandle()->isExposed()) {
        windowHandle()->removeEventFilter(this);
        QTimer::singleShot(0, this, &frmMain::afterFirstFrame);
    }
    return QMainWindow::eventFilter(watched, event);
}

void frmMain::afterFirstFrame() {
    setWindowIcon(programIcon());
    emit firstFrameShown();
}

void frmMain::closeEvent(QCloseEvent* event) {
    Form_QueryUnload();
    QMainWindow::closeEvent(event);
}

// Closing is never refused: whatever closes the window comes here first.
void frmMain::Form_QueryUnload() {
    gsb_TabUnhook(pctTab);
    releasePages();
    m_data.reset();
}

// The pages go while the data root still lives, their field handlers first, so that nothing that
// runs while they are taken down, and nothing after, reaches the data root.
void frmMain::releasePages() {
    if (!pctMain && !pctDataType)
        return;
    const QList<FieldEvents*> handlers = findChildren<FieldEvents*>();
    qDeleteAll(handlers);
    centralWidget()->setFocus(Qt::OtherFocusReason);
    delete pctMain;
    pctMain = nullptr;
    delete pctDataType;
    pctDataType = nullptr;
}

void frmMain::mnuImport_Click() {
    guarded(QStringLiteral("mnuImport_Click"), [this] {
        if (!m_data || !pctMain || findChild<frmImport*>())
            return;
        // Shown modal without a nested event loop; it goes when it closes.
        auto* dialog = new frmImport(*pctMain, *m_data, m_version, this);
        connect(dialog, &QDialog::finished, dialog, &QObject::deleteLater);
        dialog->open();
    });
}

void frmMain::mnuSaveClass_Click() {
    guarded(QStringLiteral("mnuSaveClass_Click"), [this] {
        if (!pctMain || !pctMain->holdsProperties())
            return;
        const std::optional<ClassModuleSave::Message> message = m_classModule->run(this, *pctMain);
        if (!message)
            return;
        // The path goes where the line has room for it: the status bar's tool tip, or the box.
        if (m_version.Major() > 2) {
            msb_ShowMessage(message->text, message->title, message->style);
            if (m_statusBar)
                m_statusBar->setDetail(message->detail);
        } else {
            msb_ShowMessage(message->text + QStringLiteral("\r\n") + message->detail, message->title,
                            message->style);
        }
    });
}

void frmMain::mnuQuit_Click() {
    close();
}

void frmMain::mnuVer_Click() {
    // A screen reader presses the item past the open box's modality. A second box would lie exactly
    // on the first, and the close the user gives would leave the one below standing: the open one
    // is brought forward instead.
    if (auto* open = findChild<frmAbout*>(); open && open->isVisible()) {
        open->raise();
        open->activateWindow();
        return;
    }
    frmAbout about(this);
    about.exec();
}

void frmMain::msb_ShowMessage(const QString& text, const QString& title, std::int16_t style) {
    guarded(QStringLiteral("msb_ShowMessage"), [&] {
        if (m_version.Major() > 2) {
            // With no status bar made, the message reaches no one.
            if (m_statusBar)
                m_statusBar->ShowMessage(text.isEmpty() ? QString() : title + QStringLiteral(" : ") + text);
            return;
        }
        if (!text.isEmpty())
            DesktopHooks::showMessageBox(this, text, title, style);
    });
}

void frmMain::showMessageWithDetail(const QString& text, const QString& detail, const QString& title,
                                    std::int16_t style) {
    guarded(QStringLiteral("msb_ShowMessage"), [&] {
        if (m_version.Major() > 2 && m_statusBar && !text.isEmpty()) {
            m_statusBar->ShowMessage(title + QStringLiteral(" : ") + text, detail);
            return;
        }
        msb_ShowMessage(text + detail, title, style);
    });
}

void frmMain::announce(const QString& text) {
    if (m_statusBar)
        m_statusBar->Announce(text);
}

void frmMain::gsb_MessageClear() {
    guarded(QStringLiteral("gsb_MessageClear"), [this] { msb_ShowMessage(QString(), QString(), 0); });
}
