#pragma once

#include "catalog/clsDataTypes.h"
#include "model/clsProperties.h"

#include <QObject>
#include <memory>

// The data root: owns the catalog and the property list for the run and hands the catalog's
// parameter name on to the list, which gives it to every property created afterwards.
class clsConsoleData : public QObject {
    Q_OBJECT

public:
    clsConsoleData();
    ~clsConsoleData() override;

    clsDataTypes& DataTypes() const { return *m_dataTypes; }
    clsProperties& Properties() const { return *m_properties; }

private:
    void cDataTypes_ParameterChanged();

    std::unique_ptr<clsDataTypes> m_dataTypes;
    std::unique_ptr<clsProperties> m_properties;
};
