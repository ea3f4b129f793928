#include "DeclarationText.h"

namespace DeclarationText {

namespace {

// The word must be followed by a blank or the end of the text, so "Remark = 1" does not count as
// starting with "Rem".
bool startsWithWord(QStringView text, QStringView word) {
    return text.size() >= word.size() && text.left(word.size()).compare(word, Qt::CaseInsensitive) == 0 &&
           (text.size() == word.size() || isBlank(text[word.size()]));
}

QStringView trimmedView(QStringView text) {
    qsizetype from = 0;
    qsizetype to = text.size();
    while (from < to && isBlank(text[from]))
        ++from;
    while (to > from && isBlank(text[to - 1]))
        --to;
    return text.mid(from, to - from);
}

bool isWordChar(QChar c) {
    return c.isLetterOrNumber() || c == u'_';
}

} // namespace

bool isBlank(QChar c) {
    return c == u' ' || c == u'\t';
}

void forEachLogicalLine(const QString& text, const std::function<bool(const LogicalLine&)>& visit) {
    LogicalLine current;
    bool open = false;
    int continuations = 0;
    forEachPhysicalLine(text, [&](int number, qsizetype start, qsizetype end, qsizetype, bool lastLine) {
        const QStringView line = QStringView(text).mid(start, end - start);
        if (!open) {
            current = LogicalLine{number, number, {}, false, false};
            continuations = 0;
            open = true;
        }
        current.last = number;
        // Nothing of an overlong line is kept: a line of megabytes costs no more than a short one.
        if (line.size() > MaxLineLength) {
            current.lineTooLong = true;
            current.text.clear();
        }
        // An overlong line ends its logical line whatever it ends in, as the same line cut for showing does.
        const bool continues = line.size() >= 2 && line.size() <= MaxLineLength && line.back() == u'_' &&
                               isBlank(line[line.size() - 2]);
        if (continues && !lastLine && continuations < MaxContinuations) {
            if (!current.lineTooLong)
                current.text += line.chopped(1);
            ++continuations;
        } else {
            current.tooLong = continues && continuations >= MaxContinuations;
            if (!current.lineTooLong)
                current.text += line;
            open = false;
            if (!visit(current))
                return false;
        }
        return true;
    });
}

QString boundedText(const QString& text) {
    bool fits = true;
    forEachPhysicalLine(text, [&](int number, qsizetype start, qsizetype end, qsizetype, bool) {
        fits = number <= MaxLines + 1 && end - start <= MaxLineLength;
        return fits;
    });
    if (fits)
        return text;
    QString bounded;
    forEachPhysicalLine(text, [&](int number, qsizetype start, qsizetype end, qsizetype next, bool) {
        if (number > MaxLines + 1)
            return false;
        if (end - start > MaxLineLength) {
            bounded += QStringView(text).mid(start, MaxLineLength);
            bounded += QChar(0x2026);
            bounded += QStringView(text).mid(end, next - end);
        } else {
            bounded += QStringView(text).mid(start, next - start);
        }
        return true;
    });
    return bounded;
}

std::vector<QString> statementsOf(const QString& line, bool& comment) {
    std::vector<QString> statements;
    comment = false;
    bool inString = false;
    bool atStart = true;
    qsizetype start = 0;
    const auto take = [&](qsizetype end) {
        const QStringView statement = trimmedView(QStringView(line).mid(start, end - start));
        if (!statement.isEmpty())
            statements.push_back(statement.toString());
    };
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar c = line[i];
        // A doubled quote inside a string closes and at once reopens it, so the state is right
        // again without a special case.
        if (inString) {
            if (c == u'"')
                inString = false;
            continue;
        }
        // Only the first non-blank character of a statement is tested for "Rem"; the flag is set
        // again after each ":".
        if (atStart && !isBlank(c)) {
            atStart = false;
            if (startsWithWord(QStringView(line).mid(i), u"Rem")) {
                comment = true;
                take(i);
                return statements;
            }
        }
        if (c == u'"') {
            inString = true;
        } else if (c == u'\'') {
            comment = true;
            take(i);
            return statements;
        } else if (c == u':') {
            take(i);
            start = i + 1;
            atStart = true;
        }
    }
    take(line.size());
    return statements;
}

std::vector<Token> tokensOf(const QString& statement) {
    std::vector<Token> tokens;
    const qsizetype size = statement.size();
    qsizetype i = 0;
    while (i < size) {
        const QChar c = statement[i];
        // The ideographic space U+3000 separates tokens here, although isBlank does not count it
        // as a blank.
        if (isBlank(c) || c == QChar(0x3000)) {
            ++i;
            continue;
        }
        Token token;
        if (c.isLetter()) {
            const qsizetype from = i;
            while (i < size && isWordChar(statement[i]))
                ++i;
            token.kind = Token::Word;
            token.text = statement.mid(from, i - from);
            // The sign belongs to the word only when no word character follows: "a& " gives a word
            // with a type character, "a&b" gives word, symbol, word.
            if (i < size && QStringView(u"%&!#@$^").contains(statement[i]) &&
                (i + 1 >= size || !isWordChar(statement[i + 1]))) {
                token.typeChar = statement[i];
                ++i;
            }
        } else if (c.isDigit()) {
            const qsizetype from = i;
            while (i < size && (statement[i].isLetterOrNumber() || statement[i] == u'.'))
                ++i;
            token.kind = Token::Number;
            token.text = statement.mid(from, i - from);
        } else if (c == u'"') {
            const qsizetype from = i++;
            while (i < size && statement[i] != u'"')
                ++i;
            // Steps over the closing quote. In an unclosed string this leaves i one past the size,
            // which ends the loop, and mid() cuts the length to what is there.
            ++i;
            token.kind = Token::Text;
            token.text = statement.mid(from, i - from);
        } else {
            token.kind = Token::Symbol;
            token.text = QString(c);
            ++i;
        }
        tokens.push_back(std::move(token));
    }
    return tokens;
}

bool isWord(const std::vector<Token>& tokens, std::size_t at, QStringView word) {
    // An index past the end gives false, so callers can look ahead without checking the size. A
    // type character also rules out a match: "Date$" is not the word "Date".
    return at < tokens.size() && tokens[at].kind == Token::Word && tokens[at].typeChar.isNull() &&
           tokens[at].text.compare(word, Qt::CaseInsensitive) == 0;
}

bool isSymbol(const std::vector<Token>& tokens, std::size_t at, QChar symbol) {
    return at < tokens.size() && tokens[at].kind == Token::Symbol && tokens[at].text[0] == symbol;
}

} // namespace DeclarationText
