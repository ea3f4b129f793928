#pragma once

#include <QExplicitlySharedDataPointer>
#include <QSharedData>
#include <QString>
#include <array>
#include <cstdint>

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

    std::int16_t LetProcedureFlg() const { return m_flags[Let]; }
    void setLetProcedureFlg(std::int16_t value);
    QString LetProcedure() const;

    std::int16_t SetProcedureFlg() const { return m_flags[Set]; }
    void setSetProcedureFlg(std::int16_t value);
    QString SetProcedure() const;

    std::int16_t GetProcedureFlg() const { return m_flags[Get]; }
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

private:
    enum Kind { Let, Set, Get };

    // The fields the procedure texts are made from.
    struct Fields {
        QString propertyName;
        QString dataType;
        QString memberName;
        QString parameter;
        std::int16_t isObject = 0;
    };

    // A wanted procedure's text is made from the current fields until one of them is written after
    // the flag; that write first keeps a copy of the fields as they were, shared by the procedures
    // concerned. So a text is made only when it is read, and the usual order of writes (fields, then
    // flags) copies nothing.
    struct KeptFields : QSharedData {
        explicit KeptFields(const Fields& fields) : fields(fields) {}
        Fields fields;
    };

    // Hands the pieces of one procedure text, in order, to visit.
    template <typename Visit> static void forEachPiece(Kind kind, const Fields& fields, Visit&& visit);

    void writeFlag(Kind kind, std::int16_t value);
    void keepFieldsOfWantedProcedures();
    const Fields& fieldsOf(Kind kind) const;
    QString procedureText(Kind kind) const;

    Fields m_fields;
    std::array<QExplicitlySharedDataPointer<const KeptFields>, 3> m_kept;
    std::array<std::int16_t, 3> m_flags{};
    std::int16_t m_deleteFlg = 0;
};
