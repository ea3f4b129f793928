#pragma once

#include "SaveDocument.h"

#include <QByteArray>
#include <QString>
#include <functional>
#include <optional>
#include <utility>

// Where the catalog's file is and how a save reaches it. Writes never touch the file at once: start()
// begins an empty new content, writes add to it (starting from the file as it is if nothing was
// started), and commit() replaces the file by it in one step, after keeping what the file held that
// the program did not know (the backup rule); until then the old file stays as it was. A refused
// write marks the content failed, and failed content is dropped instead of committed.
class CatalogStore {
public:
    // Larger than any catalog the program can need (a full one is under 2 MB): such a file is refused
    // before a byte of it is read.
    static constexpr qint64 MaxFileSize = qint64(64) << 20;

    const QString& fileName() const { return m_fileName; }
    // Choosing another file drops writes still pending for the old one.
    void setFileName(const QString& fileName);
    // A shared installation: fileName, the user's own copy, becomes the file that saves write and that
    // loads read once it exists; until then loads read the file named so far, the shared catalog,
    // which is then never written. The copy's folder is made at the first save.
    void setOwnCopy(const QString& fileName);
    // After the save that made the user's own copy, until the next save starts: its name.
    const QString& createdCopy() const { return m_createdCopy; }
    // The shared catalog behind the user's own copy; empty when there is no copy to keep.
    const QString& sharedFileName() const { return m_sharedFileName; }
    // The backup kept by the last commit, until the next save starts; empty when none was needed.
    const QString& keptBackup() const { return m_keptBackup; }
    // The file's bytes as last read, when a save of what was loaded writes them back unchanged, or
    // as last written; nothing when neither is known.
    const std::optional<QByteArray>& knownBytes() const { return m_knownBytes; }

    // An empty new content, room made for about that many bytes. Refuses a write-protected file.
    void start(qsizetype expectedBytes);
    // The new content, started from the file as it is when nothing was started. Throws VbError when
    // that file cannot be read.
    SaveDocument& content();
    // After a refused write: the content started is never committed.
    void markFailed();
    // After a write that could not even start its content (the file unreadable): a failed content
    // stands in for it, so that later writes do not start from the file again.
    void failContent();
    bool failed() const { return m_pending && m_pending->failed; }

    // Replaces the file by the new content (true also when nothing was pending); false for failed
    // content, which is dropped. readsBackAsWritten receives the content's word on itself.
    // Throws VbError after which the old file is as it was.
    bool commit(bool* readsBackAsWritten = nullptr);

    // What a load reads: the commit of anything pending first, then the file's bytes (nothing for a
    // missing file), with what was known of the file before.
    struct Reading {
        bool ownFile = false; // read from the file saves write, not the shared catalog
        std::optional<QByteArray> bytes;
        std::optional<QByteArray> knownBefore;
    };
    Reading read();
    // After a load that took the whole reading: its bytes become known when a save of what was loaded
    // writes them back unchanged (asked of writesBack only when they are not known already).
    void loaded(const Reading& reading, const std::function<bool(const QByteArray&)>& writesBack);

private:
    struct Pending {
        // Declared, not defaulted: a member's initialiser is not seen yet where std::optional asks.
        Pending() {}
        explicit Pending(SaveDocument content) : document(std::move(content)) {}
        SaveDocument document;
        bool failed = false;
    };
    // The file a load reads: the user's own copy once it exists, else the shared catalog.
    QString sourceFileName() const;
    void prepareOwnCopy();
    bool commitPending(bool* readsBackAsWritten);

    QString m_fileName;
    QString m_sharedFileName;
    QString m_createdCopy;
    QString m_keptBackup;
    std::optional<Pending> m_pending;
    // The file's bytes as last read, when a save of what was loaded writes them back unchanged, or as
    // last written; empty for a file that was missing; nothing when neither is known.
    std::optional<QByteArray> m_knownBytes;
};
