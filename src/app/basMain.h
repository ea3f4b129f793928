#pragma once

#include <QString>

// The program's entry point after the application object exists.
namespace basMain {

// The single-instance lock inside the lock directory.
QString lockFilePath(const QString& lockDirectory);

// Start-up: ends at once, with no window and no message, while another instance holds the lock in
// lockDirectory; otherwise builds the data root over "datatype.dat" in programDirectory, loads it,
// creates the version probe and opens the main window, and runs the window's events until it
// closes. Gives the process's exit code. The program passes its own directory and the per-user
// runtime directory; tests pass temporary ones.
int Main(const QString& programDirectory, const QString& lockDirectory);

} // namespace basMain
