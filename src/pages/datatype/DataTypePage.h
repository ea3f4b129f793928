#pragma once

#include <QWidget>

class clsConsoleData;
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
    bool mfn_UndoType();

    // The controls, reached by the main window's load as on a form.
    QLineEdit* txtDataTypeName = nullptr;
    QLineEdit* txtPrefix = nullptr;
    QLineEdit* txtParameter = nullptr;
    CommandButton* cmdEntryType = nullptr;

private:
    clsConsoleData& m_data;
    const clsVersion& m_version;
    MessageLine& m_messages;
    QComboBox* m_propertyTypeCombo;
};
