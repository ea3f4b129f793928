#include "basMain.h"

#include "InstanceLock.h"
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

// Qt's own texts (context menus, message box buttons, the names a screen reader hears) in Japanese,
// like every other text of the program, from the system's translations of the toolkit. Without
// them the toolkit stays English; nothing else depends on it.
void installToolkitTexts(QTranslator& translator) {
    if (translator.load(QLocale(QLocale::Japanese, QLocale::Japan), QStringLiteral("qtbase"),
                        QStringLiteral("_"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(&translator);
}

// The message of a folder of the user's that start-up cannot use, with what to do about it.
VbError refusedStartFolder(const QString& what, const PlatformFiles::OwnDirectory& refused) {
    const VbError error = PlatformFiles::refusedFolder(what, refused);
    switch (refused.refusal) {
    case PlatformFiles::Refusal::OtherOwner:
    case PlatformFiles::Refusal::OpenToOthers:
    case PlatformFiles::Refusal::NotADirectory:
        return error.explained(
            QStringLiteral("このフォルダを取り除くか、自分のものにして「chmod 700」で閉じてから、"
                           "もう一度起動してください。"));
    default:
        return error;
    }
}

struct Places {
    QString programDirectory;
    QString lockDirectory;
    // In a shared installation, the folder of this user's own catalog; empty beside the program.
    QString userCatalogDirectory;
};

int run(const std::function<Places()>& findPlaces) {
    DesktopSeams seams;
    // One look for the twip layout, whatever style the desktop installs.
    UiStyle::apply();
    QTranslator toolkitTexts;
    installToolkitTexts(toolkitTexts);
    std::optional<InstanceLock> lock;
    // The version probe lives until the program ends; the data root passes to the main window.
    clsVersion version;
    std::shared_ptr<clsConsoleData> data;
    std::unique_ptr<frmMain> window;
    std::unique_ptr<LaterStarts> laterStarts;
    bool refused = false;

    const bool started = guarded(QStringLiteral("Main"), false, [&] {
        const Places places = findPlaces();
        // The catalog this instance edits: the user's own copy in a shared installation, whose
        // folder is made now so that the lock can be keyed to it; it is checked as a save checks it.
        if (!places.userCatalogDirectory.isEmpty()) {
            const PlatformFiles::OwnDirectory own = PlatformFiles::ownDirectory(
                places.userCatalogDirectory, PlatformFiles::Openness::ReadableByOthers);
            if (!own.taken())
                throw refusedStartFolder(QStringLiteral("データファイルのフォルダ"), own);
        }
        lock.emplace(
            lockFilePath(places.lockDirectory, places.programDirectory, places.userCatalogDirectory));
        // Another instance runs on this catalog: it is asked to bring its window to the front, and
        // this start ends at once, nothing read or created. When no one answers, the holder was
        // just ending (or just starting), and is given a moment.
        if (!lock->take()) {
            if (LaterStarts::askToShow(lock->socketPath()) || !lock->take(std::chrono::seconds(2))) {
                refused = true;
                return false;
            }
        }
        // From here a later start finds this one; its requests wait until the event loop runs.
        laterStarts = std::make_unique<LaterStarts>(lock->socketPath());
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
        // The menu bar is the window's own: without this the toolkit first asks the session bus for
        // a global menu, a round trip before the first frame, and only then hears it is not wanted.
        QCoreApplication::setAttribute(Qt::AA_DontUseNativeMenuBar);
        // The window's load fills the data type page from this load: the file is read once.
        window = std::make_unique<frmMain>(data, version, frmMain::StartupLoad{loaded});
        // What killed instances of this user left beside their locks: cleared only by a start that
        // holds its own catalog's lock (a start refused above changes nothing), and once the first
        // frame is up, since each lock taken over is written to disk (hundreds pile up).
        QObject::connect(window.get(), &frmMain::firstFrameShown, window.get(),
                         [&seams, lockDirectory = places.lockDirectory, kept = lock->fileName()] {
                             seams.installBusyPointer();
                             InstanceLock::removeStale(lockDirectory, kept);
                         });
        data.reset();
        window->show();
        laterStarts->setWindow(window.get());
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

QString lockFilePath(const QString& lockDirectory, const QString& programDirectory,
                     const QString& userCatalogDirectory) {
    const QString folder = userCatalogDirectory.isEmpty() ? programDirectory : userCatalogDirectory;
    return InstanceLock::lockFileFor(lockDirectory, QDir(folder).filePath(QStringLiteral("datatype.dat")));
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
            throw refusedStartFolder(QStringLiteral("ロック用のフォルダ"), lockDirectory);
        return Places{directory, lockDirectory.path, userCatalogDirectory(directory)};
    });
}

int Main(const QString& programDirectory, const QString& lockDirectory, const QString& userCatalogDirectory) {
    return run([&] { return Places{programDirectory, lockDirectory, userCatalogDirectory}; });
}

} // namespace basMain
