#include "FileIo.h"

#include "VbError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <algorithm>
#include <cerrno>
#include <utility>

using namespace Qt::StringLiterals;

namespace {

FileIo::FaultHook& installedFaultHook() {
    static FileIo::FaultHook hook;
    return hook;
}

FileIo::FlushObserver& installedFlushObserver() {
    static FileIo::FlushObserver observer;
    return observer;
}

FileIo::Fault injectedFault(FileIo::Step step, const QString& fileName) {
    const auto& hook = installedFaultHook();
    return hook ? hook(step, fileName) : FileIo::Fault::None;
}

VbError errorFor(FileIo::Fault fault) {
    switch (fault) {
    case FileIo::Fault::PermissionDenied:
        return VbError::permissionDenied();
    case FileIo::Fault::DiskFull:
        return VbError::diskFull();
    default:
        return VbError::pathFileAccess();
    }
}

// errno as the failing call left it, in the Visual Basic runtime's terms.
VbError systemError(int number) {
    switch (number) {
    case ENOSPC:
    case EDQUOT:
        return VbError::diskFull();
    case EACCES:
    case EPERM:
    case EROFS:
        return VbError::permissionDenied();
    default:
        return VbError::pathFileAccess();
    }
}

// A failed read in the Visual Basic runtime's terms: a device fault, else an access error.
VbError readError(int number) {
    return number == EIO ? VbError::deviceIoError() : VbError::pathFileAccess();
}

// A regular file opened for reading, or nothing at the name. Never blocks on what the name turns
// out to be; throws VbError on anything else. The descriptor is closed with the object.
struct Opened {
    PlatformFiles::OpenedFile file;
    bool exists() const { return file.descriptor >= 0; }
    Opened() = default;
    Opened(const Opened&) = delete;
    Opened& operator=(const Opened&) = delete;
    ~Opened() { PlatformFiles::closeDescriptor(file.descriptor); }
};

void openRegular(Opened& opened, const QString& fileName, bool followLinks, bool injectFault) {
    opened.file =
        followLinks ? PlatformFiles::openForReading(fileName) : PlatformFiles::openEntryForReading(fileName);
    const PlatformFiles::OpenedFile& file = opened.file;
    if (file.status.kind == PlatformFiles::Kind::Missing && (file.error == ENOENT || file.error == ENOTDIR))
        return;
    if (injectFault) {
        if (const FileIo::Fault fault = injectedFault(FileIo::Step::Read, fileName);
            fault != FileIo::Fault::None)
            throw readError(fault == FileIo::Fault::Other ? EIO : EACCES);
    }
    // A link swapped in after the links were resolved is no regular file either.
    if (file.status.kind == PlatformFiles::Kind::Missing && file.error != ELOOP)
        throw readError(file.error);
    // A FIFO, a device, a socket or a directory is no data file, whatever links lead there.
    if (file.descriptor < 0)
        throw VbError::pathFileAccess();
}

// Reads the opened file whole: straight into one buffer of the size it had when opened, then on in
// steps while it grows (a buffer of the whole limit for every read would cost its size each time).
// Beyond the limit it is refused.
QByteArray readOpened(Opened& opened, qint64 maxBytes) {
    if (opened.file.status.size > maxBytes)
        throw VbError::outOfMemory();
    QFile file;
    if (!file.open(opened.file.descriptor, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle))
        throw VbError::pathFileAccess();
    opened.file.descriptor = -1; // the QFile closes it now
    QByteArray bytes;
    bytes.resize(static_cast<qsizetype>(opened.file.status.size) + 1);
    qsizetype total = 0;
    for (;;) {
        if (total == bytes.size())
            bytes.resize(static_cast<qsizetype>(std::min<qint64>(total + (qint64(64) << 10), maxBytes + 1)));
        errno = 0;
        const qint64 got = file.read(bytes.data() + total, bytes.size() - total);
        if (got < 0 || file.error() != QFileDevice::NoError)
            throw readError(errno);
        if (got == 0)
            break;
        total += got;
        if (total > maxBytes)
            throw VbError::outOfMemory();
    }
    bytes.truncate(total);
    return bytes;
}

// The flush of a file about to take target's place, told to the test seam as it happens.
int flushedToDisk(int descriptor, const QString& target) {
    if (const auto& observer = installedFlushObserver())
        observer(target);
    return PlatformFiles::syncToDisk(descriptor);
}

// Calls one step of a write, or the fault a test hook puts in its place.
template <typename Call> void step(FileIo::Step step, const QString& faultName, Call&& call) {
    if (const FileIo::Fault fault = injectedFault(step, faultName); fault != FileIo::Fault::None)
        throw errorFor(fault);
    if (const int error = call(); error != 0)
        throw systemError(error);
}

// Puts content at target in one step: a marked temporary file beside it is filled by `fill` (which
// gives 0 or an errno), given the identity (owner, group, mode) and flushed to disk, then renamed
// over the target, and the directory is flushed so the rename survives a power cut too. With
// `checked`, the target must still be the file that was checked (or still be missing), else nothing
// is replaced. A failure at any step removes the temporary file and leaves the target as it was.
template <typename Fill>
void replaceEntry(const QString& target, const QString& markedAs,
                  const std::optional<PlatformFiles::Status>& identity, const FileIo::Target* checked,
                  const QString& faultName, Fill&& fill) {
    const QString directory = QFileInfo(target).absolutePath();
    PlatformFiles::CreatedFile temporary;
    step(FileIo::Step::Open, faultName, [&] {
        temporary = PlatformFiles::createUnique(directory, FileIo::temporaryPrefix(markedAs));
        return temporary.descriptor < 0 ? temporary.error : 0;
    });
    bool renamed = false;
    const auto cleanUp = qScopeGuard([&] {
        PlatformFiles::closeDescriptor(temporary.descriptor);
        if (!renamed)
            PlatformFiles::removeEntry(temporary.fileName);
    });
    // A save by another user (root saving for its owner) must not hand the file over to them.
    if (identity)
        PlatformFiles::takeIdentity(temporary.descriptor, *identity);
    else
        PlatformFiles::giveDefaultMode(temporary.descriptor);
    step(FileIo::Step::Write, faultName, [&] { return fill(temporary.descriptor); });
    step(FileIo::Step::Flush, faultName, [&] {
        if (const int error = flushedToDisk(temporary.descriptor, target); error != 0)
            return error;
        const int descriptor = std::exchange(temporary.descriptor, -1);
        return PlatformFiles::closeChecked(descriptor);
    });
    step(FileIo::Step::Commit, faultName, [&] {
        if (checked) {
            // What was checked is what is replaced: a file, FIFO or link put there since is not.
            const PlatformFiles::Status now = PlatformFiles::statusOf(target, false);
            const bool same = checked->exists
                                  ? now.kind == PlatformFiles::Kind::Regular &&
                                        now.device == checked->status.device &&
                                        now.inode == checked->status.inode
                                  : now.kind == PlatformFiles::Kind::Missing && now.error == ENOENT;
            if (!same)
                return EBUSY;
        }
        return PlatformFiles::renameEntry(temporary.fileName, target);
    });
    renamed = true;
    // The new content is in place; a directory that cannot be flushed loses nothing more.
    PlatformFiles::syncDirectory(directory);
}

} // namespace

namespace FileIo {

std::optional<QByteArray> readRegularFile(const QString& fileName, qint64 maxBytes) {
    Opened opened;
    openRegular(opened, fileName, true, true);
    if (!opened.exists())
        return std::nullopt;
    return readOpened(opened, maxBytes);
}

bool isWriteProtected(const QString& fileName) {
    const QFileInfo info(fileName);
    return info.exists() && !info.permissions().testFlag(QFileDevice::WriteOwner);
}

Target replacementTarget(const QString& fileName) {
    Target target;
    target.fileName = fileName;
    // The links are resolved once: from here on exactly that name is checked and replaced.
    target.path = PlatformFiles::linkTarget(fileName);
    // The owner's write bit, not the system's answer, which refuses its superuser nothing.
    if (const PlatformFiles::Status entry = PlatformFiles::statusOf(target.path, false);
        entry.kind == PlatformFiles::Kind::Regular && !(entry.mode & 0200))
        throw VbError::permissionDenied();
    Opened opened;
    openRegular(opened, target.path, false, true);
    target.exists = opened.exists();
    if (target.exists)
        target.status = opened.file.status;
    return target;
}

std::optional<QByteArray> bytesOf(const Target& target, qint64 maxBytes) {
    if (!target.exists || target.status.size > maxBytes)
        return std::nullopt;
    Opened opened;
    openRegular(opened, target.path, false, false);
    if (!opened.exists() || opened.file.status.size > maxBytes)
        return std::nullopt;
    return readOpened(opened, maxBytes);
}

void copyAsBackup(const Target& target, const QString& backupPath) {
    // A rename replaces a file or a link, never writes through it; what it cannot replace, or what
    // the user has protected, is said by its name before anything is written.
    const PlatformFiles::Status existing = PlatformFiles::statusOf(backupPath, false);
    if (existing.kind == PlatformFiles::Kind::Directory)
        throw VbError::pathFileAccess().explained(
            u"元の内容を残す %1 がフォルダなので、保存できません。別の名前に変えるか取り除いてください。"_s
                .arg(backupPath));
    if (existing.kind == PlatformFiles::Kind::Regular && !(existing.mode & 0200))
        throw VbError::permissionDenied().explained(
            u"元の内容を残す %1 は書き込みが禁止されているので、保存できません。"_s.arg(backupPath));
    Opened source;
    openRegular(source, target.path, false, false);
    if (!source.exists())
        throw VbError::pathFileAccess();
    replaceEntry(backupPath, target.fileName, target.status, nullptr, backupPath, [&](int descriptor) {
        // In pieces: a file too large to be read whole is kept as well.
        QFile file;
        if (!file.open(source.file.descriptor, QIODevice::ReadOnly))
            return EIO;
        constexpr qsizetype Piece = qsizetype(256) << 10;
        QByteArray piece(Piece, Qt::Uninitialized);
        for (;;) {
            errno = 0;
            const qint64 got = file.read(piece.data(), piece.size());
            if (got < 0)
                return errno != 0 ? errno : EIO;
            if (got == 0)
                return 0;
            piece.resize(got);
            const int error = PlatformFiles::writeAll(descriptor, piece);
            piece.resize(Piece);
            if (error != 0)
                return error;
        }
    });
}

void replace(const Target& target, const QByteArray& bytes) {
    std::optional<PlatformFiles::Status> identity;
    if (target.exists)
        identity = target.status;
    replaceEntry(target.path, target.fileName, identity, &target, target.fileName,
                 [&](int descriptor) { return PlatformFiles::writeAll(descriptor, bytes); });
}

void replaceFile(const QString& fileName, const QByteArray& bytes) {
    replace(replacementTarget(fileName), bytes);
}

QString replaceKeepingChanges(const QString& fileName, const QByteArray& bytes,
                              const std::optional<QByteArray>& known) {
    const Target target = replacementTarget(fileName);
    // The bytes on disk against the known ones: any difference, also of the same length, is kept. A
    // file of another length differs without being read, however large it is.
    const bool asKnown =
        known && known->size() == target.status.size && bytesOf(target, known->size()) == *known;
    QString backup;
    if (target.exists && !asKnown) {
        backup = QDir(QFileInfo(target.path).absolutePath())
                     .filePath(QFileInfo(fileName).fileName() + QStringLiteral(".bak"));
        copyAsBackup(target, backup);
    }
    replace(target, bytes);
    return backup;
}

QString temporaryPrefix(const QString& fileName) {
    return QFileInfo(fileName).fileName() + u".tolvane-save-"_s;
}

int removeSaveLeftovers(const QString& fileName) {
    // A save through a link writes its temporary files beside the link's target.
    const QFileInfo target(PlatformFiles::linkTarget(fileName));
    const QDir directory = target.dir();
    const QString prefix = temporaryPrefix(fileName);
    const auto isLeftoverName = [&](const QString& name) {
        if (name.size() != prefix.size() + 12 || !name.startsWith(prefix))
            return false;
        for (qsizetype i = prefix.size(); i < name.size(); ++i) {
            const char16_t c = name[i].unicode();
            if (!((c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'z')))
                return false;
        }
        return true;
    };
    const std::uint32_t user = PlatformFiles::currentUserId();
    int removed = 0;
    const QStringList names =
        directory.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString& name : names) {
        if (!isLeftoverName(name))
            continue;
        const QString path = directory.filePath(name);
        // Not through links, and only what this user's own save can have left.
        const PlatformFiles::Status status = PlatformFiles::statusOf(path, false);
        if (status.kind == PlatformFiles::Kind::Regular && status.owner == user &&
            PlatformFiles::removeEntry(path) == 0)
            ++removed;
    }
    return removed;
}

FaultHook installFaultHook(FaultHook hook) {
    return std::exchange(installedFaultHook(), std::move(hook));
}

FlushObserver installFlushObserver(FlushObserver observer) {
    return std::exchange(installedFlushObserver(), std::move(observer));
}

} // namespace FileIo
