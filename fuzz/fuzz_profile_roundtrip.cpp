// Writes through the INI writer, then reads. Into an arbitrary starting file, a sequence of
// section/key/value writes is made; every value written reads back as written, from the file in
// memory and from its bytes read afresh; the keys not written keep the values they had; a refused
// write changes nothing and is refused for a reason the layout gives.
//
// Left out, as the layout cannot carry them: values with blanks at their ends (the reader trims
// them) or wrapped in a matching pair of quotes (the reader strips one pair) are expected in the form
// a read gives; names with tabs or vertical tabs at their ends (read back without them) and U+F86F
// (code page 932 writes it as the bytes of U+2116) are not generated.
#include "FuzzSupport.h"
#include "catalog/ProfileFile.h"
#include "common/VbError.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <QHash>
#include <QSet>
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>

using namespace FuzzSupport;

namespace {

constexpr qsizetype Unlimited = qsizetype(1) << 20;
const QString Missing = QStringLiteral("\x01missing");

QString readForm(QStringView value) {
    value = blanksTrimmed(value);
    if (value.size() >= 2 && (value.front() == u'"' || value.front() == u'\'') &&
        value.back() == value.front())
        value = value.sliced(1, value.size() - 2);
    return value.toString();
}

QString fromBytes(const std::string& bytes) {
    return CodePage::decode(QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())));
}

QString fromUnits(FuzzedDataProvider& input, std::size_t maxUnits) {
    QString text;
    const std::size_t units = input.ConsumeIntegralInRange<std::size_t>(0, maxUnits);
    for (std::size_t i = 0; i < units && input.remaining_bytes() >= 2; ++i) {
        const auto unit = input.ConsumeIntegral<char16_t>();
        text.append(QChar(unit == 0xF86F ? u'?' : unit));
    }
    return text;
}

QString text(FuzzedDataProvider& input, std::size_t maxLength) {
    static const QString pool[] = {
        QStringLiteral("String"), QStringLiteral("str"), QStringLiteral("0"),    QStringLiteral("1"),
        QStringLiteral("ア"),     QStringLiteral("ゾ"),  QStringLiteral("表示"), QStringLiteral("\"q\""),
        QStringLiteral("a=b"),    QStringLiteral(";c"),  QStringLiteral("[s]"),  QStringLiteral("ｶﾅ"),
    };
    switch (input.ConsumeIntegralInRange(0, 3)) {
    case 0: {
        QString picked = pool[input.ConsumeIntegralInRange<std::size_t>(0, std::size(pool) - 1)];
        const auto cases = input.ConsumeIntegral<std::uint8_t>();
        for (qsizetype i = 0; i < picked.size() && i < 8; ++i)
            picked[i] = (cases >> i) & 1 ? picked[i].toUpper() : picked[i].toLower();
        return picked;
    }
    case 1:
        return fromBytes(input.ConsumeRandomLengthString(maxLength));
    case 2:
        return fromUnits(input, maxLength / 2);
    default: {
        // Few characters, so that names meet again.
        static const char alphabet[] = "aAbB0 []=;\"'\t";
        QString small;
        const std::size_t length = input.ConsumeIntegralInRange<std::size_t>(0, 4);
        for (std::size_t i = 0; i < length; ++i)
            small.append(
                QLatin1Char(alphabet[input.ConsumeIntegralInRange<std::size_t>(0, sizeof alphabet - 2)]));
        return small;
    }
    }
}

QString name(FuzzedDataProvider& input) {
    QString picked = text(input, 24);
    qsizetype begin = 0;
    qsizetype end = picked.size();
    while (begin < end && (picked[begin] == u'\t' || picked[begin] == u'\v' || picked[begin] == u' '))
        ++begin;
    while (end > begin && (picked[end - 1] == u'\t' || picked[end - 1] == u'\v' || picked[end - 1] == u' '))
        --end;
    // Spaces around a name are the caller's to give: the writer and the reader both take them off.
    const QString spaces = input.ConsumeBool() ? QStringLiteral("  ") : QString();
    return spaces + picked.sliced(begin, end - begin) + spaces;
}

bool breaks(QStringView text) {
    return text.contains(u'\r') || text.contains(u'\n') || text.contains(QChar(0));
}

// A write may be refused only for these: it would break the file or read back as something else.
bool refusable(const QString& section, const QString& key, const QString& value) {
    const QStringView sectionName = spacesTrimmed(section);
    const QStringView keyName = spacesTrimmed(key);
    return breaks(sectionName) || breaks(keyName) || breaks(value) || sectionName.contains(u']') ||
           keyName.contains(u'=') || keyName.isEmpty() || keyName.front() == u'[' ||
           keyName.front() == u';' || !CodePage::canEncode(sectionName.toString()) ||
           !CodePage::canEncode(keyName.toString()) || !CodePage::canEncode(value);
}

using Name = std::pair<QString, QString>; // folded section and key

Name folded(const QString& section, const QString& key) {
    return {FuzzSupport::folded(spacesTrimmed(section)), FuzzSupport::folded(spacesTrimmed(key))};
}

struct Expected {
    QString section;
    QString key;
    QString value;
};

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    installQuietErrorReport();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider input(data, size);
    const std::string start = input.ConsumeRandomLengthString(2048);
    const QByteArray startBytes(start.data(), static_cast<qsizetype>(start.size()));
    ProfileFile file(startBytes);

    QList<Expected> written;
    QHash<Name, qsizetype> writtenAt;
    for (int writes = 0; writes < 48 && input.remaining_bytes() > 0; ++writes) {
        const QString section = name(input);
        const QString key = name(input);
        const QString value = text(input, 300);
        const QByteArray before = file.toBytes();
        bool accepted = true;
        try {
            file.writeValue(section, key, value);
        } catch (const VbError&) {
            accepted = false;
        }
        if (!accepted) {
            check(refusable(section, key, value), "a write the layout carries was refused");
            check(file.toBytes() == before, "a refused write changed the file");
            continue;
        }
        const Name at = folded(section, key);
        const auto found = writtenAt.constFind(at);
        if (found == writtenAt.constEnd()) {
            writtenAt.insert(at, written.size());
            written.append({section, key, readForm(value)});
        } else {
            written[found.value()].value = readForm(value);
        }
    }

    const QByteArray bytes = file.toBytes();
    const ProfileFile reread(bytes);
    check(reread.toBytes() == bytes, "the written file does not read back byte for byte");
    for (const Expected& expected : std::as_const(written)) {
        check(file.readValue(expected.section, expected.key, Missing, Unlimited) == expected.value,
              "a written value does not read back");
        check(reread.readValue(expected.section, expected.key, Missing, Unlimited) == expected.value,
              "a written value does not read back from the file's bytes");
    }
    // Keys not written keep what they had, and the file in memory answers as its bytes do.
    const PlainReader original(startBytes);
    for (const PlainReader::Section& section : original.sections) {
        for (const PlainReader::Key& key : section.keys) {
            if (writtenAt.contains(folded(section.name, key.name)))
                continue;
            check(file.readValue(section.name, key.name, Missing, Unlimited) == key.read(),
                  "a key not written lost its value");
        }
    }
    const PlainReader plain(bytes);
    for (const PlainReader::Section& section : plain.sections) {
        for (const PlainReader::Key& key : section.keys) {
            check(file.readValue(section.name, key.name, Missing) ==
                      plain.value(section.name, key.name, Missing, 254),
                  "the file in memory and its bytes disagree");
        }
    }
    return 0;
}
