#pragma once

#include <QByteArray>
#include <QString>
#include <functional>
#include <optional>

// The one hardened read of a whole file: only a regular file is read (a link to one followed), the
// name is opened without blocking on what it turns out to be, and a file larger than the limit is
// refused before a byte of it is read, and again if it grew since it was opened.
namespace RegularFile {

// The file's bytes, or nothing when no file is there (a dangling link included). Throws VbError:
// 57 or 75 for a failed read, 75 for a FIFO, a device, a socket or a directory, 7 for a file larger
// than maxSize. afterOpen runs once the name has been opened, before anything of it is checked.
std::optional<QByteArray> readBytes(const QString& fileName, qint64 maxSize,
                                    const std::function<void()>& afterOpen = {});

} // namespace RegularFile
