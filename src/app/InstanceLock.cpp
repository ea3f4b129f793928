#include "InstanceLock.h"

#include "LaterStarts.h"

#include "common/PlatformSockets.h"
#include "common/VbError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

namespace {
const QString Prefix = QStringLiteral("tolvane-");
const QString LockSuffix = QStringLiteral(".lock");
const QString SocketSuffix = QStringLiteral(".socket");
const QString CatalogName = QStringLiteral("datatype.dat");

// A hash that is the same in every run (qHash is seeded per process).
std::uint32_t fnv1a(const QByteArray& bytes) {
    std::uint32_t hash = 2166136261u;
    for (const char byte : bytes) {
        hash ^= static_cast<unsigned char>(byte);
        hash *= 16777619u;
    }
    return hash;
}
} // namespace

QString InstanceLock::lockNameFor(const PlatformFiles::Identity& folder, const QString& fileName) {
    QString name = Prefix + QString::number(folder.device, 16) + u'-' + QString::number(folder.inode, 16);
    // A link to a catalog of another name in the same folder is another catalog.
    if (fileName != CatalogName)
        name += u'-' + QString::number(fnv1a(QFile::encodeName(fileName)), 16);
    return name + LockSuffix;
}

QString InstanceLock::lockFileFor(const QString& lockDirectory, const QString& catalogFile) {
    // Where the file really is: a catalog reached through a link is the one its target's folder
    // holds, which is where a save writes.
    const QFileInfo real(PlatformFiles::linkTarget(catalogFile));
    const PlatformFiles::Identity folder = PlatformFiles::identityOf(real.path());
    if (folder.error != 0)
        throw VbError::pathFileAccess();
    return QDir(lockDirectory).filePath(lockNameFor(folder, real.fileName()));
}

InstanceLock::InstanceLock(const QString& lockFile) : m_fileName(lockFile), m_lock(lockFile) {
    // By age alone a lock is never stale: the running instance may have been open for days, and a
    // file system without native locks could not tell.
    m_lock.setStaleLockTime(std::chrono::milliseconds::zero());
}

bool InstanceLock::take(std::chrono::milliseconds waitFor) {
    if (m_lock.tryLock(waitFor))
        return true;
    if (m_lock.error() == QLockFile::LockFailedError)
        return false;
    // The lock file could not be made at all.
    throw VbError::pathFileAccess();
}

QString InstanceLock::socketPath() const {
    return LaterStarts::socketFor(m_fileName);
}

void InstanceLock::removeStale(const QString& lockDirectory, const QString& keep) {
    const QDir folder(lockDirectory);
    QSet<QString> stems;
    for (const QString& entry :
         folder.entryList({Prefix + u'*'}, QDir::Files | QDir::System | QDir::Hidden)) {
        for (const QString& suffix : {LockSuffix, SocketSuffix})
            if (entry.endsWith(suffix))
                stems.insert(entry.chopped(suffix.size()));
    }
    const QString kept = QFileInfo(keep).fileName();
    for (const QString& stem : std::as_const(stems)) {
        const QString lockFile = folder.filePath(stem + LockSuffix);
        if (stem + LockSuffix == kept)
            continue;
        // The lock says whether its instance still runs: taken here, it was left by one that does
        // not, and the socket beside it is dead too. A running instance keeps both.
        QLockFile probe(lockFile);
        probe.setStaleLockTime(std::chrono::milliseconds::zero());
        if (!probe.tryLock(std::chrono::milliseconds::zero()))
            continue;
        PlatformSockets::removeSocket(LaterStarts::socketFor(lockFile));
        probe.unlock();
    }
}
