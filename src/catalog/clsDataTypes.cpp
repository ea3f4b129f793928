#include "clsDataTypes.h"

#include "CatalogLayout.h"
#include "CatalogReader.h"
#include "ProfileFile.h"
#include "common/BusyPointer.h"
#include "common/DecimalDigits.h"
#include "common/FileIo.h"
#include "common/Guard.h"
#include "common/VbError.h"
#include "common/VbNumber.h"

#include <array>
#include <numeric>
#include <type_traits>
#include <utility>

namespace {

const QString ParameterSection = QStringLiteral("Parameter");
const QString ParameterKey = QStringLiteral("Parameter");

} // namespace

clsDataTypes::clsDataTypes(QObject* parent) : QObject(parent) {}

clsDataTypes::~clsDataTypes() {
    guarded(QStringLiteral("clsDataTypes Class_Terminate"), [this] { releaseAll(); });
}

void clsDataTypes::releaseAll() {
    // A record still held elsewhere no longer counts for this catalog.
    const std::size_t loaded = m_dataTypes.size() - m_addedRecords.size();
    if (m_loadedBlock.use_count() > 1) {
        for (std::size_t position = 0; position < loaded; ++position)
            m_dataTypes[position]->setRevisions(nullptr);
    }
    for (const auto& record : m_addedRecords) {
        if (record.use_count() > 1)
            record->setRevisions(nullptr);
    }
    m_dataTypes.clear();
    m_addedRecords.clear();
    m_loadedBlock.reset();
    ++m_revisions.names;
    ++m_revisions.contents;
}

std::shared_ptr<clsDataType> clsDataTypes::recordAt(std::int32_t position) const {
    const auto loaded = static_cast<std::int32_t>(m_dataTypes.size() - m_addedRecords.size());
    if (position < loaded)
        return std::shared_ptr<clsDataType>(m_loadedBlock, m_dataTypes[static_cast<std::size_t>(position)]);
    return m_addedRecords[static_cast<std::size_t>(position - loaded)];
}

std::shared_ptr<clsDataType> clsDataTypes::DataType(std::int32_t position) const {
    return guarded(QStringLiteral("clsDataTypes Get DataType"), std::shared_ptr<clsDataType>(), [&] {
        if (position < 0 || position >= DataTypeCount())
            throw VbError::indexOutOfRange();
        return recordAt(position);
    });
}

std::shared_ptr<clsDataType> clsDataTypes::DataType(const QString& typeName) const {
    return guarded(QStringLiteral("clsDataTypes Get DataType"), std::shared_ptr<clsDataType>(), [&] {
        const std::int32_t position = findByName(typeName);
        return position >= 0 ? recordAt(position) : nullptr;
    });
}

std::int32_t clsDataTypes::findByName(const QString& typeName) const {
    return m_names.find(records(), m_revisions.names, typeName);
}

void clsDataTypes::appendRecord() {
    if (m_dataTypes.size() >= static_cast<std::size_t>(MaxCount))
        throw VbError::overflow();
    auto record = std::make_shared<clsDataType>();
    record->setRevisions(&m_revisions);
    m_dataTypes.push_back(record.get());
    m_addedRecords.push_back(std::move(record));
    ++m_revisions.names;
}

bool clsDataTypes::AddDataType() {
    return guarded(QStringLiteral("clsDataTypes AddDataType"), false, [this] {
        appendRecord();
        return true;
    });
}

bool clsDataTypes::DeleteDataType(std::int32_t position) {
    return guarded(QStringLiteral("clsDataTypes DeleteDataType"), false, [&] {
        if (const auto record = DataType(position))
            record->setDeleteFlg(-1);
        return true;
    });
}

bool clsDataTypes::DeleteDataType(const QString& typeName) {
    return guarded(QStringLiteral("clsDataTypes DeleteDataType"), false, [&] {
        if (const std::int32_t position = findByName(typeName); position >= 0)
            m_dataTypes[static_cast<std::size_t>(position)]->setDeleteFlg(-1);
        return true;
    });
}

void clsDataTypes::setParameter(const QString& value) {
    m_parameter = value;
    emit ParameterChanged();
}

void clsDataTypes::setDataFilePath(const QString& directory) {
    setDataFileName(directory + QStringLiteral("datatype.dat"));
}

void clsDataTypes::setDataFileName(const QString& fileName) {
    if (fileName != m_store.fileName())
        m_written.reset();
    m_store.setFileName(fileName);
}

void clsDataTypes::setOwnCopy(const QString& fileName) {
    if (fileName != m_store.fileName())
        m_written.reset();
    m_store.setOwnCopy(fileName);
}

QString clsDataTypes::mfn_strGetIni(const QString& fileName, const QString& section, const QString& key,
                                    const QString& defaultValue) {
    return guarded(QStringLiteral("clsDataTypes mfn_strGetIni"), QString(), [&] {
        const std::optional<QByteArray> bytes = FileIo::readRegularFile(fileName, CatalogStore::MaxFileSize);
        return ProfileFile(bytes.value_or(QByteArray())).readValue(section, key, defaultValue);
    });
}

// One write into the new content; a refused one is reported and makes the whole content fail.
template <typename Write> void clsDataTypes::msb_WriteIni(Write&& write) {
    const bool written = guarded(QStringLiteral("clsDataTypes msb_WriteIni"), false, [&] {
        write(m_store.content());
        return true;
    });
    if (!written)
        m_store.failContent();
}

bool clsDataTypes::LoadDataType() {
    const BusyPointer busy;
    bool loaded = false;
    const bool result = guarded(QStringLiteral("clsDataTypes LoadDataType"), false, [&] {
        const CatalogStore::Reading reading = m_store.read();
        // The file as this catalog's last save wrote it, in the layout that reads back as written:
        // the records written are what a reading of the bytes gives. Any other file is read.
        if (!reading.bytes || !installWritten(*reading.bytes)) {
            const QByteArray empty;
            const CatalogReader file(reading.bytes ? *reading.bytes : empty);

            releaseAll();
            // Records from "0" on, up to the first section that is missing or incomplete; a flag
            // beyond 16 bits, or one record more than the catalog holds, fails the load after the
            // records before it.
            std::vector<std::int16_t> flags;
            bool overflow = false;
            const auto size = [](auto text) { return text.size(); };
            for (std::int32_t section = 0; section < CatalogReader::RecordSections; ++section) {
                if (file.visit(section, CatalogReader::Type, size) == 0 ||
                    file.visit(section, CatalogReader::Prefix, size) == 0 ||
                    file.visit(section, CatalogReader::IsObject, size) == 0)
                    break;
                const std::optional<std::int16_t> flag = file.visit(
                    section, CatalogReader::IsObject, [](auto text) { return VbNumber::toInt16(text); });
                if (!flag || section >= MaxCount) {
                    overflow = true;
                    break;
                }
                flags.push_back(*flag);
            }
            installLoaded(file, static_cast<std::int32_t>(flags.size()), flags);
            if (overflow)
                throw VbError::overflow();
            setParameter(file.parameter());
        }
        loaded = true;
        if (reading.bytes)
            rememberLoaded(*reading.bytes);
        // A file that a save of this catalog writes back byte for byte holds nothing a save drops.
        m_store.loaded(reading, [this](const QByteArray& bytes) {
            return CatalogLayout::isSavedLayout(bytes, m_parameter, records());
        });
        return true;
    });
    // The page lists nothing after a failed load: the catalog holds nothing either.
    if (!loaded)
        releaseAll();
    return result;
}

void clsDataTypes::installBlock(std::shared_ptr<clsDataType[]> block, std::size_t count) {
    m_dataTypes.reserve(count);
    for (std::size_t position = 0; position < count; ++position) {
        block[position].setRevisions(&m_revisions);
        m_dataTypes.push_back(&block[position]);
    }
    // Each record handed out holds the block, which outlives the catalog's hold on it.
    m_loadedBlock = std::move(block);
    ++m_revisions.names;
}

// The records of a load in one block, each text its own.
void clsDataTypes::installLoaded(const CatalogReader& file, std::int32_t count,
                                 const std::vector<std::int16_t>& flags) {
    if (count == 0)
        return;
    // Records are never copied: made in place, in one allocation.
    const std::shared_ptr<clsDataType[]> block(new clsDataType[static_cast<std::size_t>(count)]);
    const auto text = [](auto value) {
        if constexpr (std::is_same_v<decltype(value), QLatin1StringView>)
            return QString(value);
        else
            return value.toString();
    };
    for (std::int32_t position = 0; position < count; ++position) {
        clsDataType& record = block[static_cast<std::size_t>(position)];
        record.setLoaded(file.visit(position, CatalogReader::Type, text),
                         file.visit(position, CatalogReader::Prefix, text),
                         flags[static_cast<std::size_t>(position)]);
    }
    installBlock(block, static_cast<std::size_t>(count));
}

// The records the last save wrote, taken from the records themselves: false when that save is not
// one a load reads back as written, or a record has changed since.
// Files larger than a full catalog of plain records are not kept in memory for this.
constexpr qsizetype RememberedBytes = qsizetype(4) << 20;

void clsDataTypes::rememberLoaded(const QByteArray& bytes) {
    if (bytes.size() > RememberedBytes)
        return;
    m_written.emplace();
    m_written->parameter = m_parameter;
    m_written->parameterWritten = true;
    m_written->positions.resize(m_dataTypes.size());
    std::iota(m_written->positions.begin(), m_written->positions.end(), 0);
    m_written->contents = m_revisions.contents;
    m_written->bytes = bytes;
    m_written->committed = true;
}

// The records a reading of the bytes gives, taken from the records themselves: false when the
// records remembered are not of exactly these bytes, or one has changed since.
bool clsDataTypes::installWritten(const QByteArray& bytes) {
    const std::optional<WrittenSave> written = std::exchange(m_written, std::nullopt);
    if (!written || !written->committed || written->contents != m_revisions.contents ||
        written->bytes != bytes)
        return false;
    // An empty name or prefix ends what a load takes; the records after it are not taken.
    std::size_t count = 0;
    while (count < written->positions.size()) {
        const clsDataType& from = *m_dataTypes[static_cast<std::size_t>(written->positions[count])];
        if (from.TypeName().isEmpty() || from.Prefix().isEmpty())
            break;
        ++count;
    }
    if (reuseBlock(written->positions, count)) {
        setParameter(written->parameter);
        return true;
    }
    const std::shared_ptr<clsDataType[]> block(count > 0 ? new clsDataType[count] : nullptr);
    // A record that nobody else holds and that is not written again gives its texts up instead of
    // sharing them: no count of references to change for each.
    std::vector<std::int32_t> uses(m_dataTypes.size(), 0);
    for (std::size_t i = 0; i < count; ++i)
        ++uses[static_cast<std::size_t>(written->positions[i])];
    const std::size_t loaded = m_dataTypes.size() - m_addedRecords.size();
    for (std::size_t position = 0; position < count; ++position) {
        const auto at = static_cast<std::size_t>(written->positions[position]);
        clsDataType& from = *m_dataTypes[at];
        const bool held =
            at < loaded ? m_loadedBlock.use_count() > 1 : m_addedRecords[at - loaded].use_count() > 1;
        block[position].takeTexts(from, --uses[at] == 0 && !held);
    }
    releaseAll();
    if (count > 0)
        installBlock(block, count);
    setParameter(written->parameter);
    return true;
}

// When nobody outside holds a record of the last load's block and each record taken is one of them,
// taken once, the new records can be those very objects in their new order: nobody can tell them
// from new ones, and nothing is made or freed per record.
bool clsDataTypes::reuseBlock(const std::vector<std::int32_t>& positions, std::size_t count) {
    const std::size_t loaded = m_dataTypes.size() - m_addedRecords.size();
    if (count == 0 || !m_loadedBlock || m_loadedBlock.use_count() > 1)
        return false;
    std::vector<bool> taken(loaded, false);
    std::vector<clsDataType*> order;
    order.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        const auto at = static_cast<std::size_t>(positions[i]);
        if (at >= loaded || taken[at])
            return false;
        taken[at] = true;
        order.push_back(m_dataTypes[at]);
    }
    for (clsDataType* record : order)
        record->setDeleteFlg(0);
    for (const auto& record : m_addedRecords) {
        if (record.use_count() > 1)
            record->setRevisions(nullptr);
    }
    m_addedRecords.clear();
    m_dataTypes = std::move(order);
    ++m_revisions.names;
    ++m_revisions.contents;
    return true;
}

bool clsDataTypes::writeRecord(std::int32_t position, const QString& section) {
    const BusyPointer busy;
    const bool written = guarded(QStringLiteral("clsDataTypes WriteDataType"), false, [&] {
        if (position < 0)
            return false;
        const clsDataType& record = *m_dataTypes[static_cast<std::size_t>(position)];
        const DecimalDigits flag(record.IsObject());
        msb_WriteIni([&](SaveDocument& content) {
            content.writeRecord(section, record.TypeName(), record.Prefix(), flag.units());
        });
        if (m_written && !m_written->committed)
            m_written->positions.push_back(position);
        return !m_store.failed();
    });
    // A save that misses a record must not be committed.
    if (!written)
        m_store.markFailed();
    return written;
}

bool clsDataTypes::WriteDataType(std::int32_t position, const QString& section) {
    if (position >= 0 && position < DataTypeCount())
        return writeRecord(position, section);
    // Reported as the look-up reports a position outside the catalog.
    DataType(position);
    return writeRecord(-1, section);
}

bool clsDataTypes::WriteDataType(const QString& typeName, const QString& section) {
    const std::int32_t position =
        guarded(QStringLiteral("clsDataTypes Get DataType"), -1, [&] { return findByName(typeName); });
    return writeRecord(position, section);
}

bool clsDataTypes::WriteParameter() {
    const BusyPointer busy;
    const bool written = guarded(QStringLiteral("clsDataTypes WriteParameter"), false, [this] {
        if (m_written) {
            // Written twice, or after a record, the parameter is not what a load reads back first.
            if (m_written->committed || !m_written->positions.empty() || m_written->parameterWritten)
                m_written.reset();
            else {
                m_written->parameter = m_parameter;
                m_written->parameterWritten = true;
            }
        }
        msb_WriteIni([this](SaveDocument& content) {
            content.writeValue(ParameterSection, ParameterKey, m_parameter);
        });
        return !m_store.failed();
    });
    if (!written)
        m_store.markFailed();
    return written;
}

bool clsDataTypes::KillDataFile() {
    return guarded(QStringLiteral("clsDataTypes KillDataFile"), false, [this] {
        // A save writes the parameter and every record next: room for them at once. Marked records
        // are counted too; room not used is never touched.
        m_store.start(64 * static_cast<qsizetype>(m_dataTypes.size()));
        m_written.emplace();
        m_written->positions.reserve(m_dataTypes.size());
        m_written->contents = m_revisions.contents;
        return true;
    });
}

bool clsDataTypes::commitDataFile() {
    const BusyPointer busy;
    return guarded(QStringLiteral("clsDataTypes commitDataFile"), false, [this] {
        bool readsBack = false;
        const bool committed = m_store.commit(&readsBack);
        // The memo stands only on the layout writer's word that a load reads back what it wrote, for
        // every record written and no more than a load takes.
        if (m_written && !m_written->committed && committed && readsBack && m_written->parameterWritten &&
            m_written->positions.size() <= static_cast<std::size_t>(MaxCount) && m_store.knownBytes()) {
            m_written->bytes = *m_store.knownBytes();
            m_written->committed = true;
        } else {
            m_written.reset();
        }
        return committed;
    });
}
