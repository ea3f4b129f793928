#include "DeclarationGrammar.h"

#include "DeclarationText.h"

#include "model/clsProperties.h"

#include <QSet>
#include <array>
#include <optional>

namespace {

using namespace DeclarationText;
using Declarator = DeclarationGrammar::Declarator;
using Statement = DeclarationGrammar::Statement;

const QString Unreadable = QStringLiteral("宣言として読めません。");

// No list holds more properties.
constexpr int MaxVariables = clsProperties::MaxCount;

int lineCount(const QString& text) {
    int lines = 0;
    DeclarationText::forEachPhysicalLine(text, [&](int number, qsizetype, qsizetype, qsizetype, bool) {
        lines = number;
        return true;
    });
    return lines;
}

QString typeOfCharacter(QChar c) {
    switch (c.unicode()) {
    case u'%':
        return QStringLiteral("Integer");
    case u'&':
        return QStringLiteral("Long");
    case u'!':
        return QStringLiteral("Single");
    case u'#':
        return QStringLiteral("Double");
    case u'@':
        return QStringLiteral("Currency");
    case u'$':
        return QStringLiteral("String");
    default:
        return QStringLiteral("LongLong");
    }
}

std::optional<QString> typeOfDefStatement(const QString& keyword) {
    static const QHash<QString, QString> statements{{QStringLiteral("DEFBOOL"), QStringLiteral("Boolean")},
                                                    {QStringLiteral("DEFBYTE"), QStringLiteral("Byte")},
                                                    {QStringLiteral("DEFINT"), QStringLiteral("Integer")},
                                                    {QStringLiteral("DEFLNG"), QStringLiteral("Long")},
                                                    {QStringLiteral("DEFLNGLNG"), QStringLiteral("LongLong")},
                                                    {QStringLiteral("DEFLNGPTR"), QStringLiteral("LongPtr")},
                                                    {QStringLiteral("DEFCUR"), QStringLiteral("Currency")},
                                                    {QStringLiteral("DEFSNG"), QStringLiteral("Single")},
                                                    {QStringLiteral("DEFDBL"), QStringLiteral("Double")},
                                                    {QStringLiteral("DEFDEC"), QStringLiteral("Decimal")},
                                                    {QStringLiteral("DEFDATE"), QStringLiteral("Date")},
                                                    {QStringLiteral("DEFSTR"), QStringLiteral("String")},
                                                    {QStringLiteral("DEFOBJ"), QStringLiteral("Object")},
                                                    {QStringLiteral("DEFVAR"), QStringLiteral("Variant")}};
    const auto found = statements.constFind(keyword.toUpper());
    if (found == statements.constEnd())
        return std::nullopt;
    return found.value();
}

class Grammar {
public:
    DeclarationGrammar::Module read(const QString& text) {
        forEachLogicalLine(text, [this](const LogicalLine& line) {
            m_first = line.first;
            m_last = line.last;
            // What the editor of the language cannot hold; the rest of a paste that makes more
            // variables than a list can hold is one statement, so that no paste costs more than
            // that.
            if (line.last > MaxLines) {
                cut(QStringLiteral("モジュールは %1 行までです。ここから先は読みません。").arg(MaxLines));
                return false;
            }
            if (line.lineTooLong) {
                refuse(QStringLiteral("1 行は %1 文字までです。").arg(MaxLineLength));
                return true;
            }
            if (line.tooLong) {
                refuse(QStringLiteral("行継続は %1 個までです。").arg(MaxContinuations));
                return true;
            }
            bool comment = false;
            const std::vector<QString> statements = statementsOf(line.text, comment);
            for (const QString& statement : statements) {
                readStatement(statement);
                if (m_cut)
                    return false;
            }
            if (statements.empty() && comment)
                ignore(m_block == Block::None ? QStringLiteral("コメント") : blockReason());
            return true;
        });
        if (m_cut) {
            // The cut statement covers every line to the end.
            m_module.statements.back().lastLine = lineCount(text);
        }
        return std::move(m_module);
    }

private:
    enum class Block { None, Header, Procedure, Type, Enum };

    // Nothing more is read from here on.
    void cut(const QString& reason) {
        refuse(reason);
        m_cut = true;
    }

    Statement statement(Statement::Kind kind, const QString& reason) const {
        Statement s;
        s.kind = kind;
        s.firstLine = m_first;
        s.lastLine = m_last;
        s.reason = reason;
        return s;
    }
    void ignore(const QString& reason) {
        m_module.statements.push_back(statement(Statement::Kind::Ignored, reason));
    }
    void refuse(const QString& reason) {
        m_module.statements.push_back(statement(Statement::Kind::Refused, reason));
    }

    QString blockReason() const {
        switch (m_block) {
        case Block::Header:
            return QStringLiteral("モジュールのヘッダー");
        case Block::Procedure:
            return QStringLiteral("プロシージャ");
        case Block::Type:
            return QStringLiteral("ユーザー定義型");
        case Block::Enum:
            return QStringLiteral("列挙型");
        case Block::None:
            break;
        }
        return {};
    }

    void readStatement(const QString& statement) {
        if (statement.startsWith(u'#'))
            return ignore(m_block == Block::None ? QStringLiteral("条件付きコンパイル") : blockReason());
        const std::vector<Token> t = tokensOf(statement);
        if (t.empty())
            return;
        if (m_block != Block::None)
            return readInBlock(t);

        if (isWord(t, 0, u"VERSION") || (isWord(t, 0, u"Object") && isSymbol(t, 1, u'='))) {
            if (isWord(t, 0, u"VERSION") && isWord(t, t.size() - 1, u"CLASS"))
                m_module.classLike = true;
            return ignore(QStringLiteral("モジュールのヘッダー"));
        }
        if (isWord(t, 0, u"BEGIN")) {
            // A named block is a form's or a control's; a class's header block has no name.
            if (t.size() > 1)
                m_module.classLike = true;
            m_block = Block::Header;
            m_depth = 1;
            return ignore(blockReason());
        }
        // Only a class, a form or a control carries these attributes; a standard module its name alone.
        if (isWord(t, 0, u"Attribute") && t.size() > 1 && t[1].kind == Token::Word) {
            for (const char16_t* attribute :
                 {u"VB_Exposed", u"VB_Creatable", u"VB_PredeclaredId", u"VB_GlobalNameSpace"}) {
                if (isWord(t, 1, attribute))
                    m_module.classLike = true;
            }
        }
        for (const char16_t* word : {u"Option", u"Attribute", u"Implements"}) {
            if (isWord(t, 0, word))
                return ignore(QString::fromUtf16(word) + QStringLiteral(" ステートメント"));
        }
        if (t[0].kind == Token::Word && t[0].typeChar.isNull()) {
            if (const auto type = typeOfDefStatement(t[0].text))
                return readDefType(t, *type);
        }
        if (isWord(t, 0, u"ReDim"))
            return refuse(QStringLiteral("ReDim は取り込めません。"));

        std::size_t at = 0;
        QString scope;
        for (const char16_t* word : {u"Private", u"Public", u"Dim", u"Global", u"Friend", u"Static"}) {
            if (isWord(t, 0, word)) {
                scope = QString::fromUtf16(word);
                at = 1;
                break;
            }
        }
        if (startsBlockOrOther(t, at, scope))
            return;
        if (scope == u"Friend" || scope == u"Static")
            return refuse(scope + QStringLiteral(" の変数は取り込めません。"));
        if (scope.isEmpty()) {
            // A bare "name As Type" (or name with a type character) reads as Private.
            const bool bare =
                t[0].kind == Token::Word &&
                (isWord(t, 1, u"As") || (!t[0].typeChar.isNull() && t.size() == 1) || isSymbol(t, 1, u','));
            if (!bare)
                return refuse(Unreadable);
        }
        readDeclarators(t, at, scope);
    }

    // Statements after an optional scope word that declare no variable: constants, external
    // procedures, events, and the starts of procedures, types and enumerations.
    bool startsBlockOrOther(const std::vector<Token>& t, std::size_t at, const QString& scope) {
        if (isWord(t, at, u"Const")) {
            ignore(QStringLiteral("定数"));
            return true;
        }
        if (isWord(t, at, u"Declare")) {
            ignore(QStringLiteral("外部プロシージャの宣言"));
            return true;
        }
        if (isWord(t, at, u"Event")) {
            ignore(QStringLiteral("イベントの宣言"));
            return true;
        }
        if (isWord(t, at, u"Sub") || isWord(t, at, u"Function") || isWord(t, at, u"Property")) {
            if (isWord(t, at, u"Property") && at + 2 < t.size() && t[at + 2].kind == Token::Word) {
                int kind = 0;
                if (isWord(t, at + 1, u"Get"))
                    kind = DeclarationGrammar::PropertyGet;
                else if (isWord(t, at + 1, u"Let"))
                    kind = DeclarationGrammar::PropertyLet;
                else if (isWord(t, at + 1, u"Set"))
                    kind = DeclarationGrammar::PropertySet;
                m_module.properties[t[at + 2].text.toUpper()] |= kind;
            }
            m_block = Block::Procedure;
            ignore(blockReason());
            return true;
        }
        if (isWord(t, at, u"Type") || isWord(t, at, u"Enum")) {
            const bool isEnum = isWord(t, at, u"Enum");
            if (at + 1 < t.size() && t[at + 1].kind == Token::Word)
                (isEnum ? m_module.enums : m_module.types)
                    .insert(t[at + 1].text.toUpper(), scope == u"Private");
            m_block = isEnum ? Block::Enum : Block::Type;
            ignore(blockReason());
            return true;
        }
        return false;
    }

    void readInBlock(const std::vector<Token>& t) {
        const QString reason = blockReason();
        if (m_block == Block::Header) {
            if (isWord(t, 0, u"Begin"))
                ++m_depth;
            else if (isWord(t, 0, u"End") && t.size() == 1 && --m_depth == 0)
                m_block = Block::None;
            return ignore(reason);
        }
        if (isWord(t, 0, u"End")) {
            const bool closes =
                (m_block == Block::Procedure &&
                 (isWord(t, 1, u"Sub") || isWord(t, 1, u"Function") || isWord(t, 1, u"Property"))) ||
                (m_block == Block::Type && isWord(t, 1, u"Type")) ||
                (m_block == Block::Enum && isWord(t, 1, u"Enum"));
            if (closes)
                m_block = Block::None;
        }
        ignore(reason);
    }

    void readDefType(const std::vector<Token>& t, const QString& type) {
        // DefInt A-C, X: letters or ranges of letters, separated by commas.
        std::vector<std::pair<QChar, QChar>> ranges;
        std::size_t at = 1;
        const auto letter = [&](std::size_t i) -> std::optional<QChar> {
            if (i < t.size() && t[i].kind == Token::Word && t[i].typeChar.isNull() && t[i].text.size() == 1 &&
                t[i].text[0].unicode() < 0x80)
                return t[i].text[0].toUpper();
            return std::nullopt;
        };
        while (true) {
            const auto from = letter(at);
            if (!from)
                return refuse(Unreadable);
            QChar to = *from;
            ++at;
            if (isSymbol(t, at, u'-')) {
                const auto end = letter(at + 1);
                if (!end)
                    return refuse(Unreadable);
                to = *end;
                at += 2;
            }
            ranges.emplace_back(*from, to);
            if (at >= t.size())
                break;
            if (!isSymbol(t, at, u','))
                return refuse(Unreadable);
            ++at;
        }
        for (const auto& [from, to] : ranges) {
            for (char16_t c = std::min(from, to).unicode(); c <= std::max(from, to).unicode(); ++c)
                m_defTypes[static_cast<std::size_t>(c - u'A')] = type;
        }
        ignore(QStringLiteral("既定のデータ型の指定"));
    }

    static Declarator declaratorOf(const std::vector<Token>& t, std::size_t from, std::size_t to) {
        Declarator d;
        std::size_t i = from;
        if (isWord(t, i, u"WithEvents")) {
            d.withEvents = true;
            ++i;
        }
        if (i >= to || t[i].kind != Token::Word) {
            d.malformed = true;
            return d;
        }
        d.name = t[i].text;
        d.typeChar = t[i].typeChar;
        ++i;
        if (i < to && isSymbol(t, i, u'(')) {
            d.array = true;
            int depth = 0;
            for (; i < to; ++i) {
                if (isSymbol(t, i, u'('))
                    ++depth;
                else if (isSymbol(t, i, u')') && --depth == 0)
                    break;
            }
            ++i;
        }
        if (i < to && isWord(t, i, u"As")) {
            d.hasAs = true;
            ++i;
            if (i < to && isWord(t, i, u"New")) {
                d.isNew = true;
                ++i;
            }
            if (i >= to || t[i].kind != Token::Word || !t[i].typeChar.isNull()) {
                d.malformed = true;
                return d;
            }
            d.typeName = t[i++].text;
            while (i + 1 < to && isSymbol(t, i, u'.') && t[i + 1].kind == Token::Word) {
                d.typeName += u'.' + t[i + 1].text;
                i += 2;
            }
            if (i < to && isSymbol(t, i, u'*')) {
                if (i + 1 >= to) {
                    d.malformed = true;
                    return d;
                }
                d.fixedLength = t[i + 1].text;
                i += 2;
            }
        }
        if (i < to && isSymbol(t, i, u'=')) {
            d.initialiser = true;
            return d;
        }
        d.malformed = i != to;
        return d;
    }

    void readDeclarators(const std::vector<Token>& t, std::size_t at, const QString& scope) {
        if (at >= t.size())
            return refuse(Unreadable);
        std::size_t from = at;
        int depth = 0;
        for (std::size_t i = at; i <= t.size(); ++i) {
            if (i < t.size()) {
                if (isSymbol(t, i, u'('))
                    ++depth;
                else if (isSymbol(t, i, u')'))
                    --depth;
                if (!(depth == 0 && isSymbol(t, i, u',')))
                    continue;
            }
            if (m_variables >= MaxVariables)
                return cut(
                    QStringLiteral("変数が %1 個を超えます。ここから先は読みません。").arg(MaxVariables));
            Statement s = statement(Statement::Kind::Variable, {});
            s.declarator = declaratorOf(t, from, i);
            s.scope = scope;
            s.writtenType = writtenType(s.declarator);
            m_module.statements.push_back(std::move(s));
            ++m_variables;
            from = i + 1;
        }
    }

    // As the declaration gives it: its As, its type character, or the DefType of its first letter.
    QString writtenType(const Declarator& d) const {
        if (d.hasAs)
            return d.typeName;
        if (!d.typeChar.isNull())
            return typeOfCharacter(d.typeChar);
        if (d.name.isEmpty())
            return {};
        const QChar first = d.name[0].toUpper();
        if (first >= u'A' && first <= u'Z')
            return m_defTypes[static_cast<std::size_t>(first.unicode() - u'A')];
        return {};
    }

    DeclarationGrammar::Module m_module;
    int m_variables = 0;
    bool m_cut = false;
    int m_first = 0;
    int m_last = 0;
    Block m_block = Block::None;
    int m_depth = 0;
    std::array<QString, 26> m_defTypes;
};

} // namespace

DeclarationGrammar::Module DeclarationGrammar::read(const QString& text) {
    return Grammar().read(text);
}

QString DeclarationGrammar::builtInType(const QString& name) {
    static const QHash<QString, QString> types = [] {
        QHash<QString, QString> all;
        for (const char* type : {"String", "Long", "Integer", "Boolean", "Byte", "Single", "Double",
                                 "Currency", "Date", "Variant", "Object", "LongLong", "LongPtr", "Decimal"})
            all.insert(QString::fromLatin1(type).toUpper(), QString::fromLatin1(type));
        return all;
    }();
    return types.value(name.toUpper());
}

bool DeclarationGrammar::isReservedWord(const QString& name) {
    static const QSet<QString> words = [] {
        QSet<QString> all;
        for (const char* word :
             {// statement keywords
              "Call", "Case", "Close", "Const", "Declare", "DefBool", "DefByte", "DefCur", "DefDate",
              "DefDbl", "DefDec", "DefInt", "DefLng", "DefLngLng", "DefLngPtr", "DefObj", "DefSng", "DefStr",
              "DefVar", "Dim", "Do", "Else", "ElseIf", "End", "EndIf", "Enum", "Erase", "Event", "Exit",
              "For", "Friend", "Function", "Get", "Global", "GoSub", "GoTo", "If", "Implements", "Input",
              "Let", "Lock", "Loop", "LSet", "Next", "On", "Open", "Option", "Print", "Private", "Public",
              "Put", "RaiseEvent", "ReDim", "Rem", "Resume", "Return", "RSet", "Seek", "Select", "Set",
              "Static", "Stop", "Sub", "Type", "Unlock", "Wend", "While", "With", "Write",
              // marker keywords
              "Any", "As", "ByRef", "ByVal", "Each", "In", "New", "Optional", "ParamArray", "Preserve",
              "Shared", "Spc", "Step", "Tab", "Then", "To", "Until", "WithEvents",
              // operators
              "AddressOf", "And", "Eqv", "Imp", "Is", "Like", "Mod", "Not", "Or", "TypeOf", "Xor",
              // special forms and reserved names
              "Abs", "Array", "CBool", "CByte", "CCur", "CDate", "CDbl", "CDec", "CInt", "Circle", "CLng",
              "CLngLng", "CLngPtr", "CSng", "CStr", "CVar", "CVErr", "Debug", "DoEvents", "Fix", "InputB",
              "Int", "LBound", "Len", "LenB", "Me", "PSet", "Scale", "Sgn", "UBound",
              // reserved types and literals
              "Boolean", "Byte", "Currency", "Date", "Decimal", "Double", "Integer", "Long", "LongLong",
              "LongPtr", "Object", "Single", "String", "Variant", "Empty", "False", "Nothing", "Null",
              "True"})
            all.insert(QString::fromLatin1(word).toUpper());
        return all;
    }();
    return words.contains(name.toUpper());
}
