#pragma once

#include "clsDataType.h"

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QString>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

class CatalogReader;
class ProfileFile;

// The data type catalog and the parameter variable name, kept in "datatype.dat". Records are only
// appended; deleting marks a record, and only a reload from the file drops marked records.
class clsDataTypes : public QObject {
    Q_OBJECT

public:
    static constexpr std::int16_t MaxCount = 32767;

    explicit clsDataTypes(QObject* parent = nullptr);
    ~clsDataTypes() override;

    std::int16_t DataTypeCount() const { return static_cast<std::int16_t>(m_dataTypes.size()); }

    // By position, marked records included; a position outside the catalog is reported.
    std::shared_ptr<clsDataType> DataType(std::int32_t position) const;
    // By name, letter case ignored, marked records skipped.
    std::shared_ptr<clsDataType> DataType(const QString& typeName) const;

    bool AddDataType();
    bool DeleteDataType(std::int32_t position);
    bool DeleteDataType(const QString& typeName);

    const QString& Parameter() const { return m_parameter; }
    // Raises ParameterChanged on every write, also of an unchanged text.
    void setParameter(const QString& value);

    // The file. Writing the directory (with its trailing separator) names "datatype.dat" in it.
    // Choosing another file drops writes still pending for the old one.
    void setDataFilePath(const QString& directory);
    const QString& DataFileName() const { return m_dataFileName; }
    void setDataFileName(const QString& fileName);
    // A shared installation: fileName, the user's own copy, becomes the file that saves write and
    // that loads read once it exists; until then loads read the file named so far, the shared
    // catalog, which is then never written. The copy's folder is made at the first save.
    void setOwnCopy(const QString& fileName);
    // The shared catalog behind the user's own copy; empty when there is no copy to keep.
    const QString& SharedFileName() const { return m_sharedFileName; }
    // After the save that made the user's own copy, until the next save starts: its name.
    const QString& CreatedCopy() const { return m_createdCopy; }

    // Writes never touch the file at once. KillDataFile starts an empty new content, WriteParameter
    // and WriteDataType add to it (starting from the file as it is if nothing was started), and
    // commitDataFile replaces the file by it in one step; until then the old file stays as it was.
    // LoadDataType commits first. A refused write makes its operation give false and the whole new
    // content is then dropped instead of committed, so no save leaves a file with records missing.

    // Replaces the catalog by the file's contents. A missing file is an empty catalog. A load that
    // fails leaves the catalog empty, so that no record is found that the page does not list.
    bool LoadDataType();
    bool WriteDataType(std::int32_t position, const QString& section);
    bool WriteDataType(const QString& typeName, const QString& section);
    bool WriteParameter();
    // Refuses a write-protected file before anything is written.
    bool KillDataFile();
    // Writes the pending content through a temporary file renamed over the old one. Gives false
    // after the error has been reported (a refused disk write here, or a refused value earlier);
    // the old file is then byte for byte as it was, and the catalog is untouched. True also when
    // nothing was pending.
    bool commitDataFile();

    // Before a commit replaces the catalog's file, the bytes on disk are compared with the bytes
    // this catalog last read and could write back unchanged, or last wrote; when they differ in any
    // way (a damaged or hand-made file, or a change by another program since) they are kept first as
    // the file's name + ".bak" beside it. KeptBackup names the backup after such a commit, until the
    // next save starts.
    const QString& KeptBackup() const { return m_keptBackup; }

signals:
    void ParameterChanged();

private:
    struct PendingFile;

    std::shared_ptr<clsDataType> findByName(const QString& typeName) const;
    void appendRecord();
    void installLoaded(const CatalogReader& file, qsizetype characters);
    void releaseAll();

    QString mfn_strGetIni(const QString& fileName, const QString& section, const QString& key,
                          const QString& defaultValue);
    void msb_WriteIni(const QString& fileName, const QString& section, const QString& key,
                      const QString& value);
    // True when the section went down in one step, each text its own bytes.
    bool msb_WriteIni(const QString& fileName, const QString& section, std::span<const QString> keys,
                      std::span<const QStringView> values);
    bool writeRecord(const clsDataType* record, const QString& section);
    PendingFile& pendingFile(const QString& fileName);
    bool pendingFailed() const;
    void markPendingFailed();
    bool commitPending();
    // Whether the bytes are what a save of the whole catalog in its order writes.
    bool isSavedLayout(const QByteArray& bytes) const;

    // Every record by position. The records of the last load stand first and share one block (and
    // their texts one text); records added since are each their own. None of them moves while the
    // catalog grows. Handing out a record is what takes a reference, not holding it here.
    std::vector<clsDataType*> m_dataTypes;
    std::shared_ptr<clsDataType[]> m_loadedBlock;
    std::vector<std::shared_ptr<clsDataType>> m_addedRecords;
    std::shared_ptr<clsDataType> recordAt(std::int32_t position) const;
    // The object flags of the load under way; kept for the next one.
    std::vector<std::int16_t> m_loadFlags;
    // Look-ups by name: a table of the lowest position (+ 1) of each upper-case name, and from each
    // position the next one of the same name. Rebuilt when a name has changed or a record was added
    // since.
    void indexNames() const;
    std::uint64_t m_nameRevision = 0;
    mutable std::uint64_t m_indexedRevision = ~std::uint64_t(0);
    mutable std::vector<std::int32_t> m_nameSlots;
    mutable std::vector<std::int32_t> m_nextOfName;
    QString m_parameter;
    QString m_dataFileName;
    QString m_sharedFileName;
    QString m_createdCopy;
    // The file a load reads: the user's own copy once it exists, else the shared catalog.
    QString sourceFileName() const;
    void prepareOwnCopy();
    std::unique_ptr<PendingFile> m_pending;
    // What a save wrote, while its bytes are exactly the layout a load gives back unchanged: the
    // parameter, then every record by number from "0" on, each text plain, short enough and without
    // blanks or quotes a load would take off. The load right after the save compares the file with
    // those bytes anyway; when they are the same, it takes the records from here instead of reading
    // them out of the bytes again.
    struct WrittenCatalog;
    std::unique_ptr<WrittenCatalog> m_written;
    void noteWrittenParameter();
    void noteWrittenRecord(const clsDataType& record, const QString& section, bool asBytes);
    void installWritten(WrittenCatalog&& written);
    // The file's bytes as last read, when a save of what was loaded writes them back unchanged, or as
    // last written; empty for a file that was missing; nothing when neither is known.
    std::optional<QByteArray> m_knownBytes;
    QString m_keptBackup;
};
