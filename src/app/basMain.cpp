#include "basMain.h"

#include "app/clsConsoleData.h"
#include "shell/clsVersion.h"
#include "shell/frmMain.h"

#include <QApplication>

namespace basMain {

int Main() {
    auto data = std::make_shared<clsConsoleData>();
    data->DataTypes().setDataFilePath(QCoreApplication::applicationDirPath() + u'/');
    data->DataTypes().LoadDataType();
    clsVersion version;
    version.setFileName(QStringLiteral("SHDocVw.dll"));
    frmMain window(data, version);
    data.reset();
    window.show();
    return QApplication::exec();
}

} // namespace basMain
