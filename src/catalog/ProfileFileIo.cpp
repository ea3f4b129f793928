#include "ProfileFile.h"

#include "common/VbError.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTemporaryFile>
#include <cerrno>
#include <filesystem>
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

} // namespace

ProfileFile ProfileFile::read(const QString& fileName) {
    if (!QFileInfo::exists(fileName))
        return ProfileFile();
    if (const Fault fault = injectedFault(Step::Read, fileName); fault != Fault::None)
        throw errorFor(fault);
    QFile file(fileName);
    errno = 0;
    if (!file.open(QIODevice::ReadOnly))
        throw systemError(errno);
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw systemError(errno);
    return ProfileFile(bytes);
}

void ProfileFile::save(const QString& fileName, const QByteArray& bytes) {
    if (isWriteProtected(fileName))
        throw VbError::permissionDenied();
    // QSaveFile discards its temporary file when it goes out of scope uncommitted, so every throw
    // below leaves the old file untouched.
    QSaveFile file(fileName);
    const auto check = [&](Step step, auto&& call) {
        if (const Fault fault = injectedFault(step, fileName); fault != Fault::None)
            throw errorFor(fault);
        errno = 0;
        if (!call())
            throw systemError(errno);
    };
    check(Step::Open, [&] { return file.open(QIODevice::WriteOnly); });
    check(Step::Write, [&] { return file.write(bytes) == bytes.size(); });
    check(Step::Flush, [&] { return file.flush(); });
    check(Step::Commit, [&] { return file.commit(); });
}

bool ProfileFile::keepBackup(const QString& fileName, const QString& backupName) {
    const QFileInfo source(fileName);
    if (!source.exists())
        return false;
    // A link to a regular file is followed, as the save follows it; anything else is not read.
    if (!source.isFile())
        throw VbError::pathFileAccess();
    if (const Fault fault = injectedFault(Step::Read, fileName); fault != Fault::None)
        throw errorFor(fault);
    QFile file(fileName);
    errno = 0;
    if (!file.open(QIODevice::ReadOnly))
        throw systemError(errno);
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw systemError(errno);
    file.close();

    // Written beside the backup under a name of its own, then put in its place by a rename, which
    // replaces the directory entry (a link included) and never writes into what it points at.
    QTemporaryFile copy(backupName + QStringLiteral(".XXXXXX"));
    const auto check = [&](Step step, auto&& call) {
        if (const Fault fault = injectedFault(step, backupName); fault != Fault::None)
            throw errorFor(fault);
        errno = 0;
        if (!call())
            throw systemError(errno);
    };
    check(Step::Open, [&] { return copy.open(); });
    check(Step::Write, [&] { return copy.write(bytes) == bytes.size(); });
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

bool ProfileFile::isWriteProtected(const QString& fileName) {
    const QFileInfo info(fileName);
    return info.exists() && !info.permissions().testFlag(QFileDevice::WriteOwner);
}

ProfileFile::FaultHook ProfileFile::installFaultHook(FaultHook hook) {
    return std::exchange(installedFaultHook(), std::move(hook));
}
