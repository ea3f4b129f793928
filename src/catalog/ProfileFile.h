#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringView>
#include <functional>
#include <span>
#include <vector>

// An initialisation-style file ("[Section]", "key=value" lines in code page 932) held in memory.
// Reading one value and writing one value behave as the Windows profile functions do ("get one
// value", "write one value"), so that a file written there, by hand or here reads the same
// everywhere. Unlike those functions, the file is parsed once and written once: every value is
// indexed, so a full catalog costs time linear in the file's size.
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
    qsizetype sectionCount() const { return m_sections.size(); }
    bool hasSection(const QString& section) const { return sectionIndexOf(section) >= 0; }

    // Sets the key, creating the section (at the end) and the key (after the section's last key
    // line) where they are missing. The value is written exactly; one that would break the file (a
    // line break) or that has no code page 932 form is refused with VbError and nothing changes.
    void writeValue(const QString& section, const QString& key, const QString& value);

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
    // Replaces the file by the bytes in one step: a temporary file in the same directory is written
    // and flushed completely, then renamed over the old one, so a failure at any step leaves the old
    // file as it was. A link is followed and stays a link; the file keeps its owner, group and mode
    // where the system allows. A write-protected file, and a name that reaches anything but a
    // regular file, are refused. Throws VbError.
    static void save(const QString& fileName, const QByteArray& bytes);
    // Keeps a copy of the file's bytes as backupName, before a save replaces a file whose content
    // the program could not take whole. The backup lies beside the file; the copy is written to a temporary
    // file there and renamed over an older backup in one step, so a failure leaves that one as it was; it is
    // always a regular file of its own (a link standing at backupName is replaced, never written
    // through). False when there is no file to keep. Throws VbError, also when the file cannot be
    // read: its bytes cannot be kept then, and it must not be replaced.
    static bool keepBackup(const QString& fileName, const QString& backupName);
    // Removes what a save cut short left beside the file: regular files of the current user named
    // as save's temporary files are (the file's name, "." and six letters or digits). Gives how many.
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
    enum class Ending : unsigned char { None, CrLf, Lf, Cr };
    // Lines are kept in file order as a chain through one vector, so a key can be put after any line
    // at constant cost. A line's bytes are a range of m_bytes: the file's own bytes first, then the
    // bytes of every line written since (ranges are only ever appended, never moved).
    struct Line {
        qint32 byteOffset;
        qint32 byteLength;
        qint32 next; // -1 after the last line
        Ending ending;
    };
    // A name or value: characters of a line that decodes to itself stay in m_bytes, read as Latin-1;
    // those of any other line are decoded into m_text. Packed into 8 bytes (files stay below 1 GiB):
    // a full catalog holds some 200,000 of them, and touching their memory is a good part of a save.
    struct Text {
        qint32 offset;
        qint32 length : 31;
        bool wide : 1; // in m_text
    };
    struct Section {
        size_t hash; // of the folded name
        Text name;
        qint32 lastKey; // the header line while the section has no key line
        qint32 firstEntry;
        qint32 lastEntry;
        qint32 entryCount;
    };
    struct Entry {
        Text key;
        Text value;      // as read: blanks and one pair of quotes removed
        quint32 keyHash; // low bits of the folded key's hash, to pass over other keys quickly
        qint32 section;
        qint32 line;
        qint32 nextInSection;
    };
    // Keys of a section are found by walking them up to this many, through m_entrySlots beyond.
    static constexpr qint32 ChainLimit = 8;

    qint32 sectionIndexOf(const QString& section) const;
    QString valueIn(qint32 sectionIndex, const QString& key, const QString& defaultValue,
                    qsizetype bufferSize) const;
    void parse();
    template <typename View> void parseLine(qint32 line, View text, qint32 base, bool wide, qint32& current);
    template <typename Visitor> auto visit(Text text, Visitor&& visitor) const;
    Text storeText(QStringView text, qint32 bytesOffset, bool plain);
    template <typename View> qint32 findSection(View name, size_t hash) const;
    template <typename View> qint32 findEntry(qint32 section, View key, size_t keyHash) const;
    qint32 addSection(Text name, size_t hash, qint32 header, bool known);
    void addEntry(const Entry& entry, size_t keyHash);
    size_t keyHashOf(const Entry& entry) const;
    void rebuildEntrySlots();
    qint32 appendLine(qint32 byteOffset, qint32 byteLength, qint32 after);
    void stopAppending();

    QByteArray m_bytes;
    QString m_text;
    bool m_byteOrderMark = false;
    // QList grows by reallocation in place, which large catalogs need: a vector would copy and
    // touch new memory at every doubling.
    QList<Line> m_lines;
    qint32 m_first = -1;
    qint32 m_last = -1;
    // A file started empty and only ever added to at its end (as a save writes it) is its bytes,
    // line ends included: no line list is kept until a write lands inside the file. Lines are then
    // numbered in file order, as the list built at that point numbers them.
    bool m_appending = true;
    qint32 m_appendedLines = 0;
    QList<Section> m_sections; // the first section of each name only
    QList<Entry> m_entries;    // the first key of each name in its section only
    // Open addressing over indices into m_sections, and into m_entries for the keys of sections
    // that have more than ChainLimit of them.
    struct Slot {
        qint32 index; // -1: free
        quint32 tag;  // high bits of the item's hash
    };
    std::vector<Slot> m_sectionSlots;
    std::vector<Slot> m_entrySlots;
    qsizetype m_entrySlotsUsed = 0;
    // The section found last: lookups in file order start after it. Only a hint.
    mutable qint32 m_sectionHint = -1;
    // The section of the last key added, under the name the caller gave it.
    QString m_lastSectionName;
    qint32 m_lastSection = -1;
    bool m_lastSectionPlain = true;
};
