// LoadDataType on arbitrary file contents. The catalog must hold exactly what the loader's rules
// make of the file (records from section "0" on up to the first incomplete one, the object flag read
// as a number, an out-of-range flag failing the load with no record kept and the parameter name
// untouched), a loaded catalog saved again must give the layout a save writes and load back
// unchanged (also into the catalog that saved it, right after the save), and a save over the loaded
// file keeps its old bytes exactly when it does not write them back.
#include "FuzzSupport.h"
#include "catalog/clsDataTypes.h"
#include "common/BusyPointer.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <linux/magic.h>
#include <optional>
#include <string>
#include <sys/vfs.h>
#include <unistd.h>

using namespace FuzzSupport;

namespace {

struct Record {
    QString typeName;
    QString prefix;
    std::int16_t isObject;
    bool operator==(const Record&) const = default;
};

int& busyDepth() {
    static int depth = 0;
    return depth;
}

// Where the scratch files go: TOLVANE_FUZZ_SCRATCH when set, else a file system held in memory
// (/dev/shm) where there is one, else the temporary directory.
QString scratchParent() {
    if (const QString chosen = qEnvironmentVariable("TOLVANE_FUZZ_SCRATCH"); !chosen.isEmpty())
        return chosen;
    struct statfs info {};
    if (::statfs("/dev/shm", &info) == 0 && info.f_type == TMPFS_MAGIC && ::access("/dev/shm", W_OK) == 0)
        return QStringLiteral("/dev/shm");
    return QDir::tempPath();
}

QTemporaryDir& scratch() {
    // Each input is written and read through a real file and saved through the real save, flush
    // to disk included. On a disk that flush costs most of an input's time; in memory the same code
    // runs a hundred times as many inputs.
    static QTemporaryDir directory(scratchParent() + QStringLiteral("/tolvane-fuzz-XXXXXX"));
    return directory;
}

void writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    check(file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size(),
          "the scratch file cannot be written");
}

QByteArray readFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The object flag: nullopt for a number beyond 16 bits. Written from the rule, not from the loader.
std::optional<std::int16_t> objectFlag(QStringView text) {
    text = blanksTrimmed(text);
    std::string number;
    for (const QChar c : text) {
        if (c.unicode() >= 0x80)
            return 0;
        number.push_back(static_cast<char>(c.unicode()));
    }
    std::size_t i = 0;
    const auto digits = [&] {
        const std::size_t from = i;
        while (i < number.size() && number[i] >= '0' && number[i] <= '9')
            ++i;
        return i - from;
    };
    if (i < number.size() && (number[i] == '+' || number[i] == '-'))
        ++i;
    std::size_t mantissa = digits();
    if (i < number.size() && number[i] == '.') {
        ++i;
        mantissa += digits();
    }
    if (mantissa == 0)
        return 0;
    if (i < number.size() && (number[i] == 'e' || number[i] == 'E')) {
        ++i;
        if (i < number.size() && (number[i] == '+' || number[i] == '-'))
            ++i;
        if (digits() == 0)
            return 0;
    }
    if (i != number.size())
        return 0;
    // The fuzzer never sets a locale: strtod reads "." as the decimal point.
    const double value = std::strtod(number.c_str(), nullptr);
    const double rounded = std::nearbyint(value);
    if (!(rounded >= -32768.0 && rounded <= 32767.0))
        return std::nullopt;
    return static_cast<std::int16_t>(rounded);
}

QList<Record> recordsOf(const clsDataTypes& types) {
    QList<Record> records;
    for (std::int32_t i = 0; i < types.DataTypeCount(); ++i) {
        const auto record = types.DataType(i);
        records.append({record->TypeName(), record->Prefix(), record->IsObject()});
    }
    return records;
}

bool writable(const QString& value) {
    return !value.contains(u'\r') && !value.contains(u'\n') && !value.contains(QChar(0)) &&
           CodePage::canEncode(value);
}

// Reads back as written: no blanks at its ends and no pair of quotes around it.
bool readsBackAsWritten(const QString& value) {
    if (blanksTrimmed(value).size() != value.size())
        return false;
    return !(value.size() >= 2 && (value.front() == u'"' || value.front() == u'\'') &&
             value.back() == value.front());
}

QByteArray savedLayout(const QString& parameter, const QList<Record>& records) {
    QByteArray bytes = "[Parameter]\r\nParameter=" + CodePage::encode(parameter) + "\r\n";
    for (qsizetype i = 0; i < records.size(); ++i) {
        bytes += '[' + QByteArray::number(i) + "]\r\nType=" + CodePage::encode(records[i].typeName) +
                 "\r\nPrefix=" + CodePage::encode(records[i].prefix) +
                 "\r\nIsObject=" + QByteArray::number(records[i].isObject) + "\r\n";
    }
    return bytes;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    installQuietErrorReport();
    BusyPointer::install([](bool busy) { busyDepth() += busy ? 1 : -1; });
    check(scratch().isValid(), "no scratch directory");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const QString loadedPath = scratch().filePath(QStringLiteral("loaded.dat"));
    const QString savedPath = scratch().filePath(QStringLiteral("saved.dat"));
    writeFile(loadedPath, bytes);
    QFile::remove(savedPath);
    reported().clear();

    // What the rules make of the file.
    const PlainReader plain(bytes);
    QList<Record> expected;
    bool overflow = false;
    for (;;) {
        const QString section = QString::number(expected.size());
        const QString typeName = plain.value(section, QStringLiteral("Type"), {}, 254);
        const QString prefix = plain.value(section, QStringLiteral("Prefix"), {}, 254);
        const QString isObject = plain.value(section, QStringLiteral("IsObject"), {}, 254);
        if (typeName.isEmpty() || prefix.isEmpty() || isObject.isEmpty())
            break;
        const std::optional<std::int16_t> flag = objectFlag(isObject);
        if (!flag || expected.size() == clsDataTypes::MaxCount) {
            overflow = true;
            break;
        }
        expected.append({typeName, prefix, *flag});
    }
    const QString sentinel = QStringLiteral("vBefore");
    const QString parameter =
        overflow ? sentinel : plain.value(QStringLiteral("Parameter"), QStringLiteral("Parameter"), {}, 254);

    clsDataTypes types;
    types.setParameter(sentinel);
    types.setDataFileName(loadedPath);
    const bool loaded = types.LoadDataType();
    check(busyDepth() == 0, "the busy pointer stays after a load");
    check(loaded == !overflow, "the load's result");
    check(recordsOf(types) == (overflow ? QList<Record>() : expected), "the loaded records");
    check(types.Parameter() == parameter, "the loaded parameter name");
    if (overflow) {
        check(reported().size() == 1 && reported()[0].number == 6 &&
                  reported()[0].place == QStringLiteral("clsDataTypes LoadDataType"),
              "an out-of-range flag is reported as an overflow of the load");
        return 0;
    }
    check(reported().isEmpty(), "a load that succeeds reports nothing");
    check(readFile(loadedPath) == bytes, "a load changes the file");

    // The loaded catalog saved into a file of its own, as the data type page saves it.
    bool canSave = writable(parameter);
    bool exact = readsBackAsWritten(parameter);
    for (const Record& record : expected) {
        canSave = canSave && writable(record.typeName) && writable(record.prefix);
        exact = exact && readsBackAsWritten(record.typeName) && readsBackAsWritten(record.prefix);
    }
    types.setDataFileName(savedPath);
    check(types.KillDataFile(), "KillDataFile");
    bool written = types.WriteParameter();
    for (std::int32_t i = 0; written && i < types.DataTypeCount(); ++i)
        written = types.WriteDataType(i, QString::number(i));
    const bool committed = types.commitDataFile();
    check(busyDepth() == 0, "the busy pointer stays after a save");
    check(committed == canSave && (written || !canSave), "a save gives false exactly for a value it refuses");
    if (!canSave) {
        check(!QFile::exists(savedPath), "a refused save leaves a file");
        check(!reported().isEmpty() && reported()[0].number == 5, "a refused value is reported");
        return 0;
    }
    check(reported().isEmpty(), "a save that succeeds reports nothing");
    check(readFile(savedPath) == savedLayout(parameter, expected), "the saved layout");

    clsDataTypes reloaded;
    reloaded.setDataFileName(savedPath);
    check(reloaded.LoadDataType(), "the saved file loads");
    if (exact) {
        check(recordsOf(reloaded) == expected, "the saved records load back unchanged");
        check(reloaded.Parameter() == parameter, "the saved parameter loads back unchanged");
    }
    check(!QFile::exists(savedPath + QStringLiteral(".bak")), "a save over no file keeps a backup");
    // The catalog that saved, loading right after: what a fresh reading of the saved file gives.
    check(types.LoadDataType(), "the saved file loads into the catalog that saved it");
    check(recordsOf(types) == recordsOf(reloaded), "the load after a save gives the file's records");
    check(types.Parameter() == reloaded.Parameter(), "the load after a save gives the file's parameter");

    // Saved over the file it was loaded from: whatever the save does not write back is kept.
    const QString backupPath = loadedPath + QStringLiteral(".bak");
    QFile::remove(backupPath);
    clsDataTypes over;
    over.setDataFileName(loadedPath);
    check(over.LoadDataType(), "the file loads a second time");
    check(over.KillDataFile() && over.WriteParameter(), "the second save starts");
    for (std::int32_t i = 0; i < over.DataTypeCount(); ++i)
        check(over.WriteDataType(i, QString::number(i)), "the second save writes a record");
    check(over.commitDataFile(), "the second save commits");
    const QByteArray layout = savedLayout(parameter, expected);
    check(readFile(loadedPath) == layout, "the second save's layout");
    const bool dropped = !bytes.isEmpty() && bytes != layout;
    check(QFile::exists(backupPath) == dropped, "a backup exactly when the save drops bytes");
    check(!dropped || readFile(backupPath) == bytes, "the backup holds the old bytes");
    check(over.KeptBackup().isEmpty() != dropped, "the backup named exactly when one was kept");
    check(reported().isEmpty(), "the second save reports nothing");
    return 0;
}
