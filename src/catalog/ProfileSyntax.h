#pragma once

#include "common/CodePage.h"

#include <QLatin1StringView>
#include <QStringView>
#include <algorithm>
#include <array>
#include <cstddef>

// The line syntax of an initialisation-style file as the Windows profile functions read it, on one
// line's characters: a plain line is read through QLatin1StringView, any other through the
// QStringView of its decoded text.
namespace ProfileSyntax {

// Bytes below 0x80 are code page 932 characters of their own and decode to themselves, so the
// characters of a line made of them are its bytes. ICU's table swaps three control codes; lines
// holding those are decoded like any other.
constexpr bool isPlainByte(unsigned char c) {
    return c < 0x80 && c != 0x1A && c != 0x1C && c != 0x7F;
}

// A byte that stands in a value as itself both ways, written and read: plain, and neither a line end
// nor NUL. As a table too, for the loops that look at every byte of a full catalog.
constexpr bool isValueByte(unsigned char c) {
    return isPlainByte(c) && c != '\r' && c != '\n' && c != 0;
}
inline constexpr std::array<bool, 256> ValueBytes = [] {
    std::array<bool, 256> table{};
    for (int c = 0; c < 256; ++c)
        table[static_cast<std::size_t>(c)] = isValueByte(static_cast<unsigned char>(c));
    return table;
}();

inline bool isPlain(const char* data, qsizetype length) {
    return std::all_of(data, data + length,
                       [](char c) { return isPlainByte(static_cast<unsigned char>(c)); });
}

// The blanks the profile functions skip around names, "=" and values.
template <typename Char> bool isBlank(Char c) {
    const char16_t u = QChar(c).unicode();
    return u == u' ' || u == u'\t' || u == u'\v';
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

// Only leading and trailing spaces are taken from the names a caller asks for.
inline QStringView spacesTrimmed(QStringView text) {
    while (!text.isEmpty() && text.front() == u' ')
        text = text.sliced(1);
    while (!text.isEmpty() && text.back() == u' ')
        text.chop(1);
    return text;
}

// How many characters fit into maxBytes bytes of code page 932; a double-byte character that does
// not fit is dropped whole.
inline qsizetype fittingLength(QLatin1StringView text, qsizetype maxBytes) {
    return std::min(text.size(), maxBytes);
}

inline qsizetype fittingLength(QStringView text, qsizetype maxBytes) {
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

enum class LineKind { Other, Header, Key };

// What a line is, with its name (section or key, blanks trimmed) and, for a key, its value as read:
// blanks trimmed and one matching pair of outer quotes removed. Positions are the line's characters.
struct Line {
    LineKind kind = LineKind::Other;
    qsizetype nameBegin = 0;
    qsizetype nameEnd = 0;
    qsizetype valueBegin = 0;
    qsizetype valueEnd = 0;
};

template <typename View> Line parseLine(View text) {
    const qsizetype size = text.size();
    const auto trimmed = [&](qsizetype& begin, qsizetype& end) {
        while (begin < end && isBlank(text[begin]))
            ++begin;
        while (end > begin && isBlank(text[end - 1]))
            --end;
    };
    Line line;
    qsizetype start = 0;
    while (start < size && isBlank(text[start]))
        ++start;
    if (start == size || QChar(text[start]) == u';')
        return line;
    const auto find = [&](char16_t c, qsizetype from) {
        for (qsizetype i = from; i < size; ++i) {
            if (QChar(text[i]) == c)
                return i;
        }
        return qsizetype(-1);
    };
    if (QChar(text[start]) == u'[') {
        // The name ends at the first "]"; without one it runs to the end of the line.
        const qsizetype close = find(u']', start + 1);
        line.kind = LineKind::Header;
        line.nameBegin = start + 1;
        line.nameEnd = close < 0 ? size : close;
        trimmed(line.nameBegin, line.nameEnd);
        return line;
    }
    const qsizetype equals = find(u'=', start);
    if (equals < 0)
        return line;
    line.kind = LineKind::Key;
    line.nameBegin = start;
    line.nameEnd = equals;
    trimmed(line.nameBegin, line.nameEnd);
    line.valueBegin = equals + 1;
    line.valueEnd = size;
    trimmed(line.valueBegin, line.valueEnd);
    // One matching pair of outer quotes goes; names never lose theirs.
    if (line.valueEnd - line.valueBegin >= 2) {
        const QChar first(text[line.valueBegin]);
        if ((first == u'"' || first == u'\'') && QChar(text[line.valueEnd - 1]) == first) {
            ++line.valueBegin;
            --line.valueEnd;
        }
    }
    return line;
}

} // namespace ProfileSyntax
