#include "ClassModuleFile.h"

#include "catalog/ProfileFile.h"

namespace ClassModuleFile {

QString save(const QString& fileName, const QByteArray& bytes, const std::optional<QByteArray>& known) {
    return ProfileFile::saveKeepingChanges(fileName, bytes, known);
}

} // namespace ClassModuleFile
