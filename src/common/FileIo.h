#pragma once

#include "PlatformFiles.h"

#include <QByteArray>
#include <QString>
#include <functional>
#include <optional>

// The program's reads and replacements of whole files. Only regular files are read or replaced (a
// link to one is followed once, and exactly the target that was checked is replaced; the link
// stays); nothing is opened in a way that can block; every write goes to a temporary file whose
// name carries the program's mark, flushed before it takes the file's place.
namespace FileIo {

// The file's bytes, or nothing for a missing file. Each caller gives its own limit, checked before a
// byte is read: a larger file is refused with VbError 7 (out of memory). Throws VbError when the file
// is there but cannot be read or is no regular file (a FIFO, a device, a directory, also behind a
// link).
std::optional<QByteArray> readRegularFile(const QString& fileName, qint64 maxBytes);

// True when the file exists and its owner may not write it. The permission bits are asked, not the
// system, which refuses its superuser nothing.
bool isWriteProtected(const QString& fileName);

// What a replacement of a file will replace: the end of its chain of links, checked to be a regular
// file its owner may write (VbError 70 otherwise) or missing (VbError 75 for anything else).
struct Target {
    QString fileName; // as the caller named it
    QString path;     // behind the links
    bool exists = false;
    PlatformFiles::Status status;
};
Target replacementTarget(const QString& fileName);
// The target's bytes as they are now, when there are at most maxBytes of them; nothing when there
// are more (or it is missing). Throws VbError when they cannot be read.
std::optional<QByteArray> bytesOf(const Target& target, qint64 maxBytes);
// Copies the target's bytes, as they are on disk and without holding them in memory, into
// backupPath through a marked temporary file: flushed, with the target's owner, group and mode. A
// backup name that a file cannot take (a directory, a write-protected file) is refused with a
// VbError that names it and says why.
void copyAsBackup(const Target& target, const QString& backupPath);
// Replaces the target by the bytes in one step: a marked temporary file beside it is written, given
// the target's identity (owner, group, mode) and flushed, then renamed over the target provided it is
// still the file that was checked (or still missing); the directory is flushed after. A failure at
// any step leaves the target as it was. Throws VbError.
void replace(const Target& target, const QByteArray& bytes);
// Both steps for a file named so.
void replaceFile(const QString& fileName, const QByteArray& bytes);
// The backup rule: replaces the file by the bytes, first keeping what is on disk as the file's name
// + ".bak" beside its real place when it differs in any way from the known bytes (what the program
// last read and could write back unchanged, or last wrote; nothing when neither is known). Gives the
// backup's path, empty when none was kept. Throws VbError; the file is then as it was.
QString replaceKeepingChanges(const QString& fileName, const QByteArray& bytes,
                              const std::optional<QByteArray>& known);

// The name every temporary file of a save of that file starts with; twelve random letters and
// digits follow. Nobody names a file so, and only such names are ever removed.
QString temporaryPrefix(const QString& fileName);
// Removes what a save cut short left beside the file's real place: regular files of the current
// user whose names carry a save's temporary mark. Gives how many.
int removeSaveLeftovers(const QString& fileName);

// Test seam: a hook that may refuse a step of a read or a replacement as the system would (a full
// disk, a read-only directory, a refused rename), to show that such a failure loses nothing. The
// program never installs one. The name given is the file's as its caller named it.
enum class Step { Read, Open, Write, Flush, Commit };
enum class Fault { None, PermissionDenied, DiskFull, Other };
using FaultHook = std::function<Fault(Step step, const QString& fileName)>;
// Installs a hook and gives back the one it replaces.
FaultHook installFaultHook(FaultHook hook);

// Test seam: told of every temporary file flushed to disk before it takes its place, with the name
// of the file it becomes. The program never installs one.
using FlushObserver = std::function<void(const QString& fileName)>;
FlushObserver installFlushObserver(FlushObserver observer);

} // namespace FileIo
