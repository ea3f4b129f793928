#include "ClassModuleWriter.h"

#include "common/CodePage.h"
#include "common/NamingRule.h"

#include <QFileInfo>
#include <QStringBuilder>

namespace ClassModuleWriter {

QString classNameOf(const QString& fileName) {
    return QFileInfo(fileName).completeBaseName();
}

bool isClassName(const QString& className) {
    return className.size() <= MaxClassNameLength && NamingRule().Test(className);
}

QString moduleText(const QString& className, const QString& declarations, const QString& procedures) {
    // As the VBA editor exports a class: two blanks before MultiUse and two before its comment, the
    // attributes in this order.
    return u"VERSION 1.0 CLASS\r\n"
           u"BEGIN\r\n"
           u"  MultiUse = -1  'True\r\n"
           u"END\r\n"
           u"Attribute VB_Name = \"" %
           className %
           u"\"\r\n"
           u"Attribute VB_GlobalNameSpace = False\r\n"
           u"Attribute VB_Creatable = False\r\n"
           u"Attribute VB_PredeclaredId = False\r\n"
           u"Attribute VB_Exposed = False\r\n"
           u"Option Explicit\r\n"
           u"\r\n" %
           declarations % u"\r\n" % procedures;
}

std::optional<QByteArray> moduleBytes(const QString& className, const QString& declarations,
                                      const QString& procedures) {
    bool ok = true;
    QByteArray bytes = CodePage::encode(moduleText(className, declarations, procedures), &ok);
    if (!ok)
        return std::nullopt;
    return bytes;
}

} // namespace ClassModuleWriter
