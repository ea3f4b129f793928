#pragma once

#include "ProfileFile.h"

#include <QByteArray>
#include <QString>
#include <QStringView>
#include <cstdint>
#include <optional>
#include <span>

// The new content of a save. Started empty, it is the save's layout (CatalogLayout) written straight
// into bytes while the writes come as a save makes them: the parameter, then each record's "Type",
// "Prefix" and "IsObject" under "0", "1", ... in turn. The first write of any other kind makes it the
// general document of those bytes (ProfileFile), which takes every write from then on; both give the
// same bytes for the same writes, and refuse the same writes. Started from a file's bytes, it is
// that general document from the start.
class SaveDocument {
public:
    SaveDocument() = default;
    explicit SaveDocument(const QByteArray& bytes);

    // Sets the key as ProfileFile::writeValue does; a refused write (VbError) changes nothing.
    void writeValue(const QString& section, const QString& key, QStringView value);
    // A record's "Type", "Prefix" and "IsObject", as writeValue writes them one after the other.
    void writeRecord(const QString& section, QStringView typeName, QStringView prefix, QStringView flag);
    // The keys one after the other, up to the first refused one.
    void writeValues(const QString& section, std::span<const QString> keys,
                     std::span<const QStringView> values);

    // Room for that many bytes more, so that a large save does not copy its text at every doubling.
    void reserve(qsizetype bytes);

    QByteArray toBytes() const;

    // Whether a load of the bytes gives back exactly what was written: the parameter first, then
    // whole records from "0" on, every text its own bytes reading back unchanged.
    bool readsBackAsWritten() const { return !m_document && m_exact && m_parameterWritten && m_nextKey == 0; }

private:
    bool takesInLayout(const QString& section, const QString& key) const;

    QByteArray m_bytes;
    std::optional<ProfileFile> m_document;
    bool m_parameterWritten = false;
    bool m_exact = true;
    std::int32_t m_nextRecord = 0;
    int m_nextKey = 0;
};
