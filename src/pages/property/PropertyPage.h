#pragma once

#include "PropertyCommandHost.h"
#include "data/ImportPlan.h"

#include <QWidget>
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

class clsConsoleData;
class clsProperty;
class clsVersion;
class MessageLine;
class PropertyEditor;
class PropertyListing;
class CommandButton;
class ListBox;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QUndoCommand;
class QUndoStack;

// The property page (pctMain): the editor for one property, the member list and the procedure box.
class PropertyPage : public QWidget, private PropertyCommandHost {
    Q_OBJECT

public:
    PropertyPage(clsConsoleData& data, const clsVersion& version, MessageLine& messages, QWidget* parent);
    ~PropertyPage() override;

    // Adds the properties in their order, each as the add command adds one, in one batch: the list,
    // both views and the copy buttons end as after that many adds. The message line then tells how
    // many were added, and that leftOut more could not be taken. Gives the number added.
    int addImported(const std::vector<ImportPlan::Addition>& additions, int leftOut);

    // What the two copy buttons put on the clipboard: every line of the member list followed by
    // CR LF, and the procedure box's text.
    QString memberDeclarations() const;
    QString procedureText() const;
    // The page shows at least one property.
    bool holdsProperties() const;

    // The controls, reached by the main window's load as on a form.
    QLabel* lblPropertyName = nullptr;
    QLineEdit* txtPropertyName = nullptr;
    QLabel* lblDataType = nullptr;
    QComboBox* cmbDataType = nullptr;
    QLabel* lblMemberName = nullptr;
    QLineEdit* txtMemberName = nullptr;
    QLabel* lblProcedure = nullptr;
    QCheckBox* chkLet = nullptr;
    QCheckBox* chkSet = nullptr;
    QCheckBox* chkGet = nullptr;
    QCheckBox* chkTypeIsObject = nullptr;
    CommandButton* cmdEntryProperty = nullptr;
    CommandButton* cmdClearProperty = nullptr;
    QGroupBox* fraClipBord = nullptr;
    CommandButton* cmdClearAll = nullptr;
    QLabel* Label1 = nullptr;
    ListBox* lstMember = nullptr;
    std::array<CommandButton*, 2> cmdCopy{};
    std::array<CommandButton*, 2> cmdMoveProperty{};
    CommandButton* cmdDelProperty = nullptr;
    QLabel* Label2 = nullptr;
    QPlainTextEdit* txtProcedure = nullptr;

signals:
    // Whenever a line comes or goes (add, delete, clear all, import, undo), with holdsProperties().
    void holdsPropertiesChanged(bool holds);

private:
    void createControls();
    void bindEvents();

    // The commands.
    void lstMember_Click();
    void cmdEntryProperty_Click();
    void cmdDelProperty_Click();
    void cmdClearProperty_Click();
    void cmdClearAll_Click();
    void cmdCopy_Click(int index);
    void txtProcedure_GotFocus();

    // Reordering.
    void cmdMoveProperty_Click(int index);
    bool mfn_blnExchangeProperty(std::int16_t direction);
    bool mfn_blnExchangeProcedure(const std::shared_ptr<clsProperty>& first,
                                  const std::shared_ptr<clsProperty>& second, std::int16_t direction);

    // What the undo commands ask of the page.
    Buttons buttons() const override;
    void setButtons(const Buttons& states) override;
    void clearEditor() override { cmdClearProperty_Click(); }
    int selectedLine() const override;
    void selectLine(int line) override;

    void bindUndoKeys();
    // The page's history of deletes, updates, adds, imports and clear-alls, taken back with Ctrl+Z
    // and done again with Ctrl+Y or Ctrl+Shift+Z: the push does the command's work.
    void push(std::unique_ptr<QUndoCommand> command);

    clsConsoleData& m_data;
    const clsVersion& m_version;
    MessageLine& m_messages;
    std::unique_ptr<PropertyListing> m_listing;
    std::unique_ptr<PropertyEditor> m_editor;
    QUndoStack* m_undo = nullptr;
};
