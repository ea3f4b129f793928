#pragma once

#include "CatalogNameIndex.h"
#include "CatalogStore.h"
#include "clsDataType.h"

#include <QObject>
#include <QString>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

class CatalogReader;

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

    // The name of the record at a position from 0 to DataTypeCount() - 1, for a caller that walks
    // every record and keeps none: no reference is handed out, and the position is not checked.
    const QString& TypeNameAt(std::int32_t position) const {
        return m_dataTypes[static_cast<std::size_t>(position)]->TypeName();
    }

    bool AddDataType();
    bool DeleteDataType(std::int32_t position);
    bool DeleteDataType(const QString& typeName);

    const QString& Parameter() const { return m_parameter; }
    // Raises ParameterChanged on every write, also of an unchanged text.
    void setParameter(const QString& value);

    // The file. Writing the directory (with its trailing separator) names "datatype.dat" in it.
    // Choosing another file drops writes still pending for the old one.
    void setDataFilePath(const QString& directory);
    const QString& DataFileName() const { return m_store.fileName(); }
    void setDataFileName(const QString& fileName);
    // A shared installation: fileName, the user's own copy, becomes the file that saves write and
    // that loads read once it exists (CatalogStore::setOwnCopy).
    void setOwnCopy(const QString& fileName);
    // After the save that made the user's own copy, until the next save starts: its name.
    const QString& CreatedCopy() const { return m_store.createdCopy(); }
    // The shared catalog behind the user's own copy; empty when there is no copy to keep.
    const QString& SharedFileName() const { return m_store.sharedFileName(); }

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
    // the file's name + ".bak" beside its real place. KeptBackup names the backup after such a
    // commit, until the next save starts.
    const QString& KeptBackup() const { return m_store.keptBackup(); }

signals:
    void ParameterChanged();

private:
    std::int32_t findByName(const QString& typeName) const;
    std::shared_ptr<clsDataType> recordAt(std::int32_t position) const;
    void appendRecord();
    void installLoaded(const CatalogReader& file, std::int32_t count, const std::vector<std::int16_t>& flags);
    bool installWritten(const QByteArray& bytes);
    bool reuseBlock(const std::vector<std::int32_t>& positions, std::size_t count);
    void installBlock(std::shared_ptr<clsDataType[]> block, std::size_t count);
    void releaseAll();
    std::span<clsDataType* const> records() const { return m_dataTypes; }

    QString mfn_strGetIni(const QString& fileName, const QString& section, const QString& key,
                          const QString& defaultValue);
    template <typename Write> void msb_WriteIni(Write&& write);
    bool writeRecord(std::int32_t position, const QString& section);

    // Every record by position. The records of the last load stand first, in one block that each
    // record handed out holds; records added since are each their own. None of them moves while the
    // catalog grows.
    std::vector<clsDataType*> m_dataTypes;
    std::shared_ptr<clsDataType[]> m_loadedBlock;
    std::vector<std::shared_ptr<clsDataType>> m_addedRecords;
    CatalogRevisions m_revisions;
    mutable CatalogNameIndex m_names;
    QString m_parameter;
    CatalogStore m_store;

    // The records a reading of known bytes gives, in order: after a load, the records it made from
    // the bytes it read; after a save that writes the layout a load reads back unchanged, the records
    // written under "0", "1", ... and the parameter written (while the save is under way, the
    // positions so far). Valid while no record has changed since (the count of changes then). The
    // next load of exactly those bytes makes its records from these records' texts instead of
    // reading them out of the bytes again.
    struct WrittenSave {
        // Declared, not defaulted: a member's initialiser is not seen yet where std::optional asks.
        WrittenSave() {}
        QString parameter;
        std::vector<std::int32_t> positions;
        std::uint64_t contents = 0;
        QByteArray bytes;
        bool parameterWritten = false;
        bool committed = false;
    };
    void rememberLoaded(const QByteArray& bytes);
    std::optional<WrittenSave> m_written;
};
