#pragma once

#include "common/CodePage.h"
#include "common/ErrorReport.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringView>
#include <cstdio>
#include <cstdlib>

// What the fuzz targets share: a stop that libFuzzer records as a crash, and the rules of the file's
// layout written out plainly, line by line, to hold the indexed reader against.
namespace FuzzSupport {

[[noreturn]] inline void fail(const char* what) {
    std::fprintf(stderr, "fuzz check failed: %s\n", what);
    std::abort();
}

inline void check(bool condition, const char* what) {
    if (!condition)
        fail(what);
}

// Errors the code under test reports instead of showing a box.
struct Reported {
    int number;
    QString place;
};

inline QList<Reported>& reported() {
    static QList<Reported> errors;
    return errors;
}

inline void installQuietErrorReport() {
    ErrorReport::install([](const VbError& error, const QString& place) {
        reported().append({error.number(), place});
    });
}

inline bool isBlank(QChar c) {
    return c == u' ' || c == u'\t' || c == u'\v';
}

inline QStringView blanksTrimmed(QStringView text) {
    while (!text.isEmpty() && isBlank(text.front()))
        text = text.sliced(1);
    while (!text.isEmpty() && isBlank(text.back()))
        text.chop(1);
    return text;
}

inline QStringView spacesTrimmed(QStringView text) {
    while (!text.isEmpty() && text.front() == u' ')
        text = text.sliced(1);
    while (!text.isEmpty() && text.back() == u' ')
        text.chop(1);
    return text;
}

// Letter case ignored, one code point at a time.
inline QString folded(QStringView text) {
    QString result;
    result.reserve(text.size());
    for (qsizetype i = 0; i < text.size();) {
        char32_t code = text[i].unicode();
        if (QChar::isHighSurrogate(code) && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            code = QChar::surrogateToUcs4(text[i], text[i + 1]);
            i += 2;
        } else {
            ++i;
        }
        const char32_t fold = QChar::toCaseFolded(code);
        if (QChar::requiresSurrogates(fold)) {
            result.append(QChar(QChar::highSurrogate(fold)));
            result.append(QChar(QChar::lowSurrogate(fold)));
        } else {
            result.append(QChar(static_cast<char16_t>(fold)));
        }
    }
    return result;
}

// At most maxBytes bytes of code page 932, never half a double-byte character.
inline QString cut(QStringView value, qsizetype maxBytes) {
    if (value.size() * 2 <= maxBytes) // no character takes more than two bytes
        return value.toString();
    qsizetype bytes = 0;
    qsizetype i = 0;
    while (i < value.size()) {
        const qsizetype width = value[i].isHighSurrogate() && i + 1 < value.size() ? 2 : 1;
        const qsizetype length = CodePage::charByteLength(value.sliced(i, width));
        if (bytes + length > maxBytes)
            break;
        bytes += length;
        i += width;
    }
    return value.first(i).toString();
}

// The reading rules, one line after the other, with no index.
class PlainReader {
public:
    struct Key {
        QString name;
        QString value;
        QString foldedName;
        // The value as the platform's functions give it, a C string: up to a NUL.
        QStringView read() const {
            const qsizetype end = value.indexOf(QChar(u'\0'));
            return end < 0 ? QStringView(value) : QStringView(value).first(end);
        }
    };
    struct Section {
        QString name;
        QList<Key> keys;
        QString foldedName;
    };

    explicit PlainReader(const QByteArray& bytes) {
        qsizetype position = bytes.startsWith("\xEF\xBB\xBF") ? 3 : 0;
        qsizetype current = -1;
        while (position < bytes.size()) {
            qsizetype end = position;
            while (end < bytes.size() && bytes[end] != '\r' && bytes[end] != '\n')
                ++end;
            const QString line = CodePage::decode(bytes.sliced(position, end - position));
            position = end;
            if (position < bytes.size())
                position +=
                    bytes[position] == '\r' && position + 1 < bytes.size() && bytes[position + 1] == '\n' ? 2
                                                                                                          : 1;
            current = readLine(line, current);
        }
    }

    // The first section of the name, nullptr when there is none.
    const Section* section(QStringView name) const {
        const QString wanted = folded(spacesTrimmed(name));
        for (const Section& section : sections) {
            if (section.foldedName == wanted)
                return &section;
        }
        return nullptr;
    }

    QString value(QStringView sectionName, QStringView keyName, QStringView defaultValue,
                  qsizetype maxBytes) const {
        if (const Section* found = section(sectionName)) {
            const QString wanted = folded(spacesTrimmed(keyName));
            for (const Key& key : found->keys) {
                if (key.foldedName == wanted)
                    return cut(key.read(), maxBytes);
            }
        }
        while (!defaultValue.isEmpty() && defaultValue.back() == u' ')
            defaultValue.chop(1);
        return cut(defaultValue, maxBytes);
    }

    QList<Section> sections;

private:
    // Gives the section that the following lines belong to, -1 for none.
    qsizetype readLine(QStringView line, qsizetype current) {
        const QStringView text = blanksTrimmed(line);
        if (text.isEmpty() || text.front() == u';')
            return current;
        if (text.front() == u'[') {
            const qsizetype close = text.indexOf(u']');
            const QStringView name = blanksTrimmed(close < 0 ? text.sliced(1) : text.sliced(1, close - 1));
            // A repeated section is never searched: its keys go nowhere.
            if (section(name))
                return -1;
            sections.append({name.toString(), {}, folded(name)});
            return sections.size() - 1;
        }
        const qsizetype equals = text.indexOf(u'=');
        if (current < 0 || equals < 0)
            return current;
        QList<Key>& keys = sections[current].keys;
        const QString name = blanksTrimmed(text.first(equals)).toString();
        const QString foldedName = folded(name);
        for (const Key& key : keys) {
            if (key.foldedName == foldedName)
                return current;
        }
        QStringView value = blanksTrimmed(text.sliced(equals + 1));
        if (value.size() >= 2 && (value.front() == u'"' || value.front() == u'\'') &&
            value.back() == value.front())
            value = value.sliced(1, value.size() - 2);
        keys.append({name, value.toString(), foldedName});
        return current;
    }
};

} // namespace FuzzSupport
