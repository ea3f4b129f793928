#include "basMain.h"

#include "catalog/ProfileFile.h"
#include "common/BusyPointer.h"
#include "common/ErrorReport.h"
#include "common/Guard.h"
#include "common/PlatformFiles.h"
#include "common/clsVersion.h"
#include "controls/UiFonts.h"
#include "controls/UiStyle.h"
#include "controls/basFunction.h"
#include "data/clsConsoleData.h"
#include "shell/frmMain.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QLibraryInfo>
#include <QLocale>
#include <QLockFile>
#include <QTranslator>
#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace basMain {

namespace {
// The error report and the busy pointer as the user sees them, for the run; what was installed
// before comes back at the end.
class DesktopSeams {
public:
    DesktopSeams()
        : m_errorReport(ErrorReport::install(basFunction::showErrorReport)),
          m_busyPointer(BusyPointer::install(basFunction::showBusyPointer)) {}
    ~DesktopSeams() {
        BusyPointer::install(std::move(m_busyPointer));
        ErrorReport::install(std::move(m_errorReport));
    }
    DesktopSeams(const DesktopSeams&) = delete;
    DesktopSeams& operator=(const DesktopSeams&) = delete;

private:
    ErrorReport::Reporter m_errorReport;
    BusyPointer::Hook m_busyPointer;
};

// True when this is the only running instance; the lock then stays held for the run. A lock left
// by an instance that no longer runs is taken over.
bool mfn_blnSingleInstance(QLockFile& lock) {
    // By age alone a lock is never stale: the running instance may have been open for days, and a
    // file system without native locks could not tell.
    lock.setStaleLockTime(std::chrono::milliseconds::zero());
    if (lock.tryLock(std::chrono::milliseconds::zero()))
        return true;
    if (lock.error() == QLockFile::LockFailedError)
        return false;
    // The lock file could not be made at all.
    throw VbError::pathFileAccess();
}

// Qt's own texts (context menus, message box buttons, the names a screen reader hears) in Japanese,
// like every other text of the program, from the system's translations of the toolkit. Without
// them the toolkit stays English; nothing else depends on it.
void installToolkitTexts(QTranslator& translator) {
    if (translator.load(QLocale(QLocale::Japanese, QLocale::Japan), QStringLiteral("qtbase"),
                        QStringLiteral("_"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(&translator);
}

// The folder's bytes without a trailing separator, the root excepted: the key of its lock.
QByteArray folderKey(const QString& directory) {
    QByteArray bytes = QFile::encodeName(directory);
    while (bytes.size() > 1 && bytes.endsWith('/'))
        bytes.chop(1);
    return bytes;
}

// One lock per installation: its folder holds the catalog that two instances would overwrite in
// turn. A copy elsewhere, with a catalog of its own, may run beside it.
QString lockFileFor(const QString& lockDirectory, const QByteArray& programFolder) {
    const QByteArray key =
        QCryptographicHash::hash(programFolder, QCryptographicHash::Sha256).toHex().left(16);
    return QDir(lockDirectory).filePath(QStringLiteral("tolvane-%1.lock").arg(QString::fromLatin1(key)));
}

struct Places {
    QString programDirectory;
    QString lockFile;
};

int run(const std::function<Places()>& findPlaces) {
    const DesktopSeams seams;
    // One look for the twip layout, whatever style the desktop installs.
    UiStyle::apply();
    QTranslator toolkitTexts;
    installToolkitTexts(toolkitTexts);
    std::optional<QLockFile> lock;
    // The version probe lives until the program ends; the data root passes to the main window.
    clsVersion version;
    std::shared_ptr<clsConsoleData> data;
    std::unique_ptr<frmMain> window;
    bool refused = false;

    const bool started = guarded(QStringLiteral("Main"), false, [&] {
        const Places places = findPlaces();
        lock.emplace(places.lockFile);
        // Another instance runs: end at once, nothing read or created.
        if (!mfn_blnSingleInstance(*lock)) {
            refused = true;
            return false;
        }
        // The program's directory, with one trailing separator.
        QString directory = places.programDirectory;
        if (!directory.endsWith(u'/'))
            directory += u'/';
        // The load's result is not looked at: start-up goes on whatever it found.
        data = std::make_shared<clsConsoleData>();
        data->DataTypes().setDataFilePath(directory);
        // A save killed before its rename leaves a full copy of the catalog beside it; the lock
        // says no save of this user runs on it now.
        ProfileFile::removeSaveLeftovers(data->DataTypes().DataFileName());
        data->DataTypes().LoadDataType();
        version.setFileName(QStringLiteral("SHDocVw.dll"));
        // Menus and message boxes take the Japanese interface face rather than a Latin default
        // that would have to fall back for every character. From here the window holds the only
        // reference to the data root; its close releases it.
        QApplication::setFont(UiFonts::proportionalGothic(9));
        window = std::make_unique<frmMain>(data, version);
        data.reset();
        window->show();
        return true;
    });
    if (!started) {
        data.reset();
        window.reset();
        return refused ? 0 : 1;
    }
    return QApplication::exec();
}
} // namespace

QString programDirectory(const QByteArray& executablePath) {
    const qsizetype separator = executablePath.lastIndexOf('/');
    if (!executablePath.startsWith('/') || separator < 0)
        throw VbError::pathNotFound();
    // The root only when the executable itself lies there.
    const QByteArray folder = separator == 0 ? QByteArray("/") : executablePath.left(separator);
    const QString name = QFile::decodeName(folder);
    QString directory = QFile::encodeName(name) == folder ? name : PlatformFiles::directoryByHandle(folder);
    if (directory.isEmpty())
        throw VbError::pathNotFound();
    if (!directory.endsWith(u'/'))
        directory += u'/';
    return directory;
}

QString lockFilePath(const QString& lockDirectory, const QString& programDirectory) {
    return lockFileFor(lockDirectory, folderKey(programDirectory));
}

int Main() {
    return run([] {
        const QByteArray executable = PlatformFiles::executablePath();
        const QString directory = programDirectory(executable);
        const QString lockDirectory =
            PlatformFiles::privateDirectory(PlatformFiles::lockDirectoryFor(PlatformFiles::currentUserId()));
        if (lockDirectory.isEmpty())
            throw VbError::pathFileAccess();
        // Keyed by the folder's own bytes, as folderKey gives them for a folder named in text.
        const QByteArray folder = executable.left(std::max<qsizetype>(executable.lastIndexOf('/'), 1));
        return Places{directory, lockFileFor(lockDirectory, folder)};
    });
}

int Main(const QString& programDirectory, const QString& lockDirectory) {
    return run([&] { return Places{programDirectory, lockFilePath(lockDirectory, programDirectory)}; });
}

} // namespace basMain
