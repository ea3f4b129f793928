/*
 * Creates the catalog and the property list and keeps the list's parameter name in step with the
 * catalog's. The connection is direct, so the list has the new name before the catalog's signal
 * call returns.
 */
#include "clsConsoleData.h"

#include "common/Guard.h"

clsConsoleData::clsConsoleData()
    : m_dataTypes(std::make_unique<clsDataTypes>()), m_properties(std::make_unique<clsProperties>()) {
    connect(m_dataTypes.get(), &clsDataTypes::ParameterChanged, this,
            &clsConsoleData::cDataTypes_ParameterChanged, Qt::DirectConnection);
}

clsConsoleData::~clsConsoleData() {
    // The catalog goes first, which ends the subscription, then the list.
    m_dataTypes.reset();
    m_properties.reset();
}

void clsConsoleData::cDataTypes_ParameterChanged() {
    guarded(QStringLiteral("clsConsoleData cDataTypes_ParameterChanged"),
            [this] { m_properties->setParameter(m_dataTypes->Parameter()); });
}
