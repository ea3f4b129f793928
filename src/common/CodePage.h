#pragma once

#include <QByteArray>
#include <QString>

// Code page 932 (Shift_JIS as Windows extends it): the encoding of the data file and of every byte limit.
namespace CodePage {

// True when every character of the text has a code page 932 form.
bool canEncode(const QString& text);

// Encodes the text; a character without a code page 932 form sets *ok to false (the bytes are then unusable).
QByteArray encode(const QString& text, bool* ok = nullptr);

QString decode(const QByteArray& bytes);

// Bytes the text takes in code page 932: 1 for a half-width character, 2 for a double-byte one.
// A character without a code page 932 form counts 2, the most a character can take.
qsizetype byteLength(const QString& text);

// Bytes the single character (or surrogate pair) at the front of the text takes.
qsizetype charByteLength(QStringView character);

} // namespace CodePage
