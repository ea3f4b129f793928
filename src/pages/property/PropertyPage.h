#pragma once

#include "ProcedureBox.h"
#include "PropertyIndex.h"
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
class PropertyPage : public QWidget {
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

    // The page's history of deletes, updates, adds and clear-alls, taken back with Ctrl+Z and done
    // again with Ctrl+Y or Ctrl+Shift+Z. Whatever else changes the list pushes a QUndoCommand of its
    // own here, so that every undo finds the list as its command left it.
    QUndoStack* undoStack() const { return m_undo; }

signals:
    // Whenever a line comes or goes (add, delete, clear all, import, undo), with holdsProperties().
    void holdsPropertiesChanged(bool holds);

private:
    friend class PropertyUndo;
    // One line of lstMember: the property it shows, its position in the property list, and the size
    // of its block in the procedure box, at the same position. The line knows its property, so that
    // two properties whose declaration lines differ only in letter case are never taken for one
    // another.
    struct DisplayLine {
        std::shared_ptr<clsProperty> property;
        std::int16_t position = 0;
        qsizetype blockLength = 0;
        qsizetype blockBreaks = 0;
    };

    void createControls();
    void bindEvents();

    // The editor and its entry check.
    bool mfn_blnEntryCheckProperty();
    void msb_blnSetDataType();
    void msb_SetMemberName();
    void msb_ShowProperty(const std::shared_ptr<clsProperty>& property);
    void txtPropertyName_GotFocus();
    void cmbDataType_GotFocus();
    void txtMemberName_GotFocus();
    void txtPropertyName_Validate();
    void cmbDataType_Validate();
    void cmbDataType_LostFocus();
    void txtMemberName_Validate();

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

    // The enabled states of "↑", "↓", "×" and the two copy buttons.
    struct Buttons {
        bool up = false;
        bool down = false;
        bool del = false;
        bool copyMembers = false;
        bool copyProcedures = false;
    };
    Buttons buttons() const;
    void setButtons(const Buttons& states);

    // The steps an undo puts together: a line with its block in both views, kept in step with the
    // page's index; nothing here marks or unmarks a property.
    void insertLine(int index, DisplayLine line);
    void removeLine(int index);
    // Gives the property of a line the fields and texts of the copy, its line and block with them.
    void rewriteLine(int index, const clsProperty& fields);
    void bindUndoKeys();
    // The command is done already; a replay by redo pushes nothing.
    void pushUndo(QUndoCommand* command);

    void writeProperty(clsProperty& property, const QString& name, const QString& type);
    int lineOf(const clsProperty& property) const;
    ProcedureBox::Point blockStart(int line) const;

    clsConsoleData& m_data;
    const clsVersion& m_version;
    MessageLine& m_messages;
    std::unique_ptr<ProcedureBox> m_box;
    std::vector<DisplayLine> m_lines;
    PropertyIndex m_index;
    QUndoStack* m_undo = nullptr;
    bool m_replaying = false;
};
