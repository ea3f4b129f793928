#include "CatalogStore.h"

#include "common/FileIo.h"
#include "common/PlatformFiles.h"
#include "common/VbError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <utility>

void CatalogStore::setFileName(const QString& fileName) {
    if (fileName != m_fileName) {
        m_pending.reset();
        // Nothing of the new file has been read.
        m_knownBytes.reset();
    }
    m_fileName = fileName;
    m_sharedFileName.clear();
}

void CatalogStore::setOwnCopy(const QString& fileName) {
    const QString shared = m_fileName;
    setFileName(fileName);
    m_sharedFileName = shared;
}

QString CatalogStore::sourceFileName() const {
    if (!m_sharedFileName.isEmpty())
        PlatformFiles::checkOwnCopyFolder(m_fileName);
    // Not through links: a copy that is a broken link is the user's and is reported, not passed over.
    if (m_sharedFileName.isEmpty() ||
        PlatformFiles::statusOf(m_fileName, false).kind != PlatformFiles::Kind::Missing)
        return m_fileName;
    return m_sharedFileName;
}

void CatalogStore::start(qsizetype expectedBytes) {
    // Nothing is deleted here: the old file stays until the commit replaces it. A file the user has
    // write-protected is refused now, before the save goes any further.
    if (FileIo::isWriteProtected(m_fileName))
        throw VbError::permissionDenied();
    m_keptBackup.clear();
    m_pending.emplace();
    // About what the file held, which a save of the same catalog writes again; a guess that falls
    // short only costs a copy.
    m_pending->document.reserve(std::max<qsizetype>(m_knownBytes ? m_knownBytes->size() : 0, expectedBytes) +
                                256);
}

SaveDocument& CatalogStore::content() {
    if (!m_pending) {
        const std::optional<QByteArray> bytes = FileIo::readRegularFile(sourceFileName(), MaxFileSize);
        m_pending.emplace(bytes ? SaveDocument(*bytes) : SaveDocument());
    }
    return m_pending->document;
}

void CatalogStore::markFailed() {
    if (m_pending)
        m_pending->failed = true;
}

void CatalogStore::failContent() {
    // The file could not be read: later writes must not start from it again.
    if (!m_pending)
        m_pending.emplace();
    m_pending->failed = true;
}

void CatalogStore::prepareOwnCopy() {
    m_createdCopy.clear();
    if (m_sharedFileName.isEmpty() || !m_pending)
        return;
    const qsizetype separator = m_fileName.lastIndexOf(u'/');
    if (separator <= 0)
        throw VbError::pathNotFound();
    // Others may read a folder the user opened themselves, but never put a file into it.
    const PlatformFiles::OwnDirectory folder =
        PlatformFiles::ownDirectory(m_fileName.left(separator), PlatformFiles::Openness::ReadableByOthers);
    if (!folder.taken())
        throw PlatformFiles::refusedFolder(QStringLiteral("データファイルのフォルダ"), folder);
}

bool CatalogStore::commit(bool* readsBackAsWritten) {
    prepareOwnCopy();
    const bool creating = !m_sharedFileName.isEmpty() && m_pending &&
                          PlatformFiles::statusOf(m_fileName, false).kind == PlatformFiles::Kind::Missing;
    if (!commitPending(readsBackAsWritten))
        return false;
    if (creating && PlatformFiles::statusOf(m_fileName, false).kind == PlatformFiles::Kind::Regular) {
        // The user's own copy is theirs alone, whatever the umask.
        QFile::setPermissions(m_fileName, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        m_createdCopy = m_fileName;
    }
    return true;
}

bool CatalogStore::commitPending(bool* readsBackAsWritten) {
    if (readsBackAsWritten)
        *readsBackAsWritten = false;
    if (!m_pending)
        return true;
    // Taken out first: whatever happens below, the content is not committed a second time.
    const Pending pending = std::move(*m_pending);
    m_pending.reset();
    if (pending.failed)
        return false; // the refused write has been reported
    const QByteArray bytes = pending.document.toBytes();
    // Whatever the file holds that this catalog did not read whole, or did not write itself, is kept
    // first; a file that cannot be kept is not replaced.
    m_keptBackup = FileIo::replaceKeepingChanges(m_fileName, bytes, m_knownBytes);
    m_knownBytes = bytes;
    if (readsBackAsWritten)
        *readsBackAsWritten = pending.document.readsBackAsWritten();
    return true;
}

CatalogStore::Reading CatalogStore::read() {
    // Writes still pending reach the file first. Content dropped after a refused write is not
    // written: the file keeps its old catalog, which is then read.
    commitPending(nullptr);
    Reading reading;
    // Until the load has taken the file, nothing of it is known.
    reading.knownBefore = std::exchange(m_knownBytes, std::nullopt);
    const QString source = sourceFileName();
    reading.ownFile = source == m_fileName;
    reading.bytes = FileIo::readRegularFile(source, MaxFileSize);
    return reading;
}

void CatalogStore::loaded(const Reading& reading, const std::function<bool(const QByteArray&)>& writesBack) {
    // Read from the shared catalog, the user's own copy is known to be missing.
    if (!reading.ownFile) {
        m_knownBytes = QByteArray();
        return;
    }
    // Bytes known before are known still: this catalog wrote them, or reads them back as before.
    const QByteArray read = reading.bytes.value_or(QByteArray());
    if (read.isEmpty() || read == reading.knownBefore || writesBack(read))
        m_knownBytes = read;
}
