#include "PageFixture.h"
#include "common/PlatformFiles.h"
#include "support/Recorders.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <sys/stat.h>

using namespace Qt::StringLiterals;

// A user of a shared installation: the shared catalog beside the program is where every user starts,
// the user's own copy in their configuration folder is what their saves write and, once it exists,
// what loads and restores read. Driven through the real main window.
class TestOwnCopy : public QObject {
    Q_OBJECT

private slots:
    void loadReadsTheCopyOnceItExists_data();
    void loadReadsTheCopyOnceItExists();
    void firstSaveMakesTheCopyAndSaysWhere();
    void refusedCopyFolderKeepsEverything_data();
    void refusedCopyFolderKeepsEverything();
};

namespace {
const QString Saved = u"確認 : 保存処理が終了しました。"_s;
const QString SaveFailed = u"警告 : データ保存処理に失敗しました"_s;

// Differs from the shared catalog in both its type and its parameter name, so a load shows which
// file it read.
QByteArray oneType(const char* type, const char* prefix) {
    return QByteArrayLiteral("[Parameter]\r\nParameter=vMine\r\n[0]\r\nType=") + type +
           "\r\nPrefix=" + prefix + "\r\nIsObject=0\r\n";
}

// A file that cannot be opened gives empty bytes, so a missing copy fails the comparison with the
// expected content.
QByteArray bytesOf(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Compared below with 0700 and 0600 without a mask, so the mode must hold the permission bits
// alone.
std::uint32_t modeOf(const QString& path) {
    return PlatformFiles::statusOf(path, false).mode;
}

// The page fixture with the shared catalog in its directory and the user's own copy in a
// configuration folder of the test's.
struct SharedInstall : PageFixture {
    QTemporaryDir config;
    // Only builds the path. The folder does not exist until a test or a save makes it.
    QString folder() const { return config.filePath(u"tolvane"_s); }
    QString copy() const { return folder() + u"/datatype.dat"_s; }

    // Loads at once, so a copy or a bad folder a test needs must be in place before this call.
    bool open(const QByteArray& shared) {
        if (!dir.isValid() || !config.isValid() || !writeFile(shared))
            return false;
        data = newDataRoot();
        // Has to come before LoadDataType(), which chooses between the copy and the shared
        // catalog.
        data->DataTypes().setOwnCopy(copy());
        data->DataTypes().LoadDataType();
        window = std::make_unique<frmMain>(data, version);
        if (!showWindow())
            return false;
        page = window->findChild<DataTypePage*>(u"pctDataType"_s);
        if (!page)
            return false;
        clickTab(1);
        return QTest::qWaitFor([&] { return page->isVisible(); });
    }

    // Reports nothing itself; callers read the status bar or an ErrorRecorder to learn how the
    // save went.
    void addAndSave(const QString& name, const QString& prefix) {
        type(edit(u"txtDataTypeName"_s), name);
        type(edit(u"txtPrefix"_s), prefix);
        click(button(u"cmdSaveType"_s));
    }
};
} // namespace

void TestOwnCopy::loadReadsTheCopyOnceItExists_data() {
    QTest::addColumn<bool>("copyExists");
    QTest::addColumn<QStringList>("lines");
    QTest::newRow("no copy yet: the shared catalog") << false << QStringList{u"String"_s, u"Collection"_s};
    QTest::newRow("a copy: the user's own") << true << QStringList{u"Worksheet"_s};
}

void TestOwnCopy::loadReadsTheCopyOnceItExists() {
    QFETCH(bool, copyExists);
    QFETCH(QStringList, lines);
    SharedInstall f;
    QVERIFY(f.config.isValid());
    if (copyExists) {
        QVERIFY(QDir().mkdir(f.folder()));
        QFile copy(f.copy());
        QVERIFY(copy.open(QIODevice::WriteOnly));
        QVERIFY(copy.write(oneType("Worksheet", "wks")) > 0);
    }

    QVERIFY(f.open(PageFixture::twoTypes()));

    QCOMPARE(f.lines(), lines);
    QCOMPARE(f.comboItems(), lines);
    // The parameter name follows the same file as the types: the copy replaces the shared catalog
    // and is not merged with it.
    QCOMPARE(f.edit(u"txtParameter"_s)->text(), copyExists ? u"vMine"_s : u"vNewValue"_s);
    // Restoring reads the same file again.
    f.click(f.button(u"cmdUndoType"_s));
    QCOMPARE(f.lines(), lines);
}

void TestOwnCopy::firstSaveMakesTheCopyAndSaysWhere() {
    SharedInstall f;
    QVERIFY(f.open(PageFixture::twoTypes()));
    QVERIFY(!QFileInfo::exists(f.folder()));

    f.addAndSave(u"Worksheet"_s, u"wks"_s);

    // The line may cut the path; its accessible description then holds the whole message.
    const QString description = f.statusBar()->accessibleDescription();
    const QString line = description.isEmpty() ? f.status() : description;
    QCOMPARE(line, Saved + u"この利用者用に作りました: "_s + f.copy());
    QCOMPARE(f.fileBytes(), PageFixture::twoTypes());
    QCOMPARE(modeOf(f.folder()), 0700u);
    QCOMPARE(modeOf(f.copy()), 0600u);
    QCOMPARE(bytesOf(f.copy()),
             PageFixture::twoTypes() + "[2]\r\nType=Worksheet\r\nPrefix=wks\r\nIsObject=0\r\n");
    QCOMPARE(f.comboItems(), (QStringList{u"String"_s, u"Collection"_s, u"Worksheet"_s}));

    // Said once: the next save writes the copy without a word about it.
    f.addAndSave(u"Range"_s, u"rng"_s);
    QCOMPARE(f.status(), Saved);
    QVERIFY(bytesOf(f.copy()).contains("Type=Range"));
    QCOMPARE(f.fileBytes(), PageFixture::twoTypes());

    // A restore reads the copy, not the shared catalog.
    f.click(f.button(u"cmdUndoType"_s));
    QCOMPARE(f.lines(), (QStringList{u"String"_s, u"Collection"_s, u"Worksheet"_s, u"Range"_s}));
}

void TestOwnCopy::refusedCopyFolderKeepsEverything_data() {
    QTest::addColumn<QString>("setUp");
    QTest::addColumn<QString>("reason");
    QTest::newRow("a file where the folder would be") << u"file"_s << u"フォルダではありません"_s;
    QTest::newRow("a folder others may write to")
        << u"open folder"_s << u"他の利用者も使えます (モード 0777)"_s;
}

void TestOwnCopy::refusedCopyFolderKeepsEverything() {
    QFETCH(QString, setUp);
    QFETCH(QString, reason);
    ErrorRecorder errors;
    SharedInstall f;
    QVERIFY(f.config.isValid());
    if (setUp == u"file"_s) {
        // Opening for writing creates an empty file under the folder's name.
        QFile file(f.folder());
        QVERIFY(file.open(QIODevice::WriteOnly));
    } else {
        QVERIFY(QDir().mkdir(f.folder()));
        // The mode is set separately because the one given at creation is cut down by the
        // process's umask.
        QCOMPARE(::chmod(QFile::encodeName(f.folder()).constData(), 0777), 0);
    }
    // The unusable folder must not stop the window from opening; the refusal comes with the save.
    QVERIFY(f.open(PageFixture::twoTypes()));

    f.addAndSave(u"Worksheet"_s, u"wks"_s);

    // Also guards the index below, since a failed comparison leaves the test.
    QCOMPARE(errors.errors.size(), 1);
    QCOMPARE(errors.errors[0].place, u"clsDataTypes commitDataFile"_s);
    QCOMPARE(errors.errors[0].number, 75);
    const QString text = errors.errors[0].description;
    QVERIFY2(text.startsWith(
                 u"パス名が無効です。\r\nデータファイルのフォルダ %1 は使えません: "_s.arg(f.folder())),
             qPrintable(text));
    QVERIFY2(text.contains(reason), qPrintable(text));
    QCOMPARE(f.status(), SaveFailed);
    QCOMPARE(f.fileBytes(), PageFixture::twoTypes());
    QVERIFY(!QFileInfo::exists(f.copy()));
    // Nothing typed is lost.
    QCOMPARE(f.lines(), (QStringList{u"String"_s, u"Collection"_s, u"Worksheet"_s}));
}

QTEST_MAIN(TestOwnCopy)
#include "tst_own_copy.moc"
