/*
 * Checks which directories PlatformFiles accepts as private to the current user, how it words a
 * refusal, where it puts the user's catalog folder and when it calls an installation shared. The
 * directory tests build a real object inside a fresh QTemporaryDir, picked by the row's setUp
 * word, and then ask about its path. Rows that give something to uid 65534 need root for chown and
 * skip otherwise. The catalog test changes HOME and XDG_CONFIG_HOME for the whole process, so
 * scope guards put both back before the next row.
 */
#include "common/PlatformFiles.h"

#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

// The lock's directory: only one the user alone can create or remove is taken.
class TestPlatformFiles : public QObject {
    Q_OBJECT

private slots:
    void privateDirectory_data();
    void privateDirectory();
    void refusalSaysWhichFolderAndWhy_data();
    void refusalSaysWhichFolderAndWhy();
    void userCatalogDirectory_data();
    void userCatalogDirectory();
    void sharedInstallationIsAFolderOfAnotherUser();
};

// Whatever follows "own " is read as an octal mode, so a row such as "own 0711" needs no new code.
// A word the test body does not know creates nothing and behaves like "missing".
void TestPlatformFiles::privateDirectory_data() {
    QTest::addColumn<QString>("setUp");
    QTest::addColumn<bool>("taken");
    QTest::newRow("missing: made with mode 0700") << u"missing"_s << true;
    QTest::newRow("own, mode 0700") << u"own 0700"_s << true;
    QTest::newRow("own, readable by others") << u"own 0755"_s << false;
    QTest::newRow("own, writable by the group") << u"own 0770"_s << false;
    QTest::newRow("another user's, mode 0700") << u"nobody's"_s << false;
    QTest::newRow("link to an own private directory") << u"link"_s << false;
    QTest::newRow("plain file") << u"file"_s << false;
}

void TestPlatformFiles::privateDirectory() {
    QFETCH(QString, setUp);
    QFETCH(bool, taken);
    QTemporaryDir scratch;
    const QString path = scratch.filePath(u"locks"_s);
    const QByteArray name = QFile::encodeName(path);
    if (setUp.startsWith(u"own "_s) || setUp == u"nobody's"_s) {
        QCOMPARE(::mkdir(name.constData(), 0700), 0);
        // "own 0755" loses four characters and base 8 reads the rest. For "nobody's" the same cut
        // leaves "dy's", which reads as 0, so the branch below sets 0700 again. Unlike mkdir,
        // chmod is not narrowed by the umask.
        QCOMPARE(::chmod(name.constData(), mode_t(setUp.mid(4).toInt(nullptr, 8))), 0);
        if (setUp == u"nobody's"_s) {
            QCOMPARE(::chmod(name.constData(), 0700), 0);
            if (::chown(name.constData(), 65534, 65534) != 0)
                QSKIP("only root can give a directory to another user");
        }
    } else if (setUp == u"link"_s) {
        // The target alone would pass, being private and the user's own, so a refusal can only
        // come from the link itself.
        QVERIFY(QDir().mkdir(scratch.filePath(u"real"_s)));
        QCOMPARE(::chmod(QFile::encodeName(scratch.filePath(u"real"_s)).constData(), 0700), 0);
        QVERIFY(QFile::link(scratch.filePath(u"real"_s), path));
    } else if (setUp == u"file"_s) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
    }

    // This call comes first because in the "missing" row it creates the directory that
    // isPrivateDirectory then looks at. A refusal is an empty string.
    QCOMPARE(PlatformFiles::privateDirectory(path), taken ? path : QString());

    QCOMPARE(PlatformFiles::isPrivateDirectory(path), taken);
    if (taken) {
        struct stat info {};
        // In the "missing" row this shows that the new directory got exactly this mode and owner.
        // The mask keeps the set-id and sticky bits in the comparison and drops the file type.
        QCOMPARE(::lstat(name.constData(), &info), 0);
        QCOMPARE(int(info.st_mode & 07777), 0700);
        QCOMPARE(info.st_uid, ::geteuid());
    }
}

// The reasons are compared letter for letter, with the mode as four octal digits and the owner as
// a number.
void TestPlatformFiles::refusalSaysWhichFolderAndWhy_data() {
    QTest::addColumn<QString>("setUp");
    QTest::addColumn<QString>("why");
    QTest::newRow("a file") << u"file"_s << u"フォルダではありません (ファイルかリンクです)。"_s;
    QTest::newRow("a link") << u"link"_s << u"フォルダではありません (ファイルかリンクです)。"_s;
    QTest::newRow("open to others") << u"0755"_s << u"他の利用者も使えます (モード 0755)。"_s;
    QTest::newRow("another user's") << u"nobody's"_s << u"他の利用者 (uid 65534) のものです。"_s;
    // The system's own words for ENOTDIR, in whatever language it speaks.
    QTest::newRow("under a file") << u"under a file"_s
                                  << u"作成できません (%1)。"_s.arg(qt_error_string(ENOTDIR));
}

void TestPlatformFiles::refusalSaysWhichFolderAndWhy() {
    QFETCH(QString, setUp);
    QFETCH(QString, why);
    QTemporaryDir scratch;
    QString path = scratch.filePath(u"locks"_s);
    const QByteArray name = QFile::encodeName(path);
    if (setUp == u"file"_s || setUp == u"under a file"_s) {
        // For "under a file" the path goes on below this plain file, so making the folder must
        // fail with ENOTDIR.
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        if (setUp == u"under a file"_s)
            path += u"/inner/tolvane"_s;
    } else if (setUp == u"link"_s) {
        QVERIFY(QFile::link(scratch.path(), path));
    } else {
        QCOMPARE(::mkdir(name.constData(), 0700), 0);
        // Another user's folder keeps mode 0700, so that its owner is the only reason left for
        // refusing it.
        QCOMPARE(::chmod(name.constData(), setUp == u"0755"_s ? 0755 : 0700), 0);
        if (setUp == u"nobody's"_s && ::chown(name.constData(), 65534, 65534) != 0)
            QSKIP("only root can give a directory to another user");
    }

    const PlatformFiles::OwnDirectory refused =
        PlatformFiles::ownDirectory(path, PlatformFiles::Openness::Private);

    QVERIFY(!refused.taken());
    QCOMPARE(PlatformFiles::refusalText(u"ロック用のフォルダ"_s, refused),
             u"ロック用のフォルダ %1 は使えません: %2"_s.arg(path, why));
}

void TestPlatformFiles::userCatalogDirectory_data() {
    QTest::addColumn<QByteArray>("setting"); // null: not set
    QTest::addColumn<QString>("folder");     // "~" is the home from the password database
    // A null array leaves the variable unset and an empty one sets it to nothing; both must lead
    // to the same default folder.
    QTest::newRow("not set") << QByteArray() << u"~/.config/tolvane"_s;
    QTest::newRow("empty") << QByteArray("") << u"~/.config/tolvane"_s;
    QTest::newRow("absolute") << QByteArray("/srv/settings") << u"/srv/settings/tolvane"_s;
    QTest::newRow("relative: ignored") << QByteArray("settings") << u"~/.config/tolvane"_s;
}

void TestPlatformFiles::userCatalogDirectory() {
    QFETCH(QByteArray, setting);
    QFETCH(QString, folder);
    const QByteArray saved = qgetenv("XDG_CONFIG_HOME");
    // Kept beside the value, so that a variable that was not set is unset again and not left
    // behind empty.
    const bool wasSet = qEnvironmentVariableIsSet("XDG_CONFIG_HOME");
    const auto restored = qScopeGuard([&] {
        if (wasSet)
            qputenv("XDG_CONFIG_HOME", saved);
        else
            qunsetenv("XDG_CONFIG_HOME");
    });
    // $HOME is not where the home is.
    const QByteArray home = qgetenv("HOME");
    // A result below this folder would show that HOME was used in place of the password database.
    qputenv("HOME", "/nonexistent/elsewhere");
    const auto homeBack = qScopeGuard([&] { qputenv("HOME", home); });
    if (setting.isNull())
        qunsetenv("XDG_CONFIG_HOME");
    else
        qputenv("XDG_CONFIG_HOME", setting);
    const QString passwordHome = PlatformFiles::homeDirectoryOf(PlatformFiles::currentUserId());
    QVERIFY(!passwordHome.isEmpty());

    QCOMPARE(PlatformFiles::userCatalogDirectory(), QString(folder).replace(u"~"_s, passwordHome));
}

// The same folder is asked about before and after its owner changes, so ownership is the one thing
// that differs. A trailing slash must not change the answer.
void TestPlatformFiles::sharedInstallationIsAFolderOfAnotherUser() {
    QTemporaryDir folder;
    QVERIFY(!PlatformFiles::isSharedInstallation(folder.path()));
    if (::chown(QFile::encodeName(folder.path()).constData(), 65534, 65534) != 0)
        QSKIP("only root can give a folder to another user");
    QVERIFY(PlatformFiles::isSharedInstallation(folder.path()));
    QVERIFY(PlatformFiles::isSharedInstallation(folder.path() + u"/"_s));
}

QTEST_GUILESS_MAIN(TestPlatformFiles)
#include "tst_platformfiles.moc"
