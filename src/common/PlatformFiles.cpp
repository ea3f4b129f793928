#include "PlatformFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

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
        descriptor = ::open(path.constData(), flags, mode);
    } while (descriptor < 0 && errno == EINTR);
    return descriptor;
}

} // namespace

Status statusOf(const QString& fileName, bool followLinks) {
    const QByteArray path = QFile::encodeName(fileName);
    struct stat info {};
    if ((followLinks ? ::stat(path.constData(), &info) : ::lstat(path.constData(), &info)) != 0) {
        Status missing;
        missing.error = errno;
        return missing;
    }
    return statusFrom(info);
}

namespace {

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
        if (length < 0 || length >= target.size())
            return name;
        target.truncate(length);
        const QString next = QFile::decodeName(target);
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
    const mode_t mask = ::umask(022);
    ::umask(mask);
    (void)::fchmod(descriptor, 0666 & ~mask);
}

int writeAll(int descriptor, const QByteArray& bytes) {
    const char* data = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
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

int renameEntry(const QString& from, const QString& to) {
    return ::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0 ? 0 : errno;
}

int syncDirectory(const QString& directory) {
    const int descriptor = openRetrying(QFile::encodeName(directory), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor < 0)
        return errno;
    const int result = ::fsync(descriptor) == 0 ? 0 : errno;
    ::close(descriptor);
    return result;
}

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
        if (::fchown(descriptor, original.owner, original.group) != 0)
            (void)::fchown(descriptor, static_cast<uid_t>(-1), original.group);
    }
    // After fchown, which may clear set-id bits.
    (void)::fchmod(descriptor, original.mode);
}

std::uint32_t currentUserId() {
    return ::geteuid();
}

bool isPrivateDirectory(const QString& path) {
    struct stat info {};
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0)
        return false;
    return S_ISDIR(info.st_mode) && info.st_uid == ::geteuid() && (info.st_mode & 077) == 0;
}

QString privateDirectory(const QString& path) {
    if (::mkdir(QFile::encodeName(path).constData(), 0700) != 0 && errno != EEXIST)
        return QString();
    return isPrivateDirectory(path) ? path : QString();
}

QString lockDirectoryFor(std::uint32_t user) {
    const QString runtime = QStringLiteral("/run/user/%1").arg(user);
    if (user == ::geteuid() ? isPrivateDirectory(runtime) : QFile::exists(runtime))
        return runtime;
    return QStringLiteral("/tmp/tolvane-%1").arg(user);
}

QByteArray executablePath() {
    QByteArray path(4096, Qt::Uninitialized);
    for (;;) {
        const ssize_t length = ::readlink("/proc/self/exe", path.data(), static_cast<size_t>(path.size()));
        if (length < 0)
            return QByteArray();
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
    return QStringLiteral("/proc/self/fd/%1").arg(descriptor);
}

} // namespace PlatformFiles
