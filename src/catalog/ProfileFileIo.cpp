#include "ProfileFile.h"

#include "common/VbError.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <cerrno>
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

bool ProfileFile::isWriteProtected(const QString& fileName) {
    const QFileInfo info(fileName);
    return info.exists() && !info.permissions().testFlag(QFileDevice::WriteOwner);
}

ProfileFile::FaultHook ProfileFile::installFaultHook(FaultHook hook) {
    return std::exchange(installedFaultHook(), std::move(hook));
}
