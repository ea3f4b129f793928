#include "CatalogReader.h"

#include "CatalogLayout.h"
#include "ProfileSyntax.h"
#include "common/CodePage.h"
#include "common/VbError.h"

#include <algorithm>
#include <array>
#include <cstring>

using namespace ProfileSyntax;

namespace {

constexpr qsizetype MaxValueBytes = CatalogLayout::MaxValueBytes;

bool isBlankByte(char c) {
    return c == ' ' || c == '\t' || c == '\v';
}

// The number of a record section: "0", or digits without a leading zero, below the sections read.
template <typename View> std::int32_t recordNumber(View name) {
    if (name.isEmpty() || name.size() > 5 || (name.size() > 1 && QChar(name[0]) == u'0'))
        return -1;
    std::int32_t number = 0;
    for (qsizetype i = 0; i < name.size(); ++i) {
        const char16_t c = QChar(name[i]).unicode();
        if (c < u'0' || c > u'9')
            return -1;
        number = number * 10 + (c - u'0');
    }
    return number < CatalogReader::RecordSections ? number : -1;
}

template <typename View> View sliced(View text, qsizetype begin, qsizetype end) {
    return text.sliced(begin, end - begin);
}

// A plain name against a lower-case ASCII one, letter case ignored as foldedEqual ignores it.
bool namedAs(const char* name, qsizetype length, QLatin1StringView lower) {
    if (length != lower.size())
        return false;
    for (qsizetype i = 0; i < length; ++i) {
        const char c = name[i] >= 'A' && name[i] <= 'Z' ? static_cast<char>(name[i] + 32) : name[i];
        if (c != lower[i].toLatin1())
            return false;
    }
    return true;
}

} // namespace

CatalogReader::CatalogReader(const QByteArray& bytes) : m_bytes(bytes) {
    // Offsets are 32 bits; the file layer refuses anything near this long before.
    if (bytes.size() > (qsizetype(1) << 30))
        throw VbError::outOfMemory();
    const char* data = bytes.constData();
    const auto size = static_cast<qint32>(bytes.size());
    qint32 position = 0;
    // A UTF-8 byte-order mark is skipped, as the general reader skips it.
    if (size >= 3 && std::memcmp(data, "\xEF\xBB\xBF", 3) == 0)
        position = 3;
    // A record section takes about 40 bytes in the save's layout.
    m_records.reserve(static_cast<std::size_t>(std::min<qint32>(size / 32 + 1, RecordSections)));
    while (position < size) {
        qint32 end = savedLine(position);
        if (end < 0) {
            const LineMarks marks = lineMarks(data, position, size);
            scanLine(position, marks);
            end = marks.end;
        }
        if (end == size)
            break;
        position = data[end] == '\r' && end + 1 < size && data[end + 1] == '\n' ? end + 2 : end + 1;
    }
}

namespace {

enum ByteClass : unsigned char { LineEnd = 1, Equals = 2, Close = 4, NotPlain = 8, Nul = 16 };

constexpr std::array<unsigned char, 256> byteClasses() {
    std::array<unsigned char, 256> classes{};
    for (int c = 0; c < 256; ++c) {
        if (!isPlainByte(static_cast<unsigned char>(c)))
            classes[static_cast<std::size_t>(c)] = NotPlain;
    }
    classes['\r'] = LineEnd;
    classes['\n'] = LineEnd;
    classes['='] = Equals;
    classes[']'] = Close;
    classes[0] = Nul;
    return classes;
}
constexpr std::array<unsigned char, 256> ByteClasses = byteClasses();

} // namespace

// Lines are short: one loop over a line's bytes finds its end and every marker the line's reading
// needs, where a search per marker would start over for each.
CatalogReader::LineMarks CatalogReader::lineMarks(const char* data, qint32 begin, qint32 size) {
    LineMarks marks;
    qint32 i = begin;
    for (; i < size; ++i) {
        const unsigned char kind = ByteClasses[static_cast<unsigned char>(data[i])];
        if (kind == 0)
            continue;
        if (kind & LineEnd)
            break;
        if ((kind & Equals) && marks.equals < 0)
            marks.equals = i;
        else if ((kind & Close) && marks.close < 0)
            marks.close = i;
        else if ((kind & NotPlain) && marks.notPlain < 0)
            marks.notPlain = i;
        else if ((kind & Nul) && marks.nul < 0)
            marks.nul = i;
    }
    marks.end = i;
    return marks;
}

// The lines a save writes (CatalogLayout::savedLine) are taken without the general reading; a line
// of any other shape goes the general way. Gives where the line ends, or -1.
qint32 CatalogReader::savedLine(qint32 begin) {
    const bool inRecord = m_current >= 0 && m_current != ParameterSection;
    const CatalogLayout::SavedLine line =
        CatalogLayout::savedLine(m_bytes.constData(), begin, static_cast<qint32>(m_bytes.size()), inRecord);
    if (line.end < 0)
        return -1;
    if (line.key < 0) {
        enterSection(QLatin1StringView(m_bytes.constData() + line.textBegin, line.textEnd - line.textBegin));
        return line.end;
    }
    if (!(m_foundKeys & (1u << line.key))) {
        m_foundKeys |= static_cast<std::uint8_t>(1u << line.key);
        Value& value = m_records[static_cast<std::size_t>(m_current)].values[line.key];
        value.state = Value::Bytes;
        value.begin = line.textBegin;
        value.length = static_cast<qint16>(line.textEnd - line.textBegin);
    }
    return line.end;
}

// Markers ("[", "]", ";", "=") and blanks are ASCII and never the second byte of a double-byte
// character, and a line's bytes up to the first non-plain one are its characters: wherever the
// bytes up to a marker are plain, the marker stands where the decoded line has it. Only a line
// whose name holds other bytes is decoded to be read, as the general reader reads it.
void CatalogReader::scanLine(qint32 begin, const LineMarks& marks) {
    const char* data = m_bytes.constData();
    const qint32 end = marks.end;
    qint32 start = begin;
    while (start < end && isBlankByte(data[start]))
        ++start;
    if (start == end || data[start] == ';')
        return;
    // Bytes before start are blanks: the first marker of the line is the first after start.
    const auto plainBefore = [&](qint32 at) { return marks.notPlain < 0 || marks.notPlain >= at; };
    if (data[start] == '[') {
        const qint32 nameEnd = marks.close >= 0 ? marks.close : end;
        if (plainBefore(nameEnd)) {
            qint32 nameBegin = start + 1;
            qint32 trimmedEnd = nameEnd;
            while (nameBegin < trimmedEnd && isBlankByte(data[nameBegin]))
                ++nameBegin;
            while (trimmedEnd > nameBegin && isBlankByte(data[trimmedEnd - 1]))
                --trimmedEnd;
            enterSection(QLatin1StringView(data + nameBegin, trimmedEnd - nameBegin));
            return;
        }
        const QString text = CodePage::decode(QByteArray(data + begin, end - begin));
        const Line line = parseLine(QStringView(text));
        enterSection(sliced(QStringView(text), line.nameBegin, line.nameEnd));
        return;
    }
    // Keys of a section that is not read need no closer look.
    if (m_current < 0 || marks.equals < 0)
        return;
    keyLine(begin, marks, start);
}

void CatalogReader::keyLine(qint32 begin, const LineMarks& marks, qint32 nameBegin) {
    const char* data = m_bytes.constData();
    const qint32 end = marks.end;
    const qint32 equals = marks.equals;
    const bool nameIsBytes = marks.notPlain < 0 || marks.notPlain >= equals;
    int key = -1;
    if (nameIsBytes) {
        qint32 nameEnd = equals;
        while (nameEnd > nameBegin && isBlankByte(data[nameEnd - 1]))
            --nameEnd;
        const char* name = data + nameBegin;
        const qsizetype length = nameEnd - nameBegin;
        if (m_current == ParameterSection)
            key = namedAs(name, length, QLatin1StringView("parameter")) ? 0 : -1;
        else if (namedAs(name, length, QLatin1StringView("type")))
            key = Type;
        else if (namedAs(name, length, QLatin1StringView("prefix")))
            key = Prefix;
        else if (namedAs(name, length, QLatin1StringView("isobject")))
            key = IsObject;
    } else {
        const QString text = CodePage::decode(m_bytes.sliced(begin, end - begin));
        const Line line = parseLine(QStringView(text));
        if (line.kind != LineKind::Key)
            return;
        key = keyOf(sliced(QStringView(text), line.nameBegin, line.nameEnd));
    }
    if (key < 0 || (m_foundKeys & (1u << key)))
        return;
    m_foundKeys |= static_cast<std::uint8_t>(1u << key);
    Value& value = m_current == ParameterSection ? m_parameter
                                                 : m_records[static_cast<std::size_t>(m_current)].values[key];
    if (marks.notPlain >= 0) {
        takeValue(value, begin, end);
        return;
    }
    // The whole line is its bytes: the value as parseLine reads it, without parsing the line again.
    qint32 valueBegin = equals + 1;
    qint32 valueEnd = end;
    while (valueBegin < valueEnd && isBlankByte(data[valueBegin]))
        ++valueBegin;
    while (valueEnd > valueBegin && isBlankByte(data[valueEnd - 1]))
        --valueEnd;
    if (valueEnd - valueBegin >= 2 && (data[valueBegin] == '"' || data[valueBegin] == '\'') &&
        data[valueEnd - 1] == data[valueBegin]) {
        ++valueBegin;
        --valueEnd;
    }
    // The value arrives as the platform's functions give it, a C string: up to a NUL.
    if (marks.nul >= valueBegin)
        valueEnd = std::min(valueEnd, marks.nul);
    else if (marks.nul >= 0) {
        // A NUL before the value: the value's own is searched for.
        if (const void* nul =
                std::memchr(data + valueBegin, 0, static_cast<std::size_t>(valueEnd - valueBegin)))
            valueEnd = static_cast<qint32>(static_cast<const char*>(nul) - data);
    }
    value.state = Value::Bytes;
    value.begin = valueBegin;
    value.length = static_cast<qint16>(std::min<qsizetype>(valueEnd - valueBegin, MaxValueBytes));
}

// The value of a line that is not its bytes, as the general reader reads it from the whole decoded
// line: blanks and one pair of quotes taken off, cut to what the buffer holds.
void CatalogReader::takeValue(Value& value, qint32 begin, qint32 end) {
    const QString text = CodePage::decode(m_bytes.sliced(begin, end - begin));
    const Line line = parseLine(QStringView(text));
    QStringView found = sliced(QStringView(text), line.valueBegin, line.valueEnd);
    if (const qsizetype nul = found.indexOf(QChar(u'\0')); nul >= 0)
        found = found.first(nul);
    value.state = Value::Decoded;
    value.begin = static_cast<qint32>(m_decoded.size());
    m_decoded.push_back(found.first(fittingLength(found, MaxValueBytes)).toString());
}

template <typename View> void CatalogReader::enterSection(View name) {
    m_foundKeys = 0;
    m_current = -1;
    if (const std::int32_t number = recordNumber(name); number >= 0) {
        if (m_seenRecords.empty())
            m_seenRecords.assign(static_cast<std::size_t>(RecordSections), false);
        // A repeated section is never searched.
        if (m_seenRecords[static_cast<std::size_t>(number)])
            return;
        m_seenRecords[static_cast<std::size_t>(number)] = true;
        // A save writes the records in order: each one the next.
        if (m_records.size() == static_cast<std::size_t>(number))
            m_records.emplace_back();
        else if (m_records.size() < static_cast<std::size_t>(number))
            m_records.resize(static_cast<std::size_t>(number) + 1);
        m_current = number;
        return;
    }
    if (foldedEqual(name, QLatin1StringView("parameter"))) {
        if (!m_parameterSection) {
            m_parameterSection = true;
            m_current = ParameterSection;
        }
    }
}

template <typename View> int CatalogReader::keyOf(View name) const {
    if (m_current == ParameterSection)
        return foldedEqual(name, QLatin1StringView("parameter")) ? 0 : -1;
    if (foldedEqual(name, QLatin1StringView("type")))
        return Type;
    if (foldedEqual(name, QLatin1StringView("prefix")))
        return Prefix;
    if (foldedEqual(name, QLatin1StringView("isobject")))
        return IsObject;
    return -1;
}

QString CatalogReader::value(std::int32_t section, Key key) const {
    return visit(section, key, [](auto text) { return text.toString(); });
}

QString CatalogReader::parameter() const {
    return visitValue(m_parameter, [](auto text) { return text.toString(); });
}
