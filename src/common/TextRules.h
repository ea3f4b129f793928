#pragma once

#include <QString>

namespace TextRules {

// Removes leading and trailing U+0020 only; tabs and U+3000 stay (QString::trimmed would take them).
QString trimBlanks(const QString& text);

} // namespace TextRules
