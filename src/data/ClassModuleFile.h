#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

// Where a class module meets the file system: the catalog's way of replacing a file, so that a
// module is written as safely as the catalog (regular files only, a marked temporary file beside
// the target, flushed and renamed over it, the old file untouched when any step fails).
namespace ClassModuleFile {

// Puts the bytes at fileName in one step. The bytes found there are kept as the name + ".bak" first
// when they are not `known`, what this run last wrote there (nothing: none such). Gives the backup's
// path, empty when none was needed. Throws VbError; the file is then as it was.
QString save(const QString& fileName, const QByteArray& bytes, const std::optional<QByteArray>& known);

} // namespace ClassModuleFile
