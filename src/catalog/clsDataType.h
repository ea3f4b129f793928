#pragma once

#include <QString>
#include <cstdint>
#include <utility>

// What a catalog counts of its records' changes: name changes tell its index by name that it is out
// of date, any change of what a save writes tells it that a save's records are no longer the ones
// written.
struct CatalogRevisions {
    std::uint64_t names = 0;
    std::uint64_t contents = 0;
};

// One data type of the catalog. Writes store the value unchanged. A record is handed out, never
// copied: the catalog's look-ups and its counts of changes are about the stored record itself.
class clsDataType {
public:
    clsDataType() = default;
    clsDataType(const clsDataType&) = delete;
    clsDataType& operator=(const clsDataType&) = delete;

    const QString& TypeName() const { return m_typeName; }
    void setTypeName(const QString& value) {
        m_typeName = value;
        m_upperTypeName = QString();
        m_upperKnown = false;
        if (m_revisions) {
            ++m_revisions->names;
            ++m_revisions->contents;
        }
    }
    // The name in upper case, the key of look-ups by name: made once per name.
    const QString& upperTypeName() const {
        if (!m_upperKnown) {
            m_upperTypeName = m_typeName.toUpper();
            m_upperKnown = true;
        }
        return m_upperTypeName;
    }

    const QString& Prefix() const { return m_prefix; }
    void setPrefix(const QString& value) {
        m_prefix = value;
        changed();
    }

    // Exactly 1 marks an object type.
    std::int16_t IsObject() const { return m_isObject; }
    void setIsObject(std::int16_t value) {
        m_isObject = value;
        changed();
    }

    std::int16_t DeleteFlg() const { return m_deleteFlg; }
    void setDeleteFlg(std::int16_t value) { m_deleteFlg = value; }

private:
    friend class clsDataTypes;
    // The catalog's counts; null once the catalog has let the record go.
    void setRevisions(CatalogRevisions* revisions) { m_revisions = revisions; }
    // A record as a load makes it, or as a save's record is taken over after the save.
    void setLoaded(QString typeName, QString prefix, std::int16_t isObject) {
        m_typeName = std::move(typeName);
        m_prefix = std::move(prefix);
        m_isObject = isObject;
    }
    // The texts of another record: moved when it gives them up, else shared.
    void takeTexts(clsDataType& from, bool givesUp) {
        if (givesUp) {
            m_typeName = std::move(from.m_typeName);
            m_prefix = std::move(from.m_prefix);
            m_upperTypeName = std::move(from.m_upperTypeName);
        } else {
            m_typeName = from.m_typeName;
            m_prefix = from.m_prefix;
            m_upperTypeName = from.m_upperTypeName;
        }
        m_upperKnown = from.m_upperKnown;
        m_isObject = from.m_isObject;
    }
    void changed() {
        if (m_revisions)
            ++m_revisions->contents;
    }

    QString m_typeName;
    mutable QString m_upperTypeName;
    mutable bool m_upperKnown = false;
    CatalogRevisions* m_revisions = nullptr;
    QString m_prefix;
    std::int16_t m_isObject = 0;
    std::int16_t m_deleteFlg = 0;
};
