#include "PlatformFiles.h"

#include "VbError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <cerrno>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>
#include <vector>

namespace PlatformFiles {

namespace {

Status statusFrom(const struct stat& info) {
    Status status;
    if (S_ISREG(info.st_mode))
        status.kind = Kind::Regular;
    else if (S_ISDIR(info.st_mode))
        status.kind = Kind::Directory;
    else
        status.kind = Kind::Other;
    status.owner = info.st_uid;
    status.group = info.st_gid;
    // Drops the file-type bits but keeps set-id and sticky: 0100644 becomes 0644.
    status.mode = info.st_mode & 07777;
    status.size = info.st_size;
    status.device = static_cast<std::uint64_t>(info.st_dev);
    status.inode = static_cast<std::uint64_t>(info.st_ino);
    return status;
}

// open(2) retried across signals.
int openRetrying(const QByteArray& path, int flags, mode_t mode = 0) {
    int descriptor;
    do {
        // The mode counts only with O_CREAT, so callers that open something existing leave it 0.
        descriptor = ::open(path.constData(), flags, mode);
    } while (descriptor < 0 && errno == EINTR);
    return descriptor;
}

} // namespace

Status statusOf(const QString& fileName, bool followLinks) {
    const QByteArray path = QFile::encodeName(fileName);
    struct stat info {};
    if ((followLinks ? ::stat(path.constData(), &info) : ::lstat(path.constData(), &info)) != 0) {
        // kind stays Missing whatever the reason, so only error tells an absent file (ENOENT) from
        // one behind a closed folder (EACCES).
        Status missing;
        missing.error = errno;
        return missing;
    }
    return statusFrom(info);
}

namespace {

// Has three outcomes: a failed call sets error; a name that reaches something else leaves error 0
// and descriptor -1, with status.kind telling what it was; a regular file gives a descriptor the
// caller must close.
OpenedFile openRegular(const QString& fileName, int extraFlags) {
    OpenedFile opened;
    // O_NONBLOCK: opening a FIFO with no writer, or a device, must not wait; for a regular file it
    // changes nothing. The kind is taken from the opened descriptor, not from the name again.
    const int descriptor =
        openRetrying(QFile::encodeName(fileName), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC | extraFlags);
    if (descriptor < 0) {
        opened.error = errno;
        return opened;
    }
    struct stat info {};
    if (::fstat(descriptor, &info) != 0) {
        // Taken before close, which may overwrite errno.
        opened.error = errno;
        ::close(descriptor);
        return opened;
    }
    opened.status = statusFrom(info);
    if (opened.status.kind != Kind::Regular) {
        ::close(descriptor);
        return opened;
    }
    // Reads block as usual from here.
    ::fcntl(descriptor, F_SETFL, ::fcntl(descriptor, F_GETFL) & ~O_NONBLOCK);
    opened.descriptor = descriptor;
    return opened;
}

} // namespace

OpenedFile openForReading(const QString& fileName) {
    return openRegular(fileName, 0);
}

OpenedFile openEntryForReading(const QString& fileName) {
    return openRegular(fileName, O_NOFOLLOW);
}

void closeDescriptor(int descriptor) {
    if (descriptor >= 0)
        ::close(descriptor);
}

QString linkTarget(const QString& fileName) {
    QString name = fileName;
    // As many links as the system itself follows; a longer chain is left to the open to refuse.
    for (int hops = 0; hops < 40; ++hops) {
        const QByteArray path = QFile::encodeName(name);
        QByteArray target(4096, Qt::Uninitialized);
        const ssize_t length =
            ::readlink(path.constData(), target.data(), static_cast<size_t>(target.size()));
        // The usual way out: readlink fails with EINVAL on a name that is no link. A result that
        // fills the buffer may have been cut, since readlink does not report that, so it ends the
        // chain too.
        if (length < 0 || length >= target.size())
            return name;
        target.truncate(length);
        const QString next = QFile::decodeName(target);
        // A relative target starts from the folder of the link: /a/b/link pointing to ../c gives
        // /a/c.
        name = QDir::isAbsolutePath(next) ? QDir::cleanPath(next)
                                          : QDir::cleanPath(QFileInfo(name).absolutePath() + u'/' + next);
    }
    return name;
}

CreatedFile createUnique(const QString& directory, const QString& prefix) {
    static constexpr char Letters[] = "0123456789abcdefghijklmnopqrstuvwxyz";
    CreatedFile created;
    for (int attempt = 0; attempt < 100; ++attempt) {
        QString name = prefix;
        for (int i = 0; i < 12; ++i)
            name += QLatin1Char(Letters[QRandomGenerator::system()->bounded(36)]);
        const QString path = QDir(directory).filePath(name);
        // O_EXCL makes the open fail when the name exists, even as a dangling link, so an existing
        // file is never opened or emptied. Only that failure (EEXIST) is worth another name; a
        // full disk or a closed folder would fail again.
        const int descriptor =
            openRetrying(QFile::encodeName(path), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (descriptor >= 0) {
            created.descriptor = descriptor;
            created.fileName = path;
            return created;
        }
        created.error = errno;
        if (errno != EEXIST)
            return created;
    }
    return created;
}

void giveDefaultMode(int descriptor) {
    // The umask can be read only by setting it, so it is put back at once. With a umask of 027 the
    // file gets 0640.
    const mode_t mask = ::umask(022);
    ::umask(mask);
    (void)::fchmod(descriptor, 0666 & ~mask);
}

int writeAll(int descriptor, const QByteArray& bytes) {
    const char* data = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        // write may take fewer bytes than offered: of 10 it may take 4, and the next round offers
        // the other 6. An empty array skips the loop and counts as written.
        const ssize_t written = ::write(descriptor, data, static_cast<size_t>(left));
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        data += written;
        left -= written;
    }
    return 0;
}

int syncToDisk(int descriptor) {
    return ::fsync(descriptor) == 0 ? 0 : errno;
}

int closeChecked(int descriptor) {
    // Linux closes the descriptor even when close reports an error; it is never retried.
    return ::close(descriptor) == 0 || errno == EINTR ? 0 : errno;
}

// An existing target is replaced in one step, so readers find either the old file or the new one.
// Both names must lie on one file system, else the call fails with EXDEV.
int renameEntry(const QString& from, const QString& to) {
    return ::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0 ? 0 : errno;
}

// A rename is sure to survive a power loss only once the folder holding the name is synced, so
// this belongs after renameEntry.
int syncDirectory(const QString& directory) {
    const int descriptor = openRetrying(QFile::encodeName(directory), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor < 0)
        return errno;
    // Kept before close can change errno.
    const int result = ::fsync(descriptor) == 0 ? 0 : errno;
    ::close(descriptor);
    return result;
}

// Removes a link itself, not its target; a directory is refused.
int removeEntry(const QString& fileName) {
    return ::unlink(QFile::encodeName(fileName).constData()) == 0 ? 0 : errno;
}

void takeIdentity(int descriptor, const Status& original) {
    struct stat info {};
    if (::fstat(descriptor, &info) != 0)
        return;
    if (info.st_uid != original.owner || info.st_gid != original.group) {
        // Root gives the file back to its owner; another user may still keep the group when they
        // belong to it. What the system refuses stays as it is.
        if (::fchown(descriptor, original.owner, original.group) != 0 &&
            ::fchown(descriptor, static_cast<uid_t>(-1), original.group) != 0) {
            // Neither was allowed: the file keeps this user as its owner.
        }
    }
    // After fchown, which may clear set-id bits.
    (void)::fchmod(descriptor, original.mode);
}

std::uint32_t currentUserId() {
    return ::geteuid();
}

QString homeDirectoryOf(std::uint32_t user) {
    const long suggested = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    // sysconf gives -1 when it knows no limit, and its value is only a hint, so the loop below
    // still has to grow the buffer.
    std::vector<char> buffer(suggested > 0 ? static_cast<std::size_t>(suggested) : 4096);
    for (;;) {
        struct passwd entry {};
        struct passwd* found = nullptr;
        const int error = ::getpwuid_r(user, &entry, buffer.data(), buffer.size(), &found);
        // ERANGE means the entry did not fit. From 4096 bytes the buffer doubles up to 1 MiB; an
        // entry too large even for that counts as no home.
        if (error == ERANGE && buffer.size() < (std::size_t(1) << 20)) {
            buffer.resize(buffer.size() * 2);
            continue;
        }
        // An unknown user is no error to getpwuid_r: it returns 0 and leaves found null, so both
        // are tested.
        if (error != 0 || !found || !found->pw_dir || found->pw_dir[0] != '/')
            return QString();
        const QByteArray home(found->pw_dir);
        const QString name = QFile::decodeName(home);
        // A home whose name is no valid text is still reached, through a handle.
        return QFile::encodeName(name) == home ? name : directoryByHandle(home);
    }
}

// Two paths reach the same thing when device and inode both match. Failed lookups all carry 0 and
// 0, so error has to be checked before comparing.
Identity identityOf(const QString& path) {
    struct stat info {};
    Identity identity;
    if (::stat(QFile::encodeName(path).constData(), &info) != 0) {
        identity.error = errno;
        return identity;
    }
    identity.device = info.st_dev;
    identity.inode = info.st_ino;
    return identity;
}

namespace {

// Gives the first reason that applies. lstat does not follow links, so a link to a proper folder
// is still NotADirectory. Mode 0755 fails Private (0755 & 077 is 055) but passes ReadableByOthers
// (0755 & 022 is 0); 0775 fails both.
OwnDirectory checkOwnDirectory(const QString& path, Openness openness) {
    OwnDirectory checked;
    checked.path = path;
    struct stat info {};
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0) {
        checked.refusal = Refusal::CannotCreate;
        checked.error = errno;
    } else if (!S_ISDIR(info.st_mode)) {
        checked.refusal = Refusal::NotADirectory;
    } else if (info.st_uid != ::geteuid()) {
        checked.refusal = Refusal::OtherOwner;
        checked.owner = info.st_uid;
    } else if ((info.st_mode & (openness == Openness::Private ? 077 : 022)) != 0) {
        checked.refusal = Refusal::OpenToOthers;
        checked.mode = info.st_mode & 07777;
    }
    return checked;
}

} // namespace

OwnDirectory ownDirectory(const QString& path, Openness openness) {
    const QByteArray name = QFile::encodeName(path);
    // An existing folder makes mkdir fail with EEXIST, which is the normal case and goes straight
    // to the check. Only ENOENT, a missing parent, needs more work.
    if (::mkdir(name.constData(), 0700) != 0 && errno == ENOENT) {
        // Missing parents are made as private as the folder itself; only the last one is checked,
        // since whoever could change a parent owns the user's files already.
        const qsizetype parent = path.lastIndexOf(u'/');
        // Ends the recursion: /x has its slash at 0 and a bare name has none (-1), so neither has
        // a parent to make.
        if (parent > 0) {
            const OwnDirectory above = ownDirectory(path.left(parent), Openness::ReadableByOthers);
            if (above.refusal == Refusal::CannotCreate) {
                OwnDirectory refused = above;
                // The caller hears about the folder it asked for, with the errno of the parent
                // that failed.
                refused.path = path;
                return refused;
            }
        }
        (void)::mkdir(name.constData(), 0700);
    }
    // Runs on a folder made just now as well, so one that somebody else put there in the meantime
    // is judged by the same rules.
    return checkOwnDirectory(path, openness);
}

QString refusalText(const QString& what, const OwnDirectory& refused) {
    QString why;
    switch (refused.refusal) {
    case Refusal::None:
        return QString();
    case Refusal::NoHome:
        // makeLockDirectory leaves path empty when there is no usable home entry, and fills it
        // when the entry names a folder that is not there.
        return refused.path.isEmpty()
                   ? QStringLiteral("%1を置くホームフォルダが、この利用者のパスワード情報にありません。")
                         .arg(what)
                   : QStringLiteral("%1を置くホームフォルダ %2 がありません。").arg(what, refused.path);
    case Refusal::CannotCreate:
        why = QStringLiteral("作成できません (%1)。").arg(qt_error_string(refused.error));
        break;
    case Refusal::NotADirectory:
        why = QStringLiteral("フォルダではありません (ファイルかリンクです)。");
        break;
    case Refusal::OtherOwner:
        why = QStringLiteral("他の利用者 (uid %1) のものです。").arg(refused.owner);
        break;
    case Refusal::OpenToOthers:
        // Octal, padded to four digits: mode 0775 reads 0775.
        why = QStringLiteral("他の利用者も使えます (モード %1)。").arg(refused.mode, 4, 8, QLatin1Char('0'));
        break;
    }
    // One arg call with three values replaces the markers together, so a path that contains %3 is
    // not filled in by mistake.
    return QStringLiteral("%1 %2 は使えません: %3").arg(what, refused.path, why);
}

bool isPrivateDirectory(const QString& path) {
    return checkOwnDirectory(path, Openness::Private).taken();
}

QString privateDirectory(const QString& path) {
    return ownDirectory(path, Openness::Private).taken() ? path : QString();
}

QString lockDirectoryFor(std::uint32_t user) {
    // Not $XDG_STATE_HOME nor the runtime directory: two starts that saw different settings, or a
    // session that came or went in between, would lock in two places and both run.
    const QString home = homeDirectoryOf(user);
    return home.isEmpty() ? QString() : home + QStringLiteral("/.local/state/tolvane");
}

OwnDirectory makeLockDirectory() {
    const std::uint32_t user = ::geteuid();
    const QString home = homeDirectoryOf(user);
    // The home directory itself is never made here.
    if (home.isEmpty() || statusOf(home, true).kind != Kind::Directory) {
        OwnDirectory refused;
        refused.path = home;
        refused.refusal = Refusal::NoHome;
        return refused;
    }
    const QString path = lockDirectoryFor(user);
    const OwnDirectory made = ownDirectory(path, Openness::Private);
    // A folder of the user's that others may look into but not change (made by hand, or by a tool
    // under a umask of 022): no one else can have put anything into it, so it is closed again
    // rather than refused. A folder others may write to stays refused: what is in it is unknown.
    if (made.refusal != Refusal::OpenToOthers || (made.mode & 022) != 0)
        return made;
    const int folder = openRetrying(QFile::encodeName(path), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (folder < 0)
        return made;
    struct stat info {};
    if (::fstat(folder, &info) == 0 && info.st_uid == user && (info.st_mode & 022) == 0)
        (void)::fchmod(folder, info.st_mode & 07700);
    ::close(folder);
    return checkOwnDirectory(path, Openness::Private);
}

void checkOwnCopyFolder(const QString& fileName) {
    // Only a copy that is there is read; without one the shared catalog is, and a save checks the
    // folder before it writes.
    if (statusOf(fileName, false).kind == Kind::Missing)
        return;
    const QString folder = QFileInfo(fileName).path();
    const OwnDirectory checked = checkOwnDirectory(folder, Openness::ReadableByOthers);
    if (!checked.taken())
        throw refusedFolder(QStringLiteral("データファイルのフォルダ"), checked);
}

VbError refusedFolder(const QString& what, const OwnDirectory& refused) {
    return VbError::pathFileAccess().explained(refusalText(what, refused));
}

bool isSharedInstallation(const QString& programDirectory) {
    // Ownership decides, not write permission; a folder whose status cannot be taken counts as not
    // shared.
    const Status folder = statusOf(programDirectory, true);
    return folder.kind == Kind::Directory && folder.owner != ::geteuid();
}

QString userCatalogDirectory() {
    // An unset variable gives an empty array, which fails the test for a leading slash and falls
    // through to the home directory.
    const QByteArray configured = qgetenv("XDG_CONFIG_HOME");
    // A relative setting is to be ignored, as the base directory rules say.
    if (configured.startsWith('/'))
        return QFile::decodeName(configured) + QStringLiteral("/tolvane");
    const QString home = homeDirectoryOf(::geteuid());
    return home.isEmpty() ? QString() : home + QStringLiteral("/.config/tolvane");
}

QByteArray executablePath() {
    QByteArray path(4096, Qt::Uninitialized);
    for (;;) {
        const ssize_t length = ::readlink("/proc/self/exe", path.data(), static_cast<size_t>(path.size()));
        if (length < 0)
            return QByteArray();
        // A length equal to the buffer may mean a cut path, so only a shorter one is accepted;
        // otherwise the buffer doubles and the link is read again.
        if (length < path.size()) {
            path.truncate(length);
            return path;
        }
        path.resize(path.size() * 2);
    }
}

QString directoryByHandle(const QByteArray& directory) {
    // Deliberately never closed: the name below is valid for as long as the descriptor is.
    const int descriptor = openRetrying(directory, O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (descriptor < 0)
        return QString();
    // Only this process can use the name: /proc/self means whichever process looks it up, and the
    // number is one of its own descriptors.
    return QStringLiteral("/proc/self/fd/%1").arg(descriptor);
}

} // namespace PlatformFiles
