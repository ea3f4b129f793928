#include "clsDataTypes.h"

#include "CatalogReader.h"
#include "ProfileFile.h"
#include "ProfileSyntax.h"
#include "common/BusyPointer.h"
#include "common/CodePage.h"
#include "common/Guard.h"
#include "common/PlatformFiles.h"
#include "common/VbError.h"

#include <QFile>

#include <QScopeGuard>
#include <array>
#include <charconv>
#include <cmath>
#include <cstring>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>

struct clsDataTypes::WrittenCatalog {
    struct Record {
        QString typeName;
        QString upperTypeName;
        QString prefix;
        std::int16_t isObject = 0;
    };
    bool parameterWritten = false;
    bool committed = false;
    // An empty name or prefix ends what a load takes; the records after it are not taken.
    std::int32_t loadedRecords = -1;
    QString parameter;
    std::vector<Record> records;
};

struct clsDataTypes::PendingFile {
    QString fileName;
    ProfileFile document;
    bool failed = false; // a write into it was refused: it is dropped, never committed
};

namespace {

const QString ParameterSection = QStringLiteral("Parameter");
const QString ParameterKey = QStringLiteral("Parameter");
const QString TypeKey = QStringLiteral("Type");
const QString PrefixKey = QStringLiteral("Prefix");
const QString IsObjectKey = QStringLiteral("IsObject");
// A record's keys in the order a save writes them.
const std::array<QString, 3> RecordKeys{TypeKey, PrefixKey, IsObjectKey};

// The flag as a save writes it, in decimal, put into the caller's room: no text is made per record.
QStringView flagText(std::int16_t flag, std::array<char16_t, 8>& room) {
    std::array<char, 8> digits{};
    const char* end = std::to_chars(digits.data(), digits.data() + digits.size(), flag).ptr;
    const auto length = static_cast<std::size_t>(end - digits.data());
    for (std::size_t i = 0; i < length; ++i)
        room[i] = static_cast<char16_t>(digits[i]);
    return QStringView(room.data(), static_cast<qsizetype>(length));
}

bool isBlank(QChar c) {
    return c == u' ' || c == u'\t' || c == u'\v';
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// The object flag as Visual Basic reads a number from text: an optional sign, digits with an
// optional fraction, an optional exponent, blanks around; rounded half to even. Text that is not
// such a number is 0; a number outside the 16-bit range is an overflow, given as nothing.
template <typename View> std::optional<std::int16_t> objectFlag(View text) {
    // What a save writes: one digit.
    if (text.size() == 1 && QChar(text[0]) >= u'0' && QChar(text[0]) <= u'9')
        return static_cast<std::int16_t>(QChar(text[0]).unicode() - u'0');
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isBlank(QChar(text[begin])))
        ++begin;
    while (end > begin && isBlank(QChar(text[end - 1])))
        --end;
    std::string number;
    number.reserve(static_cast<std::size_t>(end - begin));
    for (qsizetype i = begin; i < end; ++i) {
        if (QChar(text[i]).unicode() >= 0x80)
            return 0;
        number.push_back(static_cast<char>(QChar(text[i]).unicode()));
    }

    std::size_t i = 0;
    bool negative = false;
    if (i < number.size() && (number[i] == '+' || number[i] == '-'))
        negative = number[i++] == '-';
    const std::size_t mantissaBegin = i;
    // Where the first significant digit stands, as a power of ten.
    long long leading = 0;
    bool significant = false;
    std::size_t digits = 0;
    long long integerDigits = 0;
    while (i < number.size() && isDigit(number[i])) {
        if (!significant && number[i] != '0') {
            significant = true;
            leading = -integerDigits; // corrected by the integer digits still to come
        }
        ++integerDigits;
        ++digits;
        ++i;
    }
    if (significant)
        leading += integerDigits - 1;
    if (i < number.size() && number[i] == '.') {
        ++i;
        long long place = 0;
        while (i < number.size() && isDigit(number[i])) {
            --place;
            if (!significant && number[i] != '0') {
                significant = true;
                leading = place;
            }
            ++digits;
            ++i;
        }
    }
    if (digits == 0)
        return 0;
    const std::size_t mantissaEnd = i;
    long long exponent = 0;
    if (i < number.size() && (number[i] == 'e' || number[i] == 'E')) {
        ++i;
        bool negativeExponent = false;
        if (i < number.size() && (number[i] == '+' || number[i] == '-'))
            negativeExponent = number[i++] == '-';
        const std::size_t exponentBegin = i;
        while (i < number.size() && isDigit(number[i])) {
            exponent = std::min(exponent * 10 + (number[i] - '0'), 1'000'000LL);
            ++i;
        }
        if (i == exponentBegin)
            return 0;
        if (negativeExponent)
            exponent = -exponent;
    }
    if (i != number.size())
        return 0;
    if (!significant)
        return 0;
    leading += exponent;
    if (leading >= 6)
        return std::nullopt;
    if (leading < -2) // below 0.01: rounds to 0
        return 0;

    // Within these bounds the double is finite and normal; from_chars is locale-free.
    std::string plain = number.substr(mantissaBegin, mantissaEnd - mantissaBegin);
    plain += 'e';
    plain += std::to_string(exponent);
    double value = 0;
    const auto result = std::from_chars(plain.data(), plain.data() + plain.size(), value);
    if (result.ec != std::errc())
        return 0;
    const double rounded = std::nearbyint(negative ? -value : value); // the default mode: half to even
    if (rounded < -32768.0 || rounded > 32767.0)
        return std::nullopt;
    return static_cast<std::int16_t>(rounded);
}

// A piece of a text block that shares the block's storage instead of a copy: one more reference
// to the block, which lives as long as any piece does. Every piece is followed by a NUL in the
// block, as the toolkit's own texts are; writing to a piece that shares the block copies it first.
QString sharedPiece(const QString& block, qsizetype begin, qsizetype length) {
    QString::DataPointer piece = block.data_ptr();
    piece.ptr += begin;
    piece.size = length;
    return QString(std::move(piece));
}

// Bytes below 0x80: the characters of a plain value, upper-cased as QString::toUpper does them.
char16_t upperAscii(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char16_t>(c - 32) : static_cast<char16_t>(c);
}

} // namespace

clsDataTypes::clsDataTypes(QObject* parent) : QObject(parent) {}

clsDataTypes::~clsDataTypes() {
    m_pending.reset();
    guarded(QStringLiteral("clsDataTypes Class_Terminate"), [this] { releaseAll(); });
}

void clsDataTypes::releaseAll() {
    // A record still held elsewhere no longer counts for this catalog's index.
    const std::size_t loaded = m_dataTypes.size() - m_addedRecords.size();
    if (m_loadedBlock.use_count() > 1) {
        for (std::size_t position = 0; position < loaded; ++position)
            m_dataTypes[position]->setNameRevision(nullptr);
    }
    for (const auto& record : m_addedRecords) {
        if (record.use_count() > 1)
            record->setNameRevision(nullptr);
    }
    m_dataTypes.clear();
    m_addedRecords.clear();
    m_loadedBlock.reset();
    ++m_nameRevision;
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
    return guarded(QStringLiteral("clsDataTypes Get DataType"), std::shared_ptr<clsDataType>(),
                   [&] { return findByName(typeName); });
}

namespace {
std::size_t nameSlot(QStringView upperName, std::size_t mask) {
    return qHash(upperName) & mask;
}
} // namespace

void clsDataTypes::indexNames() const {
    if (m_indexedRevision == m_nameRevision)
        return;
    const auto count = static_cast<std::int32_t>(m_dataTypes.size());
    // Open addressing in one table of at least twice the records, kept from one index to the next.
    std::size_t tableSize = 16;
    while (tableSize < 2 * static_cast<std::size_t>(count))
        tableSize *= 2;
    m_nameSlots.assign(tableSize, 0);
    m_nextOfName.assign(static_cast<std::size_t>(count), -1);
    const std::size_t mask = tableSize - 1;
    // From the top down, so that each name's chain runs from its lowest position upwards.
    for (std::int32_t position = count - 1; position >= 0; --position) {
        const QString& name = m_dataTypes[static_cast<std::size_t>(position)]->upperTypeName();
        std::size_t slot = nameSlot(name, mask);
        while (m_nameSlots[slot] != 0 &&
               m_dataTypes[static_cast<std::size_t>(m_nameSlots[slot] - 1)]->upperTypeName() != name)
            slot = (slot + 1) & mask;
        if (m_nameSlots[slot] != 0)
            m_nextOfName[static_cast<std::size_t>(position)] = m_nameSlots[slot] - 1;
        m_nameSlots[slot] = position + 1;
    }
    m_indexedRevision = m_nameRevision;
}

std::shared_ptr<clsDataType> clsDataTypes::findByName(const QString& typeName) const {
    indexNames();
    const QString name = typeName.toUpper();
    const std::size_t mask = m_nameSlots.size() - 1;
    std::size_t slot = nameSlot(name, mask);
    while (m_nameSlots[slot] != 0 &&
           m_dataTypes[static_cast<std::size_t>(m_nameSlots[slot] - 1)]->upperTypeName() != name)
        slot = (slot + 1) & mask;
    // Marked records are skipped where they stand: of the same name, the lowest live one wins.
    for (std::int32_t position = m_nameSlots[slot] - 1; position >= 0;
         position = m_nextOfName[static_cast<std::size_t>(position)]) {
        if (m_dataTypes[static_cast<std::size_t>(position)]->DeleteFlg() != -1)
            return recordAt(position);
    }
    return nullptr;
}

void clsDataTypes::appendRecord() {
    if (m_dataTypes.size() >= static_cast<std::size_t>(MaxCount))
        throw VbError::overflow();
    auto record = std::make_shared<clsDataType>();
    record->setNameRevision(&m_nameRevision);
    m_dataTypes.push_back(record.get());
    m_addedRecords.push_back(std::move(record));
    ++m_nameRevision;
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
        if (const auto record = findByName(typeName))
            record->setDeleteFlg(-1);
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
    if (fileName != m_dataFileName) {
        m_pending.reset();
        m_written.reset();
        // Nothing of the new file has been read.
        m_knownBytes.reset();
    }
    m_dataFileName = fileName;
    m_sharedFileName.clear();
}

void clsDataTypes::setOwnCopy(const QString& fileName) {
    const QString shared = m_dataFileName;
    setDataFileName(fileName);
    m_sharedFileName = shared;
}

QString clsDataTypes::sourceFileName() const {
    if (!m_sharedFileName.isEmpty())
        PlatformFiles::checkOwnCopyFolder(m_dataFileName);
    // Not through links: a copy that is a broken link is the user's and is reported, not passed over.
    if (m_sharedFileName.isEmpty() ||
        PlatformFiles::statusOf(m_dataFileName, false).kind != PlatformFiles::Kind::Missing)
        return m_dataFileName;
    return m_sharedFileName;
}

void clsDataTypes::prepareOwnCopy() {
    m_createdCopy.clear();
    if (m_sharedFileName.isEmpty() || !m_pending)
        return;
    const qsizetype separator = m_dataFileName.lastIndexOf(u'/');
    if (separator <= 0)
        throw VbError::pathNotFound();
    // Others may read a folder the user opened themselves, but never put a file into it.
    const PlatformFiles::OwnDirectory folder = PlatformFiles::ownDirectory(
        m_dataFileName.left(separator), PlatformFiles::Openness::ReadableByOthers);
    if (!folder.taken())
        throw VbError(VbError::pathFileAccess().number(),
                      VbError::pathFileAccess().description() + QStringLiteral("\r\n") +
                          PlatformFiles::refusalText(QStringLiteral("データファイルのフォルダ"), folder));
}

QString clsDataTypes::mfn_strGetIni(const QString& fileName, const QString& section, const QString& key,
                                    const QString& defaultValue) {
    return guarded(QStringLiteral("clsDataTypes mfn_strGetIni"), QString(),
                   [&] { return ProfileFile::read(fileName).readValue(section, key, defaultValue); });
}

void clsDataTypes::msb_WriteIni(const QString& fileName, const QString& section, const QString& key,
                                const QString& value) {
    const QStringView valueText = value;
    msb_WriteIni(fileName, section, std::span<const QString>(&key, 1),
                 std::span<const QStringView>(&valueText, 1));
}

bool clsDataTypes::msb_WriteIni(const QString& fileName, const QString& section,
                                std::span<const QString> keys, std::span<const QStringView> values) {
    bool asBytes = false;
    const bool written = guarded(QStringLiteral("clsDataTypes msb_WriteIni"), false, [&] {
        asBytes = pendingFile(fileName).document.writeValues(section, keys, values);
        return true;
    });
    if (!written) {
        if (!m_pending) {
            // The file could not be read: later writes must not start from it again.
            m_pending = std::make_unique<PendingFile>();
            m_pending->fileName = fileName;
        }
        m_pending->failed = true;
    }
    return asBytes;
}

clsDataTypes::PendingFile& clsDataTypes::pendingFile(const QString& fileName) {
    if (!m_pending) {
        auto pending = std::make_unique<PendingFile>();
        pending->fileName = fileName;
        pending->document = ProfileFile::read(fileName == m_dataFileName ? sourceFileName() : fileName);
        m_pending = std::move(pending);
    } else if (m_pending->fileName != fileName) {
        throw VbError::invalidCall();
    }
    return *m_pending;
}

bool clsDataTypes::pendingFailed() const {
    return m_pending && m_pending->failed;
}

void clsDataTypes::markPendingFailed() {
    if (m_pending)
        m_pending->failed = true;
}

bool clsDataTypes::commitPending() {
    if (!m_pending)
        return true;
    // Taken out first: whatever happens below, the content is not committed a second time.
    const std::unique_ptr<PendingFile> pending = std::move(m_pending);
    // Until the bytes are on disk, what was written is nothing a load can take.
    std::unique_ptr<WrittenCatalog> written = std::move(m_written);
    if (pending->failed)
        return false; // the refused write has been reported
    const QByteArray bytes = pending->document.toBytes();
    if (pending->fileName == m_dataFileName) {
        // Whatever the file holds that this catalog did not read whole, or did not write itself, is
        // kept first; a file that cannot be kept is not replaced.
        m_keptBackup = ProfileFile::saveKeepingChanges(pending->fileName, bytes, m_knownBytes);
        m_knownBytes = bytes;
        if (written) {
            written->committed = true;
            m_written = std::move(written);
        }
    } else {
        ProfileFile::save(pending->fileName, bytes);
    }
    return true;
}

bool clsDataTypes::LoadDataType() {
    const BusyPointer busy;
    bool loaded = false;
    const bool result = guarded(QStringLiteral("clsDataTypes LoadDataType"), false, [&] {
        // Writes still pending reach the file first. Content dropped after a refused write is not
        // written: the file keeps its old catalog, which is then loaded.
        commitPending();
        // Until the load has taken the file, nothing of it is known.
        const std::optional<QByteArray> knownBefore = std::exchange(m_knownBytes, std::nullopt);
        // The bytes just read. A missing file reads as an empty one.
        const QString source = sourceFileName();
        const std::optional<QByteArray> bytes = ProfileFile::readBytes(source);
        // The file as this catalog's last save wrote it: the records written are what a reading
        // of the bytes gives.
        const std::unique_ptr<WrittenCatalog> written = std::move(m_written);
        if (written && written->committed && source == m_dataFileName && bytes && bytes == knownBefore) {
            const QString parameter = written->parameter;
            installWritten(std::move(*written));
            setParameter(parameter);
            loaded = true;
            m_knownBytes = bytes;
            return true;
        }
        const QByteArray empty;
        const CatalogReader file(bytes ? *bytes : empty);

        releaseAll();
        // Records from "0" on, up to the first section that is missing or incomplete; a flag beyond
        // 16 bits, or one record more than the catalog holds, fails the load after the records
        // before it.
        std::vector<std::int16_t>& flags = m_loadFlags;
        flags.clear();
        bool overflow = false;
        qsizetype characters = 0;
        const auto size = [](auto text) { return text.size(); };
        for (std::int32_t section = 0; section < CatalogReader::RecordSections; ++section) {
            const qsizetype typeName = file.visit(section, CatalogReader::Type, size);
            const qsizetype prefix = file.visit(section, CatalogReader::Prefix, size);
            if (typeName == 0 || prefix == 0 || file.visit(section, CatalogReader::IsObject, size) == 0)
                break;
            const std::optional<std::int16_t> flag =
                file.visit(section, CatalogReader::IsObject, [](auto text) { return objectFlag(text); });
            if (!flag || section >= MaxCount) {
                overflow = true;
                break;
            }
            flags.push_back(*flag);
            // The name, its upper-case form and the prefix, each followed by a NUL.
            characters += 2 * (typeName + 1) + prefix + 1;
        }
        installLoaded(file, characters);
        if (overflow)
            throw VbError::overflow();

        setParameter(file.parameter());
        loaded = true;
        // A file that a save of this catalog writes back byte for byte holds nothing a save drops.
        const QByteArray read = bytes.value_or(QByteArray());
        // Read from the shared catalog, the user's own copy is known to be missing.
        if (source != m_dataFileName)
            m_knownBytes = QByteArray();
        // Bytes known before are known still: this catalog wrote them, or reads them back as before.
        else if (read.isEmpty() || read == knownBefore || isSavedLayout(read))
            m_knownBytes = read;
        return true;
    });
    // The page lists nothing after a failed load: the catalog holds nothing either.
    if (!loaded)
        releaseAll();
    return result;
}

bool clsDataTypes::isSavedLayout(const QByteArray& bytes) const {
    // Piece by piece against the bytes, nothing built: a full catalog is compared in about the time
    // its bytes take to read.
    qsizetype at = 0;
    const auto literal = [&](QByteArrayView piece) {
        if (bytes.size() - at < piece.size() ||
            std::memcmp(bytes.constData() + at, piece.data(), static_cast<std::size_t>(piece.size())) != 0)
            return false;
        at += piece.size();
        return true;
    };
    // A text as the writer encodes it; one it refuses (a line break, a NUL, a character without a
    // code page 932 form) is never written back.
    const auto text = [&](const QString& value) {
        // Most texts are plain and written as they are: one pass that compares and judges at once.
        if (bytes.size() - at >= value.size()) {
            const char16_t* units = QStringView(value).utf16();
            const char* on = bytes.constData() + at;
            bool same = true;
            for (qsizetype i = 0; i < value.size(); ++i)
                same &= units[i] < 0x80 && units[i] == static_cast<unsigned char>(on[i]) &&
                        ProfileSyntax::ValueBytes[units[i] & 0x7F];
            if (same) {
                at += value.size();
                return true;
            }
        }
        bool plain = true;
        for (const QChar c : value) {
            const char16_t u = c.unicode();
            if (u == u'\r' || u == u'\n' || u == 0)
                return false;
            plain = plain && u < 0x80 && ProfileSyntax::isPlainByte(static_cast<unsigned char>(u));
        }
        if (plain) {
            if (bytes.size() - at < value.size())
                return false;
            for (const QChar c : value) {
                if (bytes.at(at++) != static_cast<char>(c.unicode()))
                    return false;
            }
            return true;
        }
        bool ok = false;
        const QByteArray encoded = CodePage::encode(value, &ok);
        return ok && literal(encoded);
    };
    const auto number = [&](std::int32_t value) {
        std::array<char, 12> digits{};
        const auto end = std::to_chars(digits.data(), digits.data() + digits.size(), value).ptr;
        return literal(QByteArrayView(digits.data(), end - digits.data()));
    };
    if (!literal("[Parameter]\r\nParameter=") || !text(m_parameter) || !literal("\r\n"))
        return false;
    for (std::size_t i = 0; i < m_dataTypes.size(); ++i) {
        const clsDataType& record = *m_dataTypes[i];
        if (!literal("[") || !number(static_cast<std::int32_t>(i)) || !literal("]\r\nType=") ||
            !text(record.TypeName()) || !literal("\r\nPrefix=") || !text(record.Prefix()) ||
            !literal("\r\nIsObject=") || !number(record.IsObject()) || !literal("\r\n"))
            return false;
    }
    return at == bytes.size();
}

// The records of a load in one block, and their texts in one text that the records share.
void clsDataTypes::installLoaded(const CatalogReader& file, qsizetype characters) {
    const auto count = static_cast<std::int32_t>(m_loadFlags.size());
    if (count == 0)
        return;
    QString texts(characters, Qt::Uninitialized);
    // Written through the pointer: the pieces handed to the records share the text meanwhile.
    QChar* const begin = texts.data();
    QChar* out = begin;
    const auto copy = [&](auto text, bool upper) {
        const qsizetype at = out - begin;
        const qsizetype length = text.size();
        if constexpr (std::is_same_v<decltype(text), QLatin1StringView>) {
            const char* from = text.data();
            if (upper) {
                for (qsizetype i = 0; i < length; ++i)
                    out[i] = QChar(upperAscii(from[i]));
            } else {
                for (qsizetype i = 0; i < length; ++i)
                    out[i] = QChar(static_cast<char16_t>(static_cast<unsigned char>(from[i])));
            }
        } else {
            std::copy(text.begin(), text.end(), out);
        }
        out += length;
        *out++ = QChar(u'\0');
        return sharedPiece(texts, at, length);
    };
    const auto block = std::make_shared<clsDataType[]>(static_cast<std::size_t>(count));
    m_dataTypes.reserve(static_cast<std::size_t>(count));
    for (std::int32_t position = 0; position < count; ++position) {
        clsDataType& record = block[static_cast<std::size_t>(position)];
        file.visit(position, CatalogReader::Type, [&](auto text) {
            QString typeName = copy(text, false);
            // The upper-case form of a decoded name may differ in length; it is made when first
            // asked for.
            if constexpr (std::is_same_v<decltype(text), QLatin1StringView>)
                record.setUpperTypeName(copy(text, true));
            record.setLoaded(std::move(typeName), QString(), m_loadFlags[static_cast<std::size_t>(position)]);
        });
        file.visit(position, CatalogReader::Prefix, [&](auto text) { record.m_prefix = copy(text, false); });
        record.setNameRevision(&m_nameRevision);
        m_dataTypes.push_back(&record);
    }
    // Each record handed out holds the block, which outlives the catalog's hold on it.
    m_loadedBlock = block;
    Q_ASSERT(out - begin <= characters);
    ++m_nameRevision;
}

bool clsDataTypes::writeRecord(const clsDataType* record, const QString& section) {
    const BusyPointer busy;
    const bool written = guarded(QStringLiteral("clsDataTypes WriteDataType"), false, [&] {
        if (!record)
            return false;
        std::array<char16_t, 8> flagRoom{};
        const std::array<QStringView, 3> values{record->TypeName(), record->Prefix(),
                                                flagText(record->IsObject(), flagRoom)};
        noteWrittenRecord(*record, section, msb_WriteIni(m_dataFileName, section, RecordKeys, values));
        return !pendingFailed();
    });
    // A save that misses a record must not be committed.
    if (!written)
        markPendingFailed();
    return written;
}

bool clsDataTypes::WriteDataType(std::int32_t position, const QString& section) {
    // A save writes every record by position: the record itself, without a reference of its own.
    if (position >= 0 && position < DataTypeCount())
        return writeRecord(m_dataTypes[static_cast<std::size_t>(position)], section);
    return writeRecord(DataType(position).get(), section);
}

bool clsDataTypes::WriteDataType(const QString& typeName, const QString& section) {
    return writeRecord(DataType(typeName).get(), section);
}

bool clsDataTypes::WriteParameter() {
    const BusyPointer busy;
    const bool written = guarded(QStringLiteral("clsDataTypes WriteParameter"), false, [this] {
        noteWrittenParameter();
        msb_WriteIni(m_dataFileName, ParameterSection, ParameterKey, m_parameter);
        return !pendingFailed();
    });
    if (!written)
        markPendingFailed();
    return written;
}

bool clsDataTypes::KillDataFile() {
    return guarded(QStringLiteral("clsDataTypes KillDataFile"), false, [this] {
        // Nothing is deleted here: the old file stays until commitDataFile replaces it. A file the
        // user has write-protected is refused now, before the save goes any further.
        if (ProfileFile::isWriteProtected(m_dataFileName))
            throw VbError::permissionDenied();
        m_keptBackup.clear();
        auto pending = std::make_unique<PendingFile>();
        pending->fileName = m_dataFileName;
        // A save writes the parameter and every record next: room for them at once, so that a full
        // catalog's writes never copy what is already written. Marked records are counted too;
        // room not used is never touched.
        // 40 bytes a record besides its texts ("[n]", the three keys, their "=" and the flag) and
        // about what the file held, which a save of the same catalog writes again; a guess that
        // falls short only costs a copy.
        const auto count = static_cast<qsizetype>(m_dataTypes.size());
        const qsizetype bytes =
            std::max<qsizetype>(m_knownBytes ? m_knownBytes->size() : 0, 64 * count) + 256;
        pending->document.reserve(count + 1, 3 * count + 1, bytes);
        m_pending = std::move(pending);
        m_written = std::make_unique<WrittenCatalog>();
        m_written->records.reserve(static_cast<std::size_t>(count));
        return true;
    });
}

bool clsDataTypes::commitDataFile() {
    const BusyPointer busy;
    return guarded(QStringLiteral("clsDataTypes commitDataFile"), false, [this] {
        prepareOwnCopy();
        const bool creating =
            !m_sharedFileName.isEmpty() && m_pending &&
            PlatformFiles::statusOf(m_dataFileName, false).kind == PlatformFiles::Kind::Missing;
        if (!commitPending())
            return false;
        if (creating && PlatformFiles::statusOf(m_dataFileName, false).kind == PlatformFiles::Kind::Regular) {
            // The user's own copy is theirs alone, whatever the umask.
            QFile::setPermissions(m_dataFileName, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
            m_createdCopy = m_dataFileName;
        }
        return true;
    });
}

namespace {

// Whether a load reads a text written as its own bytes back unchanged: within the buffer, with no
// blank at either end and no quote in front that a load could take off.
bool bytesReadBackUnchanged(const QString& text) {
    if (text.size() > ProfileFile::DefaultBufferSize - 1)
        return false;
    if (text.isEmpty())
        return true;
    const QChar first = text.front();
    return !isBlank(first) && first != u'"' && first != u'\'' && !isBlank(text.back());
}

// The same for any text: its characters must be their bytes, and none a line break or NUL.
bool readsBackUnchanged(const QString& text) {
    for (const QChar c : text) {
        if (c.unicode() >= 0x80 || !ProfileSyntax::ValueBytes[c.unicode()])
            return false;
    }
    return bytesReadBackUnchanged(text);
}

// Whether the section is the number as a save writes it, without making the number's text.
bool isNumbered(const QString& section, std::int32_t number) {
    std::array<char, 12> digits{};
    const char* end = std::to_chars(digits.data(), digits.data() + digits.size(), number).ptr;
    const auto length = static_cast<qsizetype>(end - digits.data());
    if (section.size() != length)
        return false;
    for (qsizetype i = 0; i < length; ++i) {
        if (section[i] != QLatin1Char(digits[static_cast<std::size_t>(i)]))
            return false;
    }
    return true;
}

} // namespace

void clsDataTypes::noteWrittenParameter() {
    if (!m_written)
        return;
    if (m_written->committed || m_written->parameterWritten || !m_written->records.empty() ||
        !readsBackUnchanged(m_parameter)) {
        m_written.reset();
        return;
    }
    m_written->parameterWritten = true;
    m_written->parameter = m_parameter;
}

void clsDataTypes::noteWrittenRecord(const clsDataType& record, const QString& section, bool asBytes) {
    if (!m_written)
        return;
    WrittenCatalog& written = *m_written;
    const auto next = static_cast<std::int32_t>(written.records.size());
    // Each record under the next number, spelt as a save spells it, put down as its own bytes, and
    // no more than a load takes.
    if (!asBytes || written.committed || !written.parameterWritten || next >= MaxCount ||
        !isNumbered(section, next) || !bytesReadBackUnchanged(record.TypeName()) ||
        !bytesReadBackUnchanged(record.Prefix())) {
        m_written.reset();
        return;
    }
    if (written.loadedRecords < 0 && (record.TypeName().isEmpty() || record.Prefix().isEmpty()))
        written.loadedRecords = next;
    written.records.push_back(WrittenCatalog::Record{record.TypeName(), record.upperTypeName(),
                                                     record.Prefix(), record.IsObject()});
}

// The records written, in one block as a load makes them; their texts are shared, not copied.
void clsDataTypes::installWritten(WrittenCatalog&& written) {
    releaseAll();
    const auto count =
        written.loadedRecords >= 0 ? static_cast<std::size_t>(written.loadedRecords) : written.records.size();
    if (count == 0)
        return;
    const auto block = std::make_shared<clsDataType[]>(count);
    m_dataTypes.reserve(count);
    for (std::size_t position = 0; position < count; ++position) {
        WrittenCatalog::Record& from = written.records[position];
        clsDataType& record = block[position];
        record.setLoaded(std::move(from.typeName), std::move(from.prefix), from.isObject);
        record.setUpperTypeName(std::move(from.upperTypeName));
        record.setNameRevision(&m_nameRevision);
        m_dataTypes.push_back(&record);
    }
    m_loadedBlock = block;
    ++m_nameRevision;
}
