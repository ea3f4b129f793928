#pragma once

#include "clsDataType.h"

#include <QObject>
#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

// The data type catalog and the parameter variable name, kept in "datatype.dat". Records are only
// appended; deleting marks a record, and only a reload from the file drops marked records.
class clsDataTypes : public QObject {
    Q_OBJECT

public:
    static constexpr std::int16_t MaxCount = 32767;

    explicit clsDataTypes(QObject* parent = nullptr);
    ~clsDataTypes() override;

    std::int16_t DataTypeCount() const { return static_cast<std::int16_t>(m_dataTypes.size()); }

    // By position, marked records included; a position outside the catalog is reported.
    std::shared_ptr<clsDataType> DataType(std::int32_t position) const;
    // By name, letter case ignored, marked records skipped.
    std::shared_ptr<clsDataType> DataType(const QString& typeName) const;

    bool AddDataType();
    bool DeleteDataType(std::int32_t position);
    bool DeleteDataType(const QString& typeName);

    const QString& Parameter() const { return m_parameter; }
    // Raises ParameterChanged on every write, also of an unchanged text.
    void setParameter(const QString& value);

    // The file. Writing the directory (with its trailing separator) names "datatype.dat" in it.
    void setDataFilePath(const QString& directory);
    const QString& DataFileName() const { return m_dataFileName; }
    void setDataFileName(const QString& fileName) { m_dataFileName = fileName; }

    bool LoadDataType();
    bool WriteDataType(std::int32_t position, const QString& section);
    bool WriteDataType(const QString& typeName, const QString& section);
    bool WriteParameter();
    bool KillDataFile();

signals:
    void ParameterChanged();

private:
    std::shared_ptr<clsDataType> findByName(const QString& typeName) const;
    void appendRecord();
    void releaseAll();

    std::vector<std::shared_ptr<clsDataType>> m_dataTypes;
    QString m_parameter;
    QString m_dataFileName;
};
