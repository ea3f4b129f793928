/*
 * Holds the fields of one property and builds its Let, Set and Get procedures as text whenever
 * they are read. A flag other than 0 marks a procedure as wanted, and Kind indexes both the flags
 * and the kept copies. Each field setter first saves the old fields for the wanted procedures that
 * have no copy yet, and writing a flag drops that procedure's copy. Reading goes through fieldsOf,
 * which prefers the copy, while the declaration line uses the current fields.
 */
#include "clsProperty.h"

#include "common/Guard.h"

#include <QStringBuilder>
#include <algorithm>
#include <string_view>

using namespace std::string_view_literals;

// With name Age, parameter v, type Long and member m_age, Let gives "Public Property Let Age(v As
// Long)", then a tabbed line "m_age = v", then "End Property", each line ended by CR LF.
template <typename Visit> void clsProperty::forEachPiece(Kind kind, const Fields& f, Visit&& visit) {
    switch (kind) {
    case Let:
        visit(u"Public Property Let "sv);
        visit(f.propertyName);
        visit(u"("sv);
        visit(f.parameter);
        visit(u" As "sv);
        visit(f.dataType);
        visit(u")\r\n\t"sv);
        visit(f.memberName);
        visit(u" = "sv);
        visit(f.parameter);
        break;
    case Set:
        visit(u"Public Property Set "sv);
        visit(f.propertyName);
        visit(u"("sv);
        visit(f.parameter);
        visit(u" As "sv);
        visit(f.dataType);
        visit(u")\r\n\tSet "sv);
        visit(f.memberName);
        visit(u" = "sv);
        visit(f.parameter);
        break;
    case Get:
        visit(u"Public Property Get "sv);
        visit(f.propertyName);
        visit(u"() As "sv);
        visit(f.dataType);
        visit(f.isObject == 1 ? u"\r\n\tSet "sv : u"\r\n\t"sv);
        visit(f.propertyName);
        visit(u" = "sv);
        visit(f.memberName);
        break;
    }
    visit(u"\r\nEnd Property\r\n"sv);
}

namespace {

// Makes the text that pieces hands out, allocated once at its final length.
template <typename Pieces> QString concatenate(Pieces&& pieces) {
    // The pieces are run twice, first to add up the lengths and then to copy. Both runs must hand
    // out the same pieces, since the copy has no bounds check of its own.
    qsizetype length = 0;
    pieces([&length](QStringView piece) { length += piece.size(); });
    if (length == 0)
        return {};
    QString text(length, Qt::Uninitialized);
    QChar* out = text.data();
    pieces([&out](QStringView piece) { out = std::copy(piece.begin(), piece.end(), out); });
    return text;
}

} // namespace

void clsProperty::keepFieldsOfWantedProcedures() {
    if (m_flags[Let] == 0 && m_flags[Set] == 0 && m_flags[Get] == 0)
        return; // the usual case: fields are written before the flags
    QExplicitlySharedDataPointer<const KeptFields> copy;
    for (const Kind kind : {Let, Set, Get}) {
        // A procedure that already has a copy keeps it, so its text stays as it was when the flag
        // was written. If Let is flagged under name A, the name becomes B and Get is then flagged,
        // a further field write makes a copy with B for Get alone.
        if (m_flags[kind] != 0 && !m_kept[kind]) {
            if (!copy)
                copy = new KeptFields(m_fields);
            m_kept[kind] = copy;
        }
    }
}

const clsProperty::Fields& clsProperty::fieldsOf(Kind kind) const {
    return m_kept[kind] ? m_kept[kind]->fields : m_fields;
}

void clsProperty::setPropertyName(const QString& value) {
    // This has to come before the assignment, or the copy would already hold the new value. The
    // same order holds in the other field setters.
    keepFieldsOfWantedProcedures();
    m_fields.propertyName = value;
}

void clsProperty::setDataType(const QString& value) {
    keepFieldsOfWantedProcedures();
    m_fields.dataType = value;
}

void clsProperty::setMemberName(const QString& value) {
    keepFieldsOfWantedProcedures();
    m_fields.memberName = value;
}

void clsProperty::setParameter(const QString& value) {
    keepFieldsOfWantedProcedures();
    m_fields.parameter = value;
}

void clsProperty::setIsObject(std::int16_t value) {
    keepFieldsOfWantedProcedures();
    m_fields.isObject = value;
}

// Every write, also of an unchanged value, makes the text follow the current fields again; 0 drops it.
// Nothing here can fail, so the flag writes need no guard.
void clsProperty::writeFlag(Kind kind, std::int16_t value) {
    m_flags[kind] = value;
    m_kept[kind].reset();
}

void clsProperty::setLetProcedureFlg(std::int16_t value) {
    writeFlag(Let, value);
}

void clsProperty::setSetProcedureFlg(std::int16_t value) {
    writeFlag(Set, value);
}

void clsProperty::setGetProcedureFlg(std::int16_t value) {
    writeFlag(Get, value);
}

QString clsProperty::procedureText(Kind kind) const {
    if (m_flags[kind] == 0)
        return {};
    return concatenate([this, kind](auto&& visit) { forEachPiece(kind, fieldsOf(kind), visit); });
}

QString clsProperty::LetProcedure() const {
    return procedureText(Let);
}

QString clsProperty::SetProcedure() const {
    return procedureText(Set);
}

QString clsProperty::GetProcedure() const {
    return procedureText(Get);
}

QString clsProperty::Procedures() const {
    return guarded(QStringLiteral("clsProperty Get Procedures"), QString(), [this] {
        return concatenate([this](auto&& visit) {
            // Must start afresh inside the lambda, because concatenate calls it twice. Kept
            // outside, it would already be false in the second run, and an extra separator would
            // be written past the measured length.
            bool first = true;
            for (const Kind kind : {Let, Set, Get}) {
                if (m_flags[kind] == 0)
                    continue;
                if (!first)
                    visit(u"\r\n"sv);
                first = false;
                forEachPiece(kind, fieldsOf(kind), visit);
            }
        });
    });
}

QString clsProperty::DeclarationMember() const {
    // The stated return type turns the expression built by % into a finished QString before the
    // lambda returns.
    return guarded(QStringLiteral("clsProperty Get DeclarationMember"), QString(), [this]() -> QString {
        return u"Private " % m_fields.memberName % u" As " % m_fields.dataType;
    });
}
