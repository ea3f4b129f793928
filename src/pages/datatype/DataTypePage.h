#pragma once

#include <QStringList>
#include <QWidget>
#include <array>
#include <cstdint>
#include <memory>
#include <optional>

class clsConsoleData;
class clsDataType;
class clsDataTypes;
class clsVersion;
class MessageLine;
class CommandButton;
class ListBox;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;

// The data type page (pctDataType): the editor for one catalog type, the type list, the parameter
// name and the file commands.
class DataTypePage : public QWidget {
    Q_OBJECT

public:
    // propertyTypeCombo is the property page's data type combo, which a save refills.
    DataTypePage(clsConsoleData& data, const clsVersion& version, MessageLine& messages,
                 QComboBox* propertyTypeCombo, QWidget* parent);

    // Reloads the catalog from the file and refills the page; run by restore and the window's load.
    // False when the reload failed (it has reported why).
    bool mfn_UndoType();
    // The same for the window's load at start-up, from the load start-up has just made (its result
    // given), so the file is read once. names are the catalog's unmarked type names in its order, as
    // the window has just listed them for the property page's combo: when they are all of its records
    // the list takes them as they are instead of listing the catalog once more.
    bool mfn_UndoTypeFromLoad(bool loaded, const QStringList& names);

    // The controls, reached by the main window's load as on a form.
    QLabel* lblDataTypeName = nullptr;
    QLineEdit* txtDataTypeName = nullptr;
    QLabel* lblPrefix = nullptr;
    QLineEdit* txtPrefix = nullptr;
    QCheckBox* chkIsObject = nullptr;
    CommandButton* cmdEntryType = nullptr;
    CommandButton* cmdClearType = nullptr;
    QLabel* Label3 = nullptr;
    ListBox* lstDataType = nullptr;
    std::array<CommandButton*, 2> cmdMoveType{};
    CommandButton* cmdDelType = nullptr;
    std::array<QWidget*, 2> Line1{};
    QLabel* lblParameter = nullptr;
    QLineEdit* txtParameter = nullptr;
    QGroupBox* Frame1 = nullptr;
    CommandButton* cmdSaveType = nullptr;
    CommandButton* cmdUndoType = nullptr;

private:
    void createControls();
    void bindEvents();

    // Entry checks.
    bool mfn_blnEntryCheckDataType();
    bool mfn_blnEntryCheckDataFile();
    void txtDataTypeName_GotFocus();
    void txtPrefix_GotFocus();
    void txtPrefix_Validate();

    // Commands on the catalog in memory.
    bool mfn_blnEntryDataType();
    void cmdEntryType_Click();
    void msb_ShowDataType(const std::shared_ptr<clsDataType>& record);
    void txtDataTypeName_Validate();
    void lstDataType_Click();
    void cmdDelType_Click();
    void cmdClearType_Click();
    void cmdMoveType_Click(int index);

    // The data file.
    bool mfn_blnIsNoEntry();
    void cmdSaveType_Click();
    bool mfn_blnSaveDataFile();
    void cmdUndoType_Click();
    // The list and the parameter field from the catalog; the catalog reloaded first unless the
    // result of a load just made is given.
    bool restore(std::optional<bool> loaded, const QStringList* names);

    // Each line carries the position of the record it shows, so that two records whose names differ
    // only in letter case are never taken for one another.
    void addLine(const QString& text, std::int32_t position);
    void numberLines();
    std::int32_t positionOf(int line) const;
    std::shared_ptr<clsDataType> recordOf(int line) const;

    clsDataTypes& catalog() const;

    clsConsoleData& m_data;
    const clsVersion& m_version;
    MessageLine& m_messages;
    QComboBox* m_propertyTypeCombo;
};
