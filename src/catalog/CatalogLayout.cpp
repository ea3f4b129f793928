#include "CatalogLayout.h"

#include "ProfileSyntax.h"
#include "common/CodePage.h"
#include "common/VbError.h"

#include <cstring>
#include <type_traits>

namespace {

// The size a document may reach: offsets are kept in 32 bits. Checked as the general writer checks
// it, so that both refuse the same write.
constexpr qsizetype MaxSize = qsizetype(1) << 30;

bool isValueUnit(char16_t unit) {
    return unit < 0x80 && ProfileSyntax::ValueBytes[unit];
}

// Narrows the characters into out and gives whether each is a value byte, in one pass the compiler
// can widen: characters from 0x7F up, and control codes, are only noted there; the control codes
// that are value bytes (tab, vertical tab) are then told apart by the table.
bool narrowed(char* out, const char16_t* units, qsizetype size) {
    unsigned high = 0;
    unsigned control = 0;
    for (qsizetype i = 0; i < size; ++i) {
        const unsigned unit = units[i];
        high |= unit + 1;
        control |= unit < 0x20;
        out[i] = static_cast<char>(unit);
    }
    // Bits above the seventh appear in the union only if a character from 0x7F up was there.
    if ((high & ~0x7Fu) != 0)
        return false;
    if (control) {
        for (qsizetype i = 0; i < size; ++i) {
            if (!isValueUnit(units[i]))
                return false;
        }
    }
    return true;
}

// A text that is not its own bytes: its code page 932 form, or a refusal.
QByteArray encodedValue(QStringView text) {
    for (const QChar c : text) {
        if (c == u'\r' || c == u'\n' || c == u'\0')
            throw VbError::invalidCall();
    }
    bool ok = false;
    QByteArray encoded = CodePage::encode(text.toString(), &ok);
    if (!ok)
        throw VbError::invalidCall();
    return encoded;
}

// Room for the section's, the key's and the value's texts, as the general writer counts it.
void checkRoom(const QByteArray& bytes, qsizetype texts) {
    if (bytes.size() + 2 * texts + 8 > MaxSize)
        throw VbError::outOfMemory();
}

bool isPlainValue(QStringView text) {
    for (const QChar c : text) {
        if (!isValueUnit(c.unicode()))
            return false;
    }
    return true;
}

// Appends the value and gives whether it reads back as itself. Most values are plain: narrowed in
// the same pass that judges them.
bool putValue(QByteArray& bytes, QStringView value) {
    const qsizetype at = bytes.size();
    const char16_t* units = value.utf16();
    bytes.resize(at + value.size());
    if (narrowed(bytes.data() + at, units, value.size()))
        return CatalogLayout::endsReadBack(units, value.size());
    bytes.truncate(at);
    bytes.append(encodedValue(value));
    return false;
}

} // namespace

namespace CatalogLayout {

bool putParameter(QByteArray& bytes, QStringView parameter) {
    const qsizetype before = bytes.size();
    try {
        checkRoom(bytes, 18 + parameter.size());
        bytes.append(ParameterLine);
        const bool exact = putValue(bytes, parameter);
        bytes.append("\r\n", 2);
        return exact;
    } catch (...) {
        bytes.truncate(before);
        throw;
    }
}

bool putRecordKey(QByteArray& bytes, const DecimalDigits& number, RecordKey key, QStringView value) {
    const qsizetype before = bytes.size();
    try {
        checkRoom(bytes, number.size() + KeyLines[key].size() - 1 + value.size());
        if (key == Type) {
            bytes.append('[');
            bytes.append(number.bytes());
            bytes.append("]\r\n", 3);
        }
        bytes.append(KeyLines[key]);
        const bool exact = putValue(bytes, value);
        bytes.append("\r\n", 2);
        return exact;
    } catch (...) {
        bytes.truncate(before);
        throw;
    }
}

bool putRecord(QByteArray& bytes, const DecimalDigits& number, QStringView typeName, QStringView prefix,
               QStringView flag) {
    // Most records are plain: the whole record in one step, each text narrowed in the pass that
    // judges it. Any other goes key by key.
    const QStringView values[3] = {typeName, prefix, flag};
    qsizetype length = number.size() + 4;
    for (int key = 0; key < 3; ++key)
        length += KeyLines[key].size() + values[key].size() + 2;
    checkRoom(bytes, length);
    const qsizetype before = bytes.size();
    bytes.resize(before + length);
    char* out = bytes.data() + before;
    const auto put = [&out](QByteArrayView piece) {
        std::memcpy(out, piece.data(), static_cast<std::size_t>(piece.size()));
        out += piece.size();
    };
    bool plain = true;
    bool exact = true;
    put("[");
    put(number.bytes());
    put("]\r\n");
    for (int key = 0; key < 3; ++key) {
        put(KeyLines[key]);
        const char16_t* units = values[key].utf16();
        const qsizetype size = values[key].size();
        plain = narrowed(out, units, size) && plain;
        out += size;
        exact = exact && endsReadBack(units, size);
        put("\r\n");
    }
    if (plain)
        return exact;
    bytes.truncate(before);
    exact = true;
    for (int key = 0; key < 3; ++key) {
        try {
            exact = putRecordKey(bytes, number, static_cast<RecordKey>(key), values[key]) && exact;
        } catch (...) {
            bytes.truncate(before);
            throw;
        }
    }
    return exact;
}

bool isSavedLayout(QByteArrayView bytes, QStringView parameter, std::span<clsDataType* const> records) {
    qsizetype at = 0;
    const auto literal = [&](QByteArrayView piece) {
        if (bytes.size() - at < piece.size() ||
            std::memcmp(bytes.data() + at, piece.data(), static_cast<std::size_t>(piece.size())) != 0)
            return false;
        at += piece.size();
        return true;
    };
    // A text as the writer puts it down; one it refuses is never written back.
    const auto text = [&](QStringView value) {
        if (bytes.size() - at >= value.size()) {
            const char16_t* units = value.utf16();
            const char* on = bytes.data() + at;
            bool same = true;
            for (qsizetype i = 0; i < value.size(); ++i)
                same &= isValueUnit(units[i]) && units[i] == static_cast<unsigned char>(on[i]);
            if (same) {
                at += value.size();
                return true;
            }
        }
        if (isPlainValue(value))
            return false; // its own bytes, and they differ
        try {
            return literal(encodedValue(value));
        } catch (const VbError&) {
            return false;
        }
    };
    if (!literal(ParameterLine) || !text(parameter) || !literal("\r\n"))
        return false;
    for (std::size_t i = 0; i < records.size(); ++i) {
        const clsDataType& record = *records[i];
        if (!literal("[") || !literal(DecimalDigits(static_cast<std::int32_t>(i)).bytes()) ||
            !literal("]\r\n") || !literal(KeyLines[Type]) || !text(record.TypeName()) || !literal("\r\n") ||
            !literal(KeyLines[Prefix]) || !text(record.Prefix()) || !literal("\r\n") ||
            !literal(KeyLines[IsObject]) || !literal(DecimalDigits(record.IsObject()).bytes()) ||
            !literal("\r\n"))
            return false;
    }
    return at == bytes.size();
}

} // namespace CatalogLayout
