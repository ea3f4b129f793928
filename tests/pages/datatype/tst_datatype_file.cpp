#include "PageFixture.h"
#include "common/FileIo.h"
#include "common/TextRules.h"
#include "support/Recorders.h"
#include "support/TestFiles.h"

#include <QDir>
#include <QFileInfo>

#include <QScopeGuard>
#include <QSignalSpy>
#include <QStringEncoder>
#include <QTemporaryDir>

// Saving the page to the data file and restoring it from there, through the real main window.
class TestDataTypeFile : public QObject {
    Q_OBJECT

private slots:
    void loadFillsThePage();

    void save_data();
    void save();
    void savedFileFollowsTheList();
    void savedParameterReachesNewProperties();
    void linesKeepTheirOwnRecords_data();
    void linesKeepTheirOwnRecords();
    void deleteThenSaveOrRestore_data();
    void deleteThenSaveOrRestore();
    void saveFailureKeepsEverything_data();
    void saveFailureKeepsEverything();
    void fileMessagesInMessageBoxMode();
    void saveAfterAPartLoadKeepsTheOldFile_data();
    void saveAfterAPartLoadKeepsTheOldFile();
    void fileThatCannotBeReadIsNeverReplaced();
    void olderBackup_data();
    void olderBackup();
    void backupNameThatCannotTakeTheBackup_data();
    void backupNameThatCannotTakeTheBackup();
    void backupOfALinkedCatalogNamesItsFolder();
    void backupOfWhatASaveWouldNotWriteBack_data();
    void backupOfWhatASaveWouldNotWriteBack();
    void failedLoadLeavesNoHiddenRecord();

    void restoreWithChangesPending();
    void restoreWithNoFile();
    void restoreOfRejectedFileReportsNoSuccess();
};

namespace {
// The status bar shows the caption, " : " and the text in one string. In message box mode the same
// words arrive separately, as fileMessagesInMessageBoxMode checks.
const QString Saved = u"確認 : 保存処理が終了しました。"_qs;
const QString Restored = u"確認 : 復元処理が終了しました。"_qs;
// Expected when the save left the old bytes beside the new file. The backup name is the data
// file's name with .bak added.
const QString SavedWithBackup =
    u"確認 : 保存処理が終了しました。元の内容は datatype.dat.bak に残しました。"_qs;
// The save reports a failure with this text whatever the cause; the place recorded by
// ErrorRecorder tells the causes apart.
const QString SaveFailed = u"警告 : データ保存処理に失敗しました"_qs;

// Builds one record as a save writes it: section(1, "Collection", "col", 1) gives [1],
// Type=Collection, Prefix=col and IsObject=1, each ended by CR LF. The strings go in as raw bytes,
// so text outside ASCII must already be in code page 932, and a NUL would end a string early.
QByteArray section(int number, const char* type, const char* prefix, int isObject) {
    return "[" + QByteArray::number(number) + "]\r\nType=" + type + "\r\nPrefix=" + prefix +
           "\r\nIsObject=" + QByteArray::number(isObject) + "\r\n";
}

// Builds the leading section. A save puts it before the records, so an expected file is
// parameter() followed by section() calls numbered from 0 without gaps.
QByteArray parameter(const char* name) {
    return QByteArrayLiteral("[Parameter]\r\nParameter=") + name + "\r\n";
}
} // namespace

// Right after a load no line is selected, so the editor is empty although the list has lines, and
// a load that succeeds leaves the status bar empty.
void TestDataTypeFile::loadFillsThePage() {
    PageFixture f;
    QVERIFY(f.open());
    QCOMPARE(f.lines(), (QStringList{u"String"_qs, u"Collection"_qs}));
    QCOMPARE(f.edit(QStringLiteral("txtParameter"))->text(), u"vNewValue"_qs);
    QCOMPARE(f.edit(QStringLiteral("txtDataTypeName"))->text(), QString());
    QCOMPARE(f.list()->ListIndex(), -1);
    QVERIFY(f.list()->isVisible());
    QCOMPARE(f.status(), QString());
}

void TestDataTypeFile::save_data() {
    // A row gives what is typed into the page, followed by the message, file and list expected
    // after the save.
    QTest::addColumn<int>("major");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<bool>("object");
    QTest::addColumn<QString>("parameterText");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QByteArray>("file"); // null: the old file stays as it was
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<bool>("accessKey"); // Alt+S from the parameter field instead of the mouse

    const QStringList stored{u"String"_qs, u"Collection"_qs};
    // The same bytes as PageFixture::twoTypes(), which the test opens. The first row therefore
    // also proves that a load followed by a save changes nothing.
    const QByteArray storedFile =
        parameter("vNewValue") + section(0, "String", "str", 0) + section(1, "Collection", "col", 1);
    const QStringList withFoo{u"String"_qs, u"Collection"_qs, u"Foo"_qs};

    // An editor with nothing in it is no pending entry, so the save goes straight on to the
    // parameter and the file.
    QTest::newRow("empty editor") << 6 << QString() << QString() << false << u"vNewValue"_qs << Saved
                                  << storedFile << stored << false;
    // The type is typed but never added with the entry button. The save enters it first, and it
    // gets the next free number, 2.
    QTest::newRow("pending new type goes last")
        << 6 << u"Foo"_qs << u"foo"_qs << true << u"vNewValue"_qs << Saved
        << storedFile + section(2, "Foo", "foo", 1) << withFoo << false;
    // The name is looked up without regard to case: "string" finds String. Only the prefix
    // changes, to "s"; the stored spelling of the name stays.
    QTest::newRow("pending update of a stored type")
        << 6 << u"string"_qs << u"s"_qs << false << u"vNewValue"_qs << Saved
        << parameter("vNewValue") + section(0, "String", "s", 0) + section(1, "Collection", "col", 1)
        << stored << false;
    // Blanks at both ends are dropped before the name is written: "  vArg " becomes vArg in the
    // file and in the field.
    QTest::newRow("parameter trimmed and saved")
        << 6 << QString() << QString() << false << u"  vArg "_qs << Saved
        << parameter("vArg") + section(0, "String", "str", 0) + section(1, "Collection", "col", 1) << stored
        << false;
    // A ticked box alone already counts as a pending entry, so the save asks for the missing name
    // instead of dropping the tick.
    QTest::newRow("only the object box ticked")
        << 6 << QString() << QString() << true << u"vNewValue"_qs
        << u"注意 : データ型名が入力されていません。"_qs << QByteArray() << stored << false;
    // A prefix of one blank counts as missing, and the refused entry does not reach the list.
    QTest::newRow("pending entry without prefix")
        << 6 << u"Foo"_qs << u" "_qs << false << u"vNewValue"_qs << u"注意 : 接頭語が入力されていません。"_qs
        << QByteArray() << stored << false;
    QTest::newRow("empty parameter") << 6 << QString() << QString() << false << u"  "_qs
                                     << u"注意 : パラメータ変数が入力されていません。"_qs << QByteArray()
                                     << stored << false;
    // "1x" is not blank, so it passes the check for an empty field and is refused by the rule for
    // names, which has a message of its own.
    QTest::newRow("parameter against the rule")
        << 6 << QString() << QString() << false << u"1x"_qs
        << u"注意 : パラメータ変数を正しく入力してください。"_qs << QByteArray() << stored << false;
    QTest::newRow("parameter rule applies below major 5 too")
        << 4 << QString() << QString() << false << u"1x"_qs
        << u"注意 : パラメータ変数を正しく入力してください。"_qs << QByteArray() << stored << false;
    // The blank after "foo" is trimmed from the prefix as well. The box is not ticked, so the new
    // section ends in IsObject=0.
    QTest::newRow("Alt+S saves the pending type")
        << 6 << u"Foo"_qs << u"foo "_qs << false << u"vNewValue"_qs << Saved
        << storedFile + section(2, "Foo", "foo", 0) << withFoo << true;
    // The pending entry is in memory before the parameter is refused.
    QTest::newRow("pending entry then a refused parameter")
        << 6 << u"Foo"_qs << u"foo"_qs << false << QString()
        << u"注意 : パラメータ変数が入力されていません。"_qs << QByteArray() << withFoo << false;
}

// Types one row into the page, saves by mouse or access key, and then follows one of two sets of
// checks: a refusal must leave the file and the combo alone, a success must change both to match
// the list.
void TestDataTypeFile::save() {
    QFETCH(int, major);
    QFETCH(QString, name);
    QFETCH(QString, prefix);
    QFETCH(bool, object);
    QFETCH(QString, parameterText);
    QFETCH(QString, message);
    QFETCH(QByteArray, file);
    QFETCH(QStringList, lines);
    QFETCH(bool, accessKey);

    // Created before the fixture, so that an error reported while the window opens is counted too.
    ErrorRecorder errors;
    PageFixture f(static_cast<std::int16_t>(major));
    QVERIFY(f.open());
    const QByteArray before = f.fileBytes();
    const QStringList comboBefore = f.comboItems();

    QLineEdit* nameField = f.edit(QStringLiteral("txtDataTypeName"));
    PageFixture::type(nameField, name);
    // Leaving the name field makes the page look the name up. This has to happen before the prefix
    // is typed, as it would for a user who fills in the fields in order.
    QTest::keyClick(nameField, Qt::Key_Tab);
    // A null prefix means that the field is not touched at all. The row with " " is not null, so
    // its blank really is typed.
    if (!prefix.isNull())
        PageFixture::type(f.edit(QStringLiteral("txtPrefix")), prefix);
    if (object)
        PageFixture::click(f.objectBox());
    // Typed last, because the focus must be in this field when Alt+S is pressed.
    PageFixture::type(f.edit(QStringLiteral("txtParameter")), parameterText);
    if (accessKey)
        QTest::keyClick(f.edit(QStringLiteral("txtParameter")), Qt::Key_S, Qt::AltModifier);
    else
        PageFixture::click(f.button(QStringLiteral("cmdSaveType")));

    QCOMPARE(f.status(), message);
    QCOMPARE(f.lines(), lines);
    QCOMPARE(errors.errors.size(), 0);
    // Null, not empty, marks a refusal. After a refusal the test checks the focus and the
    // untouched file, then returns before the checks for a finished save.
    if (file.isNull()) {
        // A refused parameter gets the focus without its text selected; a refused entry selects it.
        QLineEdit* focused = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        // The cast gives null when the focus is on something other than a line edit, for example
        // still on the save button.
        QVERIFY(focused);
        // Both refusals of the parameter contain this word and the refusals of an entry do not, so
        // the text tells which field must have the focus.
        if (message.contains(u"パラメータ変数"_qs)) {
            QCOMPARE(focused->objectName(), u"txtParameter"_qs);
            QCOMPARE(focused->selectedText(), QString());
        } else {
            // Comparing with the whole text also covers an empty field, where both strings are
            // empty.
            QCOMPARE(focused->selectedText(), focused->text());
        }
        QCOMPARE(f.fileBytes(), before);
        // The combo on the property page follows the saved file, not the list. In the last row Foo
        // is already in the list but must not be offered there yet.
        QCOMPARE(f.comboItems(), comboBefore);
        return;
    }
    QCOMPARE(f.fileBytes(), file);
    QCOMPARE(f.comboItems(), lines);
    // Refilling the combo must not select one of the new items.
    QCOMPARE(f.propertyCombo()->currentText(), QString());
    // The field itself shows the trimmed name after the save, not the text as it was typed.
    QCOMPARE(f.edit(QStringLiteral("txtParameter"))->text(), TextRules::trimBlanks(parameterText));
    QCOMPARE(f.catalog().Parameter(), TextRules::trimBlanks(parameterText));
}

// Mixes moves and a delete so that list order, old section numbers and old record positions all
// differ before the save.
void TestDataTypeFile::savedFileFollowsTheList() {
    PageFixture f;
    QVERIFY(
        f.open(parameter("v") + section(0, "A", "a", 0) + section(1, "B", "b", 1) + section(2, "C", "c", 0)));
    // cmdMoveType_0 moves the selected line up by one, so C goes from row 2 to row 1.
    f.clickLine(2);
    PageFixture::click(f.button(QStringLiteral("cmdMoveType_0"))); // A C B
    f.clickLine(0);
    PageFixture::click(f.button(QStringLiteral("cmdDelType"))); // C B
    f.clickLine(1);
    PageFixture::click(f.button(QStringLiteral("cmdMoveType_0"))); // B C
    QCOMPARE(f.lines(), (QStringList{u"B"_qs, u"C"_qs}));
    PageFixture::click(f.button(QStringLiteral("cmdSaveType")));

    QCOMPARE(f.status(), Saved);
    // The sections follow the list; the deleted type and the third section are gone.
    QCOMPARE(f.fileBytes(), parameter("v") + section(0, "B", "b", 1) + section(1, "C", "c", 0));
    // records() skips deleted records and would hide one left behind. The plain count shows that
    // the deleted A is really gone from the catalog after the save.
    QCOMPARE(f.catalog().DataTypeCount(), 2);
    QCOMPARE(f.records(), (QStringList{u"B/b/1"_qs, u"C/c/0"_qs}));
    QCOMPARE(f.comboItems(), (QStringList{u"B"_qs, u"C"_qs}));
    QCOMPARE(f.lines(), (QStringList{u"B"_qs, u"C"_qs}));
}

// The parameter name belongs to the catalog, but properties take it over when they are made. The
// test makes one property before the save and one after it and compares the procedures they
// generate.
void TestDataTypeFile::savedParameterReachesNewProperties() {
    PageFixture f;
    QVERIFY(f.open());
    // Made while the name is still vNewValue; this is the property at position 0 that is examined
    // at the end.
    QVERIFY(f.data->Properties().AddProperty());
    // Attached after the window has opened, so the signal from the first load is not counted.
    QSignalSpy changed(&f.catalog(), &clsDataTypes::ParameterChanged);

    PageFixture::type(f.edit(QStringLiteral("txtParameter")), QStringLiteral("vArg"));
    PageFixture::click(f.button(QStringLiteral("cmdSaveType")));
    QCOMPARE(f.status(), Saved);
    // Once by the write of the name, once by the reload.
    QCOMPARE(changed.count(), 2);
    // The new name must have reached the collection of properties before the next one is added,
    // since a property keeps the name it starts with.
    QCOMPARE(f.data->Properties().Parameter(), u"vArg"_qs);

    // Lands at position 1. With the name, type and flag set below, its procedure must begin with
    // Public Property Let Name(vArg As String).
    QVERIFY(f.data->Properties().AddProperty());
    const auto made = f.data->Properties().Property(std::int16_t{1});
    made->setPropertyName(QStringLiteral("Name"));
    made->setDataType(QStringLiteral("String"));
    made->setMemberName(QStringLiteral("strName"));
    made->setLetProcedureFlg(1);
    QVERIFY2(made->LetProcedure().startsWith(u"Public Property Let Name(vArg As String)"_qs),
             qPrintable(made->LetProcedure()));
    // A property made before the save keeps the name it was given.
    const auto earlier = f.data->Properties().Property(std::int16_t{0});
    earlier->setLetProcedureFlg(1);
    QVERIFY(earlier->LetProcedure().contains(u"(vNewValue As "_qs));
}

void TestDataTypeFile::linesKeepTheirOwnRecords_data() {
    QTest::addColumn<QByteArray>("first");
    QTest::addColumn<QByteArray>("second");
    // The two names differ only in case, so a lookup by name that ignores case could not tell
    // their lines apart.
    QTest::newRow("ASCII") << QByteArray("Foo") << QByteArray("FOO");
    // Full-width ｆｏｏ and ＦＯＯ in code page 932.
    QTest::newRow("full-width") << QByteArray("\x82\x86\x82\x8f\x82\x8f")
                                << QByteArray("\x82\x65\x82\x6e\x82\x6e");
}

// A file made by hand may hold one name twice in different case. Each line is written from its own
// record, so a save keeps both.
void TestDataTypeFile::linesKeepTheirOwnRecords() {
    QFETCH(QByteArray, first);
    QFETCH(QByteArray, second);
    PageFixture f;
    const QByteArray file =
        parameter("v") + section(0, first.constData(), "one", 0) + section(1, second.constData(), "two", 1);
    QVERIFY(f.open(file));
    // The load keeps both records; it does not merge names that differ only in case.
    QCOMPARE(f.lines().size(), 2);
    f.clickLine(1);
    PageFixture::click(f.button(QStringLiteral("cmdMoveType_0")));
    // The click on the line filled the editor. It is emptied so that the save has no pending entry
    // to look up by name, which could hit the wrong one of the two records.
    PageFixture::click(f.button(QStringLiteral("cmdClearType")));
    PageFixture::click(f.button(QStringLiteral("cmdSaveType")));
    QCOMPARE(f.status(), Saved);
    // The prefixes and flags show which record a line was written from: "two" with flag 1 now
    // comes first, "one" with flag 0 second.
    QCOMPARE(f.fileBytes(), parameter("v") + section(0, second.constData(), "two", 1) +
                                section(1, first.constData(), "one", 0));
    // After the reload the lines carry the records just loaded.
    f.clickLine(0);
    QCOMPARE(f.edit(QStringLiteral("txtPrefix"))->text(), u"two"_qs);
    f.clickLine(1);
    QCOMPARE(f.edit(QStringLiteral("txtPrefix"))->text(), u"one"_qs);
}

// Both rows delete the same type and differ only in the button pressed afterwards.
void TestDataTypeFile::deleteThenSaveOrRestore_data() {
    QTest::addColumn<QString>("command");
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QString>("message");
    QTest::newRow("save drops the type") << u"cmdSaveType"_qs << QStringList{u"Collection"_qs} << Saved;
    QTest::newRow("restore brings it back")
        << u"cmdUndoType"_qs << QStringList{u"String"_qs, u"Collection"_qs} << Restored;
}

// Deleting changes the page and the catalog but not the file. A save makes the loss final, while a
// restore reads the untouched file and gets the type back.
void TestDataTypeFile::deleteThenSaveOrRestore() {
    QFETCH(QString, command);
    QFETCH(QStringList, lines);
    QFETCH(QString, message);

    PageFixture f;
    QVERIFY(f.open());
    const QStringList comboBefore = f.comboItems();
    f.clickLine(0);
    PageFixture::click(f.button(QStringLiteral("cmdDelType")));
    PageFixture::click(f.button(command));

    QCOMPARE(f.status(), message);
    QCOMPARE(f.lines(), lines);
    // Counts deleted records too, so after either command the catalog must hold exactly the lines
    // shown, with no record merely marked as deleted.
    QCOMPARE(f.catalog().DataTypeCount(), lines.size());
    const bool saved = command == u"cmdSaveType"_qs;
    QCOMPARE(f.fileBytes().contains("Type=String"), !saved);
    // Only the save refills the combo. After a restore it still has its first contents, because
    // the file never changed.
    QCOMPARE(f.comboItems(), saved ? lines : comboBefore);
}

// The rows refuse the save at different steps. The place tells which catalog method reported the
// error, and the last column how far the new parameter name got.
void TestDataTypeFile::saveFailureKeepsEverything_data() {
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("place");
    // The expected number of ParameterChanged signals: 2 is one for taking over vArg and one for
    // going back to vNewValue.
    QTest::addColumn<int>("parameterChanges");
    // Refused before anything is written: the name never reaches the catalog.
    QTest::newRow("write-protected file") << u"protected"_qs << u"clsDataTypes KillDataFile"_qs << 0;
    // Refused after the old file was read: the catalog gets its old name back.
    QTest::newRow("disk full while writing") << u"write"_qs << u"clsDataTypes commitDataFile"_qs << 2;
    // The new contents could be written this time, and the refusal comes when they are to take the
    // place of the old file. The outcome for the user must be the same as with a failed write.
    QTest::newRow("replacing the file refused") << u"commit"_qs << u"clsDataTypes commitDataFile"_qs << 2;
}

void TestDataTypeFile::saveFailureKeepsEverything() {
    QFETCH(QString, fault);
    QFETCH(QString, place);
    QFETCH(int, parameterChanges);

    ErrorRecorder errors;
    PageFixture f;
    QVERIFY(f.open());
    const QByteArray before = f.fileBytes();
    const QStringList comboBefore = f.comboItems();

    FileIo::FaultHook previous;
    if (fault == u"protected"_qs) {
        QVERIFY(QFile::setPermissions(f.filePath(), QFileDevice::ReadOwner | QFileDevice::ReadGroup));
    } else {
        const FileIo::Step refused = fault == u"write"_qs ? FileIo::Step::Write : FileIo::Step::Commit;
        previous = FileIo::installFaultHook([refused](FileIo::Step step, const QString&) {
            return step == refused ? FileIo::Fault::DiskFull : FileIo::Fault::None;
        });
    }
    const auto restoreHook = qScopeGuard([&] { FileIo::installFaultHook(previous); });

    // The failure message must come after the error report.
    qsizetype reportsBeforeMessage = -1;
    QObject::connect(f.window->findChild<QStatusBar*>(), &QStatusBar::messageChanged, f.window.get(),
                     [&](const QString& text) {
                         if (text.contains(u"データ保存処理に失敗しました"_qs))
                             reportsBeforeMessage = errors.errors.size();
                     });
    QSignalSpy changed(&f.catalog(), &clsDataTypes::ParameterChanged);

    f.clickLine(1);
    PageFixture::click(f.button(QStringLiteral("cmdMoveType_0")));
    PageFixture::type(f.edit(QStringLiteral("txtParameter")), QStringLiteral("vArg"));
    PageFixture::click(f.button(QStringLiteral("cmdSaveType")));

    QCOMPARE(errors.places(), QStringList{place});
    QCOMPARE(reportsBeforeMessage, 1);
    QCOMPARE(f.status(), u"警告 : データ保存処理に失敗しました"_qs);
    QCOMPARE(f.fileBytes(), before);
    QCOMPARE(f.catalog().Parameter(), u"vNewValue"_qs);
    QCOMPARE(f.data->Properties().Parameter(), u"vNewValue"_qs);
    QCOMPARE(changed.count(), parameterChanges);
    QCOMPARE(f.records(), (QStringList{u"String/str/0"_qs, u"Collection/col/1"_qs}));
    QCOMPARE(f.comboItems(), comboBefore);
    // The page keeps what the user did, ready for another try.
    QCOMPARE(f.lines(), (QStringList{u"Collection"_qs, u"String"_qs}));
    QCOMPARE(f.edit(QStringLiteral("txtParameter"))->text(), u"vArg"_qs);

    // Nothing of the refused save is left to reach the file later.
    FileIo::installFaultHook(previous);
    QVERIFY(QFile::setPermissions(f.filePath(), QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    PageFixture::click(f.button(QStringLiteral("cmdUndoType")));
    QCOMPARE(f.status(), Restored);
    QCOMPARE(f.fileBytes(), before);
    QCOMPARE(f.lines(), (QStringList{u"String"_qs, u"Collection"_qs}));
}

// With major 2 the messages appear in boxes instead of the status bar. The test makes one save,
// one restore and one refused save and checks the three boxes in that order.
void TestDataTypeFile::fileMessagesInMessageBoxMode() {
    ErrorRecorder errors;
    MessageBoxRecorder boxes;
    PageFixture f(2);
    QVERIFY(f.open());
    PageFixture::click(f.button(QStringLiteral("cmdSaveType")));
    QVERIFY(f.activate());
    PageFixture::click(f.button(QStringLiteral("cmdUndoType")));
    QVERIFY(f.activate());
    // Takes the right to write away, so the third command fails after two that succeeded.
    QVERIFY(QFile::setPermissions(f.filePath(), QFileDevice::ReadOwner));
    PageFixture::click(f.button(QStringLiteral("cmdSaveType")));

    QCOMPARE(boxes.boxes.size(), 3);
    QCOMPARE(boxes.boxes[0].text, u"保存処理が終了しました。"_qs);
    QCOMPARE(boxes.boxes[0].caption, u"確認"_qs);
    // Both confirmations carry style 64, and the failure below carries 16.
    QCOMPARE(boxes.boxes[0].style, 64);
    QCOMPARE(boxes.boxes[1].text, u"復元処理が終了しました。"_qs);
    QCOMPARE(boxes.boxes[1].style, 64);
    QCOMPARE(boxes.boxes[2].text, u"データ保存処理に失敗しました"_qs);
    QCOMPARE(boxes.boxes[2].caption, u"警告"_qs);
    QCOMPARE(boxes.boxes[2].style, 16);
    QCOMPARE(errors.places(), QStringList{u"clsDataTypes KillDataFile"_qs});
}

// Refuses every read of the catalog (not of other files) while it lives.
class UnreadableCatalog {
public:
    explicit UnreadableCatalog(const QString& fileName)
        : m_previous(FileIo::installFaultHook([fileName](FileIo::Step step, const QString& name) {
              return step == FileIo::Step::Read && name == fileName ? FileIo::Fault::Other
                                                                    : FileIo::Fault::None;
          })) {}
    ~UnreadableCatalog() { FileIo::installFaultHook(m_previous); }
    UnreadableCatalog(const UnreadableCatalog&) = delete;
    UnreadableCatalog& operator=(const UnreadableCatalog&) = delete;

private:
    FileIo::FaultHook m_previous;
};

void TestDataTypeFile::saveAfterAPartLoadKeepsTheOldFile_data() {
    QTest::addColumn<QByteArray>("file");
    // "start" loads the file while the window opens, "restore" swaps it under an open page and
    // presses restore, and "unreadable" refuses reads only while the window opens.
    QTest::addColumn<QString>("howLoaded");
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QStringList>("errorPlaces");
    // The records of the rows below. Gamma has number 2, so without a section 1 between them it
    // lies behind a gap.
    const QByteArray goodA = section(0, "Alpha", "a", 0);
    const QByteArray goodC = section(2, "Gamma", "c", 1);
    // One stray digit in a hand-edited file: the load stops with an overflow after the first record.
    const QByteArray overflow = parameter("vOld") + goodA + section(1, "Beta", "b", 40000) + goodC;
    // A failed load is reported twice while the window opens but only once by a restore. The flag
    // 40000 fails because a signed 16-bit number ends at 32767.
    const QStringList twoLoadErrors{u"clsDataTypes LoadDataType"_qs, u"clsDataTypes LoadDataType"_qs};
    QTest::newRow("overflow at start-up") << overflow << u"start"_qs << QStringList() << twoLoadErrors;
    QTest::newRow("overflow at a restore")
        << overflow << u"restore"_qs << QStringList() << QStringList{u"clsDataTypes LoadDataType"_qs};
    // Sections after a gap are never read, and a save leaves them out of the file.
    QTest::newRow("records after a gap")
        << parameter("vOld") + goodA + goodC << u"start"_qs << QStringList{u"Alpha"_qs} << QStringList();
    // Nothing is wrong with the contents here; only the reading at start-up is refused. The file
    // can be read again by the time of the save, so a backup is possible.
    QTest::newRow("unreadable at start-up")
        << parameter("vOld") + goodA << u"unreadable"_qs << QStringList() << twoLoadErrors;
}

// While the catalog on screen is not what the file holds, a save keeps the old file beside the new
// one and says so.
void TestDataTypeFile::saveAfterAPartLoadKeepsTheOldFile() {
    QFETCH(QByteArray, file);
    QFETCH(QString, howLoaded);
    QFETCH(QStringList, lines);
    QFETCH(QStringList, errorPlaces);
    ErrorRecorder errors;
    PageFixture f;
    if (howLoaded == u"restore"_qs) {
        // Opens with the usual two types first. The restore must then also clear their lines,
        // since the row expects an empty list.
        QVERIFY(f.open());
        QVERIFY(f.writeFile(file));
        PageFixture::click(f.button(QStringLiteral("cmdUndoType")));
    } else if (howLoaded == u"unreadable"_qs) {
        QVERIFY(f.writeFile(file));
        // Lives only to the end of this block, so the save further down can read the old file to
        // back it up.
        const UnreadableCatalog unreadable(f.filePath());
        QVERIFY(f.open(file));
    } else {
        QVERIFY(f.open(file));
    }
    QCOMPARE(errors.places(), errorPlaces);
    QCOMPARE(f.lines(), lines);

    // After a failed start-up the field has no name in it, and a save with an empty parameter
    // would be refused before it reached the file.
    PageFixture::type(f.edit(QStringLiteral("txtParameter")), QStringLiteral("vNew"));
    PageFixture::click(f.button(QStringLiteral("cmdSaveType")));

    QCOMPARE(f.status(), SavedWithBackup);
    QCOMPARE(TestFiles::readAll(f.filePath() + u".bak"_qs), file);
    // With no lines the file is just the parameter section. The row with the gap has one line,
    // which adds section 0 with Alpha; Gamma is only in the backup.
    QByteArray saved = parameter("vNew");
    for (int line = 0; line < lines.size(); ++line)
        saved += section(line, "Alpha", "a", 0);
    QCOMPARE(f.fileBytes(), saved);
    // The list of errors has not grown since the load, so the save itself reported none.
    QCOMPARE(errors.places(), errorPlaces);

    // The catalog is the file's again: the next save needs no backup and keeps the one there.
    PageFixture::click(f.button(QStringLiteral("cmdSaveType")));
    QCOMPARE(f.status(), Saved);
    QCOMPARE(TestFiles::readAll(f.filePath() + u".bak"_qs), file);
}

// Bytes that cannot be read cannot be kept: the file is left as it is and the save says it failed.
void TestDataTypeFile::fileThatCannotBeReadIsNeverReplaced() {
    ErrorRecorder errors;
    PageFixture f;
    const QByteArray file = parameter("vOld") + section(0, "Alpha", "a", 0);
    QVERIFY(f.writeFile(file));
    // Stays in force to the end of the test, unlike in the test before, so the save cannot read
    // the old bytes either.
    const UnreadableCatalog unreadable(f.filePath());
    QVERIFY(f.open(file));
    PageFixture::type(f.edit(QStringLiteral("txtParameter")), QStringLiteral("vNew"));
    // Drops the errors of the failed load, leaving only what the save reports.
    errors.errors.clear();

    PageFixture::click(f.button(QStringLiteral("cmdSaveType")));

    // The refusal comes in the last step, the commit, after the new contents were prepared but
    // before the old file was touched.
    QCOMPARE(errors.places(), QStringList{u"clsDataTypes commitDataFile"_qs});
    QCOMPARE(f.status(), SaveFailed);
    QCOMPARE(TestFiles::readAll(f.filePath()), file);
    QVERIFY(!QFileInfo::exists(f.filePath() + u".bak"_qs));
}

// An earlier backup may already be in the way, as a plain file or as a link. It may be lost only
// when a new one takes its place.
void TestDataTypeFile::olderBackup_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("saved");
    QTest::newRow("replaced") << u"file"_qs << true;
    QTest::newRow("kept when the new one cannot be put in its place") << u"refused"_qs << false;
    QTest::newRow("link: replaced by a file, its target untouched") << u"link"_qs << true;
}

void TestDataTypeFile::olderBackup() {
    QFETCH(QString, kind);
    QFETCH(bool, saved);
    ErrorRecorder errors;
    PageFixture f;
    const QString backup = f.filePath() + u".bak"_qs;
    const QString elsewhere = f.dir.filePath(u"elsewhere.txt"_qs);
    const QByteArray olderBackup = QByteArrayLiteral("older backup\r\n");
    if (kind == u"link"_qs) {
        TestFiles::writeAll(elsewhere, olderBackup);
        QVERIFY(QFile::link(elsewhere, backup));
    } else {
        TestFiles::writeAll(backup, olderBackup);
    }
    const QByteArray file = parameter("vOld") + section(0, "Alpha", "a", 0) + section(1, "Beta", "b", 40000);
    QVERIFY(f.open(file));
    PageFixture::type(f.edit(QStringLiteral("txtParameter")), QStringLiteral("vNew"));
    errors.errors.clear();

    FileIo::FaultHook previous;
    if (kind == u"refused"_qs) {
        previous = FileIo::installFaultHook([backup](FileIo::Step step, const QString& name) {
            return step == FileIo::Step::Commit && name == backup ? FileIo::Fault::PermissionDenied
                                                                  : FileIo::Fault::None;
        });
    }
    const auto restoreHook = qScopeGuard([&] { FileIo::installFaultHook(previous); });
    PageFixture::click(f.button(QStringLiteral("cmdSaveType")));

    QCOMPARE(f.status(), saved ? SavedWithBackup : SaveFailed);
    QCOMPARE(TestFiles::readAll(backup), saved ? file : olderBackup);
    QCOMPARE(TestFiles::readAll(f.filePath()), saved ? parameter("vNew") : file);
    QCOMPARE(errors.places(), saved ? QStringList() : QStringList{u"clsDataTypes commitDataFile"_qs});
    if (kind == u"link"_qs) {
        QVERIFY(!QFileInfo(backup).isSymLink());
        QCOMPARE(TestFiles::readAll(elsewhere), olderBackup);
    }
    // No temporary file is left beside them.
    QCOMPARE(QDir(f.dir.path()).entryList(QDir::Files | QDir::System | QDir::Hidden).size(),
             kind == u"link"_qs ? 3 : 2);
}

void TestDataTypeFile::backupNameThatCannotTakeTheBackup_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("number");
    QTest::addColumn<QString>("why");
    QTest::newRow("a folder") << u"folder"_qs << 75 << u"がフォルダなので"_qs;
    // Refused as a write-protected catalog is: the user protected it, the program does not replace it.
    QTest::newRow("a write-protected file") << u"read-only"_qs << 70 << u"は書き込みが禁止されている"_qs;
}

// A save that must keep the old content but cannot put it under the backup's name is refused, and the
// report names the backup and why; the catalog and whatever stands at the name are left alone.
void TestDataTypeFile::backupNameThatCannotTakeTheBackup() {
    QFETCH(QString, kind);
    QFETCH(int, number);
    QFETCH(QString, why);
    ErrorRecorder errors;
    PageFixture f;
    const QString backup = f.filePath() + u".bak"_qs;
    const QByteArray older = QByteArrayLiteral("older backup\r\n");
    if (kind == u"folder"_qs) {
        QVERIFY(QDir().mkpath(backup));
    } else {
        TestFiles::writeAll(backup, older);
        QVERIFY(QFile::setPermissions(backup, QFileDevice::ReadOwner | QFileDevice::ReadGroup));
    }
    // A comment the save does not write back: the old content must be kept.
    const QByteArray file = parameter("vOld") + "; mine\r\n" + section(0, "Alpha", "a", 0);
    QVERIFY(f.open(file));
    PageFixture::type(f.edit(QStringLiteral("txtParameter")), QStringLiteral("vNew"));
    errors.errors.clear();
    PageFixture::click(f.button(QStringLiteral("cmdSaveType")));

    QCOMPARE(f.status(), SaveFailed);
    QCOMPARE(errors.places(), QStringList{u"clsDataTypes commitDataFile"_qs});
    QCOMPARE(errors.errors[0].number, number);
    QVERIFY2(errors.errors[0].description.contains(backup) && errors.errors[0].description.contains(why),
             qPrintable(errors.errors[0].description));
    QCOMPARE(TestFiles::readAll(f.filePath()), file);
    if (kind == u"folder"_qs)
        QVERIFY(QFileInfo(backup).isDir());
    else
        QCOMPARE(TestFiles::readAll(backup), older);
    QCOMPARE(QDir(f.dir.path()).entryList(QDir::Files | QDir::System | QDir::Hidden).size(),
             kind == u"folder"_qs ? 1 : 2);
}

// The catalog is a link into another folder: the backup stands beside the real file, and the message
// says which folder that is.
void TestDataTypeFile::backupOfALinkedCatalogNamesItsFolder() {
    ErrorRecorder errors;
    PageFixture f;
    QTemporaryDir elsewhere;
    const QString real = elsewhere.filePath(u"datatype.dat"_qs);
    const QByteArray file = parameter("vOld") + "; mine\r\n" + section(0, "Alpha", "a", 0);
    TestFiles::writeAll(real, file);
    QVERIFY(QFile::remove(f.filePath()) || !QFileInfo::exists(f.filePath()));
    QVERIFY(QFile::link(real, f.filePath()));
    QVERIFY(f.open(QByteArray()));
    PageFixture::click(f.button(QStringLiteral("cmdSaveType")));

    const QString backup = elsewhere.filePath(u"datatype.dat.bak"_qs);
    // The line has no room for a whole temporary folder's path: the tool tip holds it.
    QVERIFY2(f.status().startsWith(u"確認 : 保存処理が終了しました。元の内容を残しました: "_qs),
             qPrintable(f.status()));
    QCOMPARE(f.statusBar()->toolTip(), u"確認 : 保存処理が終了しました。元の内容を残しました:\n"_qs + backup);
    QCOMPARE(TestFiles::readAll(backup), file);
    QVERIFY(QFileInfo(f.filePath()).isSymLink());
    QVERIFY(errors.errors.isEmpty());
}

void TestDataTypeFile::backupOfWhatASaveWouldNotWriteBack_data() {
    QTest::addColumn<QByteArray>("file");
    // What happens to the file after the load: "" nothing, "instance" a second catalog on the same
    // file adds a type and saves, "editor" another program rewrites it, "restored" the page saves,
    // another program adds a comment and the page restores from the file.
    QTest::addColumn<QString>("since");
    // True when the old file holds something the save would lose, whether it was there at the load
    // or came in since.
    QTest::addColumn<bool>("backup");

    const QByteArray alpha = section(0, "Alpha", "a", 0);
    QTest::newRow("extra key in a record")
        << parameter("v") + "[0]\r\nType=Alpha\r\nPrefix=a\r\nIsObject=0\r\nNote=mine\r\n"
        << QString() << true;
    // Two sections share the number 0, and a record is found by its number, so only one of them
    // can come back in a save.
    QTest::newRow("second section 0")
        << parameter("v") + alpha + section(0, "Other", "o", 1) << QString() << true;
    QTest::newRow("comment line") << parameter("v") + "; kept by hand\r\n" + alpha << QString() << true;
    QTest::newRow("line before the first section")
        << "written by hand\r\n" + parameter("v") + alpha << QString() << true;
    QTest::newRow("extra key under Parameter")
        << "[Parameter]\r\nParameter=v\r\nAuthor=me\r\n" + alpha << QString() << true;
    // A value of 300 bytes is over the limit and is not loaded whole, so a save would write a
    // shorter one.
    QTest::newRow("value longer than 254 bytes")
        << parameter("v") + section(0, QByteArray(300, 'L').constData(), "l", 0) << QString() << true;
    // The flag is held as a whole number, so the fraction cannot be written back.
    QTest::newRow("IsObject of 2.5") << parameter("v") + "[0]\r\nType=Alpha\r\nPrefix=a\r\nIsObject=2.5\r\n"
                                     << QString() << true;
    QTest::newRow("bytes with no code page 932 meaning")
        << parameter("v") + section(0, "A\xFF\x80", "a", 0) << QString() << true;
    // In code page 932 the byte 0x83 begins a character of two bytes. Here a line end follows
    // instead of the second byte, so the value does not survive a load and a save.
    QTest::newRow("lone lead byte at a line end")
        << parameter("v") + "[0]\r\nType=Alpha\r\nPrefix=a\x83\r\nIsObject=0\r\n"
        << QString() << true;
    // One such type used to make every save fail with error 5.
    QTest::newRow("NUL byte in a value")
        << parameter("v") + QByteArray("[0]\r\nType=Al\0pha\r\nPrefix=a\r\nIsObject=0\r\n", 41) << QString()
        << true;
    // The file is in the program's own layout here, but it is no longer the one that was loaded,
    // and the type added since would be lost.
    QTest::newRow("another instance saved since the load")
        << parameter("v") + alpha << u"instance"_qs << true;
    QTest::newRow("an editor changed it since the load") << parameter("v") + alpha << u"editor"_qs << true;
    QTest::newRow("an editor's change restored after a save")
        << parameter("v") + alpha << u"restored"_qs << true;
    // The only row without a backup: everything in the file is written back by the save, so
    // nothing would be lost.
    QTest::newRow("the program's own layout") << parameter("v") + alpha << QString() << false;
}

// Whatever the old file holds that the save does not write back is kept, byte for byte, and the
// completion message names where.
void TestDataTypeFile::backupOfWhatASaveWouldNotWriteBack() {
    QFETCH(QByteArray, file);
    QFETCH(QString, since);
    QFETCH(bool, backup);
    ErrorRecorder errors;
    PageFixture f;
    QVERIFY(f.open(file));
    // Follows what is in the file just before the save under test. This, not the file as first
    // opened, is what the backup must hold.
    QByteArray onDisk = file;
    if (since == u"instance"_qs) {
        // A second catalog does what a save does: load, add, KillDataFile, the parameter, the
        // records numbered from 0, then the commit. Without the load first, its save would drop
        // Alpha.
        clsDataTypes other;
        other.setDataFileName(f.filePath());
        QVERIFY(other.LoadDataType());
        QVERIFY(other.AddDataType());
        // A new record is the last one, so its position is the count less one.
        other.DataType(other.DataTypeCount() - 1)->setTypeName(u"Theirs"_qs);
        other.DataType(other.DataTypeCount() - 1)->setPrefix(u"t"_qs);
        QVERIFY(other.KillDataFile() && other.WriteParameter());
        for (std::int32_t i = 0; i < other.DataTypeCount(); ++i)
            QVERIFY(other.WriteDataType(i, QString::number(i)));
        QVERIFY(other.commitDataFile());
        onDisk = f.fileBytes();
        QVERIFY(onDisk.contains("Type=Theirs"));
    } else if (since == u"editor"_qs) {
        // A comment line is enough, because the save does not write comments back.
        onDisk = file + "; edited elsewhere\r\n";
        QVERIFY(f.writeFile(onDisk));
    } else if (since == u"restored"_qs) {
        // The bytes the page wrote itself, changed since: what it reads back is no longer its own.
        PageFixture::click(f.button(u"cmdSaveType"_qs));
        QCOMPARE(f.status(), Saved);
        onDisk = f.fileBytes() + "; edited elsewhere\r\n";
        QVERIFY(f.writeFile(onDisk));
        PageFixture::click(f.button(u"cmdUndoType"_qs));
    }

    // What the page shows, which is what the save is to write.
    QStringEncoder cp932("windows-31j");
    // Built from the fields rather than from the row's bytes, since some rows hold values that the
    // load shortens or changes.
    QByteArray expected =
        "[Parameter]\r\nParameter=" + cp932.encode(f.edit(u"txtParameter"_qs)->text()) + "\r\n";
    for (int line = 0; line < f.lines().size(); ++line) {
        // Selecting the line brings its record into the editor, where the name and the prefix are
        // read as the user sees them.
        f.clickLine(line);
        expected += "[" + QByteArray::number(line) +
                    "]\r\nType=" + cp932.encode(f.edit(u"txtDataTypeName"_qs)->text()) +
                    "\r\nPrefix=" + cp932.encode(f.edit(u"txtPrefix"_qs)->text()) +
                    // The box shows only whether the flag is 1; the record's own flag is written.
                    "\r\nIsObject=" + QByteArray::number(f.catalog().DataType(line)->IsObject()) + "\r\n";
    }
    // The encoder remembers an error from any of the calls above. One character without a code
    // would make the expected bytes themselves wrong.
    QVERIFY(!cp932.hasError());
    // The type added below gets the next number: with one line loaded, numbered 0, it becomes
    // section 1.
    expected += section(static_cast<int>(f.lines().size()), "Added", "add", 0);
    // Empties the editor of the line clicked last, so that Added is entered as a new type.
    PageFixture::click(f.button(u"cmdClearType"_qs));
    PageFixture::type(f.edit(u"txtDataTypeName"_qs), u"Added"_qs);
    PageFixture::type(f.edit(u"txtPrefix"_qs), u"add"_qs);
    PageFixture::click(f.button(u"cmdEntryType"_qs));
    PageFixture::click(f.button(u"cmdSaveType"_qs));

    QCOMPARE(errors.places(), QStringList());
    QCOMPARE(f.status(), backup ? SavedWithBackup : Saved);
    // The whole message is seen: the status bar draws it on one line and cuts what does not fit.
    const QStatusBar* bar = f.statusBar();
    const int needed = bar->fontMetrics().horizontalAdvance(f.status());
    // Measures the text in the bar's own font and leaves 8 pixels spare; a failure prints both
    // widths.
    QVERIFY2(needed <= bar->width() - 8, qPrintable(u"%1 of %2 pixels"_qs.arg(needed).arg(bar->width())));
    QCOMPARE(f.fileBytes(), expected);
    const QString backupName = f.filePath() + u".bak"_qs;
    // Holds in both directions: the row in the program's own layout must not create a backup.
    QCOMPARE(QFileInfo::exists(backupName), backup);
    if (backup)
        QCOMPARE(TestFiles::readAll(backupName), onDisk);

    // The file is the program's own now: saved again, it needs no backup, and the old one stays.
    PageFixture::click(f.button(u"cmdSaveType"_qs));
    QCOMPARE(f.status(), Saved);
    QCOMPARE(f.fileBytes(), expected);
    QCOMPARE(QFileInfo::exists(backupName), backup);
    if (backup)
        QCOMPARE(TestFiles::readAll(backupName), onDisk);
}

// A load that fails part way leaves the list empty; the records read before the failure must not
// stay behind it, where a typed name would find and update one the page does not show.
void TestDataTypeFile::failedLoadLeavesNoHiddenRecord() {
    ErrorRecorder errors;
    PageFixture f;
    const QByteArray file =
        parameter("vOld") + section(0, "String", "str", 0) + section(1, "Bad", "bad", 99999);
    // String is read before Bad fails on 99999, so it is the record that could have stayed behind
    // the empty list.
    QVERIFY(f.open(file));
    QCOMPARE(f.lines(), QStringList());

    QLineEdit* name = f.edit(u"txtDataTypeName"_qs);
    PageFixture::type(name, u"String"_qs);
    // Starts the lookup by name. Had the first record stayed, it would be found here and its
    // prefix "str" would fill the field.
    QTest::keyClick(name, Qt::Key_Tab);
    // Nothing is found: the prefix stays empty and the button adds.
    QCOMPARE(f.edit(u"txtPrefix"_qs)->text(), QString());
    QCOMPARE(f.button(u"cmdEntryType"_qs)->text(), u"追加(&E)"_qs);
    PageFixture::type(f.edit(u"txtPrefix"_qs), u"s"_qs);
    PageFixture::click(f.button(u"cmdEntryType"_qs));
    QCOMPARE(f.lines(), QStringList{u"String"_qs});
    // One record with the newly typed prefix "s": the type was added, and the "str" from the file
    // did not come back.
    QCOMPARE(f.records(), QStringList{u"String/s/0"_qs});

    PageFixture::type(f.edit(u"txtParameter"_qs), u"vNew"_qs);
    PageFixture::click(f.button(u"cmdSaveType"_qs));
    // Adding a type does not make the catalog complete again. The load had failed, so the save
    // still backs up the file with both old records.
    QCOMPARE(f.status(), SavedWithBackup);
    QCOMPARE(f.fileBytes(), parameter("vNew") + section(0, "String", "s", 0));
    QCOMPARE(TestFiles::readAll(f.filePath() + u".bak"_qs), file);
}

// Leaves four kinds of change unsaved: an added type, a moved line, a new parameter and a prefix
// typed but not entered. The restore must undo them without asking and without touching the file.
void TestDataTypeFile::restoreWithChangesPending() {
    PageFixture f;
    QVERIFY(f.open());
    const QByteArray before = f.fileBytes();
    const QStringList comboBefore = f.comboItems();
    PageFixture::type(f.edit(QStringLiteral("txtDataTypeName")), QStringLiteral("Foo"));
    PageFixture::type(f.edit(QStringLiteral("txtPrefix")), QStringLiteral("foo"));
    PageFixture::click(f.button(QStringLiteral("cmdEntryType")));
    f.clickLine(1);
    PageFixture::click(f.button(QStringLiteral("cmdMoveType_0")));
    PageFixture::type(f.edit(QStringLiteral("txtParameter")), QStringLiteral("vOther"));
    PageFixture::type(f.edit(QStringLiteral("txtPrefix")), QStringLiteral("half"));
    // Attached after the edits, so the single signal expected below is the one from the reload.
    QSignalSpy changed(&f.catalog(), &clsDataTypes::ParameterChanged);

    PageFixture::click(f.button(QStringLiteral("cmdUndoType")));

    QCOMPARE(f.status(), Restored);
    QCOMPARE(f.lines(), (QStringList{u"String"_qs, u"Collection"_qs}));
    QCOMPARE(f.records(), (QStringList{u"String/str/0"_qs, u"Collection/col/1"_qs}));
    QCOMPARE(f.edit(QStringLiteral("txtParameter"))->text(), u"vNewValue"_qs);
    QCOMPARE(f.edit(QStringLiteral("txtPrefix"))->text(), QString());
    QCOMPARE(f.list()->ListIndex(), -1);
    // No line is selected after the restore, so there is nothing to delete.
    QVERIFY(!f.button(QStringLiteral("cmdDelType"))->isEnabled());
    QCOMPARE(changed.count(), 1);
    QCOMPARE(f.comboItems(), comboBefore);
    QCOMPARE(f.fileBytes(), before);
}

// A missing file is not an error: the restore reports success and leaves an empty catalog with an
// empty parameter, instead of keeping the old types.
void TestDataTypeFile::restoreWithNoFile() {
    PageFixture f;
    QVERIFY(f.open());
    QVERIFY(QFile::remove(f.filePath()));
    PageFixture::click(f.button(QStringLiteral("cmdUndoType")));

    QCOMPARE(f.status(), Restored);
    QCOMPARE(f.lines(), QStringList());
    QCOMPARE(f.catalog().DataTypeCount(), 0);
    QCOMPARE(f.catalog().Parameter(), QString());
    QCOMPARE(f.edit(QStringLiteral("txtParameter"))->text(), QString());
}

// Good contents are loaded first, then replaced by a file whose second record is refused. Unlike
// with a missing file, the list ends up empty and no success may be reported.
void TestDataTypeFile::restoreOfRejectedFileReportsNoSuccess() {
    ErrorRecorder errors;
    PageFixture f;
    QVERIFY(f.open());
    // An object flag beyond 16 bits makes the reload fail after the first record.
    QVERIFY(
        f.writeFile(parameter("vLater") + section(0, "Long", "lng", 0) + section(1, "Bad", "bad", 99999)));
    PageFixture::type(f.edit(QStringLiteral("txtParameter")), QStringLiteral("vTyped"));
    PageFixture::type(f.edit(QStringLiteral("txtDataTypeName")), QStringLiteral("Half"));

    PageFixture::click(f.button(QStringLiteral("cmdUndoType")));

    QCOMPARE(errors.places(), QStringList{u"clsDataTypes LoadDataType"_qs});
    // No confirmation and no warning in the status bar; the failure is seen only through the error
    // report.
    QCOMPARE(f.status(), QString());
    QCOMPARE(f.lines(), QStringList());
    QCOMPARE(f.edit(QStringLiteral("txtDataTypeName"))->text(), QString());
    QCOMPARE(f.list()->ListIndex(), -1);
    QVERIFY(f.list()->isVisible());
    // The failed reload read no parameter: the field shows the catalog's unchanged one.
    QCOMPARE(f.edit(QStringLiteral("txtParameter"))->text(), u"vNewValue"_qs);
}

// Supplies main() with the QApplication the widgets need. The moc output is included below because
// the class with Q_OBJECT is declared in a source file, not in a header.
QTEST_MAIN(TestDataTypeFile)
#include "tst_datatype_file.moc"
