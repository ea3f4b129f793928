#include "ProfileFile.h"

#include "common/PlatformFiles.h"
#include "common/VbError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QScopeGuard>
#include <QTemporaryFile>
#include <cerrno>
#include <filesystem>
#include <optional>
#include <system_error>
#include <utility>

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

// The bytes of the regular file the name reaches, or nothing when no file is there (a dangling link
// included). Never blocks on what the name turns out to be; throws VbError on anything else.
std::optional<QByteArray> regularFileBytes(const QString& fileName) {
    PlatformFiles::OpenedFile opened = PlatformFiles::openForReading(fileName);
    const auto closed = qScopeGuard([&] { PlatformFiles::closeDescriptor(opened.descriptor); });
    if (opened.status.kind == PlatformFiles::Kind::Missing &&
        (opened.error == ENOENT || opened.error == ENOTDIR))
        return std::nullopt;
    if (const ProfileFile::Fault fault = injectedFault(ProfileFile::Step::Read, fileName);
        fault != ProfileFile::Fault::None)
        throw readError(fault == ProfileFile::Fault::Other ? EIO : EACCES);
    if (opened.status.kind == PlatformFiles::Kind::Missing)
        throw readError(opened.error);
    // A FIFO, a device, a socket or a directory is no catalog, whatever links lead there.
    if (opened.descriptor < 0)
        throw VbError::pathFileAccess();
    if (opened.status.size > ProfileFile::MaxFileSize)
        throw VbError::outOfMemory();
    QFile file;
    if (!file.open(opened.descriptor, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle))
        throw VbError::pathFileAccess();
    opened.descriptor = -1; // the QFile closes it now
    // One byte more than allowed, so that a file grown since it was opened is refused too.
    errno = 0;
    QByteArray bytes = file.read(ProfileFile::MaxFileSize + 1);
    if (file.error() != QFileDevice::NoError)
        throw readError(errno);
    if (bytes.size() > ProfileFile::MaxFileSize)
        throw VbError::outOfMemory();
    return bytes;
}

} // namespace

ProfileFile ProfileFile::read(const QString& fileName) {
    std::optional<QByteArray> bytes = regularFileBytes(fileName);
    return bytes ? ProfileFile(*bytes) : ProfileFile();
}

std::optional<QByteArray> ProfileFile::readBytes(const QString& fileName) {
    return regularFileBytes(fileName);
}

void ProfileFile::save(const QString& fileName, const QByteArray& bytes) {
    // Through links, as the replace goes: only a regular file is replaced, never a device, a FIFO
    // or a directory that a name or a link leads to.
    const PlatformFiles::Status existing = PlatformFiles::statusOf(fileName, true);
    if (existing.kind == PlatformFiles::Kind::Missing && existing.error != ENOENT)
        throw systemError(existing.error);
    if (existing.kind != PlatformFiles::Kind::Missing && existing.kind != PlatformFiles::Kind::Regular)
        throw VbError::pathFileAccess();
    if (isWriteProtected(fileName))
        throw VbError::permissionDenied();
    // QSaveFile discards its temporary file when it goes out of scope uncommitted, so every throw
    // below leaves the old file untouched. It follows a link and writes beside its target.
    QSaveFile file(fileName);
    const auto check = [&](Step step, auto&& call) {
        if (const Fault fault = injectedFault(step, fileName); fault != Fault::None)
            throw errorFor(fault);
        errno = 0;
        if (!call())
            throw systemError(errno);
    };
    check(Step::Open, [&] { return file.open(QIODevice::WriteOnly); });
    // A save by another user (root saving for its owner) must not hand the file over to them.
    if (existing.kind == PlatformFiles::Kind::Regular)
        PlatformFiles::takeIdentity(file.handle(), existing);
    check(Step::Write, [&] { return file.write(bytes) == bytes.size(); });
    check(Step::Flush, [&] { return file.flush(); });
    check(Step::Commit, [&] { return file.commit(); });
}

bool ProfileFile::keepBackup(const QString& fileName, const QString& backupName) {
    const std::optional<QByteArray> bytes = regularFileBytes(fileName);
    if (!bytes)
        return false;

    // Written beside the backup under a save's temporary name (so that start-up clears it away
    // if the program is killed here), then put in its place by a rename, which replaces the
    // directory entry (a link included) and never writes into what it points at.
    QTemporaryFile copy(fileName + QStringLiteral(".XXXXXX"));
    const auto check = [&](Step step, auto&& call) {
        if (const Fault fault = injectedFault(step, backupName); fault != Fault::None)
            throw errorFor(fault);
        errno = 0;
        if (!call())
            throw systemError(errno);
    };
    check(Step::Open, [&] { return copy.open(); });
    check(Step::Write, [&] { return copy.write(*bytes) == bytes->size(); });
    check(Step::Flush, [&] { return copy.flush(); });
    copy.close();
    check(Step::Commit, [&] {
        std::error_code error;
        std::filesystem::rename(std::filesystem::path(QFile::encodeName(copy.fileName()).toStdString()),
                                std::filesystem::path(QFile::encodeName(backupName).toStdString()), error);
        errno = error.value();
        return !error;
    });
    copy.setAutoRemove(false);
    return true;
}

int ProfileFile::removeSaveLeftovers(const QString& fileName) {
    const QFileInfo target(fileName);
    const QDir directory = target.dir();
    // QSaveFile's temporary files are the name, "." and six letters or digits.
    const QString prefix = target.fileName() + u'.';
    const auto isLeftoverName = [&](const QString& name) {
        if (name.size() != prefix.size() + 6 || !name.startsWith(prefix))
            return false;
        for (qsizetype i = prefix.size(); i < name.size(); ++i) {
            const char16_t c = name[i].unicode();
            if (!((c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z')))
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
        if (status.kind == PlatformFiles::Kind::Regular && status.owner == user && QFile::remove(path))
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
