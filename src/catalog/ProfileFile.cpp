#include "ProfileFile.h"

#include "common/CodePage.h"
#include "common/VbError.h"

#include <QLatin1StringView>
#include <QScopeGuard>
#include <algorithm>
#include <array>
#include <cstring>
#include <utility>

namespace {

// The files are small; offsets are kept in 32 bits, and a file beyond this is refused.
constexpr qsizetype MaxSize = qsizetype(1) << 30;

// The blanks the profile functions skip around names, "=" and values.
template <typename Char> bool isBlank(Char c) {
    const char16_t u = QChar(c).unicode();
    return u == u' ' || u == u'\t' || u == u'\v';
}

template <typename View> qsizetype indexOf(View text, char16_t c, qsizetype from) {
    for (qsizetype i = from; i < text.size(); ++i) {
        if (QChar(text[i]) == c)
            return i;
    }
    return -1;
}

// Bytes below 0x80 are code page 932 characters of their own and decode to themselves, so the
// characters of a line made of them are its bytes. ICU's table swaps three control codes; lines
// holding those are decoded like any other.
constexpr bool isPlainByte(unsigned char c) {
    return c < 0x80 && c != 0x1A && c != 0x1C && c != 0x7F;
}

enum ByteClass : unsigned char { LineEnd = 1, NotPlain = 2 };

constexpr std::array<unsigned char, 256> byteClasses() {
    std::array<unsigned char, 256> classes{};
    for (int c = 0; c < 256; ++c) {
        if (c >= 0x80 || c == 0x1A || c == 0x1C || c == 0x7F)
            classes[static_cast<std::size_t>(c)] = NotPlain;
    }
    classes['\r'] = LineEnd;
    classes['\n'] = LineEnd;
    return classes;
}
constexpr std::array<unsigned char, 256> ByteClasses = byteClasses();

// What one pass over a text to be written tells.
struct Scan {
    bool plain = true;    // its characters are its bytes
    bool breaks = false;  // CR, LF or NUL: the line would break
    bool bracket = false; // "]"
    bool equals = false;  // "="
};

enum ScanClass : unsigned char { Breaks = 1, Bracket = 2, Equals = 4, NotPlainChar = 8 };

constexpr std::array<unsigned char, 0x80> scanClasses() {
    std::array<unsigned char, 0x80> classes{};
    for (int c = 0; c < 0x80; ++c) {
        if (!isPlainByte(static_cast<unsigned char>(c)))
            classes[static_cast<std::size_t>(c)] = NotPlainChar;
    }
    classes['\r'] = Breaks;
    classes['\n'] = Breaks;
    classes['\0'] = Breaks;
    classes[']'] = Bracket;
    classes['='] = Equals;
    return classes;
}
constexpr std::array<unsigned char, 0x80> ScanClasses = scanClasses();

// Every text written passes here, about 100,000 times in a full save: one table look-up a character.
Scan scanned(QStringView text) {
    unsigned char classes = 0;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        classes |= u < 0x80 ? ScanClasses[u] : static_cast<unsigned char>(NotPlainChar);
    }
    Scan scan;
    scan.plain = !(classes & NotPlainChar);
    scan.breaks = classes & Breaks;
    scan.bracket = classes & Bracket;
    scan.equals = classes & Equals;
    return scan;
}

char* copyPlain(QStringView text, char* out) {
    return std::transform(text.begin(), text.end(), out,
                          [](QChar c) { return static_cast<char>(c.unicode()); });
}

// Appends the text's code page 932 bytes; a character without a code page 932 form is refused.
void appendEncoded(QByteArray& bytes, QStringView text, bool plain) {
    if (plain) {
        const qsizetype at = bytes.size();
        bytes.resize(at + text.size());
        copyPlain(text, bytes.data() + at);
        return;
    }
    bool ok = false;
    const QByteArray encoded = CodePage::encode(text.toString(), &ok);
    if (!ok)
        throw VbError::invalidCall();
    bytes.append(encoded);
}

// Names match with letter case ignored: each character is compared in its case-folded form.
inline char32_t foldedAt(QLatin1StringView text, qsizetype& i) {
    const char c = text.data()[i++];
    return c >= 'A' && c <= 'Z' ? static_cast<char32_t>(c + 32) : static_cast<char32_t>(c);
}

inline char32_t foldedAt(QStringView text, qsizetype& i) {
    const char16_t unit = text[i].unicode();
    ++i;
    if (unit < 0x80)
        return unit >= u'A' && unit <= u'Z' ? unit + 32 : unit;
    if (QChar::isHighSurrogate(unit) && i < text.size() && text[i].isLowSurrogate())
        return QChar::toCaseFolded(QChar::surrogateToUcs4(unit, text[i++].unicode()));
    return QChar::toCaseFolded(char32_t(unit));
}

template <typename View> size_t foldedHash(View text) {
    size_t hash = 0xcbf29ce484222325u;
    for (qsizetype i = 0; i < text.size();) {
        hash ^= foldedAt(text, i);
        hash *= 0x100000001b3u;
    }
    // The tables index by the low bits, which the multiplications above leave poorly mixed.
    hash ^= hash >> 33;
    hash *= 0xff51afd7ed558ccdu;
    hash ^= hash >> 33;
    return hash;
}

template <typename ViewA, typename ViewB> bool foldedEqual(ViewA a, ViewB b) {
    qsizetype i = 0;
    qsizetype j = 0;
    while (i < a.size() && j < b.size()) {
        if (foldedAt(a, i) != foldedAt(b, j))
            return false;
    }
    return i == a.size() && j == b.size();
}

// A key's place in the table of large sections' keys: its section and its folded name.
size_t sectionKeyHash(qint32 section, size_t keyHash) {
    size_t hash = keyHash + static_cast<size_t>(section) * 0x9E3779B97F4A7C15u;
    hash ^= hash >> 31;
    hash *= 0xbf58476d1ce4e5b9u;
    hash ^= hash >> 29;
    return hash;
}

// Only leading and trailing spaces are taken from the names a caller asks for.
QStringView spacesTrimmed(QStringView text) {
    while (!text.isEmpty() && text.front() == u' ')
        text = text.sliced(1);
    while (!text.isEmpty() && text.back() == u' ')
        text.chop(1);
    return text;
}

// How many characters fit into maxBytes bytes of code page 932; a double-byte character that does
// not fit is dropped whole.
qsizetype fittingLength(QLatin1StringView text, qsizetype maxBytes) {
    return std::min(text.size(), maxBytes);
}

qsizetype fittingLength(QStringView text, qsizetype maxBytes) {
    if (text.size() * 2 <= maxBytes)
        return text.size();
    qsizetype bytes = 0;
    qsizetype i = 0;
    while (i < text.size()) {
        const qsizetype width = text[i].isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        const qsizetype length =
            text[i].unicode() < 0x80 ? 1 : CodePage::charByteLength(text.sliced(i, width));
        if (bytes + length > maxBytes)
            break;
        bytes += length;
        i += width;
    }
    return i;
}

// Open addressing with linear probing over item indices; -1 marks a free slot. A slot also keeps
// the high bits of its item's hash (the low bits choose the slot), so that a probe passes over
// other items without reading them: in a table of 32,767 sections those reads miss the cache.
quint32 tagOf(size_t hash) {
    return static_cast<quint32>(hash >> 32);
}

template <typename Slot> void insertSlot(std::vector<Slot>& table, qint32 index, size_t hash) {
    const std::size_t mask = table.size() - 1;
    std::size_t slot = hash & mask;
    while (table[slot].index >= 0)
        slot = (slot + 1) & mask;
    table[slot] = Slot{index, tagOf(hash)};
}

// Gives the first index in the hash's chain that `same` accepts, or -1.
template <typename Slot, typename Same>
qint32 findSlot(const std::vector<Slot>& table, size_t hash, Same same) {
    if (table.empty())
        return -1;
    const std::size_t mask = table.size() - 1;
    const quint32 tag = tagOf(hash);
    for (std::size_t slot = hash & mask; table[slot].index >= 0; slot = (slot + 1) & mask) {
        if (table[slot].tag == tag && same(table[slot].index))
            return table[slot].index;
    }
    return -1;
}

// The key as the file spells it, without the blanks around it. Blanks and "=" are below 0x40 and so
// never the second byte of a double-byte character: a byte scan finds them as a character scan does.
std::pair<qsizetype, qsizetype> fileKeySpelling(QByteArrayView line) {
    qsizetype begin = 0;
    while (begin < line.size() && isBlank(line[begin]))
        ++begin;
    qsizetype end = line.indexOf('=');
    while (end > begin && isBlank(line[end - 1]))
        --end;
    return {begin, end - begin};
}

} // namespace

ProfileFile::ProfileFile() = default;

ProfileFile::ProfileFile(const QByteArray& bytes) : m_bytes(bytes), m_appending(bytes.isEmpty()) {
    if (m_bytes.size() > MaxSize)
        throw VbError::outOfMemory();
    parse();
}

ProfileFile::ProfileFile(ProfileFile&&) noexcept = default;
ProfileFile& ProfileFile::operator=(ProfileFile&&) noexcept = default;
ProfileFile::~ProfileFile() = default;

template <typename Visitor> auto ProfileFile::visit(Text text, Visitor&& visitor) const {
    if (text.wide)
        return visitor(QStringView(m_text).sliced(text.offset, text.length));
    return visitor(QLatin1StringView(m_bytes.constData() + text.offset, text.length));
}

void ProfileFile::parse() {
    const char* data = m_bytes.constData();
    const auto size = static_cast<qint32>(m_bytes.size());
    qint32 position = 0;
    // A UTF-8 byte-order mark is skipped on purpose. Windows keeps its bytes on line 1, which hides
    // a section header there; an editor that adds the mark would so lose the first section without
    // a word. The rest is still read as code page 932, and the mark stays in the file.
    if (size >= 3 && std::memcmp(data, "\xEF\xBB\xBF", 3) == 0) {
        m_byteOrderMark = true;
        position = 3;
    }
    // Room for every line, and for as many sections and keys: memory not used is never touched.
    const auto lines = static_cast<qsizetype>(std::count(data, data + size, '\n') + 1);
    m_lines.reserve(lines);
    m_sections.reserve(lines);
    m_entries.reserve(lines);
    qint32 current = -1;
    while (position < size) {
        // CR and LF are never second bytes, so lines are cut before decoding; each line is then
        // parsed by its characters.
        qint32 end = position;
        unsigned char classes = 0;
        while (end < size) {
            const unsigned char byteClass = ByteClasses[static_cast<unsigned char>(data[end])];
            if (byteClass & LineEnd)
                break;
            classes |= byteClass;
            ++end;
        }
        Line line{position, end - position, -1, Ending::None};
        qint32 next = end;
        if (end < size) {
            if (data[end] == '\r' && end + 1 < size && data[end + 1] == '\n') {
                line.ending = Ending::CrLf;
                next = end + 2;
            } else {
                line.ending = data[end] == '\r' ? Ending::Cr : Ending::Lf;
                next = end + 1;
            }
        }
        const auto index = static_cast<qint32>(m_lines.size());
        if (m_last >= 0)
            m_lines[m_last].next = index;
        else
            m_first = index;
        m_last = index;
        m_lines.push_back(line);

        if (!(classes & NotPlain)) {
            parseLine(index, QLatin1StringView(data + position, end - position), position, false, current);
        } else {
            const auto base = static_cast<qint32>(m_text.size());
            m_text.append(CodePage::decode(QByteArray(data + position, end - position)));
            parseLine(index, QStringView(m_text).sliced(base), base, true, current);
        }
        position = next;
    }
}

template <typename View>
void ProfileFile::parseLine(qint32 line, View text, qint32 base, bool wide, qint32& current) {
    const auto size = static_cast<qint32>(text.size());
    const auto trimmed = [&](qint32 begin, qint32 end) {
        while (begin < end && isBlank(text[begin]))
            ++begin;
        while (end > begin && isBlank(text[end - 1]))
            --end;
        return std::pair{begin, end};
    };
    qint32 start = 0;
    while (start < size && isBlank(text[start]))
        ++start;
    if (start == size || QChar(text[start]) == u';')
        return;
    if (QChar(text[start]) == u'[') {
        const auto close = static_cast<qint32>(indexOf(text, u']', start + 1));
        const auto [begin, end] = trimmed(start + 1, close < 0 ? size : close);
        current = addSection(Text{base + begin, end - begin, wide},
                             foldedHash(text.sliced(begin, end - begin)), line, false);
        return;
    }
    // Keys before the first section, and in a repeated section, are never found.
    if (current < 0)
        return;
    const auto equals = static_cast<qint32>(indexOf(text, u'=', start));
    if (equals < 0)
        return;
    m_sections[current].lastKey = line;
    const auto [keyBegin, keyEnd] = trimmed(start, equals);
    const auto keyText = text.sliced(keyBegin, keyEnd - keyBegin);
    const size_t hash = foldedHash(keyText);
    if (findEntry(current, keyText, hash) >= 0)
        return;
    auto [valueBegin, valueEnd] = trimmed(equals + 1, size);
    // One matching pair of outer quotes goes; names never lose theirs.
    if (valueEnd - valueBegin >= 2) {
        const QChar first(text[valueBegin]);
        if ((first == u'"' || first == u'\'') && QChar(text[valueEnd - 1]) == first) {
            ++valueBegin;
            --valueEnd;
        }
    }
    addEntry(Entry{Text{base + keyBegin, keyEnd - keyBegin, wide},
                   Text{base + valueBegin, valueEnd - valueBegin, wide}, static_cast<quint32>(hash), current,
                   line, -1},
             hash);
}

template <typename View> qint32 ProfileFile::findSection(View name, size_t hash) const {
    const auto same = [&](qint32 index) {
        const Section& section = m_sections[index];
        return section.hash == hash &&
               visit(section.name, [&](auto stored) { return foldedEqual(stored, name); });
    };
    // Sections are mostly asked for in file order, several keys each: the last found, the one after
    // it, and the last one (where a save appends) are tried before the table.
    const auto count = static_cast<qint32>(m_sections.size());
    if (m_sectionHint >= 0 && m_sectionHint < count && same(m_sectionHint))
        return m_sectionHint;
    if (m_sectionHint + 1 < count && same(m_sectionHint + 1))
        return ++m_sectionHint;
    if (count > 0 && same(count - 1))
        return m_sectionHint = count - 1;
    const qint32 found = findSlot(m_sectionSlots, hash, same);
    if (found >= 0)
        m_sectionHint = found;
    return found;
}

template <typename View> qint32 ProfileFile::findEntry(qint32 sectionIndex, View key, size_t keyHash) const {
    const auto same = [&](qint32 index) {
        const Entry& entry = m_entries[index];
        return entry.keyHash == static_cast<quint32>(keyHash) && entry.section == sectionIndex &&
               visit(entry.key, [&](auto stored) { return foldedEqual(stored, key); });
    };
    const Section& section = m_sections[sectionIndex];
    if (section.entryCount > ChainLimit)
        return findSlot(m_entrySlots, sectionKeyHash(sectionIndex, keyHash), same);
    // A few keys lie side by side: walking them is cheaper than a table.
    for (qint32 index = section.firstEntry; index >= 0; index = m_entries[index].nextInSection) {
        if (same(index))
            return index;
    }
    return -1;
}

// Gives -1 for a repeated name, unless the caller knows it is new.
qint32 ProfileFile::addSection(Text name, size_t hash, qint32 header, bool known) {
    if (!known && visit(name, [&](auto view) { return findSection(view, hash); }) >= 0)
        return -1;
    const auto index = static_cast<qint32>(m_sections.size());
    m_sections.push_back(Section{hash, name, header, -1, -1, 0});
    if (static_cast<std::size_t>(m_sections.size()) * 2 > m_sectionSlots.size()) {
        m_sectionSlots.assign(std::max<std::size_t>(16, m_sectionSlots.size() * 2), Slot{-1, 0});
        for (qsizetype i = 0; i < m_sections.size(); ++i)
            insertSlot(m_sectionSlots, static_cast<qint32>(i), m_sections[i].hash);
    } else {
        insertSlot(m_sectionSlots, index, hash);
    }
    return index;
}

void ProfileFile::addEntry(const Entry& entry, size_t keyHash) {
    const auto index = static_cast<qint32>(m_entries.size());
    Section& section = m_sections[entry.section];
    if (section.lastEntry >= 0)
        m_entries[section.lastEntry].nextInSection = index;
    else
        section.firstEntry = index;
    section.lastEntry = index;
    ++section.entryCount;
    m_entries.push_back(entry);
    if (section.entryCount <= ChainLimit)
        return;
    // A section with many keys has them in the table, so that no lookup walks them all.
    const qsizetype added = section.entryCount == ChainLimit + 1 ? section.entryCount : 1;
    if (static_cast<std::size_t>(m_entrySlotsUsed + added) * 2 > m_entrySlots.size()) {
        rebuildEntrySlots();
    } else if (added > 1) {
        for (qint32 i = section.firstEntry; i >= 0; i = m_entries[i].nextInSection)
            insertSlot(m_entrySlots, i, sectionKeyHash(entry.section, keyHashOf(m_entries[i])));
        m_entrySlotsUsed += added;
    } else {
        insertSlot(m_entrySlots, index, sectionKeyHash(entry.section, keyHash));
        ++m_entrySlotsUsed;
    }
}

size_t ProfileFile::keyHashOf(const Entry& entry) const {
    return visit(entry.key, [](auto view) { return foldedHash(view); });
}

void ProfileFile::rebuildEntrySlots() {
    qsizetype used = 0;
    for (const Entry& entry : std::as_const(m_entries))
        used += m_sections[entry.section].entryCount > ChainLimit ? 1 : 0;
    std::size_t capacity = 16;
    while (static_cast<std::size_t>(used) * 2 > capacity)
        capacity *= 2;
    m_entrySlots.assign(capacity, Slot{-1, 0});
    for (qsizetype i = 0; i < m_entries.size(); ++i) {
        const Entry& entry = m_entries[i];
        if (m_sections[entry.section].entryCount > ChainLimit)
            insertSlot(m_entrySlots, static_cast<qint32>(i), sectionKeyHash(entry.section, keyHashOf(entry)));
    }
    m_entrySlotsUsed = used;
}

qint32 ProfileFile::appendLine(qint32 byteOffset, qint32 byteLength, qint32 after) {
    if (m_appending)
        return m_appendedLines++; // its bytes, line end included, are already in place
    const auto index = static_cast<qint32>(m_lines.size());
    Line line{byteOffset, byteLength, -1, Ending::CrLf};
    if (after < 0) {
        line.next = m_first;
        m_first = index;
        if (m_last < 0)
            m_last = index;
    } else {
        Line& previous = m_lines[after];
        // A line put after the file's last line needs that one to end first.
        if (previous.ending == Ending::None)
            previous.ending = Ending::CrLf;
        line.next = previous.next;
        previous.next = index;
        if (m_last == after)
            m_last = index;
    }
    m_lines.push_back(line);
    return index;
}

void ProfileFile::stopAppending() {
    m_lines.reserve(m_appendedLines + 16);
    const char* data = m_bytes.constData();
    const auto size = static_cast<qint32>(m_bytes.size());
    // Every line written so far ends in CR LF, and no written line holds either byte.
    for (qint32 position = 0; position < size;) {
        const auto end =
            static_cast<qint32>(static_cast<const char*>(std::memchr(
                                    data + position, '\r', static_cast<std::size_t>(size - position))) -
                                data);
        const auto index = static_cast<qint32>(m_lines.size());
        m_lines.push_back(Line{position, end - position, index + 1, Ending::CrLf});
        position = end + 2;
    }
    if (!m_lines.isEmpty()) {
        m_lines.back().next = -1;
        m_first = 0;
        m_last = static_cast<qint32>(m_lines.size()) - 1;
    }
    m_appending = false;
}

// A name or value just written: where its characters are its bytes (at bytesOffset in m_bytes),
// those are referred to; anything else is kept decoded.
ProfileFile::Text ProfileFile::storeText(QStringView text, qint32 bytesOffset, bool plain) {
    if (plain)
        return Text{bytesOffset, static_cast<qint32>(text.size()), false};
    const auto offset = static_cast<qint32>(m_text.size());
    m_text.append(text);
    return Text{offset, static_cast<qint32>(text.size()), true};
}

QString ProfileFile::readValue(const QString& section, const QString& key, const QString& defaultValue,
                               qsizetype bufferSize) const {
    return valueIn(sectionIndexOf(section), key, defaultValue, bufferSize);
}

void ProfileFile::readValues(const QString& section, std::span<const QString> keys, std::span<QString> values,
                             qsizetype bufferSize) const {
    const qint32 sectionIndex = sectionIndexOf(section);
    const QString none;
    for (std::size_t i = 0; i < keys.size() && i < values.size(); ++i)
        values[i] = valueIn(sectionIndex, keys[i], none, bufferSize);
}

qint32 ProfileFile::sectionIndexOf(const QString& section) const {
    const QStringView sectionName = spacesTrimmed(section);
    return findSection(sectionName, foldedHash(sectionName));
}

QString ProfileFile::valueIn(qint32 sectionIndex, const QString& key, const QString& defaultValue,
                             qsizetype bufferSize) const {
    const qsizetype maxBytes = std::max<qsizetype>(0, bufferSize - 1);
    if (sectionIndex >= 0) {
        const QStringView keyName = spacesTrimmed(key);
        const qint32 entry = findEntry(sectionIndex, keyName, foldedHash(keyName));
        if (entry >= 0) {
            return visit(m_entries[entry].value,
                         [&](auto value) { return value.first(fittingLength(value, maxBytes)).toString(); });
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
    // A save writes several keys of each section in a row: the section just written is known.
    const bool sameSection = m_lastSection >= 0 && section == m_lastSectionName;
    Scan sectionScan;
    if (sameSection)
        sectionScan.plain = m_lastSectionPlain;
    else
        sectionScan = scanned(sectionName);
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

    const size_t sectionHash = sameSection ? m_sections[m_lastSection].hash : foldedHash(sectionName);
    qint32 sectionIndex = sameSection ? m_lastSection : findSection(sectionName, sectionHash);
    const size_t keyHash = foldedHash(keyName);
    const qint32 entry = sectionIndex >= 0 ? findEntry(sectionIndex, keyName, keyHash) : -1;
    const bool newSection = sectionIndex < 0;
    // Anything but a new section, or a new key of the last one, puts a line inside the file.
    if (m_appending && (entry >= 0 || (!newSection && sectionIndex != m_sections.size() - 1)))
        stopAppending();
    const bool appending = m_appending;

    // The new bytes go to the end of m_bytes; a refused character takes them back, so nothing has
    // changed when the refusal leaves.
    const auto bytesBefore = static_cast<qint32>(m_bytes.size());
    const auto textBefore = m_text.size();
    auto takeBack = qScopeGuard([&] {
        m_bytes.truncate(bytesBefore);
        m_text.truncate(textBefore);
    });
    qint32 headerLength = 0;
    qint32 lineOffset = 0;
    qint32 valueOffset = 0;
    qint32 lineEnd = 0;
    // While appending, the bytes are the file itself: each line gets its line end at once.
    const qsizetype ending = appending ? 2 : 0;
    if (entry < 0 && sectionScan.plain && keyScan.plain && valueScan.plain) {
        // The usual case: "[section]", "key=value", plain text, copied at once.
        const qsizetype length =
            (newSection ? sectionName.size() + 2 + ending : 0) + keyName.size() + 1 + value.size() + ending;
        m_bytes.resize(m_bytes.size() + length);
        char* out = m_bytes.data() + bytesBefore;
        if (newSection) {
            *out++ = '[';
            out = copyPlain(sectionName, out);
            *out++ = ']';
            headerLength = static_cast<qint32>(out - m_bytes.constData()) - bytesBefore;
            if (appending) {
                *out++ = '\r';
                *out++ = '\n';
            }
        }
        lineOffset = static_cast<qint32>(out - m_bytes.constData());
        out = copyPlain(keyName, out);
        *out++ = '=';
        valueOffset = static_cast<qint32>(out - m_bytes.constData());
        out = copyPlain(value, out);
        lineEnd = static_cast<qint32>(out - m_bytes.constData());
        if (appending) {
            *out++ = '\r';
            *out++ = '\n';
        }
    } else {
        if (newSection) {
            m_bytes.append('[');
            appendEncoded(m_bytes, sectionName, sectionScan.plain);
            m_bytes.append(']');
            headerLength = static_cast<qint32>(m_bytes.size()) - bytesBefore;
            if (appending)
                m_bytes.append("\r\n", 2);
        }
        lineOffset = static_cast<qint32>(m_bytes.size());
        if (entry >= 0) {
            // In place, under the file's own spelling of the key; the line keeps its line end.
            const Line& old = m_lines[m_entries[entry].line];
            const auto [begin, length] =
                fileKeySpelling(QByteArrayView(m_bytes.constData() + old.byteOffset, old.byteLength));
            m_bytes.reserve(m_bytes.size() + length + 1 + 2 * value.size());
            m_bytes.append(QByteArrayView(m_bytes.constData() + old.byteOffset + begin, length));
        } else {
            appendEncoded(m_bytes, keyName, keyScan.plain);
        }
        m_bytes.append('=');
        valueOffset = static_cast<qint32>(m_bytes.size());
        appendEncoded(m_bytes, value, valueScan.plain);
        lineEnd = static_cast<qint32>(m_bytes.size());
        if (appending)
            m_bytes.append("\r\n", 2);
    }
    const qint32 lineLength = lineEnd - lineOffset;

    // What a later read of the written line gives: blanks and one pair of quotes removed.
    qsizetype valueBegin = 0;
    qsizetype valueEnd = value.size();
    while (valueBegin < valueEnd && isBlank(value.at(valueBegin)))
        ++valueBegin;
    while (valueEnd > valueBegin && isBlank(value.at(valueEnd - 1)))
        --valueEnd;
    if (valueEnd - valueBegin >= 2) {
        const QChar first = value.at(valueBegin);
        if ((first == u'"' || first == u'\'') && value.at(valueEnd - 1) == first) {
            ++valueBegin;
            --valueEnd;
        }
    }
    // Where the value is plain its characters are its bytes, at the same distance from its start.
    const Text valueText = storeText(QStringView(value).sliced(valueBegin, valueEnd - valueBegin),
                                     valueOffset + static_cast<qint32>(valueBegin), valueScan.plain);
    const Text keyText = entry >= 0 ? Text{} : storeText(keyName, lineOffset, keyScan.plain);
    const Text sectionText = newSection ? storeText(sectionName, bytesBefore + 1, sectionScan.plain) : Text{};
    takeBack.dismiss();

    if (entry >= 0) {
        Entry& found = m_entries[entry];
        Line& line = m_lines[found.line];
        line.byteOffset = lineOffset;
        line.byteLength = lineLength;
        found.value = valueText;
        return;
    }
    if (newSection) {
        // A new section goes at the end of the file.
        const qint32 header = appendLine(bytesBefore, headerLength, m_last);
        sectionIndex = addSection(sectionText, sectionHash, header, true);
    }
    // A new key goes right after the section's last key line.
    if (!sameSection) {
        m_lastSectionName = section;
        m_lastSection = sectionIndex;
        m_lastSectionPlain = sectionScan.plain;
    }
    const qint32 line = appendLine(lineOffset, lineLength, m_sections[sectionIndex].lastKey);
    m_sections[sectionIndex].lastKey = line;
    addEntry(Entry{keyText, valueText, static_cast<quint32>(keyHash), sectionIndex, line, -1}, keyHash);
}

void ProfileFile::reserve(qsizetype sections, qsizetype keys, qsizetype bytes) {
    m_sections.reserve(m_sections.size() + sections);
    m_entries.reserve(m_entries.size() + keys);
    if (m_appending) {
        m_bytes.reserve(m_bytes.size() + bytes + 2 * (sections + keys));
        return;
    }
    m_lines.reserve(m_lines.size() + sections + keys);
    m_bytes.reserve(m_bytes.size() + bytes);
}

QByteArray ProfileFile::toBytes() const {
    if (m_appending)
        return m_bytes;
    qsizetype size = m_byteOrderMark ? 3 : 0;
    for (const Line& line : m_lines)
        size += line.byteLength + 2;
    QByteArray bytes(size, Qt::Uninitialized);
    char* out = bytes.data();
    if (m_byteOrderMark)
        out = std::copy_n(m_bytes.constData(), 3, out);
    for (qint32 index = m_first; index >= 0;) {
        const Line& line = m_lines[index];
        out = std::copy_n(m_bytes.constData() + line.byteOffset, line.byteLength, out);
        switch (line.ending) {
        case Ending::CrLf:
            *out++ = '\r';
            *out++ = '\n';
            break;
        case Ending::Lf:
            *out++ = '\n';
            break;
        case Ending::Cr:
            *out++ = '\r';
            break;
        case Ending::None:
            break;
        }
        index = line.next;
    }
    bytes.truncate(out - bytes.constData());
    return bytes;
}
