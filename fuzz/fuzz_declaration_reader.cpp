// The declaration reader on arbitrary module bytes and pasted text: whatever it is given, its rows
// keep the plan's promises. A row that can be added passes the editor's own entry rules, keeps the
// member name the module declares and has a property name apart from it; no more rows than a list can
// hold are made; a reading of the text as the paste box shows it gives the same rows.
#include "FuzzSupport.h"
#include "catalog/clsDataTypes.h"
#include "common/NamingRule.h"
#include "common/clsVersion.h"
#include "data/DeclarationReader.h"
#include "data/DeclarationText.h"
#include "data/PropertyEntryRules.h"
#include "model/clsProperties.h"

#include <QStringDecoder>
#include <cstddef>
#include <cstdint>

using namespace FuzzSupport;

namespace {

struct Context {
    Context() : version(6, 0, 0, 0) {
        const char* const types[][3] = {{"String", "str", "0"},     {"Long", "lng", "0"},
                                        {"Variant", "var", "0"},    {"Object", "obj", "1"},
                                        {"Collection", "col", "1"}, {"Currency", "cur", "0"},
                                        {"Date", "dtm", "0"}};
        for (const auto& type : types) {
            catalog.AddDataType();
            const auto record = catalog.DataType(catalog.DataTypeCount() - 1);
            record->setTypeName(QString::fromLatin1(type[0]));
            record->setPrefix(QString::fromLatin1(type[1]));
            record->setIsObject(type[2][0] == '1' ? 1 : 0);
        }
        list.setParameter(QStringLiteral("vNewValue"));
        list.AddProperty();
        const auto property = list.Property(std::int16_t(0));
        property->setPropertyName(QStringLiteral("Title"));
        property->setDataType(QStringLiteral("String"));
        property->setMemberName(QStringLiteral("mstrTitle"));
    }
    clsDataTypes catalog;
    clsProperties list;
    clsVersion version;
};

int lineCount(const QString& text) {
    int lines = 1;
    for (qsizetype i = 0; i < text.size(); ++i)
        lines +=
            text[i] == u'\n' || (text[i] == u'\r' && (i + 1 >= text.size() || text[i + 1] != u'\n')) ? 1 : 0;
    return lines;
}

void checkPlan(const ImportPlan& plan, const Context& context) {
    const NamingRule rule;
    int declarations = 0;
    int previousLine = 1;
    for (const ImportPlan::Row& row : plan.rows()) {
        check(row.firstLine >= previousLine && row.lastLine >= row.firstLine, "rows out of line order");
        previousLine = row.firstLine;
        if (!row.declaration)
            continue;
        ++declarations;
        check(row.memberName == row.declaredName, "a member was renamed");
        if (row.status != ImportPlan::Status::Ok && row.status != ImportPlan::Status::Caution)
            continue;
        if (row.propertyName.isEmpty()) {
            check(row.nameWanted && !row.ticked, "a row without a name is ticked");
            continue;
        }
        check(row.propertyName.compare(row.memberName, Qt::CaseInsensitive) != 0,
              "a property is named as its member");
        const PropertyEntryRules::Result result = PropertyEntryRules::check(
            {row.propertyName, row.dataType, row.memberName, row.let, row.set, row.get}, context.catalog,
            nullptr, &rule);
        check(result.passed(), "a row that can be added fails the entry rules");
        check(result.isObject == row.isObject, "a row's object flag is not the entry rules'");
    }
    check(declarations <= clsProperties::MaxCount, "more variables than a list holds");
    for (const ImportPlan::Addition& addition : plan.additions())
        check(!addition.entry.propertyName.isEmpty(), "an addition without a name");
}

bool sameRows(const ImportPlan& a, const ImportPlan& b) {
    if (a.rows().size() != b.rows().size())
        return false;
    for (std::size_t i = 0; i < a.rows().size(); ++i) {
        const ImportPlan::Row& x = a.rows()[i];
        const ImportPlan::Row& y = b.rows()[i];
        if (x.status != y.status || x.message != y.message || x.firstLine != y.firstLine ||
            x.lastLine != y.lastLine || x.propertyName != y.propertyName || x.memberName != y.memberName)
            return false;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    installQuietErrorReport();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const Context context;
    if (size == 0)
        return 0;
    // The first byte chooses: the bytes of a module file, or text pasted as UTF-8.
    const QByteArray bytes(reinterpret_cast<const char*>(data) + 1, static_cast<qsizetype>(size - 1));
    QString text;
    if (data[0] & 1) {
        try {
            text = DeclarationReader::textOfModule(bytes);
        } catch (const VbError&) {
            return 0;
        }
    } else {
        text = QString::fromUtf8(bytes);
    }
    const ImportPlan plan = DeclarationReader::read(text, context.catalog, context.list, context.version);
    checkPlan(plan, context);

    ImportPlan again = DeclarationReader::read(text, context.catalog, context.list, context.version);
    again.keepEditsOf(plan);
    check(sameRows(plan, again), "a rereading of the same text gives other rows");

    if (lineCount(text) <= DeclarationText::MaxLines) {
        const ImportPlan shown = DeclarationReader::read(DeclarationText::boundedText(text), context.catalog,
                                                         context.list, context.version);
        check(sameRows(plan, shown), "the text as the box shows it reads otherwise");
    }
    return 0;
}
