#include "ProfileFile.h"

#include "ProfileSyntax.h"
#include "common/CodePage.h"
#include "common/VbError.h"

#include <QScopeGuard>
#include <algorithm>
#include <array>
#include <cstring>
#include <optional>
#include <utility>

using namespace ProfileSyntax;

namespace {

// The files are small; offsets are kept in 32 bits, and a file beyond this is refused.
constexpr qsizetype MaxSize = qsizetype(1) << 30;

// What one pass over a text to be written tells.
struct Scan {
    bool plain = true;    // its characters are its bytes
    bool breaks = false;  // CR, LF or NUL: the line would break
    bool bracket = false; // "]"
    bool equals = false;  // "="
};

enum ScanClass : unsigned char { Breaks = 1, Bracket = 2, Equals = 4, NotPlain = 8 };

constexpr std::array<unsigned char, 0x80> scanClasses() {
    std::array<unsigned char, 0x80> classes{};
    for (int c = 0; c < 0x80; ++c) {
        if (!isPlainByte(static_cast<unsigned char>(c)))
            classes[static_cast<std::size_t>(c)] = NotPlain;
    }
    classes['\r'] = Breaks;
    classes['\n'] = Breaks;
    classes['\0'] = Breaks;
    classes[']'] = Bracket;
    classes['='] = Equals;
    return classes;
}
constexpr std::array<unsigned char, 0x80> ScanClasses = scanClasses();

// Every text written passes here, about 100,000 times in a full save: one look-up a character.
Scan scanned(QStringView text) {
    unsigned char classes = 0;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        // Only a character below 0x80 is a marker; any other is no marker, whatever its low bits.
        classes |= u < 0x80 ? ScanClasses[u] : static_cast<unsigned char>(NotPlain);
    }
    Scan scan;
    scan.plain = !(classes & NotPlain);
    scan.breaks = classes & Breaks;
    scan.bracket = classes & Bracket;
    scan.equals = classes & Equals;
    return scan;
}

// The text's code page 932 bytes; a character without a code page 932 form is refused.
void appendEncoded(QByteArray& bytes, QStringView text, bool plain) {
    if (plain) {
        const qsizetype at = bytes.size();
        bytes.resize(at + text.size());
        std::transform(text.begin(), text.end(), bytes.data() + at,
                       [](QChar c) { return static_cast<char>(c.unicode()); });
        return;
    }
    bool ok = false;
    const QByteArray encoded = CodePage::encode(text.toString(), &ok);
    if (!ok)
        throw VbError::invalidCall();
    bytes.append(encoded);
}

// The key as the file spells it, without the blanks around it. Blanks and "=" are below 0x40 and so
// never the second byte of a double-byte character: a byte scan finds them as a character scan does.
QByteArrayView fileKeySpelling(QByteArrayView line) {
    qsizetype begin = 0;
    while (begin < line.size() && isBlank(line[begin]))
        ++begin;
    qsizetype end = line.indexOf('=');
    while (end > begin && isBlank(line[end - 1]))
        --end;
    return line.sliced(begin, end - begin);
}

// A key's place among the keys of large sections: its section and its folded name.
size_t sectionKeyHash(qint32 section, size_t keyHash) {
    size_t hash = keyHash + static_cast<size_t>(section) * 0x9E3779B97F4A7C15u;
    hash ^= hash >> 31;
    hash *= 0xbf58476d1ce4e5b9u;
    hash ^= hash >> 29;
    return hash;
}

} // namespace

ProfileFile::ProfileFile() : ProfileFile(QByteArray()) {}

ProfileFile::ProfileFile(const QByteArray& bytes) : m_bytes(bytes) {
    if (m_bytes.size() > MaxSize)
        throw VbError::outOfMemory();
    parse();
}

ProfileFile::ProfileFile(ProfileFile&&) noexcept = default;
ProfileFile& ProfileFile::operator=(ProfileFile&&) noexcept = default;
ProfileFile::~ProfileFile() = default;

template <typename Visitor> auto ProfileFile::withLine(const LineRef& line, Visitor&& visitor) const {
    const char* data = line.written ? m_index.written[static_cast<std::size_t>(line.begin)].bytes.constData()
                                    : m_bytes.constData() + line.begin;
    const qsizetype length =
        line.written ? m_index.written[static_cast<std::size_t>(line.begin)].bytes.size() : line.length;
    if (line.plain)
        return visitor(QLatin1StringView(data, length));
    const QString text = CodePage::decode(QByteArray(data, length));
    return visitor(QStringView(text));
}

// Parses m_bytes into the index, once, when the document is made.
void ProfileFile::parse() {
    Index& index = m_index;
    const char* data = m_bytes.constData();
    const auto size = static_cast<qint32>(m_bytes.size());
    qint32 position = 0;
    // A UTF-8 byte-order mark is skipped on purpose. Windows keeps its bytes on line 1, which hides
    // a section header there; an editor that adds the mark would so lose the first section without
    // a word. The rest is still read as code page 932, and the mark stays in the file.
    if (size >= 3 && std::memcmp(data, "\xEF\xBB\xBF", 3) == 0)
        position = 3;
    // Room for at most as many sections as "[" and keys as "=" bytes: blank and comment lines take
    // nothing beyond their bytes.
    const auto headers = std::count(data + position, data + size, '[');
    const auto keys = std::count(data + position, data + size, '=');
    index.sections.reserve(static_cast<std::size_t>(headers));
    index.sectionsByName.reserve(headers);
    index.entries.reserve(static_cast<std::size_t>(std::min(keys, headers * ChainLimit)));
    qint32 current = -1; // keys before the first section, and in a repeated one, are never found
    while (position < size) {
        // CR and LF are never second bytes, so lines are cut before decoding; each line is then
        // parsed by its characters.
        qint32 end = position;
        bool plain = true;
        while (end < size && data[end] != '\r' && data[end] != '\n') {
            plain = plain && isPlainByte(static_cast<unsigned char>(data[end]));
            ++end;
        }
        qint32 next = end;
        if (end < size)
            next = data[end] == '\r' && end + 1 < size && data[end + 1] == '\n' ? end + 2 : end + 1;
        const LineRef ref{position, end - position, false, plain};
        withLine(ref, [&](auto text) {
            const Line line = parseLine(text);
            if (line.kind == LineKind::Other)
                return;
            const auto name = text.sliced(line.nameBegin, line.nameEnd - line.nameBegin);
            const size_t hash = foldedHash(name);
            if (line.kind == LineKind::Header) {
                current = -1;
                if (findSection(name, hash) < 0)
                    current = addSection(ref, hash);
                if (current >= 0) {
                    index.sections[static_cast<std::size_t>(current)].anchor = next;
                    index.sections[static_cast<std::size_t>(current)].anchorNeedsBreak = next == end;
                }
                return;
            }
            if (current < 0)
                return;
            Section& section = index.sections[static_cast<std::size_t>(current)];
            section.anchor = next;
            section.anchorNeedsBreak = next == end;
            if (findEntry(current, name, hash) < 0)
                addEntry(Entry{ref, current, -1, static_cast<quint32>(hash), -1, -1}, hash);
        });
        position = next;
    }
}

template <typename View> qint32 ProfileFile::findSection(View name, size_t hash) const {
    const auto same = [&](qint32 i) {
        const Section& section = m_index.sections[static_cast<std::size_t>(i)];
        return section.hash == hash && withLine(section.header, [&](auto text) {
                   const Line line = parseLine(text);
                   return foldedEqual(text.sliced(line.nameBegin, line.nameEnd - line.nameBegin), name);
               });
    };
    // A load asks for the sections in file order: the one after the last found comes first.
    const auto count = static_cast<qint32>(m_index.sections.size());
    if (m_sectionHint + 1 < count && same(m_sectionHint + 1))
        return ++m_sectionHint;
    for (qint32 i = m_index.sectionsByName.value(hash, -1); i >= 0;
         i = m_index.sections[static_cast<std::size_t>(i)].nextOfHash) {
        if (same(i))
            return m_sectionHint = i;
    }
    return -1;
}

template <typename View> qint32 ProfileFile::findEntry(qint32 sectionIndex, View key, size_t keyHash) const {
    const auto same = [&](qint32 entryIndex) {
        const Entry& entry = m_index.entries[static_cast<std::size_t>(entryIndex)];
        return entry.keyHash == static_cast<quint32>(keyHash) && entry.section == sectionIndex &&
               withLine(entry.line, [&](auto text) {
                   const Line line = parseLine(text);
                   return foldedEqual(text.sliced(line.nameBegin, line.nameEnd - line.nameBegin), key);
               });
    };
    const Section& section = m_index.sections[static_cast<std::size_t>(sectionIndex)];
    if (section.entryCount > ChainLimit) {
        for (qint32 i = m_index.entriesByName.value(sectionKeyHash(sectionIndex, keyHash), -1); i >= 0;
             i = m_index.entries[static_cast<std::size_t>(i)].nextOfHash) {
            if (same(i))
                return i;
        }
        return -1;
    }
    // A few keys lie side by side: walking them is cheaper than a table.
    for (qint32 i = section.firstEntry; i >= 0; i = m_index.entries[static_cast<std::size_t>(i)].next) {
        if (same(i))
            return i;
    }
    return -1;
}

qint32 ProfileFile::addSection(const LineRef& header, size_t hash) {
    const auto index = static_cast<qint32>(m_index.sections.size());
    m_index.sections.push_back(Section{header});
    m_index.sections.back().hash = hash;
    const auto found = m_index.sectionsByName.constFind(hash);
    if (found != m_index.sectionsByName.constEnd())
        m_index.sections.back().nextOfHash = found.value();
    m_index.sectionsByName.insert(hash, index);
    return index;
}

void ProfileFile::addEntry(const Entry& entry, size_t keyHash) {
    const auto index = static_cast<qint32>(m_index.entries.size());
    Section& section = m_index.sections[static_cast<std::size_t>(entry.section)];
    if (section.lastEntry >= 0)
        m_index.entries[static_cast<std::size_t>(section.lastEntry)].next = index;
    else
        section.firstEntry = index;
    section.lastEntry = index;
    ++section.entryCount;
    m_index.entries.push_back(entry);
    if (section.entryCount < ChainLimit + 1)
        return;
    // A section with many keys has them in the table, so that no look-up walks them all.
    if (section.entryCount == ChainLimit + 1) {
        for (qint32 i = section.firstEntry; i >= 0; i = m_index.entries[static_cast<std::size_t>(i)].next) {
            const Entry& chained = m_index.entries[static_cast<std::size_t>(i)];
            const size_t hash = i == index ? keyHash : withLine(chained.line, [](auto text) {
                const Line line = parseLine(text);
                return foldedHash(text.sliced(line.nameBegin, line.nameEnd - line.nameBegin));
            });
            indexEntry(i, sectionKeyHash(entry.section, hash));
        }
        return;
    }
    indexEntry(index, sectionKeyHash(entry.section, keyHash));
}

void ProfileFile::indexEntry(qint32 entry, size_t hash) {
    const auto found = m_index.entriesByName.constFind(hash);
    if (found != m_index.entriesByName.constEnd())
        m_index.entries[static_cast<std::size_t>(entry)].nextOfHash = found.value();
    m_index.entriesByName.insert(hash, entry);
}

qint32 ProfileFile::writeLine(QByteArray bytes) {
    const auto index = static_cast<qint32>(m_index.written.size());
    m_index.written.push_back(WrittenLine{std::move(bytes), -1});
    return index;
}

QString ProfileFile::readValue(const QString& section, const QString& key, const QString& defaultValue,
                               qsizetype bufferSize) const {
    const QStringView name = spacesTrimmed(section);
    return valueIn(findSection(name, foldedHash(name)), key, defaultValue, bufferSize);
}

bool ProfileFile::hasSection(const QString& section) const {
    const QStringView name = spacesTrimmed(section);
    return findSection(name, foldedHash(name)) >= 0;
}

QString ProfileFile::valueIn(qint32 sectionIndex, const QString& key, const QString& defaultValue,
                             qsizetype bufferSize) const {
    const qsizetype maxBytes = std::max<qsizetype>(0, bufferSize - 1);
    if (sectionIndex >= 0) {
        const QStringView keyName = spacesTrimmed(key);
        const qint32 entry = findEntry(sectionIndex, keyName, foldedHash(keyName));
        if (entry >= 0) {
            return withLine(m_index.entries[static_cast<std::size_t>(entry)].line, [&](auto text) {
                const Line line = parseLine(text);
                auto value = text.sliced(line.valueBegin, line.valueEnd - line.valueBegin);
                // The value arrives as the platform's functions give it, a C string: up to a NUL.
                if (const qsizetype end = value.indexOf(QChar(u'\0')); end >= 0)
                    value = value.first(end);
                return value.first(fittingLength(value, maxBytes)).toString();
            });
        }
    }
    QStringView fallback = defaultValue;
    while (!fallback.isEmpty() && fallback.back() == u' ')
        fallback.chop(1);
    return fallback.first(fittingLength(fallback, maxBytes)).toString();
}

void ProfileFile::writeValue(const QString& section, const QString& key, const QString& value) {
    const QStringView sectionName = spacesTrimmed(section);
    const QStringView keyName = spacesTrimmed(key);
    const Scan sectionScan = scanned(sectionName);
    const Scan keyScan = scanned(keyName);
    const Scan valueScan = scanned(value);
    // Texts that would break the file, or read back as something else, are refused. Names are read
    // back with blanks trimmed, so a name may not start or end with one.
    const auto blankAtEnd = [](QStringView name) {
        return !name.isEmpty() && (isBlank(name.front()) || isBlank(name.back()));
    };
    if (sectionScan.breaks || sectionScan.bracket || keyScan.breaks || keyScan.equals || keyName.isEmpty() ||
        keyName.front() == u'[' || keyName.front() == u';' || valueScan.breaks || blankAtEnd(sectionName) ||
        blankAtEnd(keyName))
        throw VbError::invalidCall();
    if (m_bytes.size() + 2 * (sectionName.size() + keyName.size() + value.size()) + 8 > MaxSize)
        throw VbError::outOfMemory();

    const size_t sectionHash = foldedHash(sectionName);
    const size_t keyHash = foldedHash(keyName);
    // Encoded before anything changes: a character without a code page 932 form changes nothing.
    QByteArray header;
    header.reserve(sectionName.size() + 2);
    header.append('[');
    appendEncoded(header, sectionName, sectionScan.plain);
    header.append(']');
    QByteArray keyBytes;
    appendEncoded(keyBytes, keyName, keyScan.plain);
    QByteArray valueBytes;
    appendEncoded(valueBytes, value, valueScan.plain);
    writeIndexed(sectionName, sectionHash, keyName, keyHash, valueBytes, keyBytes, header);
}

void ProfileFile::writeIndexed(QStringView section, size_t sectionHash, QStringView key, size_t keyHash,
                               const QByteArray& valueBytes, const QByteArray& keyBytes,
                               const QByteArray& headerBytes) {
    Index& index = m_index;
    qint32 sectionIndex = findSection(section, sectionHash);
    if (sectionIndex >= 0) {
        const qint32 entryIndex = findEntry(sectionIndex, key, keyHash);
        if (entryIndex >= 0) {
            // In place, under the file's own spelling of the key; the line keeps its line end.
            Entry& entry = index.entries[static_cast<std::size_t>(entryIndex)];
            const QByteArrayView old =
                entry.line.written
                    ? QByteArrayView(index.written[static_cast<std::size_t>(entry.line.begin)].bytes)
                    : QByteArrayView(m_bytes.constData() + entry.line.begin, entry.line.length);
            QByteArray line = fileKeySpelling(old).toByteArray();
            line.append('=').append(valueBytes);
            const bool plain = isPlain(line.constData(), line.size());
            if (entry.line.written) {
                index.written[static_cast<std::size_t>(entry.line.begin)].bytes = std::move(line);
            } else {
                entry.originalBegin = entry.line.begin;
                entry.originalEnd = entry.line.begin + entry.line.length;
                entry.line.begin = writeLine(std::move(line));
                entry.line.written = true;
                index.replaced.push_back(entryIndex);
            }
            entry.line.plain = plain;
            return;
        }
    } else {
        // A new section goes at the end of the file.
        const bool plain = isPlain(headerBytes.constData(), headerBytes.size());
        sectionIndex = addSection(LineRef{writeLine(headerBytes), 0, true, plain}, sectionHash);
        index.atEnd.push_back(sectionIndex);
    }
    // A new key goes right after the section's last key line.
    QByteArray line;
    line.reserve(keyBytes.size() + 1 + valueBytes.size());
    line.append(keyBytes).append('=').append(valueBytes);
    const bool plain = isPlain(line.constData(), line.size());
    const qint32 written = writeLine(std::move(line));
    Section& target = index.sections[static_cast<std::size_t>(sectionIndex)];
    if (target.lastAdded >= 0)
        index.written[static_cast<std::size_t>(target.lastAdded)].next = written;
    else
        target.firstAdded = written;
    target.lastAdded = written;
    addEntry(Entry{LineRef{written, 0, true, plain}, sectionIndex, -1, static_cast<quint32>(keyHash), -1, -1},
             keyHash);
}
