#pragma once

#include "data/ImportPlan.h"

#include <QDialog>
#include <memory>

class clsConsoleData;
class clsVersion;
class CommandButton;
class ImportTableModel;
class PropertyPage;
class QCheckBox;
class QLabel;
class QPlainTextEdit;
class QTableView;
class QTimer;

// Properties from existing declarations: the user pastes a class module's member declarations (or
// opens the module), sees what each line becomes, edits what they want, and adds them all at once
// to the property page.
class frmImport : public QDialog {
    Q_OBJECT

public:
    frmImport(PropertyPage& page, const clsConsoleData& data, const clsVersion& version, QWidget* owner);
    ~frmImport() override;

    // The pause after the last change of the text before the preview follows it.
    static constexpr int ReadDelayMs = 300;

    QLabel* lblDeclarations = nullptr;
    QPlainTextEdit* txtDeclarations = nullptr;
    CommandButton* cmdOpenFile = nullptr;
    QCheckBox* chkShowIgnored = nullptr;
    QTableView* grdPreview = nullptr;
    // The whole message of the table's current row.
    QLabel* lblRowMessage = nullptr;
    QLabel* lblSummary = nullptr;
    CommandButton* cmdAdd = nullptr;
    CommandButton* cmdCancel = nullptr;

    const ImportPlan* plan() const { return m_plan.get(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void createControls();
    // Reads the text now into a new plan and shows it.
    void readDeclarations();
    void showSummary();
    void showRowMessage();

    // Cuts what the box cannot show at once (a line of megabytes reshaped at every repaint) to what
    // the reading refuses anyway.
    void boundDeclarations();

    void txtDeclarations_Change();
    void cmdOpenFile_Click();
    void cmdAdd_Click();

    PropertyPage& m_page;
    const clsConsoleData& m_data;
    const clsVersion& m_version;
    std::unique_ptr<ImportPlan> m_plan;
    ImportTableModel* m_model = nullptr;
    QTimer* m_readTimer = nullptr;
    // A change large enough to hold an overlong line came in; the box is being cut.
    bool m_boundPending = false;
    bool m_bounding = false;
};
