#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringView>
#include <optional>
#include <vector>

// An initialisation-style file ("[Section]", "key=value" lines in code page 932) held in memory.
// Reading one value and writing one value behave as the Windows profile functions do ("get one
// value", "write one value"), so that a file written there, by hand or here reads the same
// everywhere. Unlike those functions, the file is parsed once and written once: every section and
// key is indexed, so a full catalog costs time linear in the file's size, and the memory a parse
// takes beyond the bytes grows with the sections and keys, not with the lines.
//
// Everything not written through writeValue stays byte for byte: comments, blank lines, text before
// the first section, line ends. A save of the whole catalog does not come here: it writes its
// layout directly (SaveDocument), and only writes of other kinds go through a document.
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

    // Whether it holds a section of that name.
    bool hasSection(const QString& section) const;

    // Sets the key, creating the section (at the end) and the key (after the section's last key
    // line) where they are missing. The value is written exactly; one that would break the file (a
    // line break) or that has no code page 932 form is refused with VbError and nothing changes.
    void writeValue(const QString& section, const QString& key, const QString& value);
    QByteArray toBytes() const;

private:
    // Where the characters of a line are: a range of m_bytes (the file as read) or one of the lines
    // written since. Plain lines are their bytes; others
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
    void parse();
    template <typename View> qint32 findSection(View name, size_t hash) const;
    template <typename View> qint32 findEntry(qint32 section, View key, size_t keyHash) const;
    qint32 addSection(const LineRef& header, size_t hash);
    void addEntry(const Entry& entry, size_t keyHash);
    void indexEntry(qint32 entry, size_t hash);
    qint32 writeLine(QByteArray bytes);
    void writeIndexed(QStringView section, size_t sectionHash, QStringView key, size_t keyHash,
                      const QByteArray& valueBytes, const QByteArray& keyBytes,
                      const QByteArray& headerBytes);
    QString valueIn(qint32 section, const QString& key, const QString& defaultValue,
                    qsizetype bufferSize) const;

    QByteArray m_bytes;
    Index m_index;
    // The section found last: a look-up tries the one after it first. Only a hint.
    mutable qint32 m_sectionHint = -1;
};
