#pragma once

#include <QByteArray>
#include <QString>

// The program's entry point after the application object exists.
namespace basMain {

// The folder of the executable at executablePath (its bytes as the system gives them), with a
// trailing "/". A folder name that is no valid text in the file-name encoding (a Shift_JIS name
// unzipped from a Windows archive) is reached through a handle to the folder, so any bytes survive.
// Throws VbError when there is no folder to take; never gives the root unless the executable
// lies there.
QString programDirectory(const QByteArray& executablePath);

// The single-instance lock, inside the lock directory, of the catalog an instance of the program in
// programDirectory edits: "datatype.dat" beside it, or in userCatalogDirectory when that is given.
// One instance per user and catalog, keyed by the catalog folder's device and inode.
QString lockFilePath(const QString& lockDirectory, const QString& programDirectory,
                     const QString& userCatalogDirectory = QString());

// Where this user's own catalog lives for the program in programDirectory: empty when the folder
// is the user's (the catalog beside the program), else the user's configuration folder for it.
QString userCatalogDirectory(const QString& programDirectory);

// Start-up of the program itself: its own folder and this user's lock directory, created and
// checked (owned by the user, no access for anyone else). A failure there is reported under
// "Main" and ends the program.
int Main();

// Start-up: ends at once, with no window and no message, while another instance holds the lock of
// the same catalog in lockDirectory (after asking it to bring its window to the front); otherwise builds the
// data root over "datatype.dat" in programDirectory (read until the user has a copy of their own in
// userCatalogDirectory, when that is given, which every save writes), clears what an interrupted save left,
// loads it, creates the version probe and opens the main window, and runs the window's events until it
// closes. Gives the process's exit code. Tests pass temporary directories.
int Main(const QString& programDirectory, const QString& lockDirectory,
         const QString& userCatalogDirectory = QString());

} // namespace basMain
