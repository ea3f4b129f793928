#include "basMain.h"

#include "LaterStarts.h"

#include "common/BusyPointer.h"
#include "common/ErrorReport.h"
#include "common/FileIo.h"
#include "common/Guard.h"
#include "common/PlatformFiles.h"
#include "common/clsVersion.h"
#include "controls/UiFonts.h"
#include "controls/UiStyle.h"
#include "controls/basFunction.h"
#include "data/clsConsoleData.h"
#include "shell/frmMain.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLibraryInfo>
#include <QLocale>
#include <QLockFile>
#include <QTranslator>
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
    DesktopSeams() : m_errorReport(ErrorReport::install(basFunction::showErrorReport)) {}
    ~DesktopSeams() {
        if (m_busyPointer)
            BusyPointer::install(std::move(*m_busyPointer));
        ErrorReport::install(std::move(m_errorReport));
    }
    DesktopSeams(const DesktopSeams&) = delete;
    DesktopSeams& operator=(const DesktopSeams&) = delete;

    // The pointer loads the cursor theme, and before the main window is on the screen there is no
    // pointer over any window of the program to show: installed once the first frame is up.
    void installBusyPointer() {
        if (!m_busyPointer)
            m_busyPointer = BusyPointer::install(basFunction::showBusyPointer);
    }

private:
    ErrorReport::Reporter m_errorReport;
    std::optional<BusyPointer::Hook> m_busyPointer;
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

// One lock per installation: its folder holds the catalog that two instances would overwrite in
// turn. A copy elsewhere, with a catalog of its own, may run beside it. Keyed by what the folder is,
// not by how it was reached: a link, a bind mount or another spelling of the path is the same
// installation.
QString lockFileFor(const QString& lockDirectory, const QString& programFolder) {
    const PlatformFiles::Identity folder = PlatformFiles::identityOf(programFolder);
    if (folder.error != 0)
        throw VbError::pathFileAccess();
    return QDir(lockDirectory)
        .filePath(QStringLiteral("tolvane-%1-%2.lock").arg(folder.device, 0, 16).arg(folder.inode, 0, 16));
}

struct Places {
    QString programDirectory;
    QString lockFile;
    // In a shared installation, the folder of this user's own catalog; empty beside the program.
    QString userCatalogDirectory;
};

int run(const std::function<Places()>& findPlaces) {
    DesktopSeams seams;
    // One look for the twip layout, whatever style the desktop installs.
    UiStyle::apply();
    QTranslator toolkitTexts;
    installToolkitTexts(toolkitTexts);
    std::optional<QLockFile> lock;
    // The version probe lives until the program ends; the data root passes to the main window.
    clsVersion version;
    std::shared_ptr<clsConsoleData> data;
    std::unique_ptr<frmMain> window;
    std::unique_ptr<LaterStarts> laterStarts;
    bool refused = false;

    const bool started = guarded(QStringLiteral("Main"), false, [&] {
        const Places places = findPlaces();
        lock.emplace(places.lockFile);
        // Another instance runs: it is asked to bring its window to the front, and this start ends
        // at once, nothing read or created.
        if (!mfn_blnSingleInstance(*lock)) {
            refused = true;
            LaterStarts::askToShow(LaterStarts::socketFor(places.lockFile));
            return false;
        }
        // The program's directory, with one trailing separator.
        QString directory = places.programDirectory;
        if (!directory.endsWith(u'/'))
            directory += u'/';
        data = std::make_shared<clsConsoleData>();
        data->DataTypes().setDataFilePath(directory);
        if (!places.userCatalogDirectory.isEmpty())
            data->DataTypes().setOwnCopy(places.userCatalogDirectory + QStringLiteral("/datatype.dat"));
        // A save killed before its rename leaves a full copy of the catalog beside it; the lock
        // says no save of this user runs on it now.
        FileIo::removeSaveLeftovers(data->DataTypes().DataFileName());
        // Start-up goes on whatever the load found; the window only learns its result.
        const bool loaded = data->DataTypes().LoadDataType();
        version.setFileName(QStringLiteral("SHDocVw.dll"));
        // Menus and message boxes take the Japanese interface face rather than a Latin default
        // that would have to fall back for every character. From here the window holds the only
        // reference to the data root; its close releases it.
        QApplication::setFont(UiFonts::proportionalGothic(9));
        // The window's load fills the data type page from this load: the file is read once.
        window = std::make_unique<frmMain>(data, version, frmMain::StartupLoad{loaded});
        QObject::connect(window.get(), &frmMain::firstFrameShown, window.get(),
                         [&seams] { seams.installBusyPointer(); });
        data.reset();
        window->show();
        laterStarts = std::make_unique<LaterStarts>(LaterStarts::socketFor(places.lockFile), window.get());
        return true;
    });
    if (!started) {
        laterStarts.reset();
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
    return lockFileFor(lockDirectory, programDirectory);
}

QString userCatalogDirectory(const QString& programDirectory) {
    return PlatformFiles::isSharedInstallation(programDirectory) ? PlatformFiles::userCatalogDirectory()
                                                                 : QString();
}

int Main() {
    return run([] {
        const QString directory = programDirectory(PlatformFiles::executablePath());
        const PlatformFiles::OwnDirectory lockDirectory = PlatformFiles::makeLockDirectory();
        if (!lockDirectory.taken())
            throw VbError(
                VbError::pathFileAccess().number(),
                VbError::pathFileAccess().description() + QStringLiteral("\r\n") +
                    PlatformFiles::refusalText(QStringLiteral("ロック用のフォルダ"), lockDirectory));
        return Places{directory, lockFileFor(lockDirectory.path, directory), userCatalogDirectory(directory)};
    });
}

int Main(const QString& programDirectory, const QString& lockDirectory, const QString& userCatalogDirectory) {
    return run([&] {
        return Places{programDirectory, lockFilePath(lockDirectory, programDirectory), userCatalogDirectory};
    });
}

} // namespace basMain
