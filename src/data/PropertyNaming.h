#pragma once

#include <QSet>
#include <QString>

class clsDataTypes;

// The property name a member variable's name gives, as the editor's own naming convention reads
// it: the scope part (m_, g_, m, g, p_, s_) and the catalog prefix of the type come off, and then a
// run of lower-case letters before the first capital, which is a type prefix the catalog does not
// know (mfrmOwner → Owner, sName → Name). The member keeps its name: a property name equal to it
// apart from letter case is never given.
class PropertyNaming {
public:
    explicit PropertyNaming(const clsDataTypes& catalog);

    struct Name {
        // Empty when no name that differs from the member can be derived.
        QString propertyName;
        // A prefix of another catalog type that was taken off.
        QString otherPrefix;
        // What was taken off as a type prefix the catalog does not know, with what stands before it.
        QString strippedWord;
    };

    Name nameOf(const QString& member, const QString& typePrefix) const;

private:
    QSet<QString> m_prefixes;
    qsizetype m_longestPrefix = 0;
};
