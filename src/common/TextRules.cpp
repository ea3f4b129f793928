/*
 * Two indexes move inward past spaces: for "  a " they stop at 2 and 3, leaving "a".
 */
#include "TextRules.h"

namespace TextRules {

QString trimBlanks(const QString& text) {
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && text.at(begin) == u' ')
        ++begin;
    // Bounded by begin, so an all-space text ends empty.
    while (end > begin && text.at(end - 1) == u' ')
        --end;
    if (begin == 0 && end == text.size())
        return text;
    return text.mid(begin, end - begin);
}

} // namespace TextRules
