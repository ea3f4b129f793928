#include "catalog/clsDataTypes.h"
#include "common/FileIo.h"
#include "controls/CommandButton.h"
#include "controls/ListBox.h"
#include "data/DeclarationReader.h"
#include "model/clsProperties.h"
#include "pages/datatype/DataTypePage.h"
#include "pages/property/ImportTableModel.h"
#include "pages/property/PropertyPage.h"
#include "pages/property/frmImport.h"
#include "support/Gestures.h"
#include "support/MainWindowFixture.h"
#include "support/Recorders.h"
#include "support/TestFiles.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QRandomGenerator>
#include <QTabBar>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTextCursor>
#include <optional>
#include <utility>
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

// The expected texts use CR LF throughout, while QPlainTextEdit hands its text back with bare line
// feeds; mismatch() converts before it compares.
const QString CrLf = u"\r\n"_s;

// One data type of the catalog. Deleting sets a flag instead of erasing the record, because
// Model::lines holds indexes into the catalog and those must stay valid.
struct Record {
    QString name;
    QString prefix;
    int isObject = 0;
    bool deleted = false;
};

// One entry of the property page as the lists and the procedure box must show it. The flags are
// the settled ones, after the type has been looked up, not the ticks the user made.
struct Property {
    QString name;
    QString type;
    QString member;
    int let = 0;
    int set = 0;
    int get = 0;
    int isObject = 0;
    QString parameter;
    // Property lines can be moved without a history entry, so a line number does not identify a
    // property later on. 0 means no id has been given yet.
    int id = 0; // which property this is, for the undo history

    QString declaration() const { return u"Private "_s + member + u" As "_s + type; }
    // Builds the procedures in the fixed order Let, Set, Get, leaving out those not wanted. Alpha
    // of type Long with Let alone and parameter vNew gives "Public Property Let Alpha(vNew As
    // Long)", a tabbed "mAlpha = vNew" and "End Property".
    QString block() const {
        QStringList parts;
        if (let)
            parts << u"Public Property Let "_s + name + u'(' + parameter + u" As "_s + type + u")\r\n\t"_s +
                         member + u" = "_s + parameter + u"\r\nEnd Property\r\n"_s;
        if (set)
            parts << u"Public Property Set "_s + name + u'(' + parameter + u" As "_s + type +
                         u")\r\n\tSet "_s + member + u" = "_s + parameter + u"\r\nEnd Property\r\n"_s;
        // A getter of an object type assigns with Set; the test is for exactly 1, the one value
        // that addProperty() and the import use for an object.
        if (get)
            parts << u"Public Property Get "_s + name + u"() As "_s + type + u"\r\n\t"_s +
                         (isObject == 1 ? u"Set "_s : QString()) + name + u" = "_s + member +
                         u"\r\nEnd Property\r\n"_s;
        // Each part already ends in a line break, so the joining one becomes a single empty line
        // between procedures and none after the last.
        return parts.join(CrLf);
    }
};

// Writes one record with the key order and line ends a save must produce. The expected file is
// compared byte for byte, so any change of layout here has to match the program's own.
QByteArray section(int number, const Record& record) {
    return "[" + QByteArray::number(number) + "]\r\nType=" + record.name.toLatin1() +
           "\r\nPrefix=" + record.prefix.toLatin1() + "\r\nIsObject=" + QByteArray::number(record.isObject) +
           "\r\n";
}

// Gives the bytes a save must write: the parameter section, then the records numbered from 0
// without gaps. Model::load() also uses it to find out whether a loaded file would survive a save
// unchanged.
QByteArray fileOf(const QString& parameter, const std::vector<Record>& records) {
    QByteArray bytes = "[Parameter]\r\nParameter=" + parameter.toLatin1() + "\r\n";
    for (std::size_t i = 0; i < records.size(); ++i)
        bytes += section(static_cast<int>(i), records[i]);
    return bytes;
}

// A file the walk may put in place of the catalog, and what loading it gives.
struct FileCase {
    // Whole and Part both replace the catalog with the records listed. Fails and Unreadable leave
    // the data type list empty, and Unreadable holds only while the fault hook of restore() is
    // installed.
    enum class Load { Whole, Part, Fails, Unreadable };
    QString name;
    // Null and empty differ here: restore() removes the file for null bytes and writes a file for
    // anything else.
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
        // Hand-made content that loads whole but that a save does not write back: the backup keeps it.
        {u"extra key in a record"_s,
         "[Parameter]\r\nParameter=vNote\r\n[0]\r\nType=Alpha\r\nPrefix=a\r\nIsObject=0\r\nNote=mine\r\n",
         L::Whole,
         {alpha},
         u"vNote"_s},
        {u"second section 0"_s,
         fileOf(u"vTwice"_s, {alpha}) + section(0, gamma),
         L::Whole,
         {alpha},
         u"vTwice"_s},
        {u"comment line"_s,
         "; kept by hand\r\n" + fileOf(u"vRemark"_s, {alpha}),
         L::Whole,
         {alpha},
         u"vRemark"_s},
        {u"line before the first section"_s,
         "written by hand\r\n" + fileOf(u"vStray"_s, {alpha}),
         L::Whole,
         {alpha},
         u"vStray"_s},
        {u"extra key under Parameter"_s,
         "[Parameter]\r\nParameter=vAuthor\r\nAuthor=me\r\n" + section(0, alpha),
         L::Whole,
         {alpha},
         u"vAuthor"_s},
        {u"value longer than 254 bytes"_s,
         fileOf(u"vLong"_s, {{QString(300, u'L'), u"l"_s, 0}}),
         L::Whole,
         {{QString(254, u'L'), u"l"_s, 0}},
         u"vLong"_s},
        {u"IsObject of 2.5"_s,
         "[Parameter]\r\nParameter=vHalf\r\n[0]\r\nType=Alpha\r\nPrefix=a\r\nIsObject=2.5\r\n",
         L::Whole,
         {{u"Alpha"_s, u"a"_s, 2}},
         u"vHalf"_s},
        {u"bytes with no code page 932 meaning"_s,
         "; \xFF\x80\xA0\r\n" + fileOf(u"vNoise"_s, {alpha}),
         L::Whole,
         {alpha},
         u"vNoise"_s},
        {u"lone lead byte at a line end"_s,
         "; half \x83\r\n" + fileOf(u"vLead"_s, {alpha}),
         L::Whole,
         {alpha},
         u"vLead"_s},
        {u"NUL byte in a value"_s,
         QByteArray("[Parameter]\r\nParameter=vNul\r\n[0]\r\nType=Alpha\0ish\r\nPrefix=a\r\nIsObject=0\r\n",
                    72),
         L::Whole,
         {alpha},
         u"vNul"_s},
        // Beyond the 64 MiB a load reads (a catalog and a line of blanks): the load refuses it, and a
        // save still replaces it, keeping it whole as the backup.
        {u"beyond the size limit"_s,
         [&] {
             QByteArray bytes = fileOf(u"vHuge"_s, {alpha});
             bytes.append((qsizetype(64) << 20) + 6 - bytes.size(), ' ');
             return bytes;
         }(),
         L::Fails,
         {},
         {}},
    };
}

// What another program (a second instance, an editor, another machine) may write over the catalog
// while this one runs.
std::vector<FileCase> foreignSaves() {
    using L = FileCase::Load;
    // Both files are in the layout of fileOf(), so they load whole once restored. Until then the
    // window still shows its old catalog, and a save over them has to keep their bytes in the
    // backup.
    return {
        {u"another instance's save"_s,
         fileOf(u"vTheirs"_s, {{u"Theirs"_s, u"t"_s, 0}}),
         L::Whole,
         {{u"Theirs"_s, u"t"_s, 0}},
         u"vTheirs"_s},
        {u"an editor's change"_s,
         fileOf(u"vEdited"_s, {{u"String"_s, u"s"_s, 0}, {u"Edited"_s, u"e"_s, 1}}),
         L::Whole,
         {{u"String"_s, u"s"_s, 0}, {u"Edited"_s, u"e"_s, 1}},
         u"vEdited"_s},
    };
}

// What the program must show and hold.
struct Model {
    // An index here is the line in the member list; deleted properties are erased, unlike catalog
    // records.
    std::vector<Property> properties; // display order
    // Tracked apart from the number of properties: deleting the last property does not switch the
    // copy buttons off, while clearing all does.
    bool copyEnabled = false;
    // Deleted records stay here with their flag set until the next load or save replaces the whole
    // vector.
    std::vector<Record> catalog;
    std::vector<std::size_t> lines; // records shown by the data type list, in order
    QString parameter;              // the catalog's, given to new properties
    // Kept apart from parameter because a failed load puts the field back to the parameter still
    // in use.
    QString parameterField;
    // The exact bytes expected on disk, null when the file has been removed. Steps that write the
    // file from outside change this without changing the catalog.
    QByteArray file;
    FileCase fileLoads; // what loading the file gives
    // The bytes last loaded (when a save of what was loaded writes them back) or saved; an empty
    // array for a missing file; nothing when no such bytes are known.
    std::optional<QByteArray> known;
    // Once made, a backup stays as it is until a later save has unknown bytes to keep; saves in
    // between do not touch it.
    QByteArray backup;    // null: none
    QString saveMismatch; // set by a save that broke an invariant

    // The property page's undo history: what each command changed, and how many are done.
    struct Done {
        // Moving a line is not among these kinds: a move changes the order but cannot be undone.
        enum class Kind { Add, Update, Delete, ClearAll, Import } kind;
        Property before;               // Update: the fields before; Delete: the property deleted
        Property after;                // Add, Update: the property as the command left it
        int index = 0;                 // Delete: its line
        std::vector<Property> cleared; // ClearAll: the page before; Import: the properties added
        // Undoing the clearing adds this number to entries.
        int entriesBefore = 0;
        // Has to be taken before the step changes copyEnabled, so each step fills it in itself.
        bool copyBefore = false;
        // push() overwrites this with the current copyEnabled, so the value a step passes in has
        // no effect.
        bool copyAfter = false;
    };
    // Entries below done can be undone and those from done on can be redone. With three commands
    // and done at 2, undo takes index 1 and redo takes index 2.
    std::vector<Done> history;
    std::size_t done = 0;
    // Rises with an add or import and does not fall with a delete or with their undo; only
    // clearing all sets it to 0. After two adds and one delete the page shows one property and
    // this is still 2.
    int entries = 0; // the property list's count, marked entries included
    int nextId = 1;

    // Cuts off what could still be redone, then appends. The step must set copyEnabled to its new
    // value before calling, since copyAfter is read from it here.
    void push(Done command) {
        history.resize(done);
        command.copyAfter = copyEnabled;
        history.push_back(std::move(command));
        done = history.size();
    }
    // Returns end() for an unknown id, which the callers do not test. They rely on strict history
    // order: when a command is undone or redone, every later one has been taken back, so the
    // property it names is present.
    std::vector<Property>::iterator byId(int id) {
        return std::find_if(properties.begin(), properties.end(),
                            [&](const Property& p) { return p.id == id; });
    }
    void undo();
    void redo();

    // Ignores case, skips deleted records and takes the first match. With both Dup and DUP in the
    // catalog, either spelling finds Dup, the earlier one.
    const Record* find(const QString& name) const {
        for (const Record& record : catalog) {
            if (!record.deleted && record.name.toUpper() == name.toUpper())
                return &record;
        }
        return nullptr;
    }
    // std::as_const picks the const overload; without it this function would call itself for ever.
    // The pointer is good only until the catalog grows or is replaced.
    Record* find(const QString& name) { return const_cast<Record*>(std::as_const(*this).find(name)); }

    // Replaces the whole catalog, which also drops the records marked deleted. Properties and
    // their undo history are left alone, as the property page does not depend on the file.
    void load(const std::vector<Record>& records, const QString& newParameter, const QByteArray& bytes) {
        catalog = records;
        lines.clear();
        // A fresh load shows the records in file order, so line and index agree until something is
        // moved or deleted.
        for (std::size_t i = 0; i < catalog.size(); ++i)
            lines.push_back(i);
        parameter = newParameter;
        parameterField = newParameter;
        // Known only when the layout a save writes is the file's own, byte for byte.
        if (bytes.isEmpty() || fileOf(newParameter, records) == bytes)
            known = bytes.isNull() ? QByteArray("") : bytes;
        else
            known.reset();
    }
};

// Mirrors one undo on the property page. With nothing done it changes nothing, as the key press
// must then do.
void Model::undo() {
    if (done == 0)
        return;
    // The count drops first, so the entry taken is the last one done and becomes the first that
    // redo will take.
    const Done& command = history[--done];
    switch (command.kind) {
    case Done::Kind::Add:
        // entries is not lowered: the list keeps counting the entry, which decides whether a later
        // clearing can be undone.
        properties.erase(byId(command.after.id));
        break;
    case Done::Kind::Update:
        *byId(command.after.id) = command.before;
        break;
    case Done::Kind::Delete:
        // The property returns to its old line number, whatever its neighbours are now. With A B
        // C, deleting B and moving C up gives C A, and the undo gives C B A.
        properties.insert(properties.begin() +
                              std::min<std::ptrdiff_t>(command.index, std::ssize(properties)),
                          command.before);
        break;
    case Done::Kind::ClearAll:
        // The page comes back in the order it had when it was cleared. Whatever was added
        // afterwards has been undone by now.
        properties.insert(properties.begin(), command.cleared.begin(), command.cleared.end());
        // Added rather than assigned, because entries may have grown since the clearing. Clear a
        // page of 3 entries, add one property and undo that add: entries is 1, and undoing the
        // clearing makes it 4.
        entries += command.entriesBefore;
        break;
    case Done::Kind::Import:
        // Removed one by one by id, since moves may have scattered the imported lines among the
        // others.
        for (const Property& added : command.cleared)
            properties.erase(byId(added.id));
        break;
    }
    copyEnabled = command.copyBefore;
}

// Mirrors one redo; with nothing undone it leaves the model as it is.
void Model::redo() {
    if (done == history.size())
        return;
    const Done& command = history[done++];
    switch (command.kind) {
    case Done::Kind::Add:
        // Goes to the end of the list even if the line had been moved before the undo. A and B
        // with B moved up show as B A; undo and redo of B give A B.
        properties.push_back(command.after);
        break;
    case Done::Kind::Update:
        *byId(command.after.id) = command.after;
        break;
    case Done::Kind::Delete:
        // Found by id and not by the stored line, because lines may have been moved between the
        // undo and the redo.
        properties.erase(byId(command.before.id));
        break;
    case Done::Kind::ClearAll:
        properties.clear();
        entries = 0;
        break;
    case Done::Kind::Import:
        properties.insert(properties.end(), command.cleared.begin(), command.cleared.end());
        break;
    }
    copyEnabled = command.copyAfter;
}

class Walk {
public:
    Walk(MainWindowFixture& fixture, quint32 seed)
        : backupDice(seed ^ 0x5bd1e995u), moduleDice(~seed), f(fixture), random(seed) {
        property = f.window->pctMain;
        types = f.window->pctDataType;
    }

    // One random step; the text names it for the log.
    QString step();
    // Empty when the program agrees with the model.
    QString mismatch();

    // Must be filled with what the window was opened on before the first step; walk() does that.
    Model model;

private:
    // Clicks a tab only when the other page is in front, so a step on the current page brings no
    // extra tab click.
    void showPage(int index) {
        if (f.tabs()->currentIndex() != index)
            f.clickTab(index);
    }
    // Gives 0 to bound - 1. The bound must be above 0, which is why steps on a line turn to adding
    // one when their list is empty.
    int pick(int bound) { return static_cast<int>(random.bounded(bound)); }
    // Returns a reference into the list, so the list has to outlive its use; the callers keep
    // theirs static for that.
    template <typename T> const T& pickOf(const std::vector<T>& items) {
        return items[static_cast<std::size_t>(pick(static_cast<int>(items.size())))];
    }
    // For a combo box both the click and the keys go to its line edit, as that is the part which
    // takes the text.
    static void typeInto(QWidget* field, const QString& text) {
        QWidget* target = field;
        if (auto* combo = qobject_cast<QComboBox*>(field))
            target = combo->lineEdit();
        QTest::mouseClick(target, Qt::LeftButton);
        MainWindowFixture::typeText(target, text);
    }
    // Clicks only when the state has to change, because a second click would take the tick away
    // again. A disabled box is left alone, as it would be for a user. The point 7 pixels from the
    // left edge lies on the mark; the centre of a wide check box can fall outside the part that
    // reacts.
    static void tick(QCheckBox* box, bool ticked) {
        if (box->isEnabled() && box->isChecked() != ticked)
            QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(7, box->height() / 2));
    }
    // Scrolls first, because a click on a line outside the viewport would miss it.
    void clickLine(ListBox* list, int row) {
        list->scrollTo(list->lines().index(row));
        MainWindowFixture::clickListLine(list, row);
    }

    QString addProperty();
    QString propertyLineCommand();
    // Gestures and the undo, each followed by the checks of its own invariants.
    QString gestureStep();
    QString dragAcrossLines(ListBox* list, bool propertyList);
    QString dragInProcedureBox();
    QString moveByKeyboard();
    QString undoOrRedo();
    QString clearAll();
    QString importDeclarations();
    QString failure; // an invariant a step found broken
    QString addType();
    QString typeLineCommand();
    QString save();
    QString foreignSave();
    // A save while the backup's name is taken by what cannot hold a backup.
    QString blockedBackupSave();
    QRandomGenerator backupDice;
    QString restore(const FileCase* file);
    // Writes the page out as a class module and reads the file back with the import's reader.
    QString writeModule();
    QTemporaryDir moduleFolder;
    QRandomGenerator moduleDice;

    MainWindowFixture& f;
    QRandomGenerator random;
    PropertyPage* property = nullptr;
    DataTypePage* types = nullptr;
};

QString Walk::step() {
    // A die of its own, so that the other steps come as they came before this one existed.
    if (moduleDice.bounded(15) == 0)
        return writeModule();
    if (backupDice.bounded(25) == 0)
        return blockedBackupSave();
    if (pick(4) == 0)
        return gestureStep();
    if (pick(12) == 0)
        return importDeclarations();
    switch (pick(13)) {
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
        if (pick(3) == 0)
            return clearAll();
        return addProperty();
    case 7:
    case 8:
        return addType();
    case 9:
        return typeLineCommand();
    case 10:
        return pick(2) == 0 ? save() : restore(nullptr);
    case 11:
        if (pick(2) == 0)
            return foreignSave();
        [[fallthrough]];
    default: {
        static const std::vector<FileCase> files = damagedFiles();
        return restore(&pickOf(files));
    }
    }
}

// Enters a property through the editor and works out by itself what the page must store: a new
// property, a changed one, or nothing.
QString Walk::addProperty() {
    // With only five names the same one soon comes up again, which turns the entry into an update.
    static const std::vector<QString> names{u"Alpha"_s, u"Beta"_s, u"Gamma"_s, u"Delta"_s, u"Omega"_s};
    // String, Long and Coll are in the starting catalog, Alpha and Dup arrive with other steps,
    // and Variant is in none of the catalogs used, so known and unknown types both occur.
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
    // The member name follows the property name, as in mAlpha for Alpha. The ticks come after name
    // and type, so that tick() meets the boxes enabled or disabled as those left them.
    typeInto(property->txtMemberName, u'm' + name);
    tick(property->chkLet, let);
    tick(property->chkSet, set);
    tick(property->chkGet, get);
    MainWindowFixture::click(property->cmdEntryProperty);

    // The type settled against the catalog: an object type has no Let, another no Set.
    const Record* record = model.find(type);
    // A type the catalog does not know is an object when Set is wanted and Let is not.
    const int isObject = record ? (record->isObject == 1 ? 1 : 0) : (set == 1 && let == 0 ? 1 : 0);
    // A known type takes the catalog's spelling and loses Let or Set; an unknown one keeps both
    // ticks. Coll is an object type in the starting catalog: with Let alone ticked it ends with
    // Let 0, Set 0 and Get 0, which is refused below. An isObject of 2 from a file counts as not
    // an object.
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
    // A refused entry changes neither the page nor the history, not even when a property of that
    // name exists.
    if (entered.let + entered.set + entered.get == 0)
        return what + u" (no procedure: refused)"_s;
    Model::Done command{};
    // Read before either branch sets the flag to true, so that an undo can bring the old state
    // back.
    command.copyBefore = model.copyEnabled;
    if (stored == model.properties.end()) {
        // After the push_back below, stored may no longer be used, since the vector can have moved
        // its elements.
        entered.id = model.nextId++;
        model.properties.push_back(entered);
        model.copyEnabled = true;
        ++model.entries;
        command.kind = Model::Done::Kind::Add;
        command.after = entered;
        model.push(command);
    } else if (stored->type != entered.type || stored->member != entered.member ||
               stored->let != entered.let || stored->set != entered.set || stored->get != entered.get) {
        // An update keeps the parameter name from when the property was added: one made under vNew
        // still writes vNew after a save with vP7. An entry equal in all compared fields is no
        // command and leaves the history, including what can be redone, as it was; isObject is not
        // among those fields.
        entered.parameter = stored->parameter;
        entered.id = stored->id;
        command.kind = Model::Done::Kind::Update;
        // Copied before the assignment below overwrites the stored property.
        command.before = *stored;
        command.after = entered;
        *stored = entered;
        model.copyEnabled = true;
        model.push(command);
    }
    return what;
}

QString Walk::propertyLineCommand() {
    if (model.properties.empty())
        return addProperty();
    showPage(0);
    const int line = pick(static_cast<int>(model.properties.size()));
    // The click selects the line that the delete and move buttons then act on.
    clickLine(property->lstMember, line);
    // One in four only selects, one in four deletes, and the remaining half moves the line.
    switch (pick(4)) {
    case 0:
        return u"select property line %1"_s.arg(line);
    case 1:
        MainWindowFixture::click(property->cmdDelProperty);
        // Recorded before the erase, while the line still holds the property. entries stays, as
        // the list goes on counting a deleted entry, and the copy buttons stay as they are.
        model.push({Model::Done::Kind::Delete,
                    model.properties[static_cast<std::size_t>(line)],
                    {},
                    line,
                    {},
                    0,
                    model.copyEnabled,
                    false});
        model.properties.erase(model.properties.begin() + line);
        return u"delete property line %1"_s.arg(line);
    default: {
        const int direction = pick(2) == 0 ? -1 : 1;
        // Button 0 moves up and button 1 moves down.
        MainWindowFixture::click(property->cmdMoveProperty[direction < 0 ? 0 : 1]);
        const int other = line + direction;
        // Moving the first line up or the last line down has to change nothing, so the model swaps
        // only when there is a neighbour.
        if (other >= 0 && other < static_cast<int>(model.properties.size()))
            std::swap(model.properties[static_cast<std::size_t>(line)],
                      model.properties[static_cast<std::size_t>(other)]);
        return u"move property line %1 %2"_s.arg(line).arg(direction < 0 ? u"up"_s : u"down"_s);
    }
    }
}

// --- gestures and the undo ---

QString Walk::gestureStep() {
    // Undo and redo take two of the six cases, so that a history is also walked back and not just
    // built up.
    switch (pick(6)) {
    case 0:
        return dragAcrossLines(property->lstMember, true);
    case 1:
        return dragAcrossLines(types->lstDataType, false);
    case 2:
        return dragInProcedureBox();
    case 3:
        return moveByKeyboard();
    default:
        return undoOrRedo();
    }
}

QString Walk::clearAll() {
    showPage(0);
    MainWindowFixture::click(property->cmdClearAll);
    // Takes the properties and the entry count before they are cleared, as the undo needs both.
    const Model::Done command{Model::Done::Kind::ClearAll, {},   {}, 0, model.properties, model.entries,
                              model.copyEnabled,           false};
    model.properties.clear();
    // Set before the push, which stores this value as the state a redo returns to.
    model.copyEnabled = false;
    // An empty list has nothing to take back.
    if (model.entries > 0)
        model.push(command);
    // The test above asks entries and not properties: after one add and one delete the page is
    // empty, yet entries is 1 and the clearing still counts as a command.
    model.entries = 0;
    return u"clear all"_s;
}

// Press on one line and release on another or below the last; then, at times, × on what is shown.
QString Walk::dragAcrossLines(ListBox* list, bool propertyList) {
    const int count =
        propertyList ? static_cast<int>(model.properties.size()) : static_cast<int>(model.lines.size());
    if (count == 0)
        return propertyList ? addProperty() : addType();
    showPage(propertyList ? 0 : 1);
    const int from = pick(count);
    // One value more than there are lines, so that the release below the last line is drawn as
    // well.
    const int to = pick(count + 1); // count: below the last line
    // Starts from the top so that the first lines are in view; a line that is still outside ends
    // the step with the model unchanged.
    list->scrollToTop();
    QWidget* viewport = list->viewport();
    const auto centre = [&](int row) { return list->lineRect(row).center(); };
    if (!viewport->rect().contains(centre(from)) || (to < count && !viewport->rect().contains(centre(to))))
        return u"drag across lines: not all in view"_s;
    // Near the lower edge of the viewport. If a line still covers that point there is no empty
    // room to release on, and the step ends.
    const QPoint end = to < count ? centre(to) : QPoint(centre(0).x(), viewport->height() - 3);
    if (to == count && list->indexAt(end).isValid())
        return u"drag across lines: no room below the last line"_s;
    Gestures::drag(viewport, centre(from), viewport, end, 24);

    // The line shown selected is the one the editor shows and × acts on.
    const int selected = list->ListIndex();
    // Exactly one line may be shown selected and it must be the list's own index. Released on a
    // line, the drag must select that line; released below the last, any line is accepted as long
    // as index, selection and editor agree.
    const QModelIndexList shown = list->selectionModel()->selectedIndexes();
    if (shown.size() != 1 || shown.constFirst().row() != selected)
        failure = u"after a drag the list index %1 is not the line shown selected"_s.arg(selected);
    else if (to < count && selected != to)
        failure = u"a drag from line %1 to %2 left line %3 selected"_s.arg(from).arg(to).arg(selected);
    const QString editor = propertyList ? property->txtPropertyName->text() : types->txtDataTypeName->text();
    const QString expected = selected < 0 ? QString()
                             : propertyList
                                 ? model.properties[static_cast<std::size_t>(selected)].name
                                 : model.catalog[model.lines[static_cast<std::size_t>(selected)]].name;
    if (failure.isEmpty() && editor != expected)
        failure = u"the editor shows %1, the selected line is %2"_s.arg(editor, expected);
    const QString what =
        u"drag %1 line %2 to %3"_s.arg(propertyList ? u"property"_s : u"type"_s).arg(from).arg(to);
    // From here selected is a valid row: with no line selected the comparison above has already
    // set failure.
    if (!failure.isEmpty() || pick(2) == 0)
        return what;
    if (propertyList) {
        MainWindowFixture::click(property->cmdDelProperty);
        model.push({Model::Done::Kind::Delete,
                    model.properties[static_cast<std::size_t>(selected)],
                    {},
                    selected,
                    {},
                    0,
                    model.copyEnabled,
                    false});
        model.properties.erase(model.properties.begin() + selected);
    } else {
        MainWindowFixture::click(types->cmdDelType);
        // Marked and not erased, so the indexes held by the other lines keep pointing at their own
        // records.
        model.catalog[model.lines[static_cast<std::size_t>(selected)]].deleted = true;
        model.lines.erase(model.lines.begin() + selected);
    }
    return what + u", then ×"_s;
}

// Select a line of the procedure box by keys, press on the selection and release over a field:
// nothing is dragged, the field keeps its text.
QString Walk::dragInProcedureBox() {
    // The gesture needs text in the box, and a stored property has at least one procedure.
    if (model.properties.empty())
        return addProperty();
    showPage(0);
    QPlainTextEdit* box = property->txtProcedure;
    // The click gives the box the focus; the keys then select its first line from the start of the
    // text to the end of the line.
    QTest::mouseClick(box->viewport(), Qt::LeftButton, {}, QPoint(4, 4));
    QTest::keyClick(box, Qt::Key_Home, Qt::ControlModifier);
    QTest::keyClick(box, Qt::Key_End, Qt::ShiftModifier);
    QLineEdit* field = pick(2) == 0 ? property->txtPropertyName : property->txtMemberName;
    const QString before = field->text();
    // A little to the right of where the text starts, so that the press lands inside the selection
    // and not at its beginning.
    const QPoint press(box->cursorRect(QTextCursor(box->document())).left() + 12, 4);
    // Worked out before the drag, while the selection still starts at position 0. A press that
    // begins a new selection moves the anchor here; one that picks up the selected text leaves it
    // at 0.
    const int pressedAt = box->cursorForPosition(press).position();
    Gestures::drag(box->viewport(), press, field, field->rect().center(), 10);
    // Text that had been dragged along would have been dropped into this field.
    if (field->text() != before)
        failure = u"a drag out of the procedure box gave %1 \"%2\""_s.arg(field->objectName(), field->text());
    else if (box->textCursor().anchor() != pressedAt)
        failure = u"the press on the selection started no new selection"_s;
    return u"drag from the procedure box to %1"_s.arg(field->objectName());
}

// Space on a move button; the focus never lands on ×, and a second Space moves on or back.
QString Walk::moveByKeyboard() {
    // With a single line there is no move to make in either direction.
    if (model.properties.size() < 2)
        return addProperty();
    showPage(0);
    const int count = static_cast<int>(model.properties.size());
    int line = pick(count);
    clickLine(property->lstMember, line);
    // Starts in a direction that has a line to swap with: down from the first line, up from the
    // last, either way from one between.
    int direction = line == 0 ? 1 : line == count - 1 ? -1 : pick(2) == 0 ? -1 : 1;
    CommandButton* button = property->cmdMoveProperty[direction < 0 ? 0 : 1];
    button->setFocus(Qt::TabFocusReason);
    const int presses = 1 + pick(3);
    for (int press = 0; press < presses; ++press) {
        QWidget* focus = QApplication::focusWidget();
        if (focus != property->cmdMoveProperty[0] && focus != property->cmdMoveProperty[1])
            break;
        direction = focus == property->cmdMoveProperty[0] ? -1 : 1;
        QTest::keyClick(focus, Qt::Key_Space);
        // Needs line + direction to lie in the list, so the button that has the focus must be one
        // that can still move the line.
        std::swap(model.properties[static_cast<std::size_t>(line)],
                  model.properties[static_cast<std::size_t>(line + direction)]);
        line += direction;
        if (QApplication::focusWidget() == property->cmdDelProperty) {
            failure = u"a move by Space left the focus on ×"_s;
            break;
        }
        if (property->lstMember->ListIndex() != line) {
            failure = u"the moved line %1 is not selected"_s.arg(line);
            break;
        }
    }
    return u"move by Space %1 times from line %2"_s.arg(presses).arg(line);
}

// Two times in three an undo, otherwise a redo. Both may come with nothing left to undo or redo,
// and then neither the page nor the model may change.
QString Walk::undoOrRedo() {
    showPage(0);
    // The procedure box is read-only: the keys are the page's there.
    QTest::mouseClick(property->txtProcedure->viewport(), Qt::LeftButton, {}, QPoint(4, 4));
    switch (pick(3)) {
    case 0:
    case 1:
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Z, Qt::ControlModifier);
        model.undo();
        return u"undo"_s;
    default:
        // Redo has two key combinations, and each is used about half of the time.
        if (pick(2) == 0)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Y, Qt::ControlModifier);
        else
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
        model.redo();
        return u"redo"_s;
    }
}

// --- the import of declarations ---

// Pastes a few member declarations into the import dialog and adds what its preview offers. How a
// line is read is the reader's own tests' business; here the preview's rows are what the page must
// then hold, in both views, both copies and the undo.
QString Walk::importDeclarations() {
    // Alpha and Beta may already be on the page from addProperty(); Kappa and Sigma can only come
    // from an import.
    static const std::vector<QString> names{u"Alpha"_s, u"Beta"_s, u"Kappa"_s, u"Sigma"_s};
    QStringList declarations;
    for (int count = 1 + pick(3); count > 0; --count) {
        // One in four keeps Variant, which the catalog does not know, as does every declaration
        // while the type list is empty.
        QString type = u"Variant"_s;
        if (!model.lines.empty() && pick(4) != 0)
            type =
                model
                    .catalog[model
                                 .lines[static_cast<std::size_t>(pick(static_cast<int>(model.lines.size())))]]
                    .name;
        declarations << u"Private m"_s + pickOf(names) + u" As "_s + type;
    }
    showPage(0);
    QTest::keyClick(f.window.get(), Qt::Key_I, Qt::ControlModifier);
    frmImport* dialog = nullptr;
    // The wait also covers the time the dialog takes to appear. Without a dialog there is nothing
    // to type into, so the step ends with a failure.
    if (!QTest::qWaitFor([&] {
            dialog = f.window->findChild<frmImport*>();
            return dialog && dialog->isVisible();
        })) {
        failure = u"Ctrl+I opened no import dialog"_s;
        return u"import"_s;
    }
    // Key presses and the focus need the dialog to be the active window.
    dialog->activateWindow();
    static_cast<void>(QTest::qWaitFor([&] { return QApplication::activeWindow() == dialog; }));
    QApplication::clipboard()->setText(declarations.join(CrLf));
    QTest::mouseClick(dialog->txtDeclarations->viewport(), Qt::LeftButton);
    // Selecting all first makes the paste replace whatever text the dialog already holds.
    QTest::keyClick(dialog->txtDeclarations, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(dialog->txtDeclarations, Qt::Key_V, Qt::ControlModifier);
    const QAbstractItemModel* rows = dialog->grdPreview->model();
    // The table fills when the preview has caught up with the text; 追加 is then enabled if it adds.
    if (!QTest::qWaitFor([&] { return rows->rowCount() > 0; })) {
        failure = u"the preview of %1 never came"_s.arg(declarations.join(u" / "_s));
        return u"import"_s;
    }
    const auto cell = [&](int row, int column) { return rows->index(row, column); };
    const auto ticked = [&](int row, int column) {
        return rows->data(cell(row, column), Qt::CheckStateRole).toInt() == Qt::Checked;
    };
    // The rows are read before a button is pressed, as the table goes away with the dialog.
    std::vector<Property> added;
    for (int row = 0; row < rows->rowCount(); ++row) {
        if (!ticked(row, ImportTableModel::Take))
            continue;
        // The preview has no column of its own for an object type here: a row with Set ticked is
        // taken as one, which gives its getter the Set. The parameter is the catalog's current
        // one.
        Property p{rows->data(cell(row, ImportTableModel::PropertyName), Qt::DisplayRole).toString(),
                   rows->data(cell(row, ImportTableModel::DataType), Qt::DisplayRole).toString(),
                   rows->data(cell(row, ImportTableModel::MemberName), Qt::DisplayRole).toString(),
                   ticked(row, ImportTableModel::Let) ? 1 : 0,
                   ticked(row, ImportTableModel::Set) ? 1 : 0,
                   ticked(row, ImportTableModel::Get) ? 1 : 0,
                   ticked(row, ImportTableModel::Set) ? 1 : 0,
                   model.parameter};
        // The number is used up even if the dialog is cancelled afterwards; ids only have to be
        // unique, not without gaps.
        p.id = model.nextId++;
        added.push_back(p);
    }
    const bool adding = dialog->cmdAdd->isEnabled() && !added.empty();
    MainWindowFixture::click(adding ? dialog->cmdAdd : dialog->cmdCancel);
    // Waits until the dialog is gone, or the next import could find this one and the next keys
    // might not reach the main window.
    static_cast<void>(QTest::qWaitFor([&] { return !f.window->findChild<frmImport*>(); }));
    f.window->activateWindow();
    static_cast<void>(QTest::qWaitForWindowActive(f.window.get()));
    const QString what =
        u"import %1: %2 added"_s.arg(declarations.join(u" / "_s)).arg(adding ? added.size() : 0);
    if (!adding)
        return what;
    // The whole import is one command, so a single undo takes back all the properties it added.
    Model::Done command{};
    command.kind = Model::Done::Kind::Import;
    command.copyBefore = model.copyEnabled;
    command.cleared = added;
    model.properties.insert(model.properties.end(), added.begin(), added.end());
    model.entries += static_cast<int>(added.size());
    model.copyEnabled = true;
    model.push(command);
    return what;
}

// Enters a data type and expects an update when the name is in the catalog in any case, otherwise
// a new last line.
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
        // Name and line stay as they were. Properties already on the page are not settled again
        // when their type changes.
        record->prefix = prefix;
        record->isObject = isObject;
    } else {
        // A name that was deleted before is not found, so it gets a new record at the end and the
        // marked one stays where it is.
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
    // Only the lines are swapped; the records keep their places in the catalog until a save writes
    // them in the order shown.
    if (other >= 0 && other < static_cast<int>(model.lines.size()))
        std::swap(model.lines[static_cast<std::size_t>(line)], model.lines[static_cast<std::size_t>(other)]);
    return u"move type line %1 %2"_s.arg(line).arg(direction < 0 ? u"up"_s : u"down"_s);
}

// Saves under a new parameter name and works out the new file, whether the old one must be kept as
// a backup, and what the status must say.
QString Walk::save() {
    const QString parameter = u"vP"_s + QString::number(pick(100));
    showPage(1);
    MainWindowFixture::click(types->cmdClearType);
    typeInto(types->txtParameter, parameter);
    MainWindowFixture::click(types->cmdSaveType);

    std::vector<Record> saved;
    for (const std::size_t line : model.lines)
        saved.push_back(model.catalog[line]);
    const QByteArray old = model.file;
    // A backup is due when there is a file with content and its bytes are not the ones last loaded
    // or saved. Two saves in a row make none, as the second finds the bytes the first wrote; a
    // save over another program's file makes one.
    const bool keeps = !old.isEmpty() && (!model.known || *model.known != old);
    if (keeps)
        model.backup = old;
    model.file = fileOf(parameter, saved);
    model.fileLoads = {u"saved"_s, model.file, FileCase::Load::Whole, saved, parameter};
    // A save also counts as a load of its own result: the lines are numbered afresh, deleted
    // records go, and the bytes become the known ones for the next save.
    model.load(saved, parameter, model.file);

    // The backup holds every byte a save dropped: the old file is either what this program read
    // and could write back or wrote itself, or it is in the backup byte for byte.
    const QString backupName = f.filePath() + u".bak"_s;
    if (keeps && TestFiles::readAll(backupName) != old)
        model.saveMismatch =
            u"the save dropped bytes that are not in the backup:\n%1"_s.arg(QString::fromLatin1(old));
    const QString expected =
        keeps ? u"確認 : 保存処理が終了しました。元の内容は datatype.dat.bak に残しました。"_s
              : u"確認 : 保存処理が終了しました。"_s;
    // The message has to name the backup exactly when one was made.
    if (f.status() != expected)
        model.saveMismatch = u"the save said %1, expected %2"_s.arg(f.status(), expected);
    return u"save with parameter %1"_s.arg(parameter);
}

// The backup's name taken by a folder or a write-protected file. A save that has to keep the old
// content is then refused: the file, the catalog and whatever stands at the name stay as they were.
// A save that keeps nothing goes through and never looks at the name.
QString Walk::blockedBackupSave() {
    const QString backupName = f.filePath() + u".bak"_s;
    const bool folder = backupDice.bounded(2) == 0;
    QFile::remove(backupName);
    const QByteArray planted = model.backup.isNull() ? QByteArrayLiteral("planted\r\n") : model.backup;
    if (folder) {
        QDir().mkdir(backupName);
    } else {
        TestFiles::writeAll(backupName, planted);
        QFile::setPermissions(backupName, QFileDevice::ReadOwner | QFileDevice::ReadGroup);
    }
    const auto putBack = [&] {
        if (folder)
            QDir().rmdir(backupName);
        else
            QFile::setPermissions(backupName, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        QFile::remove(backupName);
        if (!model.backup.isNull())
            TestFiles::writeAll(backupName, model.backup);
    };
    const QString what = folder ? u"a folder"_s : u"a write-protected file"_s;
    const bool keeps = !model.file.isEmpty() && (!model.known || *model.known != model.file);
    if (!keeps) {
        const QString done = save();
        putBack();
        return done + u" (the backup's name is %1, not needed)"_s.arg(what);
    }

    const QString parameter = u"vB"_s + QString::number(pick(100));
    showPage(1);
    MainWindowFixture::click(types->cmdClearType);
    typeInto(types->txtParameter, parameter);
    MainWindowFixture::click(types->cmdSaveType);
    if (f.status() != u"警告 : データ保存処理に失敗しました"_s)
        model.saveMismatch = u"a save with the backup's name %1 said %2"_s.arg(what, f.status());
    const bool standing = folder ? QFileInfo(backupName).isDir() : TestFiles::readAll(backupName) == planted;
    if (!standing)
        model.saveMismatch = u"the save replaced %1 at the backup's name"_s.arg(what);
    model.parameterField = parameter;
    putBack();
    return u"save with parameter %1 while the backup's name is %2: refused"_s.arg(parameter, what);
}

QString Walk::foreignSave() {
    static const std::vector<FileCase> files = foreignSaves();
    const FileCase& file = pickOf(files);
    TestFiles::writeAll(f.filePath(), file.bytes);
    // Only the file's side of the model changes. The catalog, the field and the known bytes stay,
    // because the window has not read the file.
    model.file = file.bytes;
    model.fileLoads = file;
    return u"%1 replaces the file"_s.arg(file.name);
}

QString Walk::restore(const FileCase* file) {
    showPage(1);
    std::optional<FileIo::FaultHook> previous;
    if (file) {
        if (file->bytes.isNull())
            QFile::remove(f.filePath());
        else
            TestFiles::writeAll(f.filePath(), file->bytes);
        model.file = file->bytes;
        model.fileLoads = *file;
        if (file->load == FileCase::Load::Unreadable) {
            previous = FileIo::installFaultHook([](FileIo::Step step, const QString&) {
                return step == FileIo::Step::Read ? FileIo::Fault::Other : FileIo::Fault::None;
            });
        }
    }
    MainWindowFixture::click(types->cmdUndoType);
    if (previous)
        FileIo::installFaultHook(*previous);

    const FileCase& loaded = model.fileLoads;
    FileCase::Load load = loaded.load;
    if (load == FileCase::Load::Unreadable && !previous)
        load = FileCase::Load::Whole;
    switch (load) {
    case FileCase::Load::Whole:
    case FileCase::Load::Part:
        model.load(loaded.records, loaded.parameter, loaded.bytes);
        break;
    case FileCase::Load::Fails:
    case FileCase::Load::Unreadable:
        // The list shows nothing, and the catalog holds nothing the list does not show.
        model.catalog.clear();
        model.lines.clear();
        model.parameterField = model.parameter;
        model.known.reset();
        break;
    }
    return file ? u"load the %1 file"_s.arg(file->name) : u"restore"_s;
}

// Compares everything the user can see or would find on disk, and returns the first difference as
// text. It also works the window: it clicks copy buttons and type lines and overwrites the
// clipboard.
QString Walk::mismatch() {
    // What a step noticed itself comes first, as it is closer to the cause than a difference found
    // later.
    if (!model.saveMismatch.isEmpty())
        return std::exchange(model.saveMismatch, QString());
    if (!failure.isEmpty())
        return failure;
    // The copy buttons as the commands and their undos left them; the line shown selected is the
    // line the editor shows.
    if (property->cmdCopy[0]->isEnabled() != model.copyEnabled ||
        property->cmdCopy[1]->isEnabled() != model.copyEnabled)
        return u"copy buttons enabled %1, expected %2"_s.arg(property->cmdCopy[0]->isEnabled())
            .arg(model.copyEnabled);
    if (const int selected = property->lstMember->ListIndex(); selected >= 0) {
        // Without a selected line there is nothing to compare, so this runs only for an index of 0
        // or more.
        if (property->lstMember->selectionModel()->selectedIndexes().size() != 1 ||
            property->lstMember->selectionModel()->selectedIndexes().constFirst().row() != selected)
            return u"member list index %1 is not the line shown selected"_s.arg(selected);
        if (selected < static_cast<int>(model.properties.size()) &&
            property->txtPropertyName->text() != model.properties[static_cast<std::size_t>(selected)].name)
            return u"the editor shows %1 for line %2"_s.arg(property->txtPropertyName->text()).arg(selected);
    }

    QStringList declarations;
    QStringList blocks;
    for (const Property& p : model.properties) {
        declarations << p.declaration();
        blocks << p.block();
    }
    // Each block ends in a line break, so this join leaves one empty line between properties, as
    // inside a block.
    const QString procedures = blocks.join(CrLf);
    if (MainWindowFixture::listLines(property->lstMember) != declarations)
        return u"member lines %1, expected %2"_s.arg(
            MainWindowFixture::listLines(property->lstMember).join(u" | "_s), declarations.join(u" | "_s));
    if (property->txtProcedure->toPlainText().replace(u'\n', CrLf) != procedures)
        return u"procedure box:\n%1\nexpected:\n%2"_s.arg(property->txtProcedure->toPlainText(), procedures);

    // The buttons can be clicked only while their page is in front and they are enabled.
    if (f.tabs()->currentIndex() == 0 && model.copyEnabled) {
        // Emptied first, so that a copy button which does nothing cannot pass on text left from an
        // earlier step.
        QApplication::clipboard()->clear();
        MainWindowFixture::click(property->cmdCopy[1]);
        if (QApplication::clipboard()->text() != procedures)
            return u"コピー(&P) gave:\n%1\nexpected:\n%2"_s.arg(QApplication::clipboard()->text(),
                                                                procedures);
        MainWindowFixture::click(property->cmdCopy[0]);
        // Here every line ends in a line break, the last one too, whereas the procedures are
        // copied exactly as the box shows them.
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
            // The box is ticked for exactly 1, so the record that loads with 2 must show it empty.
            if (types->txtDataTypeName->text() != record.name || types->txtPrefix->text() != record.prefix ||
                types->chkIsObject->isChecked() != (record.isObject == 1))
                return u"type line %1 shows %2/%3/%4, expected %5/%6/%7"_s.arg(line)
                    .arg(types->txtDataTypeName->text(), types->txtPrefix->text())
                    .arg(types->chkIsObject->isChecked() ? 1 : 0)
                    .arg(record.name, record.prefix)
                    .arg(record.isObject);
        }
        // The loop leaves the last line in the editor; pressing the clear button keeps that from
        // carrying over into the next step.
        MainWindowFixture::click(types->cmdClearType);
    }

    if (TestFiles::readAll(f.filePath()) != model.file)
        return u"the file holds:\n%1\nexpected:\n%2"_s.arg(
            QString::fromLatin1(TestFiles::readAll(f.filePath())), QString::fromLatin1(model.file));
    const QString backupName = f.filePath() + u".bak"_s;
    // Checked both ways: a backup must not appear where none is due, and one that is due must hold
    // the old file byte for byte.
    if (QFileInfo::exists(backupName) != !model.backup.isNull() ||
        (!model.backup.isNull() && TestFiles::readAll(backupName) != model.backup))
        return u"the backup holds:\n%1\nexpected:\n%2"_s.arg(
            QString::fromLatin1(TestFiles::readAll(backupName)), QString::fromLatin1(model.backup));
    return {};
}

QString Walk::writeModule() {
    frmMain& window = *f.window;
    if (window.mnuSaveClass->isEnabled() != !model.properties.empty()) {
        failure = u"クラスモジュールとして保存 enabled %1 with %2 properties"_s
                      .arg(window.mnuSaveClass->isEnabled())
                      .arg(model.properties.size());
        return u"write the module"_s;
    }
    if (model.properties.empty())
        return u"write the module: nothing to write"_s;
    const QString fileName = moduleFolder.filePath(u"clsWalk.cls"_s);
    SaveFileRecorder chooser(fileName);
    QTest::mouseClick(window.menuBar(), Qt::LeftButton, {},
                      window.menuBar()->actionGeometry(window.mnuFile->menuAction()).center());
    if (QTest::qWaitFor([&] { return window.mnuFile->isVisible(); }))
        QTest::mouseClick(window.mnuFile, Qt::LeftButton, {},
                          window.mnuFile->actionGeometry(window.mnuSaveClass).center());
    // The closed menu leaves no window active under the offscreen platform.
    f.activate();
    if (f.status() != u"確認 : クラスモジュール clsWalk.cls を保存しました。"_s) {
        failure = u"writing the module showed: %1"_s.arg(f.status());
        return u"write the module"_s;
    }
    // Read back as the import dialog's ファイルを開く reads it, into an empty page; with no catalog,
    // so that types the catalog has changed since settle nothing: the module alone carries them.
    const clsDataTypes noCatalog;
    clsProperties page;
    page.setParameter(model.parameter);
    const ImportPlan plan =
        DeclarationReader::read(DeclarationReader::readModuleFile(fileName), noCatalog, page, f.version);
    QStringList read;
    for (const ImportPlan::Addition& a : plan.additions())
        read << u"%1 %2 %3 L%4 S%5 G%6 o%7"_s.arg(a.entry.propertyName, a.entry.dataType, a.entry.memberName)
                    .arg(a.entry.let)
                    .arg(a.entry.set)
                    .arg(a.entry.get)
                    .arg(a.isObject);
    QStringList shown;
    for (const Property& p : model.properties)
        shown << u"%1 %2 %3 L%4 S%5 G%6 o%7"_s.arg(p.name, p.type, p.member)
                     .arg(p.let)
                     .arg(p.set)
                     .arg(p.get)
                     .arg(p.isObject);
    if (read != shown)
        failure = u"the module reads back as:\n  %1\nthe page holds:\n  %2"_s.arg(read.join(u"\n  "_s),
                                                                                  shown.join(u"\n  "_s));
    return u"write the module"_s;
}

} // namespace

void TestRandomWalk::walk_data() {
    QTest::addColumn<quint32>("seed");
    // Each seed is a row of its own with a fresh window, and its name in the output is enough to
    // run the same walk again.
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
    // These must be the same bytes the window was opened on. As they are in the layout a save
    // writes, they count as known, and a first save over them makes no backup.
    walk.model.file = fileOf(u"vNew"_s, start);
    walk.model.fileLoads = {u"start"_s, walk.model.file, FileCase::Load::Whole, start, u"vNew"_s};
    walk.model.load(start, u"vNew"_s, walk.model.file);

    QStringList steps;
    // Stops at the first difference, because every later comparison would start from a model that
    // no longer fits. The message lists all steps so far, so the sequence can be followed by hand.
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
