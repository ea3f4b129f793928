#include "common/FileIo.h"
#include "pages/datatype/PageFixture.h"
#include "support/Recorders.h"
#include "support/TestFiles.h"

#include <QDir>
#include <QScopeGuard>
#include <QSignalSpy>
#include <csignal>
#include <functional>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

// Saving the data type page while the system refuses a step of the write: whatever is refused, the
// old file stays byte for byte, the catalog keeps what the file has, the page keeps the user's work,
// the user sees the error report and then the save's failure message, and once the cause is gone the
// same save goes through.
//
// Faults come through two seams: the data file's test hook (FileIo::installFaultHook) refuses a
// chosen step as the system would; and real refusals from the system: a small file system mounted for
// the test (a full one, a read-only one; when the test runs as root, in a mount namespace of its own),
// a directory without write permission (when not root) and a file size limit that cuts the write.

namespace {

const QString Failed = u"警告 : データ保存処理に失敗しました"_s;
const QString Saved = u"確認 : 保存処理が終了しました。"_s;
const QString SavedWithBackup =
    u"確認 : 保存処理が終了しました。元の内容は datatype.dat.bak に残しました。"_s;

// Set in main: mounts made by this process are seen by it alone.
bool privateMounts = false;

QByteArray record(int section, const QByteArray& type, const QByteArray& prefix, int isObject) {
    return '[' + QByteArray::number(section) + "]\r\nType=" + type + "\r\nPrefix=" + prefix +
           "\r\nIsObject=" + QByteArray::number(isObject) + "\r\n";
}

QByteArray parameter(const QByteArray& name) {
    return "[Parameter]\r\nParameter=" + name + "\r\n";
}

bool fillUp(const QString& directory) {
    QFile filler(QDir(directory).filePath(u"filler"_s));
    if (!filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return false;
    const QByteArray block(4096, 'f');
    while (filler.write(block) == block.size()) {
    }
    return true;
}

} // namespace

class tst_catalog_faults : public QObject {
    Q_OBJECT

private slots:
    void refusedSaveLosesNothing_data();
    void refusedSaveLosesNothing();
    void refusedRecordLosesNothing_data();
    void refusedRecordLosesNothing();
};

void tst_catalog_faults::refusedSaveLosesNothing_data() {
    QTest::addColumn<QString>("fault");
    QTest::addColumn<int>("number");
    // Through the hook, one step after the other (a refused write and a refused replace of the old
    // file are rows of tst_datatype_file).
    QTest::newRow("open refused: read-only directory") << u"hook open denied"_s << 70;
    QTest::newRow("open refused otherwise") << u"hook open other"_s << 75;
    QTest::newRow("write refused otherwise") << u"hook write other"_s << 75;
    QTest::newRow("flush refused: full disk") << u"hook flush full"_s << 61;
    QTest::newRow("replace refused: permission denied") << u"hook commit denied"_s << 70;
    // From the system itself.
    QTest::newRow("full file system") << u"full file system"_s << 61;
    QTest::newRow("read-only file system") << u"read-only file system"_s << 70;
    QTest::newRow("directory without write permission") << u"read-only directory"_s << 70;
    QTest::newRow("file size limit cuts the write") << u"file size limit"_s << 75;
}

void tst_catalog_faults::refusedSaveLosesNothing() {
    QFETCH(QString, fault);
    QFETCH(int, number);

    ErrorRecorder errors;
    PageFixture f;
    QVERIFY(f.dir.isValid());
    // Takes the fault away; then, after everything else, what the test mounted goes.
    std::function<void()> lift = [] {};
    std::function<void()> release = [] {};
    const auto cleanUp = qScopeGuard([&] {
        lift();
        release();
    });
    const auto hook = [&](FileIo::Step refused, FileIo::Fault kind) {
        FileIo::FaultHook previous =
            FileIo::installFaultHook([refused, kind](FileIo::Step step, const QString&) {
                return step == refused ? kind : FileIo::Fault::None;
            });
        lift = [previous] { FileIo::installFaultHook(previous); };
    };
    const QByteArray path = QFile::encodeName(f.dir.path());
    if (fault.startsWith(u"hook"_s)) {
        const QStringList parts = fault.split(u' ');
        const FileIo::Step step = parts[1] == u"open"_s    ? FileIo::Step::Open
                                  : parts[1] == u"write"_s ? FileIo::Step::Write
                                  : parts[1] == u"flush"_s ? FileIo::Step::Flush
                                                           : FileIo::Step::Commit;
        const FileIo::Fault kind = parts[2] == u"denied"_s ? FileIo::Fault::PermissionDenied
                                   : parts[2] == u"full"_s ? FileIo::Fault::DiskFull
                                                           : FileIo::Fault::Other;
        QVERIFY(f.open());
        hook(step, kind);
    } else if (fault == u"full file system"_s || fault == u"read-only file system"_s) {
        if (!privateMounts)
            QSKIP("mounting a file system needs root and a mount namespace of the test's own");
        QVERIFY(mount("tolvane-test", path.constData(), "tmpfs", 0, "size=64k") == 0);
        release = [path] { umount2(path.constData(), MNT_DETACH); };
        QVERIFY(f.open());
        if (fault == u"full file system"_s) {
            QVERIFY(fillUp(f.dir.path()));
            lift = [&f] { QFile::remove(f.dir.filePath(u"filler"_s)); };
        } else {
            QVERIFY(mount(nullptr, path.constData(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) == 0);
            lift = [path] { mount(nullptr, path.constData(), nullptr, MS_REMOUNT, nullptr); };
        }
    } else if (fault == u"read-only directory"_s) {
        if (geteuid() == 0)
            QSKIP("root writes into any directory");
        QVERIFY(f.open());
        QVERIFY(QFile::setPermissions(f.dir.path(), QFile::ReadOwner | QFile::ExeOwner));
        lift = [&f] {
            QFile::setPermissions(f.dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        };
    } else {
        QVERIFY(f.open());
        // Beyond the limit the system refuses the write with EFBIG, and signals SIGXFSZ.
        rlimit previous{};
        QVERIFY(getrlimit(RLIMIT_FSIZE, &previous) == 0);
        const auto handler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit cut = previous;
        cut.rlim_cur = 64;
        QVERIFY(setrlimit(RLIMIT_FSIZE, &cut) == 0);
        lift = [previous, handler] {
            setrlimit(RLIMIT_FSIZE, &previous);
            std::signal(SIGXFSZ, handler);
        };
    }
    const QByteArray before = f.fileBytes();
    const QStringList comboBefore = f.comboItems();
    const QStringList filesBefore = QDir(f.dir.path()).entryList(QDir::Files | QDir::Hidden);

    // The failure message must come after the error report.
    qsizetype reportsBeforeMessage = -1;
    QObject::connect(f.window->findChild<QStatusBar*>(), &QStatusBar::messageChanged, f.window.get(),
                     [&](const QString& text) {
                         if (text == Failed)
                             reportsBeforeMessage = errors.errors.size();
                     });
    QSignalSpy changed(&f.catalog(), &clsDataTypes::ParameterChanged);
    f.clickLine(1);
    PageFixture::click(f.button(QStringLiteral("cmdMoveType_0")));
    PageFixture::type(f.edit(QStringLiteral("txtParameter")), QStringLiteral("vArg"));
    PageFixture::click(f.button(QStringLiteral("cmdSaveType")));

    QCOMPARE(errors.places(), QStringList{u"clsDataTypes commitDataFile"_s});
    QCOMPARE(errors.errors[0].number, number);
    QCOMPARE(reportsBeforeMessage, 1);
    QCOMPARE(f.status(), Failed);
    QVERIFY(f.fileBytes() == before);
    // No temporary file is left behind.
    QCOMPARE(QDir(f.dir.path()).entryList(QDir::Files | QDir::Hidden), filesBefore);
    // The catalog holds what the file holds; the name typed went in and came back out.
    QCOMPARE(changed.count(), 2);
    QCOMPARE(f.catalog().Parameter(), u"vNewValue"_s);
    QCOMPARE(f.data->Properties().Parameter(), u"vNewValue"_s);
    QCOMPARE(f.records(), (QStringList{u"String/str/0"_s, u"Collection/col/1"_s}));
    QCOMPARE(f.comboItems(), comboBefore);
    // The user's work is still on the page.
    QCOMPARE(f.lines(), (QStringList{u"Collection"_s, u"String"_s}));
    QCOMPARE(f.edit(QStringLiteral("txtParameter"))->text(), u"vArg"_s);

    // With the cause gone, the same save goes through.
    lift();
    lift = [] {};
    errors.errors.clear();
    QVERIFY(f.activate());
    PageFixture::click(f.button(QStringLiteral("cmdSaveType")));
    QVERIFY(errors.errors.isEmpty());
    QCOMPARE(f.status(), Saved);
    QVERIFY(f.fileBytes() ==
            parameter("vArg") + record(0, "Collection", "col", 1) + record(1, "String", "str", 0));
    QCOMPARE(f.catalog().Parameter(), u"vArg"_s);
    QCOMPARE(f.comboItems(), (QStringList{u"Collection"_s, u"String"_s}));
}

void tst_catalog_faults::refusedRecordLosesNothing_data() {
    QTest::addColumn<int>("position");
    // The type name of one record, read from a damaged file, has no code page 932 form: its write
    // is refused, whichever record of the save it is.
    QTest::newRow("first record's write refused") << 0;
    QTest::newRow("middle record's write refused") << 1;
    QTest::newRow("last record's write refused") << 2;
}

void tst_catalog_faults::refusedRecordLosesNothing() {
    QFETCH(int, position);

    const QList<std::pair<QByteArray, QByteArray>> good{
        {"String", "str"}, {"Long", "lng"}, {"Object", "obj"}};
    QList<std::pair<QByteArray, QByteArray>> types = good;
    types.insert(position, {"Bad\xEF\xBB", "bad"}); // an unassigned pair: read as U+FFFD
    QByteArray file = parameter("vNewValue");
    for (int i = 0; i < types.size(); ++i)
        file += record(i, types[i].first, types[i].second, 0);

    ErrorRecorder errors;
    PageFixture f;
    QVERIFY(f.open(file));
    QCOMPARE(f.lines().size(), 4);
    QCOMPARE(f.lines()[position], u"Bad\uFFFD"_s);
    const QStringList recordsBefore = f.records();
    const QStringList comboBefore = f.comboItems();

    PageFixture::type(f.edit(QStringLiteral("txtParameter")), QStringLiteral("vArg"));
    PageFixture::click(f.button(QStringLiteral("cmdSaveType")));

    QCOMPARE(errors.places(), QStringList{u"clsDataTypes msb_WriteIni"_s});
    QCOMPARE(errors.errors[0].number, 5);
    QCOMPARE(f.status(), Failed);
    QVERIFY(f.fileBytes() == file);
    QCOMPARE(QDir(f.dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{u"datatype.dat"_s});
    QCOMPARE(f.catalog().Parameter(), u"vNewValue"_s);
    QCOMPARE(f.records(), recordsBefore);
    QCOMPARE(f.comboItems(), comboBefore);
    QCOMPARE(f.lines().size(), 4);

    // Once the damaged type is deleted, the others are saved.
    errors.errors.clear();
    QVERIFY(f.activate());
    f.clickLine(position);
    PageFixture::click(f.button(QStringLiteral("cmdDelType")));
    PageFixture::click(f.button(QStringLiteral("cmdSaveType")));
    QVERIFY(errors.errors.isEmpty());
    // The damaged name is no longer in the file, but in the backup with the rest of the old bytes.
    QCOMPARE(f.status(), SavedWithBackup);
    QVERIFY(TestFiles::readAll(f.filePath() + u".bak"_s) == file);
    QByteArray saved = parameter("vArg");
    for (int i = 0; i < good.size(); ++i)
        saved += record(i, good[i].first, good[i].second, 0);
    QVERIFY(f.fileBytes() == saved);
    QCOMPARE(f.comboItems(), (QStringList{u"String"_s, u"Long"_s, u"Object"_s}));
}

int main(int argc, char* argv[]) {
    // Before any thread exists: the namespace is then the whole process's.
    privateMounts = geteuid() == 0 && unshare(CLONE_NEWNS) == 0 &&
                    mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
    QApplication application(argc, argv);
    tst_catalog_faults test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_catalog_faults.moc"
