#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

// The page written out as a class module file that the language's editors import as it is: the
// header the VBA editor exports for a class (a private class of a standard project to VB6), then the
// member declarations and the property procedures, each exactly as the page copies them.
namespace ClassModuleWriter {

// The editors take a class name of at most this many characters.
inline constexpr qsizetype MaxClassNameLength = 40;

// The class name a file of that name gives: its base name (what stands before the last dot of the
// file's name).
QString classNameOf(const QString& fileName);
// The name fits the naming rule and the editors' limit.
bool isClassName(const QString& className);

// The module's text, CR LF throughout. declarations and procedures are the page's two copies: every
// declaration line followed by CR LF, and the procedure blocks joined by CR LF.
QString moduleText(const QString& className, const QString& declarations, const QString& procedures);

// The text in code page 932; nothing when a character has no code page 932 form.
std::optional<QByteArray> moduleBytes(const QString& className, const QString& declarations,
                                      const QString& procedures);

} // namespace ClassModuleWriter
