#pragma once

#include <QByteArray>
#include <QHash>
#include <QSet>
#include <QString>
#include <QStringView>
#include <functional>
#include <optional>
#include <span>
#include <vector>

// An initialisation-style file ("[Section]", "key=value" lines in code page 932) held in memory.
// Reading one value and writing one value behave as the Windows profile functions do ("get one
// value", "write one value"), so that a file written there, by hand or here reads the same
// everywhere. Unlike those functions, the file is parsed once and written once: every section and
// key is indexed, so a full catalog costs time linear in the file's size, and the memory a parse
// takes beyond the bytes grows with the sections and keys, not with the lines.
//
// Everything not written through writeValue stays byte for byte: comments, blank lines, text before
// the first section, line ends.
class ProfileFile {
public:
    // The buffer the program reads values through: a value arrives cut to 254 bytes.
    static constexpr qsizetype DefaultBufferSize = 255;

    ProfileFile();
    explicit ProfileFile(const QByteArray& bytes);
    ProfileFile(ProfileFile&&) noexcept;
    ProfileFile& operator=(ProfileFile&&) noexcept;
    ProfileFile(const ProfileFile&) = delete;
    ProfileFile& operator=(const ProfileFile&) = delete;
    ~ProfileFile();

    // The value of the key in the first section of that name, or the default (its trailing spaces
    // removed) when the section or the key is missing; at most bufferSize - 1 bytes of it, never
    // half a double-byte character.
    QString readValue(const QString& section, const QString& key, const QString& defaultValue,
                      qsizetype bufferSize = DefaultBufferSize) const;

    // The values of several keys of one section, as readValue gives them with an empty default;
    // the section is looked up once.
    void readValues(const QString& section, std::span<const QString> keys, std::span<QString> values,
                    qsizetype bufferSize = DefaultBufferSize) const;

    // How many sections of different names the file holds, and whether it holds this one.
    qsizetype sectionCount() const;
    bool hasSection(const QString& section) const;

    // Sets the key, creating the section (at the end) and the key (after the section's last key
    // line) where they are missing. The value is written exactly; one that would break the file (a
    // line break) or that has no code page 932 form is refused with VbError and nothing changes.
    void writeValue(const QString& section, const QString& key, const QString& value);
    // Sets the keys of one section to the values, as writeValue does one after the other. A new
    // section at the end of a document that a save is writing is put down in one step: true then,
    // and the document ends in the section's header and one line a key, each text its own bytes.
    bool writeValues(const QString& section, std::span<const QString> keys,
                     std::span<const QStringView> values);

    // Room for that many more sections, keys and bytes of text to be written, so that a large save
    // does not copy its index and text at every doubling.
    void reserve(qsizetype sections, qsizetype keys, qsizetype bytes);

    QByteArray toBytes() const;

    // Larger than any catalog the program can need (a full one is under 2 MB): such a file is
    // refused before a byte of it is read.
    static constexpr qint64 MaxFileSize = qint64(64) << 20;
    // The file's content; a missing file is an empty one. Throws VbError when the file is there but
    // cannot be read, is no regular file (a FIFO, a device, a directory, also behind a link) or is
    // larger than MaxFileSize.
    static ProfileFile read(const QString& fileName);
    // The same file's bytes as read: nothing for a missing file.
    static std::optional<QByteArray> readBytes(const QString& fileName);
    // Replaces the file by the bytes in one step: a temporary file in the same directory is written
    // and flushed completely, then renamed over the old one, so a failure at any step leaves the old
    // file as it was. A link is resolved once and exactly the regular file found there is replaced
    // (the link stays); the file keeps its owner, group and mode where the system allows. A
    // write-protected file, and a name that reaches anything but a regular file, are refused.
    // Throws VbError.
    static void save(const QString& fileName, const QByteArray& bytes);
    // The same, but first the bytes on disk are compared with `known`, the bytes the program last
    // read and could write back unchanged, or last wrote (nothing: none such). When they differ in
    // any way, they are kept as the file's name + ".bak" beside the file's real place (behind the
    // links), written and flushed as durably as the file, with its owner, group and mode, before the
    // file is replaced. Gives the backup's path, empty when none was needed; a backup that cannot be
    // made fails the save, and the file is not replaced.
    static QString saveKeepingChanges(const QString& fileName, const QByteArray& bytes,
                                      const std::optional<QByteArray>& known);
    // The name every temporary file of a save of that file starts with; twelve random letters and
    // digits follow. Nobody names a file so, and only such names are ever removed.
    static QString temporaryPrefix(const QString& fileName);
    // Removes what a save cut short left beside the file's real place: regular files of the current
    // user whose names carry a save's temporary mark. Gives how many.
    static int removeSaveLeftovers(const QString& fileName);
    // True when the file exists and its owner may not write it. The permission bits are asked, not
    // the system, which refuses its superuser nothing.
    static bool isWriteProtected(const QString& fileName);

    // Test seam: a hook that may refuse a step of read or save as the system would (a full disk, a
    // read-only directory, a refused rename), to show that such a failure loses nothing. The program
    // never installs one.
    enum class Step { Read, Open, Write, Flush, Commit };
    enum class Fault { None, PermissionDenied, DiskFull, Other };
    using FaultHook = std::function<Fault(Step step, const QString& fileName)>;
    // Installs a hook and gives back the one it replaces.
    static FaultHook installFaultHook(FaultHook hook);

private:
    // Where the characters of a line are: a range of m_bytes (the file as read, or while appending
    // the document itself) or one of the lines written since. Plain lines are their bytes; others
    // are decoded whenever they are looked at, which only names that match and values read need.
    struct LineRef {
        qint32 begin = 0; // in m_bytes, or the index of the written line
        qint32 length = 0;
        bool written = false;
        bool plain = true;
    };
    struct Section {
        LineRef header;
        size_t hash = 0; // of the folded name
        // Where keys added to a section of the file go: right after its last key line (the header
        // while it has none), as an offset into m_bytes; -1 for a section added at the end.
        qint32 anchor = -1;
        bool anchorNeedsBreak = false; // the line there is the file's last and has no line end
        qint32 firstEntry = -1;
        qint32 lastEntry = -1;
        qint32 entryCount = 0;
        qint32 firstAdded = -1; // lines added to the section, chained through WrittenLine::next
        qint32 lastAdded = -1;
        qint32 nextOfHash = -1; // another section whose folded name has the same hash
    };
    struct Entry {
        LineRef line;
        qint32 section = -1;
        qint32 next = -1; // the next key of the section
        quint32 keyHash = 0;
        // The line in the file that a written line replaces; -1 for a line added by a write.
        qint32 originalBegin = -1;
        qint32 originalEnd = -1;
        qint32 nextOfHash = -1; // in a large section: another key of the same hash
    };
    struct WrittenLine {
        QByteArray bytes; // without its line end, always CR LF
        qint32 next = -1;
    };
    // Everything known about the document's sections and keys; built by parsing the bytes.
    struct Index {
        std::vector<Section> sections; // the first section of each name only
        std::vector<Entry> entries;    // the first key of each name in its section only
        // By the folded name's hash, the first of a chain through nextOfHash.
        QHash<size_t, qint32> sectionsByName;
        // Sections of more than ChainLimit keys find them here; smaller ones walk their chain.
        QHash<size_t, qint32> entriesByName;
        std::vector<WrittenLine> written;
        std::vector<qint32> replaced; // entries whose line in the file is replaced
        std::vector<qint32> atEnd;    // sections added at the end, in order
    };
    static constexpr qint32 ChainLimit = 8;

    template <typename Visitor> auto withLine(const LineRef& line, Visitor&& visitor) const;
    void parse() const;
    void leaveAppending() const;
    enum class Append { No, NewSection, NewKey };
    Append appendOf(QStringView section, size_t sectionHash, size_t keyHash) const;
    bool appendSection(const QString& section, std::span<const QString> keys,
                       std::span<const QStringView> values);
    bool appendedBefore(QStringView section, size_t hash) const;
    void noteAppended(QStringView section, size_t hash);
    bool numberAppended(quint32 number) const;
    void markNumberAppended(quint32 number);
    size_t lastSectionHash() const;
    void writeIndexed(QStringView section, size_t sectionHash, QStringView key, size_t keyHash,
                      const QByteArray& valueBytes, const QByteArray& keyBytes,
                      const QByteArray& headerBytes);
    template <typename View> qint32 findSection(View name, size_t hash) const;
    template <typename View> qint32 findEntry(qint32 section, View key, size_t keyHash) const;
    qint32 addSection(const LineRef& header, size_t hash) const;
    void addEntry(const Entry& entry, size_t keyHash) const;
    void indexEntry(qint32 entry, size_t hash) const;
    qint32 writeLine(QByteArray bytes);
    QString valueIn(qint32 section, const QString& key, const QString& defaultValue,
                    qsizetype bufferSize) const;
    QByteArray indexedBytes() const;

    QByteArray m_bytes;
    // A document started empty is its bytes while every write appends a section or a key of its last
    // section, as a save writes it; the first write of any other kind (or the first read) parses
    // those bytes into the index and goes the general way from then on. A document made from bytes,
    // even empty ones, goes the general way from the start.
    mutable bool m_appending = true;
    mutable Index m_index;
    // The section found last: a look-up tries the one after it first. Only a hint.
    mutable qint32 m_sectionHint = -1;
    // While appending: the folded names' hashes of the sections written (a match, real or not, sends
    // the write the general way), and the last section with its keys' hashes.
    QSet<size_t> m_appendedSections;
    // Sections named by small numbers, as a save names its records, are marked here instead: one
    // bit each, where a set of hashes would cost a cache miss a section.
    std::vector<bool> m_appendedNumbers;
    // The keys of the last appendSection, checked and hashed: a save writes the same keys for every
    // record.
    struct CheckedKey {
        QString text;
        QStringView name; // spaces trimmed, into text
        size_t hash = 0;
    };
    std::vector<CheckedKey> m_checkedKeys;
    QString m_lastSection;
    // Made when first needed: a save's numbered sections never need it.
    mutable std::optional<size_t> m_lastSectionHash;
    std::vector<size_t> m_lastKeys;
};
