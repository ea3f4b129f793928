#include "PropertyPage.h"

#include "app/clsConsoleData.h"
#include "shell/CommandButton.h"
#include "shell/MessageLine.h"
#include "shell/clsVersion.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>

PropertyPage::PropertyPage(clsConsoleData& data, const clsVersion& version, MessageLine& messages,
                           QWidget* parent)
    : QWidget(parent), m_data(data), m_version(version), m_messages(messages) {
    setObjectName(QStringLiteral("pctMain"));
    txtPropertyName = new QLineEdit(this);
    txtPropertyName->setObjectName(QStringLiteral("txtPropertyName"));
    cmbDataType = new QComboBox(this);
    cmbDataType->setObjectName(QStringLiteral("cmbDataType"));
    cmbDataType->setEditable(true);
    cmbDataType->setCompleter(nullptr);
    txtMemberName = new QLineEdit(this);
    txtMemberName->setObjectName(QStringLiteral("txtMemberName"));
    cmdEntryProperty = new CommandButton(QStringLiteral("追加(&E)"), this);
    cmdEntryProperty->setObjectName(QStringLiteral("cmdEntryProperty"));
    txtProcedure = new QPlainTextEdit(this);
    txtProcedure->setObjectName(QStringLiteral("txtProcedure"));
    txtProcedure->setReadOnly(true);
}
