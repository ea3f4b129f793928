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
class QPlainTextEdit;

// The property page (pctMain): the editor for one property, the member list and the procedure box.
class PropertyPage : public QWidget {
    Q_OBJECT

public:
    PropertyPage(clsConsoleData& data, const clsVersion& version, MessageLine& messages, QWidget* parent);

    // The controls, reached by the main window's load as on a form.
    QLineEdit* txtPropertyName = nullptr;
    QComboBox* cmbDataType = nullptr;
    QLineEdit* txtMemberName = nullptr;
    CommandButton* cmdEntryProperty = nullptr;
    QPlainTextEdit* txtProcedure = nullptr;

private:
    clsConsoleData& m_data;
    const clsVersion& m_version;
    MessageLine& m_messages;
};
