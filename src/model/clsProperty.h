#pragma once

#include <QString>
#include <cstdint>

// One property of the user's class module and the code generated from it. The procedure texts are
// built only when their flag is written, from the fields of that moment: write the name, type, member
// name and object flag before the three procedure flags.
class clsProperty {
public:
    const QString& PropertyName() const { return m_propertyName; }
    void setPropertyName(const QString& value) { m_propertyName = value; }

    const QString& DataType() const { return m_dataType; }
    void setDataType(const QString& value) { m_dataType = value; }

    const QString& MemberName() const { return m_memberName; }
    void setMemberName(const QString& value) { m_memberName = value; }

    // Written once, by the property list, when it creates the definition.
    void setParameter(const QString& value) { m_parameter = value; }

    std::int16_t LetProcedureFlg() const { return m_letProcedureFlg; }
    void setLetProcedureFlg(std::int16_t value);
    QString LetProcedure() const { return m_letProcedureFlg != 0 ? m_letProcedure : QString(); }

    std::int16_t SetProcedureFlg() const { return m_setProcedureFlg; }
    void setSetProcedureFlg(std::int16_t value);
    QString SetProcedure() const { return m_setProcedureFlg != 0 ? m_setProcedure : QString(); }

    std::int16_t GetProcedureFlg() const { return m_getProcedureFlg; }
    void setGetProcedureFlg(std::int16_t value);
    QString GetProcedure() const { return m_getProcedureFlg != 0 ? m_getProcedure : QString(); }

    // The wanted procedures in the order Let, Set, Get, neighbours separated by one empty line.
    QString Procedures() const;

    std::int16_t IsObject() const { return m_isObject; }
    void setIsObject(std::int16_t value) { m_isObject = value; }

    std::int16_t DeleteFlg() const { return m_deleteFlg; }
    void setDeleteFlg(std::int16_t value) { m_deleteFlg = value; }

    // "Private " + member + " As " + type, made from the current fields.
    QString DeclarationMember() const;

private:
    QString buildLetProcedure() const;
    QString buildSetProcedure() const;
    QString buildGetProcedure() const;

    QString m_propertyName;
    QString m_dataType;
    QString m_memberName;
    QString m_parameter;
    std::int16_t m_letProcedureFlg = 0;
    QString m_letProcedure;
    std::int16_t m_setProcedureFlg = 0;
    QString m_setProcedure;
    std::int16_t m_getProcedureFlg = 0;
    QString m_getProcedure;
    std::int16_t m_isObject = 0;
    std::int16_t m_deleteFlg = 0;
};
