#include "ImportPlan.h"

#include "DeclarationGrammar.h"

#include "catalog/clsDataTypes.h"
#include "common/NamingRule.h"
#include "common/TextRules.h"
#include "common/clsVersion.h"
#include "model/clsProperties.h"

#include <optional>

namespace {

const QString RowPrefix = QStringLiteral(" 行目: ");

QString lineMessage(const ImportPlan::Row& row, const QString& text) {
    return QString::number(row.firstLine) + RowPrefix + text;
}

QString caption(QStringView caption, QStringView tail) {
    QString text = caption.toString();
    text += tail;
    return text;
}

} // namespace

// The catalog, list and version are kept as references and must outlive the plan. The names are
// copied here, so a property added to the list or renamed later is not seen by the duplicate
// checks of this plan.
ImportPlan::ImportPlan(const clsDataTypes& catalog, const clsProperties& list, const clsVersion& version)
    : m_catalog(catalog), m_list(list), m_version(version) {
    for (std::int16_t position = 0; position < list.PropertyCount(); ++position) {
        const auto property = list.Property(position);
        // Entries marked as deleted do not block their names, so an import may use them again.
        if (!property || property->DeleteFlg() == -1)
            continue;
        m_listNames.insert(property->PropertyName().toUpper());
        m_listMembers.insert(property->MemberName().toUpper());
    }
}

int ImportPlan::count(Status status) const {
    int result = 0;
    for (const Row& row : m_rows)
        result += row.status == status ? 1 : 0;
    return result;
}

int ImportPlan::addedCount() const {
    int result = 0;
    for (const Row& row : m_rows)
        result += row.added() ? 1 : 0;
    return result;
}

int ImportPlan::leftOutCount() const {
    int result = 0;
    for (const Row& row : m_rows)
        result += row.status != Status::Ignored && !row.added() ? 1 : 0;
    return result;
}

void ImportPlan::setTicked(int row, bool ticked) {
    Row& r = m_rows.at(static_cast<std::size_t>(row));
    if (!r.declaration || (ticked && (r.status == Status::Refused || r.waitsForName())))
        return;
    r.ticked = ticked;
    editOf(row).ticked = ticked;
    recheck(row);
}

void ImportPlan::setPropertyName(int row, const QString& name) {
    Row& r = m_rows.at(static_cast<std::size_t>(row));
    if (!r.declaration)
        return;
    // Trimmed before it is stored, because the duplicate and reserved word checks compare the
    // row's field as it stands.
    r.propertyName = TextRules::trimBlanks(name);
    editOf(row).propertyName = r.propertyName;
    recheck(row);
}

void ImportPlan::setMemberName(int row, const QString& member) {
    Row& r = m_rows.at(static_cast<std::size_t>(row));
    if (!r.declaration)
        return;
    r.memberName = TextRules::trimBlanks(member);
    editOf(row).memberName = r.memberName;
    recheck(row);
}

void ImportPlan::setBox(int row, Box box, bool ticked) {
    Row& r = m_rows.at(static_cast<std::size_t>(row));
    if (!r.declaration)
        return;
    const std::int16_t value = ticked ? 1 : 0;
    switch (box) {
    case Box::Let:
        if (r.letEnabled)
            r.let = value;
        break;
    case Box::Set:
        if (r.setEnabled)
            r.set = value;
        break;
    case Box::Get:
        r.get = value;
        break;
    }
    // All three boxes are recorded even when one changed, so a later reading takes over the whole
    // combination as the user saw it.
    Edit& edit = editOf(row);
    edit.let = r.let;
    edit.set = r.set;
    edit.get = r.get;
    recheck(row);
}

// The key is the upper-case declared name and the number of earlier declarations of it: for "Foo",
// "Bar", "foo" the third row gets "FOO#1". The declared name is used because the property name can
// be edited, which would lose the entry.
QString ImportPlan::keyOf(int row) const {
    const QString name = m_rows.at(static_cast<std::size_t>(row)).declaredName.toUpper();
    int occurrence = 0;
    for (int index = 0; index < row; ++index) {
        const Row& earlier = m_rows[static_cast<std::size_t>(index)];
        if (earlier.declaration && earlier.declaredName.toUpper() == name)
            ++occurrence;
    }
    return name + u'#' + QString::number(occurrence);
}

ImportPlan::Edit& ImportPlan::editOf(int row) {
    // The [] operator inserts an empty edit on first use. The reference is good only until the
    // next insertion into the hash.
    return m_edits[keyOf(row)];
}

// A field without a value was never touched by the user, so what the reading found stays.
void ImportPlan::apply(const Edit& edit, Row& row) {
    if (edit.propertyName)
        row.propertyName = *edit.propertyName;
    if (edit.memberName)
        row.memberName = *edit.memberName;
    if (edit.ticked)
        row.ticked = *edit.ticked;
    // Only the boxes the type of this reading leaves enabled.
    if (edit.let && row.letEnabled)
        row.let = *edit.let;
    if (edit.set && row.setEnabled)
        row.set = *edit.set;
    if (edit.get)
        row.get = *edit.get;
}

void ImportPlan::keepEditsOf(const ImportPlan& earlier) {
    // The whole store is copied, including edits of variables absent from this reading, so they
    // come back if the variable does.
    m_edits = earlier.m_edits;
    if (!m_edits.isEmpty()) {
        QHash<QString, int> occurrences;
        for (Row& row : m_rows) {
            if (!row.declaration)
                continue;
            const QString name = row.declaredName.toUpper();
            // Builds the same key as keyOf in a single pass. The counter must go up for refused
            // declarations too, otherwise the numbers would no longer match those of keyOf.
            const auto found = m_edits.constFind(name + u'#' + QString::number(occurrences[name]++));
            if (found != m_edits.constEnd() && row.refusal.isEmpty())
                apply(found.value(), row);
        }
    }
    recheck();
}

PropertyEntryRules::Entry ImportPlan::entryOf(const Row& row) const {
    return {row.propertyName, row.dataType, row.memberName, row.let, row.set, row.get};
}

// Rows before the given index must have been checked already, since their stored status decides
// which names and how much room they take.
void ImportPlan::recheck(int from) {
    // The rows above keep their verdicts; what they add is taken before the rows below are checked.
    QSet<QString> names;
    QSet<QString> members;
    // With room for two more properties, the first two ticked rows that pass bring this to 0 and
    // the third is refused.
    int room = clsProperties::MaxCount - m_list.PropertyCount();
    for (int index = 0; index < from && index < static_cast<int>(m_rows.size()); ++index) {
        const Row& row = m_rows[static_cast<std::size_t>(index)];
        if (!row.added())
            continue;
        names.insert(row.propertyName.toUpper());
        members.insert(row.memberName.toUpper());
        --room;
    }
    // One engine of the naming rule for the whole check, as for one entry in the editor.
    std::optional<NamingRule> rule;
    // Below major version 5 no rule is created and checkRow receives null.
    if (m_version.Major() >= 5)
        rule.emplace();
    for (std::size_t index = static_cast<std::size_t>(std::max(from, 0)); index < m_rows.size(); ++index)
        checkRow(m_rows[index], names, members, room, rule ? &*rule : nullptr);
}

void ImportPlan::checkRow(Row& row, QSet<QString>& names, QSet<QString>& members, int& room,
                          const NamingRule* rule) const {
    if (!row.declaration) {
        row.status = row.refusal.isEmpty() ? Status::Ignored : Status::Refused;
        row.message = row.refusal.isEmpty() ? row.ignoredReason : lineMessage(row, row.refusal);
        return;
    }
    const auto refuse = [&](const QString& text) {
        row.status = Status::Refused;
        row.message = lineMessage(row, text);
    };
    if (!row.refusal.isEmpty())
        return refuse(row.refusal);

    const QString upperName = row.propertyName.toUpper();
    if (!upperName.isEmpty() && (m_listNames.contains(upperName) || names.contains(upperName)))
        return refuse(caption(PropertyEntryRules::PropertyNameCaption, PropertyEntryRules::DuplicatedTail));
    if (row.waitsForName()) {
        // A member the naming rule turns down gives no property name either.
        if (rule && !rule->Test(row.memberName))
            return refuse(caption(PropertyEntryRules::MemberNameCaption, PropertyEntryRules::NotValidTail));
        row.status = Status::Caution;
        row.ticked = false;
        QStringList notes{QStringLiteral("メンバ変数名と違うプロパティ名を入力してください。")};
        notes << row.notes;
        row.message = lineMessage(row, notes.join(u' '));
        return;
    }
    if (DeclarationGrammar::isReservedWord(row.propertyName))
        return refuse(QStringLiteral("プロパティ名に予約語は使えません。"));

    // The language does not tell member names apart by letter case, so neither does the import.
    const PropertyEntryRules::Result result = PropertyEntryRules::check(
        entryOf(row), m_catalog,
        [&](const QString& member, const QString&) {
            const QString upper = member.toUpper();
            return m_listMembers.contains(upper) || members.contains(upper);
        },
        rule);
    if (!result.passed())
        return refuse(PropertyEntryRules::messageOf(result));
    if (result.entry.memberName.compare(m_list.Parameter(), Qt::CaseInsensitive) == 0)
        return refuse(QStringLiteral("メンバ変数名にパラメータ変数名は使えません。"));
    if (result.entry.memberName.compare(result.entry.propertyName, Qt::CaseInsensitive) == 0)
        return refuse(QStringLiteral("メンバ変数名がプロパティ名と同じです。"));

    // The object flag as the editor writes it, so that the Get of an object carries Set.
    row.isObject = result.isObject;
    row.status = row.notes.isEmpty() ? Status::Ok : Status::Caution;
    row.message = row.notes.isEmpty() ? QString() : lineMessage(row, row.notes.join(u' '));
    if (!row.ticked)
        return;
    if (room <= 0)
        return refuse(
            QStringLiteral("プロパティの数が上限の %1 件を超えます。").arg(clsProperties::MaxCount));
    --room;
    names.insert(result.entry.propertyName.toUpper());
    members.insert(result.entry.memberName.toUpper());
}

std::vector<ImportPlan::Addition> ImportPlan::additions() const {
    std::vector<Addition> result;
    for (const Row& row : m_rows) {
        if (!row.added())
            continue;
        // Checked already; this gives the fields as the editor's check leaves them.
        PropertyEntryRules::Result checked = PropertyEntryRules::check(
            entryOf(row), m_catalog, nullptr, static_cast<const NamingRule*>(nullptr));
        result.push_back({checked.entry, checked.isObject});
    }
    return result;
}
