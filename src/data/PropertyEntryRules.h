#pragma once

#include "common/MessageTails.h"

#include <QString>
#include <QStringView>
#include <cstdint>
#include <functional>

class clsDataTypes;
class clsProperty;
class clsVersion;
class NamingRule;

// The entry rules of one property, shared by the property editor and the import of declarations, so
// that the two turn down exactly the same entries: every name entered and fit for the naming rule
// (from version 5 of the probe on), the member name not taken by another property, a procedure
// chosen once the type is settled against the catalog.
namespace PropertyEntryRules {

// The captions of the editor's fields, which every message about them begins with.
inline constexpr QStringView PropertyNameCaption = u"プロパティ名";
inline constexpr QStringView DataTypeCaption = u"データ型";
inline constexpr QStringView MemberNameCaption = u"メンバ変数名";
inline constexpr QStringView ProcedureCaption = u"プロシージャ";

// The fixed tails after the caption.
inline constexpr QStringView NotEnteredTail = MessageTails::NotEntered;
inline constexpr QStringView NotValidTail = MessageTails::NotValid;
inline constexpr QStringView DuplicatedTail = MessageTails::Duplicated;
inline constexpr QStringView NotSelectedTail = MessageTails::NotSelected;

// In the order the check reaches them.
enum class Field { PropertyName, DataType, MemberName, Procedure };
enum class Fault { None, NotEntered, NotValid, Duplicated, NotSelected };

struct Entry {
    QString propertyName;
    QString dataType;
    QString memberName;
    std::int16_t let = 0;
    std::int16_t set = 0;
    std::int16_t get = 0;
};

struct Result {
    Fault fault = Fault::None;
    // The field the check stopped at; the procedure choice when it passed.
    Field field = Field::Procedure;
    // The entry trimmed as far as the check got, its type in the catalog's spelling and its boxes
    // settled by the type once the check reached them.
    Entry entry;
    // The object flag the settled type gives: 1 for an object type of the catalog, or for a type
    // outside it with Set ticked and Let not; else 0.
    std::int16_t isObject = 0;

    bool passed() const { return fault == Fault::None; }
};

// True when another property than the one named already has this member name. The editor compares
// as its list does; a caller may compare more strictly.
using MemberTaken = std::function<bool(const QString& memberName, const QString& propertyName)>;

// The engine of the naming rule lives for this one check, and only from version 5 of the probe on.
Result check(const Entry& entry, const clsDataTypes& catalog, const MemberTaken& memberTaken,
             const clsVersion& version);
// The same check with an engine the caller keeps for many checks; null tests no naming rule.
Result check(const Entry& entry, const clsDataTypes& catalog, const MemberTaken& memberTaken,
             const NamingRule* rule);

// The catalog settles the boxes: an object type takes Set and never Let, any other type of the
// catalog Let and never Set; a type outside the catalog leaves both as they are and is an object
// exactly when Set is ticked and Let not.
void settle(Entry& entry, std::int16_t& isObject, const clsDataTypes& catalog);

// Writes an entry into a property as the add command does: the object flag before the procedure
// flags, so that the Get text is built with it.
void write(clsProperty& property, const Entry& entry, std::int16_t isObject);

QStringView captionOf(Field field);
QStringView tailOf(Fault fault);
// Caption and tail, as the editor shows them: "メンバ変数名が重複しています。".
QString messageOf(const Result& result);

} // namespace PropertyEntryRules
