#pragma once

#include <QByteArray>
#include <QLatin1StringView>
#include <QString>
#include <QStringView>
#include <cstdint>
#include <vector>

// What a load of the catalog takes from the file's bytes, found in one pass over them: the keys
// "Type", "Prefix" and "IsObject" of the record sections "0" to "32767" and the key "Parameter" of
// the section "Parameter". Every value reads as ProfileFile::readValue gives it with an empty
// default and the program's buffer (the same line rules, the first section of a name and the first
// key of a name winning, cut to 254 bytes); only the lines that hold one of these values are looked
// at closely, so the pass costs little more than splitting the bytes into lines, and what it keeps
// beyond the bytes is a few bytes a record section, however the rest of the file looks.
class CatalogReader {
public:
    enum Key : std::uint8_t { Type, Prefix, IsObject };
    // "0" to "32767": one more than the catalog holds, so that a load sees a 32768th record.
    static constexpr std::int32_t RecordSections = 32768;

    // The bytes stay the caller's and must outlive the reader.
    explicit CatalogReader(const QByteArray& bytes);

    // The value of a key of record section n; empty when the section or key is missing.
    QString value(std::int32_t section, Key key) const;
    // The same, without a copy where the value is the file's bytes: the visitor receives a
    // QLatin1StringView or a QStringView.
    template <typename Visitor> auto visit(std::int32_t section, Key key, Visitor&& visitor) const;
    QString parameter() const;

    bool hasParameterSection() const { return m_parameterSection; }

private:
    // Where a value is: a range of the bytes (state Bytes) or one of the values decoded from lines
    // that are not their bytes (state Decoded, begin its index).
    struct Value {
        qint32 begin = 0;
        qint16 length = 0;
        enum State : qint8 { Missing, Bytes, Decoded } state = Missing;
    };
    struct Record {
        Value values[3];
    };

    // Where a line ends, and where its first "=", "]", byte that is not its character, and NUL are
    // (-1 for none).
    struct LineMarks {
        qint32 end = 0;
        qint32 equals = -1;
        qint32 close = -1;
        qint32 notPlain = -1;
        qint32 nul = -1;
    };
    static LineMarks lineMarks(const char* data, qint32 begin, qint32 size);
    qint32 savedLine(qint32 begin);
    void scanLine(qint32 begin, const LineMarks& marks);
    void keyLine(qint32 begin, const LineMarks& marks, qint32 nameBegin);
    void takeValue(Value& value, qint32 begin, qint32 end);
    template <typename View> void enterSection(View name);
    template <typename View> int keyOf(View name) const;
    template <typename Visitor> auto visitValue(const Value& value, Visitor&& visitor) const;

    const QByteArray& m_bytes;
    std::vector<Record> m_records;   // grows to the highest record section seen
    std::vector<QString> m_decoded;  // values on lines with other characters than their bytes
    std::vector<bool> m_seenRecords; // record sections met, of which only the first counts
    Value m_parameter;
    // The section the lines belong to: a record section, the parameter's, or none (-1) where keys
    // are never read (before the first header, in a repeated or another section).
    static constexpr std::int32_t ParameterSection = RecordSections;
    std::int32_t m_current = -1;
    // The keys of the current section already found: the first of a name wins.
    std::uint8_t m_foundKeys = 0;
    bool m_parameterSection = false;
};

template <typename Visitor> auto CatalogReader::visitValue(const Value& value, Visitor&& visitor) const {
    switch (value.state) {
    case Value::Bytes:
        return visitor(QLatin1StringView(m_bytes.constData() + value.begin, value.length));
    case Value::Decoded:
        return visitor(QStringView(m_decoded[static_cast<std::size_t>(value.begin)]));
    default:
        return visitor(QLatin1StringView());
    }
}

template <typename Visitor>
auto CatalogReader::visit(std::int32_t section, Key key, Visitor&& visitor) const {
    if (section < 0 || section >= static_cast<std::int32_t>(m_records.size()))
        return visitValue(Value{}, visitor);
    return visitValue(m_records[static_cast<std::size_t>(section)].values[key], visitor);
}
