#include "clsProperty.h"

#include "common/Guard.h"

#include <QStringBuilder>
#include <algorithm>
#include <string_view>

using namespace std::string_view_literals;

namespace {

enum class Kind { Let, Set, Get };

// Hands the pieces of one procedure text, in order, to visit.
template <typename Visit> void forEachPiece(Kind kind, const clsProperty::Fields& f, Visit&& visit) {
    switch (kind) {
    case Kind::Let:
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
    case Kind::Set:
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
    case Kind::Get:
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

// Makes the text that pieces hands out, allocated once at its final length.
template <typename Pieces> QString concatenate(Pieces&& pieces) {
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
    if (m_let.flag == 0 && m_set.flag == 0 && m_get.flag == 0)
        return; // the usual case: fields are written before the flags
    std::shared_ptr<const Fields> copy;
    for (Procedure* procedure : {&m_let, &m_set, &m_get}) {
        if (procedure->flag != 0 && !procedure->kept) {
            if (!copy)
                copy = std::make_shared<const Fields>(m_fields);
            procedure->kept = copy;
        }
    }
}

const clsProperty::Fields& clsProperty::fieldsOf(const Procedure& procedure) const {
    return procedure.kept ? *procedure.kept : m_fields;
}

void clsProperty::setPropertyName(const QString& value) {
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
void clsProperty::writeFlag(Procedure& procedure, std::int16_t value) {
    procedure.flag = value;
    procedure.kept.reset();
}

void clsProperty::setLetProcedureFlg(std::int16_t value) {
    writeFlag(m_let, value);
}

void clsProperty::setSetProcedureFlg(std::int16_t value) {
    writeFlag(m_set, value);
}

void clsProperty::setGetProcedureFlg(std::int16_t value) {
    writeFlag(m_get, value);
}

QString clsProperty::LetProcedure() const {
    if (m_let.flag == 0)
        return {};
    return concatenate([this](auto&& visit) { forEachPiece(Kind::Let, fieldsOf(m_let), visit); });
}

QString clsProperty::SetProcedure() const {
    if (m_set.flag == 0)
        return {};
    return concatenate([this](auto&& visit) { forEachPiece(Kind::Set, fieldsOf(m_set), visit); });
}

QString clsProperty::GetProcedure() const {
    if (m_get.flag == 0)
        return {};
    return concatenate([this](auto&& visit) { forEachPiece(Kind::Get, fieldsOf(m_get), visit); });
}

QString clsProperty::Procedures() const {
    return guarded(QStringLiteral("clsProperty Get Procedures"), QString(), [this] {
        return concatenate([this](auto&& visit) {
            bool first = true;
            for (const auto& [kind, procedure] :
                 {std::pair{Kind::Let, &m_let}, std::pair{Kind::Set, &m_set}, std::pair{Kind::Get, &m_get}}) {
                if (procedure->flag == 0)
                    continue;
                if (!first)
                    visit(u"\r\n"sv);
                first = false;
                forEachPiece(kind, fieldsOf(*procedure), visit);
            }
        });
    });
}

QString clsProperty::DeclarationMember() const {
    return guarded(QStringLiteral("clsProperty Get DeclarationMember"), QString(), [this]() -> QString {
        return u"Private " % m_fields.memberName % u" As " % m_fields.dataType;
    });
}
