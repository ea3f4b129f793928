#include "app/basMain.h"

#include <QApplication>
#include <QStandardPaths>

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    return basMain::Main(QCoreApplication::applicationDirPath(),
                         QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation));
}
