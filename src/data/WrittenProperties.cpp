#include "WrittenProperties.h"

#include "DeclarationText.h"

#include "model/clsProperty.h"

#include <QHash>
#include <QRegularExpression>
#include <array>
#include <optional>

namespace WrittenProperties {

namespace {

enum Kind { Let, Set, Get };

// One property procedure of three lines, as the page writes it: heading, one statement, the end.
struct Procedure {
    Kind kind = Get;
    QString propertyName;
    QString parameter; // Let and Set only
    QString text;      // its lines, each with CR LF
};

// Physical lines as the declaration text counts them: ended by CR LF, LF or CR.
QStringList physicalLines(const QString& text) {
    QStringList lines;
    DeclarationText::forEachPhysicalLine(text, [&](int, qsizetype start, qsizetype end, qsizetype, bool) {
        lines << text.mid(start, end - start);
        return true;
    });
    return lines;
}

// The procedure starting at the line, and the member it reads or writes; nothing when the three
// lines are not of the page's shape.
std::optional<std::pair<QString, Procedure>> procedureAt(const QStringList& lines, qsizetype at) {
    static const std::array<QString, 3> headings{QStringLiteral("Public Property Let "),
                                                 QStringLiteral("Public Property Set "),
                                                 QStringLiteral("Public Property Get ")};
    if (at + 2 >= lines.size() || lines[at + 2] != u"End Property")
        return std::nullopt;
    const QString& heading = lines[at];
    const QString& body = lines[at + 1];
    for (const Kind kind : {Let, Set, Get}) {
        if (!heading.startsWith(headings[kind]))
            continue;
        Procedure procedure;
        procedure.kind = kind;
        const qsizetype open = heading.indexOf(u'(', headings[kind].size());
        if (open < 0)
            return std::nullopt;
        procedure.propertyName = heading.mid(headings[kind].size(), open - headings[kind].size());
        QString member;
        if (kind == Get) {
            // "<name> = <member>", after a tab and, for an object, "Set ".
            const QString assigns = procedure.propertyName + QStringLiteral(" = ");
            QString statement = body;
            if (!statement.startsWith(u'\t'))
                return std::nullopt;
            statement.remove(0, 1);
            if (statement.startsWith(u"Set "))
                statement.remove(0, 4);
            if (!statement.startsWith(assigns))
                return std::nullopt;
            member = statement.mid(assigns.size());
        } else {
            // "(<parameter> As ...": the page's parameter has no blank of its own.
            const qsizetype as = heading.indexOf(u" As ", open);
            if (as < 0)
                return std::nullopt;
            procedure.parameter = heading.mid(open + 1, as - open - 1);
            const QString prefix = kind == Set ? QStringLiteral("\tSet ") : QStringLiteral("\t");
            const QString assigned = QStringLiteral(" = ") + procedure.parameter;
            if (!body.startsWith(prefix) || !body.endsWith(assigned))
                return std::nullopt;
            member = body.mid(prefix.size(), body.size() - prefix.size() - assigned.size());
        }
        if (member.isEmpty() || procedure.propertyName.isEmpty())
            return std::nullopt;
        procedure.text = heading + QStringLiteral("\r\n") + body + QStringLiteral("\r\nEnd Property\r\n");
        return std::make_pair(member, procedure);
    }
    return std::nullopt;
}

} // namespace

QStringList restore(const QString& text, std::vector<ImportPlan::Row>& rows) {
    const QStringList lines = physicalLines(text);
    // The procedures by the member they read or write, in upper case as the language compares.
    QHash<QString, std::vector<Procedure>> byMember;
    // Every Property procedure of the module, whatever its shape, by its name in upper case.
    static const QRegularExpression anyHeading(
        QStringLiteral("^[ \\t]*(?:(?:Public|Private|Friend|Static)[ \\t]+)*Property[ \\t]+(?:Let|Set|Get)[ "
                       "\\t]+(\\w+)"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::UseUnicodePropertiesOption);
    QHash<QString, int> procedureCount;
    for (qsizetype at = 0; at < lines.size(); ++at) {
        if (const QRegularExpressionMatch heading = anyHeading.match(lines[at]); heading.hasMatch())
            ++procedureCount[heading.captured(1).toUpper()];
        if (auto found = procedureAt(lines, at)) {
            byMember[found->first.toUpper()].push_back(std::move(found->second));
            at += 2;
        }
    }
    QStringList taken;
    if (byMember.isEmpty())
        return taken;

    for (ImportPlan::Row& row : rows) {
        if (!row.declaration || !row.refusal.isEmpty() || row.firstLine != row.lastLine ||
            row.firstLine > lines.size())
            continue;
        const QString declared = row.declaredName;
        // The type as the page wrote it, which the reading may have spelled as the catalog does.
        const QString start = QStringLiteral("Private ") + declared + QStringLiteral(" As ");
        const QString& line = lines[row.firstLine - 1];
        if (!line.startsWith(start))
            continue;
        const QString type = line.mid(start.size());
        if (type.compare(row.dataType, Qt::CaseInsensitive) != 0)
            continue;
        const auto found = byMember.constFind(declared.toUpper());
        if (found == byMember.constEnd())
            continue;
        // The first procedure names the property; one of each kind of that name counts.
        const QString name = found->front().propertyName;
        std::array<const Procedure*, 3> chosen{};
        for (const Procedure& procedure : *found) {
            if (procedure.propertyName == name && !chosen[procedure.kind])
                chosen[procedure.kind] = &procedure;
        }
        // Another procedure of that name, of any other shape, is the module's own: not the page's.
        const int count = (chosen[Let] ? 1 : 0) + (chosen[Set] ? 1 : 0) + (chosen[Get] ? 1 : 0);
        if (procedureCount.value(name.toUpper()) != count)
            continue;
        const bool getIsObject = chosen[Get] && chosen[Get]->text.contains(QStringLiteral("\r\n\tSet "));
        // As the page settles it: Set and not Let makes an object, and an object's Get assigns with Set.
        const std::int16_t isObject = getIsObject || (!chosen[Get] && chosen[Set] && !chosen[Let]) ? 1 : 0;

        // The procedures must be exactly what the page writes for this member, with the parameter
        // the module's Let or Set takes.
        clsProperty property;
        property.setParameter(chosen[Let]   ? chosen[Let]->parameter
                              : chosen[Set] ? chosen[Set]->parameter
                                            : QString());
        property.setPropertyName(name);
        property.setDataType(type);
        property.setMemberName(declared);
        property.setIsObject(isObject);
        property.setLetProcedureFlg(chosen[Let] ? 1 : 0);
        property.setSetProcedureFlg(chosen[Set] ? 1 : 0);
        property.setGetProcedureFlg(chosen[Get] ? 1 : 0);
        QString written;
        for (const Procedure* procedure : chosen) {
            if (!procedure)
                continue;
            if (!written.isEmpty())
                written += QStringLiteral("\r\n");
            written += procedure->text;
        }
        if (property.Procedures() != written)
            continue;

        row.propertyName = name;
        row.dataType = type;
        row.memberName = declared;
        row.isObject = isObject;
        row.let = property.LetProcedureFlg();
        row.set = property.SetProcedureFlg();
        row.get = property.GetProcedureFlg();
        row.ticked = true;
        // What the reading derived for the name no longer applies.
        row.notes.clear();
        taken << name;
    }
    return taken;
}

} // namespace WrittenProperties
