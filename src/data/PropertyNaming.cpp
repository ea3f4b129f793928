#include "PropertyNaming.h"

#include "catalog/clsDataTypes.h"

#include <array>

namespace {

const std::array<QString, 7> Scopes{QString(),           QStringLiteral("m_"), QStringLiteral("g_"),
                                    QStringLiteral("m"), QStringLiteral("g"),  QStringLiteral("p_"),
                                    QStringLiteral("s_")};

bool isLower(QChar c) {
    return c >= u'a' && c <= u'z';
}

bool isUpper(QChar c) {
    return c >= u'A' && c <= u'Z';
}

QString capitalised(QString name) {
    if (!name.isEmpty() && isLower(name[0]))
        name[0] = name[0].toUpper();
    return name;
}

} // namespace

PropertyNaming::PropertyNaming(const clsDataTypes& catalog) {
    for (std::int16_t position = 0; position < catalog.DataTypeCount(); ++position) {
        const auto record = catalog.DataType(position);
        if (!record || record->DeleteFlg() == -1 || record->Prefix().isEmpty())
            continue;
        m_prefixes.insert(record->Prefix());
        m_longestPrefix = std::max(m_longestPrefix, record->Prefix().size());
    }
}

PropertyNaming::Name PropertyNaming::nameOf(const QString& member, const QString& typePrefix) const {
    Name result;
    // A prefix comes off only where what is left starts a word: after a letter an upper-case letter.
    const auto fits = [&](qsizetype length) {
        if (length <= 0 || length >= member.size())
            return false;
        return !member[length - 1].isLetter() || member[length].isUpper();
    };
    qsizetype strip = 0;
    for (const QString& scope : Scopes) {
        if (!typePrefix.isEmpty() && member.startsWith(scope + typePrefix) &&
            fits(scope.size() + typePrefix.size()))
            strip = std::max(strip, scope.size() + typePrefix.size());
    }
    if (strip == 0) {
        // Any prefix of the catalog, when the type's own is not there.
        for (const QString& scope : Scopes) {
            if (!member.startsWith(scope))
                continue;
            for (qsizetype length = 1; length <= m_longestPrefix; ++length) {
                const QString candidate = member.mid(scope.size(), length);
                if (candidate.size() < length)
                    break;
                if (m_prefixes.contains(candidate) && fits(scope.size() + length) &&
                    scope.size() + length > strip) {
                    strip = scope.size() + length;
                    result.otherPrefix = candidate;
                }
            }
        }
    }
    if (strip == 0) {
        for (const QString& scope : Scopes) {
            if (member.startsWith(scope) && fits(scope.size()))
                strip = std::max(strip, scope.size());
        }
    }
    // A type prefix of the module's own: lower-case letters up to the first capital.
    qsizetype run = strip;
    while (run < member.size() && isLower(member[run]))
        ++run;
    if (run > strip && run < member.size() && isUpper(member[run])) {
        result.strippedWord = member.left(run);
        strip = run;
    }
    result.propertyName = capitalised(member.mid(strip));
    if (result.propertyName.compare(member, Qt::CaseInsensitive) != 0)
        return result;

    // Nothing came off. A scope part before the type's own prefix (mcol As Collection) leaves a name
    // that differs; else none is derived.
    result.propertyName.clear();
    for (const QString& scope : Scopes) {
        if (!scope.isEmpty() && !typePrefix.isEmpty() && member.size() > scope.size() &&
            member.startsWith(scope) && member.mid(scope.size()).startsWith(typePrefix)) {
            result.propertyName = capitalised(member.mid(scope.size()));
            break;
        }
    }
    return result;
}
