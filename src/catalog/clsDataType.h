#pragma once

#include <QString>
#include <cstdint>
#include <utility>

// One data type of the catalog. Writes store the value unchanged.
class clsDataType {
public:
    const QString& TypeName() const { return m_typeName; }
    void setTypeName(const QString& value) {
        m_typeName = value;
        m_upperTypeName = QString();
        m_upperKnown = false;
        if (m_nameRevision)
            ++*m_nameRevision;
    }
    // The name in upper case, the key of look-ups by name: made once per name.
    const QString& upperTypeName() const {
        if (!m_upperKnown) {
            m_upperTypeName = m_typeName.toUpper();
            m_upperKnown = true;
        }
        return m_upperTypeName;
    }
    // The catalog's count of name changes, which tells it when its index by name is out of date;
    // null once the catalog has let the record go.
    void setNameRevision(std::uint64_t* revision) { m_nameRevision = revision; }

    const QString& Prefix() const { return m_prefix; }
    void setPrefix(const QString& value) { m_prefix = value; }

    // Exactly 1 marks an object type.
    std::int16_t IsObject() const { return m_isObject; }
    void setIsObject(std::int16_t value) { m_isObject = value; }

    std::int16_t DeleteFlg() const { return m_deleteFlg; }
    void setDeleteFlg(std::int16_t value) { m_deleteFlg = value; }

private:
    friend class clsDataTypes;
    // A record as a load makes it: the texts share the load's storage.
    void setLoaded(QString typeName, QString prefix, std::int16_t isObject) {
        m_typeName = std::move(typeName);
        m_prefix = std::move(prefix);
        m_isObject = isObject;
    }
    void setUpperTypeName(QString upperTypeName) {
        m_upperTypeName = std::move(upperTypeName);
        m_upperKnown = true;
    }

    QString m_typeName;
    mutable QString m_upperTypeName;
    mutable bool m_upperKnown = false;
    std::uint64_t* m_nameRevision = nullptr;
    QString m_prefix;
    std::int16_t m_isObject = 0;
    std::int16_t m_deleteFlg = 0;
};
