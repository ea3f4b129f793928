#include "ProfileFile.h"

#include "common/PlatformFiles.h"
#include "common/VbError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <algorithm>
#include <cerrno>
#include <optional>
#include <utility>

using namespace Qt::StringLiterals;

// Where the document meets the file system: reading a file whole and replacing it in one step.

namespace {

ProfileFile::FaultHook& installedFaultHook() {
    static ProfileFile::FaultHook hook;
    return hook;
}

ProfileFile::Fault injectedFault(ProfileFile::Step step, const QString& fileName) {
    const auto& hook = installedFaultHook();
    return hook ? hook(step, fileName) : ProfileFile::Fault::None;
}

VbError errorFor(ProfileFile::Fault fault) {
    switch (fault) {
    case ProfileFile::Fault::PermissionDenied:
        return VbError::permissionDenied();
    case ProfileFile::Fault::DiskFull:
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

} // namespace

namespace {

// What stands at a name: a regular file (its status, and its bytes when they were asked for) or
// nothing. Never blocks on what the name turns out to be; throws VbError on anything else.
struct Found {
    bool exists = false;
    PlatformFiles::Status status;
    QByteArray bytes;
};

Found regularFile(const QString& fileName, bool followLinks, bool withBytes) {
    PlatformFiles::OpenedFile opened =
        followLinks ? PlatformFiles::openForReading(fileName) : PlatformFiles::openEntryForReading(fileName);
    const auto closed = qScopeGuard([&] { PlatformFiles::closeDescriptor(opened.descriptor); });
    if (opened.status.kind == PlatformFiles::Kind::Missing &&
        (opened.error == ENOENT || opened.error == ENOTDIR))
        return Found();
    if (const ProfileFile::Fault fault = injectedFault(ProfileFile::Step::Read, fileName);
        fault != ProfileFile::Fault::None)
        throw readError(fault == ProfileFile::Fault::Other ? EIO : EACCES);
    // A link swapped in after the links were resolved is no regular file either.
    if (opened.status.kind == PlatformFiles::Kind::Missing && opened.error != ELOOP)
        throw readError(opened.error);
    // A FIFO, a device, a socket or a directory is no catalog, whatever links lead there.
    if (opened.descriptor < 0)
        throw VbError::pathFileAccess();
    Found found;
    found.exists = true;
    found.status = opened.status;
    if (!withBytes)
        return found;
    // Refused before a byte is read.
    if (opened.status.size > ProfileFile::MaxFileSize)
        throw VbError::outOfMemory();
    QFile file;
    if (!file.open(opened.descriptor, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle))
        throw VbError::pathFileAccess();
    opened.descriptor = -1; // the QFile closes it now
    // Straight into one buffer of the size it had when opened, then on in steps while it grows:
    // read(MaxFileSize + 1) would take a buffer of the whole limit for every read, and a buffer per
    // read would be copied once more. Beyond the limit it is refused.
    QByteArray& bytes = found.bytes;
    bytes.resize(static_cast<qsizetype>(opened.status.size) + 1);
    qsizetype total = 0;
    for (;;) {
        if (total == bytes.size())
            bytes.resize(std::min<qsizetype>(total + (qsizetype(64) << 10), ProfileFile::MaxFileSize + 1));
        errno = 0;
        const qint64 got = file.read(bytes.data() + total, bytes.size() - total);
        if (got < 0 || file.error() != QFileDevice::NoError)
            throw readError(errno);
        if (got == 0)
            break;
        total += got;
        if (total > ProfileFile::MaxFileSize)
            throw VbError::outOfMemory();
    }
    bytes.truncate(total);
    return found;
}

// Calls one step of a write, or the fault a test hook puts in its place.
template <typename Call> void step(ProfileFile::Step step, const QString& faultName, Call&& call) {
    if (const ProfileFile::Fault fault = injectedFault(step, faultName); fault != ProfileFile::Fault::None)
        throw errorFor(fault);
    if (const int error = call(); error != 0)
        throw systemError(error);
}

// Puts the bytes at target in one step: a marked temporary file beside it is written, given the
// identity (owner, group, mode) and flushed to disk, then renamed over the target, and the
// directory is flushed so the rename survives a power cut too. With `checked`, the target must
// still be the file that was checked (or still be missing), else nothing is replaced. A failure at
// any step removes the temporary file and leaves the target as it was.
void replaceEntry(const QString& target, const QString& markedAs, const QByteArray& bytes,
                  const std::optional<PlatformFiles::Status>& identity, const Found* checked,
                  const QString& faultName) {
    const QString directory = QFileInfo(target).absolutePath();
    PlatformFiles::CreatedFile temporary;
    step(ProfileFile::Step::Open, faultName, [&] {
        temporary = PlatformFiles::createUnique(directory, ProfileFile::temporaryPrefix(markedAs));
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
    step(ProfileFile::Step::Write, faultName,
         [&] { return PlatformFiles::writeAll(temporary.descriptor, bytes); });
    step(ProfileFile::Step::Flush, faultName, [&] {
        if (const int error = PlatformFiles::syncToDisk(temporary.descriptor); error != 0)
            return error;
        const int descriptor = std::exchange(temporary.descriptor, -1);
        return PlatformFiles::closeChecked(descriptor);
    });
    step(ProfileFile::Step::Commit, faultName, [&] {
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

QString replaceChecked(const QString& fileName, const QByteArray& bytes,
                       const std::optional<QByteArray>* known) {
    // The links are resolved once: from here on exactly that name is checked and replaced.
    const QString target = PlatformFiles::linkTarget(fileName);
    // The owner's write bit, not the system's answer, which refuses its superuser nothing.
    if (const PlatformFiles::Status entry = PlatformFiles::statusOf(target, false);
        entry.kind == PlatformFiles::Kind::Regular && !(entry.mode & 0200))
        throw VbError::permissionDenied();
    const Found existing = regularFile(target, false, known != nullptr);
    std::optional<PlatformFiles::Status> identity;
    if (existing.exists)
        identity = existing.status;
    QString backup;
    if (known && existing.exists && (!known->has_value() || **known != existing.bytes)) {
        backup = QDir(QFileInfo(target).absolutePath()).filePath(QFileInfo(fileName).fileName() + u".bak"_s);
        // A rename replaces whatever entry stands there, a link included, and never writes through it.
        replaceEntry(backup, fileName, existing.bytes, identity, nullptr, backup);
    }
    replaceEntry(target, fileName, bytes, identity, &existing, fileName);
    return backup;
}

} // namespace

ProfileFile ProfileFile::read(const QString& fileName) {
    std::optional<QByteArray> bytes = readBytes(fileName);
    return bytes ? ProfileFile(*bytes) : ProfileFile();
}

std::optional<QByteArray> ProfileFile::readBytes(const QString& fileName) {
    Found found = regularFile(fileName, true, true);
    if (!found.exists)
        return std::nullopt;
    return std::move(found.bytes);
}

void ProfileFile::save(const QString& fileName, const QByteArray& bytes) {
    replaceChecked(fileName, bytes, nullptr);
}

QString ProfileFile::saveKeepingChanges(const QString& fileName, const QByteArray& bytes,
                                        const std::optional<QByteArray>& known) {
    return replaceChecked(fileName, bytes, &known);
}

QString ProfileFile::temporaryPrefix(const QString& fileName) {
    return QFileInfo(fileName).fileName() + u".tolvane-save-"_s;
}

int ProfileFile::removeSaveLeftovers(const QString& fileName) {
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

bool ProfileFile::isWriteProtected(const QString& fileName) {
    const QFileInfo info(fileName);
    return info.exists() && !info.permissions().testFlag(QFileDevice::WriteOwner);
}

ProfileFile::FaultHook ProfileFile::installFaultHook(FaultHook hook) {
    return std::exchange(installedFaultHook(), std::move(hook));
}
