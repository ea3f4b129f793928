#include "basMain.h"

#include "common/BusyPointer.h"
#include "common/ErrorReport.h"
#include "common/Guard.h"
#include "common/clsVersion.h"
#include "controls/UiFonts.h"
#include "controls/basFunction.h"
#include "data/clsConsoleData.h"
#include "shell/frmMain.h"

#include <QApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QLocale>
#include <QLockFile>
#include <QTranslator>
#include <chrono>
#include <memory>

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
} // namespace

QString lockFilePath(const QString& lockDirectory) {
    const QString directory = lockDirectory.isEmpty() ? QDir::tempPath() : lockDirectory;
    return QDir(directory).filePath(QStringLiteral("tolvane.lock"));
}

int Main(const QString& programDirectory, const QString& lockDirectory) {
    const DesktopSeams seams;
    QTranslator toolkitTexts;
    installToolkitTexts(toolkitTexts);
    QLockFile lock(lockFilePath(lockDirectory));
    // The version probe lives until the program ends; the data root passes to the main window.
    clsVersion version;
    std::shared_ptr<clsConsoleData> data;
    std::unique_ptr<frmMain> window;
    bool refused = false;

    const bool started = guarded(QStringLiteral("Main"), false, [&] {
        // Another instance runs: end at once, nothing read or created.
        if (!mfn_blnSingleInstance(lock)) {
            refused = true;
            return false;
        }
        // The program's directory, with one trailing separator.
        QString directory = programDirectory;
        if (!directory.endsWith(u'/'))
            directory += u'/';
        // The load's result is not looked at: start-up goes on whatever it found.
        data = std::make_shared<clsConsoleData>();
        data->DataTypes().setDataFilePath(directory);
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

} // namespace basMain
