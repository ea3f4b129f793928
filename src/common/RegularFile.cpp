#include "RegularFile.h"

#include "PlatformFiles.h"
#include "VbError.h"

#include <QFile>
#include <QScopeGuard>
#include <cerrno>

namespace RegularFile {

namespace {
VbError readError(int number) {
    return number == EIO ? VbError::deviceIoError() : VbError::pathFileAccess();
}
} // namespace

std::optional<QByteArray> readBytes(const QString& fileName, qint64 maxSize,
                                    const std::function<void()>& afterOpen) {
    PlatformFiles::OpenedFile opened = PlatformFiles::openForReading(fileName);
    const auto closed = qScopeGuard([&] { PlatformFiles::closeDescriptor(opened.descriptor); });
    if (opened.status.kind == PlatformFiles::Kind::Missing &&
        (opened.error == ENOENT || opened.error == ENOTDIR))
        return std::nullopt;
    if (afterOpen)
        afterOpen();
    if (opened.status.kind == PlatformFiles::Kind::Missing)
        throw readError(opened.error);
    // A FIFO, a device, a socket or a directory is no file to read, whatever links lead there.
    if (opened.descriptor < 0)
        throw VbError::pathFileAccess();
    if (opened.status.size > maxSize)
        throw VbError::outOfMemory();
    QFile file;
    if (!file.open(opened.descriptor, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle))
        throw VbError::pathFileAccess();
    opened.descriptor = -1; // the QFile closes it now
    // One byte more than allowed, so that a file grown since it was opened is refused too.
    errno = 0;
    QByteArray bytes = file.read(maxSize + 1);
    if (file.error() != QFileDevice::NoError)
        throw readError(errno);
    if (bytes.size() > maxSize)
        throw VbError::outOfMemory();
    return bytes;
}

} // namespace RegularFile
