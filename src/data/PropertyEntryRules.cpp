#include "PropertyEntryRules.h"

#include "catalog/clsDataTypes.h"
#include "common/NamingRule.h"
#include "common/TextRules.h"
#include "common/clsVersion.h"
#include "model/clsProperty.h"

#include <optional>

namespace PropertyEntryRules {

namespace {

Result stop(Result result, Field field, Fault fault) {
    result.field = field;
    result.fault = fault;
    return result;
}

} // namespace

void settle(Entry& entry, std::int16_t& isObject, const clsDataTypes& catalog) {
    const auto record = catalog.DataType(entry.dataType);
    if (!record) {
        // Set wanted and Let not makes an object of a type the catalog does not know (a class of the
        // user's own): its Get needs "Set " as much as the Set procedure does.
        isObject = entry.set == 1 && entry.let == 0 ? 1 : 0;
        return;
    }
    entry.dataType = record->TypeName();
    if (record->IsObject() == 1) {
        entry.let = 0;
        isObject = 1;
    } else {
        entry.set = 0;
        isObject = 0;
    }
}

void write(clsProperty& property, const Entry& entry, std::int16_t isObject) {
    property.setPropertyName(entry.propertyName);
    property.setDataType(entry.dataType);
    property.setMemberName(entry.memberName);
    property.setIsObject(isObject);
    property.setLetProcedureFlg(entry.let);
    property.setSetProcedureFlg(entry.set);
    property.setGetProcedureFlg(entry.get);
}

Result check(const Entry& entry, const clsDataTypes& catalog, const MemberTaken& memberTaken,
             const clsVersion& version) {
    // The engine is declared here because the inner check gets only a pointer to it, so it has to
    // live until that call returns. With a major version of 4 it stays empty, null is passed on
    // and no name is refused for its form.
    std::optional<NamingRule> rule;
    if (version.Major() >= 5)
        rule.emplace();
    return check(entry, catalog, memberTaken, rule ? &*rule : nullptr);
}

Result check(const Entry& entry, const clsDataTypes& catalog, const MemberTaken& memberTaken,
             const NamingRule* rule) {
    const auto fits = [&](const QString& name) { return !rule || rule->Test(name); };

    Result result;
    result.entry = entry;
    Entry& e = result.entry;

    e.propertyName = TextRules::trimBlanks(e.propertyName);
    if (e.propertyName.isEmpty())
        return stop(result, Field::PropertyName, Fault::NotEntered);
    if (!fits(e.propertyName))
        return stop(result, Field::PropertyName, Fault::NotValid);

    e.dataType = TextRules::trimBlanks(e.dataType);
    if (e.dataType.isEmpty())
        return stop(result, Field::DataType, Fault::NotEntered);
    // A type need not be in the catalog.
    if (!fits(e.dataType))
        return stop(result, Field::DataType, Fault::NotValid);

    e.memberName = TextRules::trimBlanks(e.memberName);
    if (e.memberName.isEmpty())
        return stop(result, Field::MemberName, Fault::NotEntered);
    if (!fits(e.memberName))
        return stop(result, Field::MemberName, Fault::NotValid);
    // The property that carries the entered name keeps its own member name.
    if (memberTaken && memberTaken(e.memberName, e.propertyName))
        return stop(result, Field::MemberName, Fault::Duplicated);

    // Settled against the catalog of this moment, an entry left with no procedure is turned down
    // before anything is written.
    settle(e, result.isObject, catalog);
    if (e.let + e.set + e.get == 0)
        return stop(result, Field::Procedure, Fault::NotSelected);
    return result;
}

QStringView captionOf(Field field) {
    switch (field) {
    case Field::PropertyName:
        return PropertyNameCaption;
    case Field::DataType:
        return DataTypeCaption;
    case Field::MemberName:
        return MemberNameCaption;
    case Field::Procedure:
        break;
    }
    return ProcedureCaption;
}

QStringView tailOf(Fault fault) {
    switch (fault) {
    case Fault::NotEntered:
        return NotEnteredTail;
    case Fault::NotValid:
        return NotValidTail;
    case Fault::Duplicated:
        return DuplicatedTail;
    case Fault::NotSelected:
        return NotSelectedTail;
    case Fault::None:
        break;
    }
    return {};
}

QString messageOf(const Result& result) {
    // A passed result still has Procedure as its field, so without this test it would give that
    // caption with no tail after it.
    if (result.passed())
        return {};
    QString text = captionOf(result.field).toString();
    text += tailOf(result.fault);
    return text;
}

} // namespace PropertyEntryRules
