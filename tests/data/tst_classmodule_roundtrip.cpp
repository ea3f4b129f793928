#include "catalog/clsDataTypes.h"
#include "common/clsVersion.h"
#include "data/ClassModuleWriter.h"
#include "data/DeclarationGrammar.h"
#include "data/DeclarationReader.h"
#include "model/clsProperties.h"
#include "support/TestFiles.h"

#include <QRandomGenerator>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

// A class module written from a page reads back, through the import's file reading and its reader,
// into the same properties: names, types, member names, object flags and the procedures wanted. So
// a module the program wrote can be opened again in a later run and the page made anew from it.

namespace {

struct Catalog {
    Catalog() {
        const char* const starter[][3] = {
            {"String", "str", "0"},  {"Long", "lng", "0"},     {"Integer", "int", "0"},
            {"Boolean", "bln", "0"}, {"Byte", "byt", "0"},     {"Single", "sng", "0"},
            {"Double", "dbl", "0"},  {"Currency", "cur", "0"}, {"Date", "dtm", "0"},
            {"Variant", "var", "0"}, {"Object", "obj", "1"},   {"Collection", "col", "1"}};
        for (const auto& type : starter) {
            types.AddDataType();
            const auto record = types.DataType(types.DataTypeCount() - 1);
            record->setTypeName(QString::fromLatin1(type[0]));
            record->setPrefix(QString::fromLatin1(type[1]));
            record->setIsObject(type[2][0] == '1' ? 1 : 0);
        }
    }
    clsDataTypes types;
};

// One property as the page holds it.
struct Definition {
    QString name;
    QString type;
    QString member;
    QString parameter;
    std::int16_t isObject = 0;
    std::int16_t let = 0;
    std::int16_t set = 0;
    std::int16_t get = 0;

    clsProperty property() const {
        clsProperty p;
        p.setParameter(parameter);
        p.setPropertyName(name);
        p.setDataType(type);
        p.setMemberName(member);
        p.setIsObject(isObject);
        p.setLetProcedureFlg(let);
        p.setSetProcedureFlg(set);
        p.setGetProcedureFlg(get);
        return p;
    }
    bool operator==(const Definition&) const = default;
};

QString describe(const Definition& d) {
    return u"%1 %2 %3 obj%4 L%5S%6G%7"_s.arg(d.name, d.type, d.member)
        .arg(d.isObject)
        .arg(d.let)
        .arg(d.set)
        .arg(d.get);
}

// The page's two copies: every declaration line with CR LF, the blocks joined by CR LF.
QByteArray moduleOf(const std::vector<Definition>& page, const QString& className) {
    QString declarations;
    QString procedures;
    for (const Definition& d : page) {
        const clsProperty p = d.property();
        declarations += p.DeclarationMember() + u"\r\n"_s;
        if (&d != &page.front())
            procedures += u"\r\n"_s;
        procedures += p.Procedures();
    }
    return ClassModuleWriter::moduleBytes(className, declarations, procedures).value_or(QByteArray());
}

// A page the editor accepts and whose module the language compiles: names fit the naming rule and
// are none of the words the language keeps, property names and member names all different (letter
// case ignored), the boxes as the type settles them.
std::vector<Definition> randomPage(QRandomGenerator& random, const Catalog& catalog, int count,
                                   const QStringList& parameters) {
    static const QStringList ownClasses{u"clsOrder"_s, u"clsCustomer"_s, u"Recordset"_s, u"cItem"_s,
                                        u"TLine"_s};
    static const QString letters = u"abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ"_s;
    static const QString tail = letters + u"0123456789_"_s;
    const auto identifier = [&](int most) {
        QString text(letters[random.bounded(letters.size())]);
        const int length = random.bounded(most);
        for (int i = 0; i < length; ++i)
            text += tail[random.bounded(tail.size())];
        return text;
    };
    QSet<QString> taken;
    std::vector<Definition> page;
    while (static_cast<int>(page.size()) < count) {
        Definition d;
        d.name = u"P"_s + identifier(10);
        d.member = (random.bounded(2) ? u"m_"_s : u"m"_s) + identifier(10);
        // A word the language keeps ("Put", "Mod") is no property the module could compile.
        if (DeclarationGrammar::isReservedWord(d.name) || DeclarationGrammar::isReservedWord(d.member) ||
            taken.contains(d.name.toUpper()) || taken.contains(d.member.toUpper()) ||
            d.member.compare(d.name, Qt::CaseInsensitive) == 0)
            continue;
        d.parameter = parameters[random.bounded(parameters.size())];
        if (d.member.compare(d.parameter, Qt::CaseInsensitive) == 0)
            continue;
        std::shared_ptr<clsDataType> record;
        if (random.bounded(3) == 0) {
            d.type = ownClasses[random.bounded(ownClasses.size())];
        } else {
            record = catalog.types.DataType(static_cast<std::int16_t>(random.bounded(12)));
            d.type = record->TypeName();
        }
        do {
            d.let = record && record->IsObject() == 1 ? 0 : static_cast<std::int16_t>(random.bounded(2));
            d.set = record && record->IsObject() != 1 ? 0 : static_cast<std::int16_t>(random.bounded(2));
            d.get = static_cast<std::int16_t>(random.bounded(2));
        } while (d.let + d.set + d.get == 0);
        d.isObject = record ? (record->IsObject() == 1 ? 1 : 0) : (d.set && !d.let ? 1 : 0);
        taken << d.name.toUpper() << d.member.toUpper();
        page.push_back(d);
    }
    return page;
}

// What the import makes of the module file: the additions its dialog's add would make.
std::vector<Definition> readBack(const QString& fileName, const Catalog& catalog, const QString& parameter) {
    clsProperties list;
    list.setParameter(parameter);
    const clsVersion version(6, 0, 0, 0);
    const ImportPlan plan =
        DeclarationReader::read(DeclarationReader::readModuleFile(fileName), catalog.types, list, version);
    std::vector<Definition> result;
    for (const ImportPlan::Addition& a : plan.additions())
        result.push_back({a.entry.propertyName, a.entry.dataType, a.entry.memberName, parameter, a.isObject,
                          a.entry.let, a.entry.set, a.entry.get});
    return result;
}

} // namespace

class tst_classmodule_roundtrip : public QObject {
    Q_OBJECT

private slots:
    void randomPagesReadBack_data();
    void randomPagesReadBack();
    void fullPageReadsBack();
    void handEditedProcedureIsNotTakenForThePages();
};

void tst_classmodule_roundtrip::randomPagesReadBack_data() {
    QTest::addColumn<QStringList>("parameters");
    QTest::newRow("one parameter name") << QStringList{u"vNewValue"_s};
    // The parameter name changed during the run: each property keeps the one it was made with.
    QTest::newRow("parameter names changed during the run") << QStringList{u"vNewValue"_s, u"vArg"_s, u"v"_s};
}

void tst_classmodule_roundtrip::randomPagesReadBack() {
    QFETCH(QStringList, parameters);
    const quint32 seed = QRandomGenerator::global()->generate();
    QRandomGenerator random(seed);
    const Catalog catalog;
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    for (int round = 0; round < 150; ++round) {
        const std::vector<Definition> page = randomPage(random, catalog, 1 + random.bounded(40), parameters);
        const QString fileName = dir.filePath(u"Class1.cls"_s);
        const QByteArray module = moduleOf(page, u"Class1"_s);
        QVERIFY(!module.isEmpty());
        TestFiles::writeAll(fileName, module);

        std::vector<Definition> back = readBack(fileName, catalog, parameters.front());
        // The properties come back with the parameter name of the reading page.
        std::vector<Definition> expected = page;
        for (Definition& d : expected)
            d.parameter = parameters.front();
        if (back != expected) {
            QStringList written;
            QStringList read;
            for (const Definition& d : expected)
                written << describe(d);
            for (const Definition& d : back)
                read << describe(d);
            QCOMPARE(read, written);
        }
        // Written once more, the module is the same, byte for byte, when one name was used.
        if (parameters.size() == 1)
            QVERIFY2(moduleOf(back, u"Class1"_s) == module, qPrintable(u"seed %1"_s.arg(seed)));
    }
}

void tst_classmodule_roundtrip::fullPageReadsBack() {
    const Catalog catalog;
    std::vector<Definition> page;
    for (int i = 0; i < clsProperties::MaxCount; ++i) {
        const QString n = QString::number(i);
        page.push_back(i % 2 ? Definition{u"P"_s + n, u"Long"_s, u"mlngP"_s + n, u"vNew"_s, 0, 1, 0, 1}
                             : Definition{u"P"_s + n, u"clsItem"_s, u"mP"_s + n, u"vNew"_s, 1, 0, 1, 1});
    }
    QTemporaryDir dir;
    const QString fileName = dir.filePath(u"clsFull.cls"_s);
    TestFiles::writeAll(fileName, moduleOf(page, u"clsFull"_s));
    QVERIFY(readBack(fileName, catalog, u"vNew"_s) == page);
}

void tst_classmodule_roundtrip::handEditedProcedureIsNotTakenForThePages() {
    // A Get whose body is no longer what the page writes: the member reads as any declaration does,
    // and the Property procedure of that name keeps it from being ticked.
    const Catalog catalog;
    QTemporaryDir dir;
    const QString fileName = dir.filePath(u"Class1.cls"_s);
    const std::vector<Definition> page{{u"Name"_s, u"String"_s, u"mstrName"_s, u"vNew"_s, 0, 1, 0, 1},
                                       {u"Age"_s, u"Long"_s, u"mlngAge"_s, u"vNew"_s, 0, 1, 0, 1}};
    QByteArray module = moduleOf(page, u"Class1"_s);
    module.replace("\tAge = mlngAge\r\n", "\tAge = mlngAge + 1\r\n");
    TestFiles::writeAll(fileName, module);
    const std::vector<Definition> back = readBack(fileName, catalog, u"vNew"_s);
    QCOMPARE(back.size(), std::size_t(1));
    QVERIFY(back[0] == page[0]);
}

QTEST_GUILESS_MAIN(tst_classmodule_roundtrip)
#include "tst_classmodule_roundtrip.moc"
