#include "DataTypePage.h"

#include "app/clsConsoleData.h"
#include "shell/CommandButton.h"
#include "shell/MessageLine.h"
#include "shell/clsVersion.h"

#include <QComboBox>
#include <QLineEdit>

DataTypePage::DataTypePage(clsConsoleData& data, const clsVersion& version, MessageLine& messages,
                           QComboBox* propertyTypeCombo, QWidget* parent)
    : QWidget(parent), m_data(data), m_version(version), m_messages(messages),
      m_propertyTypeCombo(propertyTypeCombo) {
    setObjectName(QStringLiteral("pctDataType"));
    txtDataTypeName = new QLineEdit(this);
    txtDataTypeName->setObjectName(QStringLiteral("txtDataTypeName"));
    txtPrefix = new QLineEdit(this);
    txtPrefix->setObjectName(QStringLiteral("txtPrefix"));
    txtParameter = new QLineEdit(this);
    txtParameter->setObjectName(QStringLiteral("txtParameter"));
    cmdEntryType = new CommandButton(QStringLiteral("追加(&E)"), this);
    cmdEntryType->setObjectName(QStringLiteral("cmdEntryType"));
}

bool DataTypePage::mfn_UndoType() {
    return true;
}
