#pragma once

#include "common/PlatformFiles.h"

#include <QLockFile>
#include <QString>
#include <chrono>

// The single-instance lock: one running instance per catalog and user. It belongs to the catalog
// the instance edits (beside the program, or the user's own copy in a shared installation), known
// by what its folder is (device and inode), not by how the path spells it: a link, a bind mount or
// two installations sharing one copy all meet at one lock, and two folders on two file systems
// never do, whatever their inode numbers.
class InstanceLock {
public:
    // The lock file in lockDirectory for the catalog catalogFile, which need not exist yet; its
    // folder must. Throws VbError when the folder cannot be looked at.
    static QString lockFileFor(const QString& lockDirectory, const QString& catalogFile);
    // The lock's file name for a catalog named fileName in the folder of that identity.
    static QString lockNameFor(const PlatformFiles::Identity& folder, const QString& fileName);

    explicit InstanceLock(const QString& lockFile);

    // True when this is the only running instance; the lock then stays held for the run. A lock
    // left by an instance that no longer runs is taken over. waitFor gives a holder that is just
    // ending the time to go. Throws VbError when the lock file cannot be made at all.
    bool take(std::chrono::milliseconds waitFor = std::chrono::milliseconds::zero());

    QString fileName() const { return m_fileName; }
    // The hand-off socket beside the lock.
    QString socketPath() const;

    // Removes from lockDirectory the locks and hand-off sockets of this user's instances that no
    // longer run (killed, or ended by a power cut), except keep's. Those of running instances stay.
    static void removeStale(const QString& lockDirectory, const QString& keep);

private:
    QString m_fileName;
    QLockFile m_lock;
};
