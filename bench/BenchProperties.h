#pragma once

#include "controls/CommandButton.h"
#include "model/clsProperty.h"
#include "pages/property/PropertyPage.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QString>
#include <QTest>
#include <utility>

// The properties the property page's benchmarks add: the i-th of every run is one of three kinds,
// so that blocks differ in length and shape.
namespace BenchProperties {

struct Definition {
    QString name;
    QString type;
    QString member;
    bool let;
    bool set;
};

inline Definition definition(int i) {
    const QString name = QStringLiteral("Property%1").arg(i);
    switch (i % 3) {
    case 0:
        return {name, QStringLiteral("String"), QStringLiteral("m_str") + name, true, false};
    case 1:
        return {name, QStringLiteral("Long"), QStringLiteral("m_lng") + name, true, false};
    default:
        return {name, QStringLiteral("Collection"), QStringLiteral("m_col") + name, false, true};
    }
}

// Fills the editor as typing would leave it.
inline void fillEditor(PropertyPage& page, int i) {
    const Definition d = definition(i);
    page.txtPropertyName->setText(d.name);
    page.cmbDataType->setEditText(d.type);
    page.txtMemberName->setText(d.member);
    page.chkLet->setChecked(d.let);
    page.chkSet->setChecked(d.set);
    page.chkGet->setChecked(true);
}

// The declaration line and the procedure block the page shows for the i-th property.
inline std::pair<QString, QString> texts(int i) {
    const Definition d = definition(i);
    clsProperty property;
    property.setParameter(QStringLiteral("vNewValue"));
    property.setPropertyName(d.name);
    property.setDataType(d.type);
    property.setMemberName(d.member);
    property.setIsObject(d.set ? 1 : 0);
    property.setLetProcedureFlg(d.let ? 1 : 0);
    property.setSetProcedureFlg(d.set ? 1 : 0);
    property.setGetProcedureFlg(1);
    return {property.DeclarationMember(), property.Procedures()};
}

} // namespace BenchProperties
