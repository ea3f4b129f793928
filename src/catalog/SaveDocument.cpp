#include "SaveDocument.h"

#include "CatalogLayout.h"

namespace {

const QString ParameterName = QStringLiteral("Parameter");
const QString KeyNames[3] = {QStringLiteral("Type"), QStringLiteral("Prefix"), QStringLiteral("IsObject")};

} // namespace

SaveDocument::SaveDocument(const QByteArray& bytes) : m_document(ProfileFile(bytes)) {}

bool SaveDocument::takesInLayout(const QString& section, const QString& key) const {
    if (!m_parameterWritten)
        return section == ParameterName && key == ParameterName;
    return key == KeyNames[m_nextKey] && DecimalDigits(m_nextRecord).spells(section);
}

void SaveDocument::writeValue(const QString& section, const QString& key, QStringView value) {
    if (!m_document && takesInLayout(section, key)) {
        if (!m_parameterWritten) {
            m_exact = CatalogLayout::putParameter(m_bytes, value) && m_exact;
            m_parameterWritten = true;
            return;
        }
        const auto recordKey = static_cast<CatalogLayout::RecordKey>(m_nextKey);
        m_exact =
            CatalogLayout::putRecordKey(m_bytes, DecimalDigits(m_nextRecord), recordKey, value) && m_exact;
        if (++m_nextKey == 3) {
            m_nextKey = 0;
            ++m_nextRecord;
        }
        return;
    }
    if (!m_document) {
        // The layout's bytes so far are what the general writer gives for the same writes.
        m_document.emplace(m_bytes);
        m_bytes = QByteArray();
    }
    m_document->writeValue(section, key, value.toString());
}

void SaveDocument::writeRecord(const QString& section, QStringView typeName, QStringView prefix,
                               QStringView flag) {
    if (!m_document && m_parameterWritten && m_nextKey == 0) {
        if (const DecimalDigits number(m_nextRecord); number.spells(section)) {
            m_exact = CatalogLayout::putRecord(m_bytes, number, typeName, prefix, flag) && m_exact;
            ++m_nextRecord;
            return;
        }
    }
    const QStringView values[3] = {typeName, prefix, flag};
    for (int key = 0; key < 3; ++key)
        writeValue(section, KeyNames[key], values[key]);
}

void SaveDocument::writeValues(const QString& section, std::span<const QString> keys,
                               std::span<const QStringView> values) {
    for (std::size_t i = 0; i < keys.size() && i < values.size(); ++i)
        writeValue(section, keys[i], values[i]);
}

void SaveDocument::reserve(qsizetype bytes) {
    if (!m_document)
        m_bytes.reserve(m_bytes.size() + bytes);
}

QByteArray SaveDocument::toBytes() const {
    return m_document ? m_document->toBytes() : m_bytes;
}
