#include "clsProperty.h"

#include "common/Guard.h"

namespace {
const QString LineBreak = QStringLiteral("\r\n");
const QString EndProperty = QStringLiteral("End Property\r\n");

// The stored text follows the flag; a failed build keeps the text the flag had before.
template <typename Build>
void writeProcedureFlag(const QString& place, std::int16_t value, std::int16_t& flag, QString& text,
                        Build&& build) {
    flag = value;
    guarded(place, [&] { text = value == 0 ? QString() : build(); });
}
} // namespace

void clsProperty::setLetProcedureFlg(std::int16_t value) {
    writeProcedureFlag(QStringLiteral("clsProperty Let LetProcedureFlg"), value, m_letProcedureFlg,
                       m_letProcedure, [this] { return buildLetProcedure(); });
}

void clsProperty::setSetProcedureFlg(std::int16_t value) {
    writeProcedureFlag(QStringLiteral("clsProperty Let SetProcedureFlg"), value, m_setProcedureFlg,
                       m_setProcedure, [this] { return buildSetProcedure(); });
}

void clsProperty::setGetProcedureFlg(std::int16_t value) {
    writeProcedureFlag(QStringLiteral("clsProperty Let GetProcedureFlg"), value, m_getProcedureFlg,
                       m_getProcedure, [this] { return buildGetProcedure(); });
}

QString clsProperty::buildLetProcedure() const {
    return QStringLiteral("Public Property Let ") + m_propertyName + u'(' + m_parameter +
           QStringLiteral(" As ") + m_dataType + u')' + LineBreak + u'\t' + m_memberName +
           QStringLiteral(" = ") + m_parameter + LineBreak + EndProperty;
}

QString clsProperty::buildSetProcedure() const {
    return QStringLiteral("Public Property Set ") + m_propertyName + u'(' + m_parameter +
           QStringLiteral(" As ") + m_dataType + u')' + LineBreak + QStringLiteral("\tSet ") + m_memberName +
           QStringLiteral(" = ") + m_parameter + LineBreak + EndProperty;
}

QString clsProperty::buildGetProcedure() const {
    return QStringLiteral("Public Property Get ") + m_propertyName + QStringLiteral("() As ") + m_dataType +
           LineBreak + u'\t' + (m_isObject == 1 ? QStringLiteral("Set ") : QString()) + m_propertyName +
           QStringLiteral(" = ") + m_memberName + LineBreak + EndProperty;
}

QString clsProperty::Procedures() const {
    return guarded(QStringLiteral("clsProperty Get Procedures"), QString(), [this] {
        QString result;
        if (m_letProcedureFlg != 0)
            result = LetProcedure();
        if (m_setProcedureFlg != 0) {
            if (!result.isEmpty())
                result += LineBreak;
            result += SetProcedure();
        }
        if (m_getProcedureFlg != 0) {
            if (!result.isEmpty())
                result += LineBreak;
            result += GetProcedure();
        }
        return result;
    });
}

QString clsProperty::DeclarationMember() const {
    return guarded(QStringLiteral("clsProperty Get DeclarationMember"), QString(), [this] {
        return QStringLiteral("Private ") + m_memberName + QStringLiteral(" As ") + m_dataType;
    });
}
