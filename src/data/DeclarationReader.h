#pragma once

#include "ImportPlan.h"

#include <QByteArray>
#include <QString>

class clsDataTypes;
class clsProperties;
class clsVersion;

// Reads the member declarations of a class module, pasted or from its file, into a plan of rows:
// each module-level variable a row with the property it becomes, everything else (comments,
// constants, external declarations, the exported module's header, procedures, types and
// enumerations) an ignored row, and what cannot be read a refused one.
class DeclarationReader {
public:
    static ImportPlan read(const QString& text, const clsDataTypes& catalog, const clsProperties& list,
                           const clsVersion& version);

    // A module file is far smaller; anything larger is refused.
    static constexpr qint64 MaxFileSize = qint64(8) << 20;

    // The text of a module file: UTF-16 after its byte order mark, UTF-8 when the bytes are valid
    // UTF-8 (a byte order mark dropped), else code page 932, as the editor of the language writes
    // them. Throws VbError when the file is missing (53), no regular file or unreadable (75), larger
    // than MaxFileSize (7), or UTF-16 that does not decode (13).
    static QString readModuleFile(const QString& fileName);
    static QString textOfModule(const QByteArray& bytes);
    // The one read of a module file's bytes, with the import's own limit applied before reading.
    static QByteArray readModuleBytes(const QString& fileName);
};
