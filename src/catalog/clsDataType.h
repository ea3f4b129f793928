#pragma once

#include <QString>
#include <cstdint>

// One data type of the catalog. Writes store the value unchanged.
class clsDataType {
public:
    const QString& TypeName() const { return m_typeName; }
    void setTypeName(const QString& value) { m_typeName = value; }

    const QString& Prefix() const { return m_prefix; }
    void setPrefix(const QString& value) { m_prefix = value; }

    // Exactly 1 marks an object type.
    std::int16_t IsObject() const { return m_isObject; }
    void setIsObject(std::int16_t value) { m_isObject = value; }

    std::int16_t DeleteFlg() const { return m_deleteFlg; }
    void setDeleteFlg(std::int16_t value) { m_deleteFlg = value; }

private:
    QString m_typeName;
    QString m_prefix;
    std::int16_t m_isObject = 0;
    std::int16_t m_deleteFlg = 0;
};
