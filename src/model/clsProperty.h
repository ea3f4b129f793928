#pragma once

#include <QString>
#include <cstdint>
#include <memory>

// One property of the user's class module and the code generated from it. A procedure text is fixed
// when its flag is written, from the fields of that moment: write the name, type, member name and
// object flag before the three procedure flags.
class clsProperty {
public:
    const QString& PropertyName() const { return m_fields.propertyName; }
    void setPropertyName(const QString& value);

    const QString& DataType() const { return m_fields.dataType; }
    void setDataType(const QString& value);

    const QString& MemberName() const { return m_fields.memberName; }
    void setMemberName(const QString& value);

    // Written once, by the property list, when it creates the definition.
    void setParameter(const QString& value);

    std::int16_t LetProcedureFlg() const { return m_let.flag; }
    void setLetProcedureFlg(std::int16_t value);
    QString LetProcedure() const;

    std::int16_t SetProcedureFlg() const { return m_set.flag; }
    void setSetProcedureFlg(std::int16_t value);
    QString SetProcedure() const;

    std::int16_t GetProcedureFlg() const { return m_get.flag; }
    void setGetProcedureFlg(std::int16_t value);
    QString GetProcedure() const;

    // The wanted procedures in the order Let, Set, Get, neighbours separated by one empty line.
    QString Procedures() const;

    std::int16_t IsObject() const { return m_fields.isObject; }
    void setIsObject(std::int16_t value);

    std::int16_t DeleteFlg() const { return m_deleteFlg; }
    void setDeleteFlg(std::int16_t value) { m_deleteFlg = value; }

    // "Private " + member + " As " + type, made from the current fields.
    QString DeclarationMember() const;

    // The fields the procedure texts are made from.
    struct Fields {
        QString propertyName;
        QString dataType;
        QString memberName;
        QString parameter;
        std::int16_t isObject = 0;
    };

private:
    // A wanted procedure's text is made from the current fields until one of them is written after
    // the flag; that write first keeps a copy of the fields as they were (shared by the procedures
    // concerned). So the text is made once, when it is read, and the usual order of writes (fields,
    // then flags) copies nothing.
    struct Procedure {
        std::int16_t flag = 0;
        std::shared_ptr<const Fields> kept;
    };

    void writeFlag(Procedure& procedure, std::int16_t value);
    void keepFieldsOfWantedProcedures();
    const Fields& fieldsOf(const Procedure& procedure) const;

    Fields m_fields;
    Procedure m_let;
    Procedure m_set;
    Procedure m_get;
    std::int16_t m_deleteFlg = 0;
};
