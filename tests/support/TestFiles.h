#pragma once

#include <QByteArray>
#include <QString>

// Whole-file reads and writes for tests that compare files byte for byte.
namespace TestFiles {

// The file's bytes; empty when it cannot be read (a missing file reads as nothing).
QByteArray readAll(const QString& fileName);

// Replaces the file's content; a failure ends the test program, since nothing after it would mean anything.
void writeAll(const QString& fileName, const QByteArray& bytes);

} // namespace TestFiles
