#include "catalog/ProfileFile.h"
#include "controls/CommandButton.h"
#include "controls/ListBox.h"
#include "pages/datatype/DataTypePage.h"
#include "pages/property/PropertyPage.h"
#include "support/MainWindowFixture.h"
#include "support/Recorders.h"
#include "support/TestFiles.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRandomGenerator>
#include <QTabBar>
#include <QTest>
#include <optional>
#include <vector>

using namespace Qt::StringLiterals;

// Random walks across both pages through the real widgets, each step checked against a plain model
// of what the lists, the procedure box, the clipboard and the data file must hold.
class TestRandomWalk : public QObject {
    Q_OBJECT

private slots:
    void walk_data();
    void walk();
};

namespace {

const QString CrLf = u"\r\n"_s;

struct Record {
    QString name;
    QString prefix;
    int isObject = 0;
    bool deleted = false;
};

struct Property {
    QString name;
    QString type;
    QString member;
    int let = 0;
    int set = 0;
    int get = 0;
    int isObject = 0;
    QString parameter;

    QString declaration() const { return u"Private "_s + member + u" As "_s + type; }
    QString block() const {
        QStringList parts;
        if (let)
            parts << u"Public Property Let "_s + name + u'(' + parameter + u" As "_s + type + u")\r\n\t"_s +
                         member + u" = "_s + parameter + u"\r\nEnd Property\r\n"_s;
        if (set)
            parts << u"Public Property Set "_s + name + u'(' + parameter + u" As "_s + type +
                         u")\r\n\tSet "_s + member + u" = "_s + parameter + u"\r\nEnd Property\r\n"_s;
        if (get)
            parts << u"Public Property Get "_s + name + u"() As "_s + type + u"\r\n\t"_s +
                         (isObject == 1 ? u"Set "_s : QString()) + name + u" = "_s + member +
                         u"\r\nEnd Property\r\n"_s;
        return parts.join(CrLf);
    }
};

QByteArray section(int number, const Record& record) {
    return "[" + QByteArray::number(number) + "]\r\nType=" + record.name.toLatin1() +
           "\r\nPrefix=" + record.prefix.toLatin1() + "\r\nIsObject=" + QByteArray::number(record.isObject) +
           "\r\n";
}

QByteArray fileOf(const QString& parameter, const std::vector<Record>& records) {
    QByteArray bytes = "[Parameter]\r\nParameter=" + parameter.toLatin1() + "\r\n";
    for (std::size_t i = 0; i < records.size(); ++i)
        bytes += section(static_cast<int>(i), records[i]);
    return bytes;
}

// A file the walk may put in place of the catalog, and what loading it gives.
struct FileCase {
    enum class Load { Whole, Part, Fails, Unreadable };
    QString name;
    QByteArray bytes; // null: no file
    Load load;
    std::vector<Record> records; // loaded, also those loaded before a failure
    QString parameter;
};

std::vector<FileCase> damagedFiles() {
    const Record alpha{u"Alpha"_s, u"a"_s, 0};
    const Record gamma{u"Gamma"_s, u"g"_s, 1};
    using L = FileCase::Load;
    return {
        {u"overflow"_s,
         fileOf(u"vBad"_s, {alpha}) + "[1]\r\nType=Bad\r\nPrefix=b\r\nIsObject=40000\r\n" + section(2, gamma),
         L::Fails,
         {alpha},
         {}},
        {u"gap"_s, fileOf(u"vGap"_s, {alpha}) + section(2, gamma), L::Part, {alpha}, u"vGap"_s},
        {u"incomplete record"_s,
         fileOf(u"vHalf"_s, {{u"Long"_s, u"lng"_s, 0}}) + "[1]\r\nType=Half\r\n",
         L::Part,
         {{u"Long"_s, u"lng"_s, 0}},
         u"vHalf"_s},
        {u"names in other case"_s,
         fileOf(u"vTwin"_s, {{u"Dup"_s, u"d"_s, 0}, {u"DUP"_s, u"e"_s, 1}}),
         L::Whole,
         {{u"Dup"_s, u"d"_s, 0}, {u"DUP"_s, u"e"_s, 1}},
         u"vTwin"_s},
        {u"flag not a number"_s,
         "[Parameter]\r\nParameter=vNan\r\n[0]\r\nType=String\r\nPrefix=str\r\nIsObject=abc\r\n",
         L::Whole,
         {{u"String"_s, u"str"_s, 0}},
         u"vNan"_s},
        // Unreadable while it is loaded here; a later restore reads it whole.
        {u"unreadable"_s,
         fileOf(u"vLocked"_s, {{u"Coll"_s, u"col"_s, 1}}),
         L::Unreadable,
         {{u"Coll"_s, u"col"_s, 1}},
         u"vLocked"_s},
        {u"missing"_s, QByteArray(), L::Whole, {}, QString()},
    };
}

// What the program must show and hold.
struct Model {
    std::vector<Property> properties; // display order
    bool copyEnabled = false;
    std::vector<Record> catalog;
    std::vector<std::size_t> lines; // records shown by the data type list, in order
    QString parameter;              // the catalog's, given to new properties
    QString parameterField;
    QByteArray file;
    FileCase fileLoads; // what loading the file gives
    bool fileReadWhole = true;
    QByteArray backup; // null: none

    const Record* find(const QString& name) const {
        for (const Record& record : catalog) {
            if (!record.deleted && record.name.toUpper() == name.toUpper())
                return &record;
        }
        return nullptr;
    }
    Record* find(const QString& name) { return const_cast<Record*>(std::as_const(*this).find(name)); }

    void load(const std::vector<Record>& records, const QString& newParameter, bool whole) {
        catalog = records;
        lines.clear();
        for (std::size_t i = 0; i < catalog.size(); ++i)
            lines.push_back(i);
        parameter = newParameter;
        parameterField = newParameter;
        fileReadWhole = whole;
    }
};

class Walk {
public:
    Walk(MainWindowFixture& fixture, quint32 seed) : f(fixture), random(seed) {
        property = f.window->pctMain;
        types = f.window->pctDataType;
    }

    // One random step; the text names it for the log.
    QString step();
    // Empty when the program agrees with the model.
    QString mismatch();

    Model model;

private:
    void showPage(int index) {
        if (f.tabs()->currentIndex() != index)
            f.clickTab(index);
    }
    int pick(int bound) { return static_cast<int>(random.bounded(bound)); }
    template <typename T> const T& pickOf(const std::vector<T>& items) {
        return items[static_cast<std::size_t>(pick(static_cast<int>(items.size())))];
    }
    static void typeInto(QWidget* field, const QString& text) {
        QWidget* target = field;
        if (auto* combo = qobject_cast<QComboBox*>(field))
            target = combo->lineEdit();
        QTest::mouseClick(target, Qt::LeftButton);
        MainWindowFixture::typeText(target, text);
    }
    static void tick(QCheckBox* box, bool ticked) {
        if (box->isEnabled() && box->isChecked() != ticked)
            QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(7, box->height() / 2));
    }
    void clickLine(ListBox* list, int row) {
        list->scrollTo(list->lines().index(row));
        MainWindowFixture::clickListLine(list, row);
    }

    QString addProperty();
    QString propertyLineCommand();
    QString addType();
    QString typeLineCommand();
    QString save();
    QString restore(const FileCase* file);

    MainWindowFixture& f;
    QRandomGenerator random;
    PropertyPage* property = nullptr;
    DataTypePage* types = nullptr;
};

QString Walk::step() {
    switch (pick(12)) {
    case 0:
    case 1:
    case 2:
        return addProperty();
    case 3:
    case 4:
        return propertyLineCommand();
    case 5:
        showPage(0);
        MainWindowFixture::click(property->cmdClearProperty);
        return u"clear the property editor"_s;
    case 6:
        if (pick(3) == 0) {
            showPage(0);
            MainWindowFixture::click(property->cmdClearAll);
            model.properties.clear();
            model.copyEnabled = false;
            return u"clear all"_s;
        }
        return addProperty();
    case 7:
    case 8:
        return addType();
    case 9:
        return typeLineCommand();
    case 10:
        return pick(2) == 0 ? save() : restore(nullptr);
    default: {
        static const std::vector<FileCase> files = damagedFiles();
        return restore(&pickOf(files));
    }
    }
}

QString Walk::addProperty() {
    static const std::vector<QString> names{u"Alpha"_s, u"Beta"_s, u"Gamma"_s, u"Delta"_s, u"Omega"_s};
    static const std::vector<QString> typeNames{u"String"_s, u"Long"_s, u"Coll"_s,
                                                u"Alpha"_s,  u"Dup"_s,  u"Variant"_s};
    const QString name = pickOf(names);
    const auto stored = std::find_if(model.properties.begin(), model.properties.end(),
                                     [&](const Property& p) { return p.name == name; });
    // A stored property's type may be left as the editor shows it, settled when it was shown: the
    // catalog may have changed since.
    const bool keepType = stored != model.properties.end() && pick(3) == 0;
    const QString type = keepType ? stored->type : pickOf(typeNames);
    // Let alone is the common case, and the one an object type leaves with nothing.
    const int let = pick(4) != 0 ? 1 : 0, set = pick(4) == 0 ? 1 : 0, get = pick(3) == 0 ? 1 : 0;
    showPage(0);
    MainWindowFixture::click(property->cmdClearProperty);
    typeInto(property->txtPropertyName, name);
    if (!keepType)
        typeInto(property->cmbDataType, type);
    typeInto(property->txtMemberName, u'm' + name);
    tick(property->chkLet, let);
    tick(property->chkSet, set);
    tick(property->chkGet, get);
    MainWindowFixture::click(property->cmdEntryProperty);

    // The type settled against the catalog: an object type has no Let, another no Set.
    const Record* record = model.find(type);
    const int isObject = record && record->isObject == 1 ? 1 : 0;
    Property entered{name,
                     record ? record->name : type,
                     u'm' + name,
                     record && isObject ? 0 : let,
                     record && !isObject ? 0 : set,
                     get,
                     isObject,
                     model.parameter};
    const QString what = u"add or update %1 as %2%3, Let %4 Set %5 Get %6"_s.arg(name, type)
                             .arg(keepType ? u" (kept)"_s : QString())
                             .arg(let)
                             .arg(set)
                             .arg(get);
    if (entered.let + entered.set + entered.get == 0)
        return what + u" (no procedure: refused)"_s;
    if (stored == model.properties.end()) {
        model.properties.push_back(entered);
        model.copyEnabled = true;
    } else if (stored->type != entered.type || stored->member != entered.member ||
               stored->let != entered.let || stored->set != entered.set || stored->get != entered.get) {
        entered.parameter = stored->parameter;
        *stored = entered;
        model.copyEnabled = true;
    }
    return what;
}

QString Walk::propertyLineCommand() {
    if (model.properties.empty())
        return addProperty();
    showPage(0);
    const int line = pick(static_cast<int>(model.properties.size()));
    clickLine(property->lstMember, line);
    switch (pick(4)) {
    case 0:
        return u"select property line %1"_s.arg(line);
    case 1:
        MainWindowFixture::click(property->cmdDelProperty);
        model.properties.erase(model.properties.begin() + line);
        return u"delete property line %1"_s.arg(line);
    default: {
        const int direction = pick(2) == 0 ? -1 : 1;
        MainWindowFixture::click(property->cmdMoveProperty[direction < 0 ? 0 : 1]);
        const int other = line + direction;
        if (other >= 0 && other < static_cast<int>(model.properties.size()))
            std::swap(model.properties[static_cast<std::size_t>(line)],
                      model.properties[static_cast<std::size_t>(other)]);
        return u"move property line %1 %2"_s.arg(line).arg(direction < 0 ? u"up"_s : u"down"_s);
    }
    }
}

QString Walk::addType() {
    static const std::vector<QString> names{u"Alpha"_s, u"Bravo"_s, u"String"_s, u"Long"_s, u"Coll"_s};
    static const std::vector<QString> prefixes{u"a"_s, u"b"_s, u"x"_s};
    const QString name = pickOf(names);
    const QString prefix = pickOf(prefixes);
    const int isObject = pick(2);
    showPage(1);
    MainWindowFixture::click(types->cmdClearType);
    typeInto(types->txtDataTypeName, name);
    typeInto(types->txtPrefix, prefix);
    tick(types->chkIsObject, isObject);
    MainWindowFixture::click(types->cmdEntryType);

    if (Record* record = model.find(name)) {
        record->prefix = prefix;
        record->isObject = isObject;
    } else {
        model.catalog.push_back({name, prefix, isObject});
        model.lines.push_back(model.catalog.size() - 1);
    }
    return u"add or update type %1/%2/%3"_s.arg(name, prefix).arg(isObject);
}

QString Walk::typeLineCommand() {
    if (model.lines.empty())
        return addType();
    showPage(1);
    const int line = pick(static_cast<int>(model.lines.size()));
    clickLine(types->lstDataType, line);
    if (pick(2) == 0) {
        MainWindowFixture::click(types->cmdDelType);
        model.catalog[model.lines[static_cast<std::size_t>(line)]].deleted = true;
        model.lines.erase(model.lines.begin() + line);
        return u"delete type line %1"_s.arg(line);
    }
    const int direction = pick(2) == 0 ? -1 : 1;
    MainWindowFixture::click(types->cmdMoveType[direction < 0 ? 0 : 1]);
    const int other = line + direction;
    if (other >= 0 && other < static_cast<int>(model.lines.size()))
        std::swap(model.lines[static_cast<std::size_t>(line)], model.lines[static_cast<std::size_t>(other)]);
    return u"move type line %1 %2"_s.arg(line).arg(direction < 0 ? u"up"_s : u"down"_s);
}

QString Walk::save() {
    const QString parameter = u"vP"_s + QString::number(pick(100));
    showPage(1);
    MainWindowFixture::click(types->cmdClearType);
    typeInto(types->txtParameter, parameter);
    MainWindowFixture::click(types->cmdSaveType);

    std::vector<Record> saved;
    for (const std::size_t line : model.lines)
        saved.push_back(model.catalog[line]);
    if (!model.fileReadWhole && !model.file.isNull())
        model.backup = model.file;
    model.file = fileOf(parameter, saved);
    model.fileLoads = {u"saved"_s, model.file, FileCase::Load::Whole, saved, parameter};
    model.load(saved, parameter, true);
    return u"save with parameter %1"_s.arg(parameter);
}

QString Walk::restore(const FileCase* file) {
    showPage(1);
    std::optional<ProfileFile::FaultHook> previous;
    if (file) {
        if (file->bytes.isNull())
            QFile::remove(f.filePath());
        else
            TestFiles::writeAll(f.filePath(), file->bytes);
        model.file = file->bytes;
        model.fileLoads = *file;
        if (file->load == FileCase::Load::Unreadable) {
            previous = ProfileFile::installFaultHook([](ProfileFile::Step step, const QString&) {
                return step == ProfileFile::Step::Read ? ProfileFile::Fault::Other : ProfileFile::Fault::None;
            });
        }
    }
    MainWindowFixture::click(types->cmdUndoType);
    if (previous)
        ProfileFile::installFaultHook(*previous);

    const FileCase& loaded = model.fileLoads;
    FileCase::Load load = loaded.load;
    if (load == FileCase::Load::Unreadable && !previous)
        load = FileCase::Load::Whole;
    switch (load) {
    case FileCase::Load::Whole:
    case FileCase::Load::Part:
        model.load(loaded.records, loaded.parameter, load == FileCase::Load::Whole);
        break;
    case FileCase::Load::Fails:
        model.catalog = loaded.records;
        model.lines.clear();
        model.parameterField = model.parameter;
        model.fileReadWhole = false;
        break;
    case FileCase::Load::Unreadable:
        // Read before anything is emptied: the catalog stays, the list is empty.
        model.lines.clear();
        model.parameterField = model.parameter;
        model.fileReadWhole = false;
        break;
    }
    return file ? u"load the %1 file"_s.arg(file->name) : u"restore"_s;
}

QString Walk::mismatch() {
    QStringList declarations;
    QStringList blocks;
    for (const Property& p : model.properties) {
        declarations << p.declaration();
        blocks << p.block();
    }
    const QString procedures = blocks.join(CrLf);
    if (MainWindowFixture::listLines(property->lstMember) != declarations)
        return u"member lines %1, expected %2"_s.arg(
            MainWindowFixture::listLines(property->lstMember).join(u" | "_s), declarations.join(u" | "_s));
    if (property->txtProcedure->toPlainText().replace(u'\n', CrLf) != procedures)
        return u"procedure box:\n%1\nexpected:\n%2"_s.arg(property->txtProcedure->toPlainText(), procedures);

    if (f.tabs()->currentIndex() == 0 && model.copyEnabled) {
        QApplication::clipboard()->clear();
        MainWindowFixture::click(property->cmdCopy[1]);
        if (QApplication::clipboard()->text() != procedures)
            return u"コピー(&P) gave:\n%1\nexpected:\n%2"_s.arg(QApplication::clipboard()->text(),
                                                                procedures);
        MainWindowFixture::click(property->cmdCopy[0]);
        QString copied;
        for (const QString& line : declarations)
            copied += line + CrLf;
        if (QApplication::clipboard()->text() != copied)
            return u"コピー(&V) gave %1"_s.arg(QApplication::clipboard()->text());
    }

    QStringList typeLines;
    for (const std::size_t line : model.lines)
        typeLines << model.catalog[line].name;
    if (MainWindowFixture::listLines(types->lstDataType) != typeLines)
        return u"type lines %1, expected %2"_s.arg(
            MainWindowFixture::listLines(types->lstDataType).join(u" | "_s), typeLines.join(u" | "_s));
    if (types->txtParameter->text() != model.parameterField)
        return u"parameter field %1, expected %2"_s.arg(types->txtParameter->text(), model.parameterField);
    if (f.tabs()->currentIndex() == 1) {
        // Each line shows its own record.
        for (int line = 0; line < static_cast<int>(model.lines.size()); ++line) {
            clickLine(types->lstDataType, line);
            const Record& record = model.catalog[model.lines[static_cast<std::size_t>(line)]];
            if (types->txtDataTypeName->text() != record.name || types->txtPrefix->text() != record.prefix ||
                types->chkIsObject->isChecked() != (record.isObject == 1))
                return u"type line %1 shows %2/%3/%4, expected %5/%6/%7"_s.arg(line)
                    .arg(types->txtDataTypeName->text(), types->txtPrefix->text())
                    .arg(types->chkIsObject->isChecked() ? 1 : 0)
                    .arg(record.name, record.prefix)
                    .arg(record.isObject);
        }
        MainWindowFixture::click(types->cmdClearType);
    }

    if (TestFiles::readAll(f.filePath()) != model.file)
        return u"the file holds:\n%1\nexpected:\n%2"_s.arg(
            QString::fromLatin1(TestFiles::readAll(f.filePath())), QString::fromLatin1(model.file));
    const QString backupName = f.filePath() + u".bak"_s;
    if (QFileInfo::exists(backupName) != !model.backup.isNull() ||
        (!model.backup.isNull() && TestFiles::readAll(backupName) != model.backup))
        return u"the backup holds:\n%1\nexpected:\n%2"_s.arg(
            QString::fromLatin1(TestFiles::readAll(backupName)), QString::fromLatin1(model.backup));
    return {};
}

} // namespace

void TestRandomWalk::walk_data() {
    QTest::addColumn<quint32>("seed");
    for (const quint32 seed : {1u, 2u, 3u, 5u, 8u, 13u, 21u, 34u, 55u, 89u})
        QTest::newRow(qPrintable(u"seed %1"_s.arg(seed))) << seed;
}

void TestRandomWalk::walk() {
    QFETCH(quint32, seed);
    ErrorRecorder errors; // damaged files are reported; the walk looks at what the user is left with
    MainWindowFixture f;
    const std::vector<Record> start{
        {u"String"_s, u"str"_s, 0}, {u"Long"_s, u"lng"_s, 0}, {u"Coll"_s, u"col"_s, 1}};
    QVERIFY(f.openWindow(fileOf(u"vNew"_s, start)));
    Walk walk(f, seed);
    walk.model.file = fileOf(u"vNew"_s, start);
    walk.model.fileLoads = {u"start"_s, walk.model.file, FileCase::Load::Whole, start, u"vNew"_s};
    walk.model.load(start, u"vNew"_s, true);

    QStringList steps;
    for (int i = 0; i < 40; ++i) {
        steps << walk.step();
        const QString wrong = walk.mismatch();
        if (!wrong.isEmpty())
            QFAIL(qPrintable(
                u"seed %1, after the steps:\n  %2\n%3"_s.arg(seed).arg(steps.join(u"\n  "_s), wrong)));
    }
}

QTEST_MAIN(TestRandomWalk)
#include "tst_random_walk.moc"
