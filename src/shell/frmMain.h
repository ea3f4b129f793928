#pragma once

#include "controls/MessageLine.h"

#include <QMainWindow>
#include <memory>
#include <optional>

class ClassModuleSave;
class clsConsoleData;
class clsStatusBar;
class clsVersion;
class DataTypePage;
class PropertyPage;
class QAction;
class QMenu;
class QTabWidget;

// The main window: the two pages on a tab strip, the menus and the message line.
class frmMain : public QMainWindow, public MessageLine {
    Q_OBJECT

public:
    frmMain(std::shared_ptr<clsConsoleData> data, const clsVersion& version, QWidget* parent = nullptr);
    // Start-up's window: start-up has just loaded the catalog, with this result, and the data type
    // page is filled from that load instead of reading the file again.
    struct StartupLoad {
        bool loaded = false;
    };
    frmMain(std::shared_ptr<clsConsoleData> data, const clsVersion& version, StartupLoad startupLoad,
            QWidget* parent = nullptr);
    ~frmMain() override;

    // Status bar mode: title + " : " + text in the status bar. Message box mode: a modal box.
    void msb_ShowMessage(const QString& text, const QString& title, std::int16_t style) override;
    void gsb_MessageClear() override;
    // The detail is cut on the status bar alone; a message box shows it whole.
    void showMessageWithDetail(const QString& text, const QString& detail, const QString& title,
                               std::int16_t style) override;
    void announce(const QString& text) override;

    // The data root while the window is open; null once it has closed.
    clsConsoleData* ConsoleData() const { return m_data.get(); }

    // The host panel of the tab strip, and the two pages that lie above it. The pages go when the
    // window closes.
    QWidget* pctTab = nullptr;
    PropertyPage* pctMain = nullptr;
    DataTypePage* pctDataType = nullptr;

    QMenu* mnuFile = nullptr;
    QAction* mnuImport = nullptr;
    QAction* mnuSaveClass = nullptr;
    QAction* mnuQuit = nullptr;
    QMenu* mnuHelp = nullptr;
    QAction* mnuVer = nullptr;

signals:
    // The window's first frame is on the screen; what that frame does not show is set up from here.
    void firstFrameShown();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void createMenus();
    void Form_Load();
    void Form_QueryUnload();
    void releasePages();

    bool gfn_blnTabInit(QWidget* panel);
    void gsb_TabHook(QWidget* panel);
    void gsb_TabUnhook(QWidget* panel);
    // The page switch, run on every change of the selected tab.
    void WindowProc_Tab(int index);
    // Ctrl+Tab, Ctrl+PgDn and their reverses select the neighbouring tab, wrapping round.
    void createPageKeys();
    void selectNeighbourTab(int step);

    // Opens the import of declarations, modal over the window; it adds to the property page.
    void mnuImport_Click();
    void mnuQuit_Click();
    void mnuVer_Click();
    // Writes the property page out as a class module file the user chooses.
    void mnuSaveClass_Click();
    // The folder last chosen and the bytes last written, for the run.
    std::unique_ptr<ClassModuleSave> m_classModule;

    frmMain(std::shared_ptr<clsConsoleData> data, const clsVersion& version,
            std::optional<StartupLoad> startupLoad, QWidget* parent);

    std::shared_ptr<clsConsoleData> m_data;
    const clsVersion& m_version;
    std::optional<StartupLoad> m_startupLoad;
    std::unique_ptr<clsStatusBar> m_statusBar;
    QTabWidget* m_tabStrip = nullptr;
    QMetaObject::Connection m_tabHook;
    bool m_centred = false;
    bool m_watchingFirstFrame = false;
    void afterFirstFrame();
};
