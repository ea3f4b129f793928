/*
 * Moves whole files without the Text flag, so no line ends are translated and comparisons see the
 * exact bytes; short writes count as failures.
 */
#include "TestFiles.h"

#include <QFile>
#include <QtGlobal>

namespace TestFiles {

QByteArray readAll(const QString& fileName) {
    QFile file(fileName);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeAll(const QString& fileName, const QByteArray& bytes) {
    QFile file(fileName);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(fileName));
}

} // namespace TestFiles
