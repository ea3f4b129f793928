#pragma once

#include "PropertyEntryRules.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>
#include <vector>

class clsDataTypes;
class clsProperties;
class clsVersion;
class NamingRule;

// What a paste of member declarations becomes: one row per declared variable, per statement that
// declares none, or per line that could not be read. A row's status and message always follow from
// its current fields, the rows above it and the property list, so that the rows ticked and not
// refused are exactly the properties an add would make.
class ImportPlan {
public:
    enum class Status { Ok, Caution, Refused, Ignored }; // 可 注意 不可 無視
    enum class Box { Let, Set, Get };

    struct Row {
        // The physical lines of the paste the statement stands on, counted from 1.
        int firstLine = 0;
        int lastLine = 0;
        // A declared variable, as opposed to an ignored or unreadable statement.
        bool declaration = false;
        // The variable's name as the paste writes it.
        QString declaredName;

        QString propertyName;
        QString dataType;
        QString memberName;
        std::int16_t isObject = 0;
        std::int16_t let = 0;
        std::int16_t set = 0;
        std::int16_t get = 0;
        // The boxes the editor would leave enabled for the type.
        bool letEnabled = true;
        bool setEnabled = true;
        // The user's tick; only a row that is not refused is added.
        bool ticked = false;
        // No property name that differs from the member could be derived: until the user types
        // one, the row waits unticked.
        bool nameWanted = false;
        bool waitsForName() const { return nameWanted && propertyName.isEmpty(); }

        // What the reading found: why the statement is ignored, why the declaration cannot be
        // taken, and what was read differently from how it is written.
        QString ignoredReason;
        QString refusal;
        QStringList notes;

        // Set by the check.
        Status status = Status::Ignored;
        QString message;

        bool added() const { return ticked && (status == Status::Ok || status == Status::Caution); }
    };

    ImportPlan(const clsDataTypes& catalog, const clsProperties& list, const clsVersion& version);

    const std::vector<Row>& rows() const { return m_rows; }
    int count(Status status) const;
    // The rows an add makes, and those it leaves out: refused and unticked, ignored ones not counted.
    int addedCount() const;
    int leftOutCount() const;

    // Changes from the user; each re-checks the row and every row below it. A refused row cannot be
    // ticked; a box the type keeps disabled cannot be changed.
    void setTicked(int row, bool ticked);
    void setPropertyName(int row, const QString& name);
    void setMemberName(int row, const QString& member);
    void setBox(int row, Box box, bool ticked);

    // The properties an add makes, in paste order: fields trimmed and settled as the editor's
    // check gives them, with the object flag the check gives (an object type of the catalog, or a
    // type outside it with Set ticked and Let not, whose Get then carries Set).
    struct Addition {
        PropertyEntryRules::Entry entry;
        std::int16_t isObject = 0;
    };
    std::vector<Addition> additions() const;

    // Takes over the user's changes from the plan of an earlier reading of the same paste: a
    // variable keeps them while it is declared under the same name (the n-th of that name), so
    // that editing the text does not undo the edits in the table. Re-checks every row.
    void keepEditsOf(const ImportPlan& earlier);

    // For the reader.
    void appendRow(Row row) { m_rows.push_back(std::move(row)); }
    void recheck(int from = 0);

private:
    // What the user changed of one variable.
    struct Edit {
        std::optional<QString> propertyName;
        std::optional<QString> memberName;
        std::optional<bool> ticked;
        std::optional<std::int16_t> let;
        std::optional<std::int16_t> set;
        std::optional<std::int16_t> get;
    };
    QString keyOf(int row) const;
    Edit& editOf(int row);
    static void apply(const Edit& edit, Row& row);

    PropertyEntryRules::Entry entryOf(const Row& row) const;
    void checkRow(Row& row, QSet<QString>& names, QSet<QString>& members, int& room,
                  const NamingRule* rule) const;

    const clsDataTypes& m_catalog;
    const clsProperties& m_list;
    const clsVersion& m_version;
    std::vector<Row> m_rows;
    QHash<QString, Edit> m_edits;
    // The live properties' names and member names in upper case, taken once.
    QSet<QString> m_listNames;
    QSet<QString> m_listMembers;
};
