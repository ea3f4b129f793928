// The start-up benchmark's program: Tolvane's own start-up (single-instance lock, data root over
// the catalog, version probe, main window) in a program that links what the tolvane executable
// links, over a program folder and a lock folder the benchmark gives (arguments 1 and 2).
#include "IdleReport.h"
#include "app/basMain.h"
#include "shell/frmMain.h"

#include <QApplication>

int main(int argc, char** argv) {
    if (argc != 3)
        return 2;
    // As the program itself: the toolkit sees the program's name alone.
    int toolkitArgumentCount = 1;
    QApplication application(toolkitArgumentCount, argv);
    IdleReport::closeWhenIdle<frmMain>();
    return basMain::Main(QString::fromLocal8Bit(argv[1]), QString::fromLocal8Bit(argv[2]));
}
