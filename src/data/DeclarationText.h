#pragma once

#include <QChar>
#include <QString>
#include <QStringView>
#include <functional>
#include <vector>

// The text of a module as the language reads it, below the statements: logical lines made of
// continued physical ones, their statements with comments taken off, and the tokens of a statement.
namespace DeclarationText {

// The language lets a logical line run over at most 24 continuations, a physical line hold at most
// 1023 characters and a module at most 65534 lines; its editor writes nothing longer.
inline constexpr int MaxContinuations = 24;
inline constexpr qsizetype MaxLineLength = 1023;
inline constexpr int MaxLines = 65534;

struct LogicalLine {
    // The physical lines it stands on, counted from 1.
    int first = 0;
    int last = 0;
    QString text;
    // It would go on beyond the continuations allowed.
    bool tooLong = false;
    // One of its physical lines is longer than MaxLineLength; its text is then left empty.
    bool lineTooLong = false;
};

// The physical lines of a text, each ended by CR LF, LF or CR; after a final line break an empty
// last line follows. visit(number, start, end, next, last) is given a line as [start, end) and the
// start of the next one (its own end when it is the last) until it returns false.
template <typename Visit> void forEachPhysicalLine(QStringView text, Visit&& visit) {
    const qsizetype size = text.size();
    qsizetype start = 0;
    for (int number = 1;; ++number) {
        qsizetype end = start;
        while (end < size && text[end] != u'\r' && text[end] != u'\n')
            ++end;
        const bool last = end >= size;
        qsizetype next = end;
        if (!last)
            next += text[end] == u'\r' && end + 1 < size && text[end + 1] == u'\n' ? 2 : 1;
        if (!visit(number, start, end, next, last) || last)
            return;
        start = next;
    }
}

// Physical lines end at CR LF, LF or CR; one ending in a blank and "_" goes on in the next. Each
// logical line is handed to visit in turn, until it returns false.
void forEachLogicalLine(const QString& text, const std::function<bool(const LogicalLine&)>& visit);

// The text as a box can show it at once: each physical line longer than MaxLineLength cut to one
// "…" beyond it (so that it is still read as too long, and refused), and nothing after the first
// line beyond MaxLines.
QString boundedText(const QString& text);

// The statements of a logical line: ":" separates them outside strings and comments; "'" outside a
// string, and "Rem" as a statement, start a comment that runs to the end of the line (comment is
// then set).
std::vector<QString> statementsOf(const QString& line, bool& comment);

struct Token {
    enum Kind { Word, Number, Text, Symbol };
    Kind kind = Symbol;
    QString text;
    QChar typeChar; // %, &, !, #, @, $ or ^ right after a word
};

std::vector<Token> tokensOf(const QString& statement);

// The token at is that word (letter case ignored, no type character), or that symbol.
bool isWord(const std::vector<Token>& tokens, std::size_t at, QStringView word);
bool isSymbol(const std::vector<Token>& tokens, std::size_t at, QChar symbol);

bool isBlank(QChar c);

} // namespace DeclarationText
