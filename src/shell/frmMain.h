#pragma once

#include "MessageLine.h"

#include <QMainWindow>
#include <memory>

class clsConsoleData;
class clsVersion;
class DataTypePage;
class PropertyPage;
class QStatusBar;
class QTabBar;

// The main window: the two pages on a tab strip, the menus and the message line.
class frmMain : public QMainWindow, public MessageLine {
    Q_OBJECT

public:
    frmMain(std::shared_ptr<clsConsoleData> data, const clsVersion& version, QWidget* parent = nullptr);
    ~frmMain() override;

    void msb_ShowMessage(const QString& text, const QString& title, std::int16_t style) override;
    void gsb_MessageClear() override;

    PropertyPage* pctMain = nullptr;
    DataTypePage* pctDataType = nullptr;

private:
    void Form_Load();

    std::shared_ptr<clsConsoleData> m_data;
    const clsVersion& m_version;
    QStatusBar* m_statusBar = nullptr;
};
